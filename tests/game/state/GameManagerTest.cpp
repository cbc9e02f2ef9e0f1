// GameManager's services and lifecycle: the instance rule, sounds, skins,
// stars, first-visit gifts, and a completion's writes landing together.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/Registry.h"
#include "engine/store/Store.h"
#include "game/menu/SectorManagerBaseClass.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"
#include "tests/game/state/StateScenes.h"
#include "tests/support/TempFolder.h"

namespace {

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = statetest::makeGame();
        statetest::load(*game, 0);
        gm = GameManager::get();
        ASSERT_NE(gm, nullptr);
    }
    std::unique_ptr<engine::Game> game;
    GameManager* gm = nullptr;
};

int managersAlive(engine::World& w) {
    return static_cast<int>(w.findObjectsOfType<GameManager>(true).size());
}

TEST_F(GameManagerTest, CreationSetsUpTheRun) {
    EXPECT_TRUE(gm->object().persistent());
    EXPECT_TRUE(SectorManagerBaseClass::resetVariables);
    ASSERT_NE(engine::Camera::main(), nullptr);
    EXPECT_FLOAT_EQ(engine::Camera::main()->aspect(), 1.78f);
    // One source per sound record on the manager's own object, both music
    // tracks running together.
    EXPECT_EQ(gm->object().getComponents<engine::AudioSource>().size(), 6u);
    for (const auto& s : gm->sounds) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.AS);
        EXPECT_EQ(&s.AS->object(), &gm->object());
        EXPECT_EQ(s.AS->clip.path, s.audioClip.path);
        EXPECT_FLOAT_EQ(s.AS->volume, 0.5f);
        bool music = s.name == "BackgroundMusicInMenu" || s.name == "BackgroundMusic";
        EXPECT_EQ(s.AS->loop, music);
        EXPECT_EQ(s.AS->isPlaying(), music);
    }
}

// A record that names only its sound: pitch 1 and priority 128 are the
// record's own defaults, everything else starts at zero, and the audio source
// gets exactly that.
TEST(GameManagerSounds, ARecordTakesItsDefaults) {
    auto game = statetest::makeGame();
    const int scene = game->addSceneText("Bare sound", R"({ "format": 1, "objects": [
      { "name": "GameManager", "components": [ { "type": "GameManager",
        "sounds": [ { "name": "Bare" } ] } ] } ] })");
    statetest::load(*game, scene);
    GameManager* gm = GameManager::get();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->sounds.size(), 1u);
    const GameManager::Sound& s = gm->sounds[0];
    EXPECT_EQ(s.volume, 0.0f);
    EXPECT_EQ(s.pitch, 1.0f);
    EXPECT_EQ(s.priority, 128);
    EXPECT_FALSE(s.mute || s.loop || s.playOnAwake);
    ASSERT_TRUE(s.AS);
    EXPECT_EQ(s.AS->volume, 0.0f);
    EXPECT_EQ(s.AS->pitch, 1.0f);
    EXPECT_EQ(s.AS->priority, 128);
}

TEST_F(GameManagerTest, CreationReadsTheSkinAndUnlockKeys) {
    game.reset();
    game = statetest::makeGame();
    engine::store().setInt(FileNames::currentskinIndex, 4);
    engine::store().setInt(FileNames::allPlanetsAreUnlocked, 1);
    statetest::load(*game, 0);
    gm = GameManager::get();
    EXPECT_EQ(gm->currentSkinIndex, 4);
    EXPECT_TRUE(gm->allPlanetsAreUnlocked);
    EXPECT_EQ(gm->getSkin().path, "art/player/skin_4");

    // Any value but 1 leaves the planets locked.
    game.reset();
    game = statetest::makeGame();
    engine::store().setInt(FileNames::allPlanetsAreUnlocked, 2);
    statetest::load(*game, 0);
    EXPECT_FALSE(GameManager::get()->allPlanetsAreUnlocked);
}

TEST_F(GameManagerTest, ASecondCopyRemovesItselfAndTheFirstKeepsItsState) {
    GameManager* first = gm;
    statetest::load(*game, 1);
    statetest::load(*game, 5);
    ASSERT_EQ(first->currentIndex(), 5);
    first->currentSkinIndex = 3;  // in memory only

    statetest::load(*game, 0);  // scene 0 again brings its own manager
    EXPECT_EQ(GameManager::get(), first);
    EXPECT_EQ(managersAlive(game->world()), 1);
    EXPECT_EQ(first->currentIndex(), 5);
    EXPECT_EQ(first->currentSkinIndex, 3);
    EXPECT_EQ(first->sectorTable().size(), 7u);
    EXPECT_EQ(first->previousLevelIndex, 5);
    EXPECT_EQ(first->object().getComponents<engine::AudioSource>().size(), 6u);
    game->frames(3);
    EXPECT_EQ(managersAlive(game->world()), 1);

    // The next menu load is heard by the first manager only.
    statetest::load(*game, 1);
    EXPECT_EQ(first->currentIndex(), 2);
}

TEST_F(GameManagerTest, EachLoadRenewsThePerSceneState) {
    statetest::load(*game, 1);
    statetest::load(*game, 7);
    game->world().time().timeScale = 0.0f;
    gm->levelWasSkipped = true;
    EXPECT_FALSE(gm->theSameLevelWasLoaded);
    statetest::load(*game, 7);  // a retry
    EXPECT_EQ(game->world().time().timeScale, 1.0f);
    EXPECT_FALSE(gm->levelWasSkipped);
    EXPECT_TRUE(gm->theSameLevelWasLoaded);
    EXPECT_EQ(gm->previousLevelIndex, 7);
    statetest::load(*game, 8);
    EXPECT_FALSE(gm->theSameLevelWasLoaded);
}

TEST_F(GameManagerTest, StarsAreSavedOnlyFromTheRunThatCompletes) {
    engine::Store& s = engine::store();
    statetest::load(*game, 1);
    statetest::load(*game, 5);
    // Three stars, then the player is destroyed and the level reloads.
    for (int k = 0; k < 3; ++k) gm->addStarToSave(FileNames::planetStar(5, k));
    statetest::load(*game, 5);
    gm->saveStars();
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(s.has(FileNames::planetStar(5, k)));
    EXPECT_EQ(s.getInt(FileNames::currentEP), 0);

    // The retry collects two and completes.
    s.setInt(FileNames::currentEP, 10);
    gm->addStarToSave(FileNames::planetStar(5, 0));
    gm->addStarToSave(FileNames::planetStar(5, 2));
    gm->saveLevelCompletion();
    gm->saveStars();
    EXPECT_EQ(s.getInt(FileNames::planet(5)), 1);
    EXPECT_EQ(s.getInt(FileNames::planetStar(5, 0)), 1);
    EXPECT_FALSE(s.has(FileNames::planetStar(5, 1)));
    EXPECT_EQ(s.getInt(FileNames::planetStar(5, 2)), 1);
    EXPECT_EQ(s.getInt(FileNames::currentEP), 12);

    // Each entry pays, also a repeated one; the key stays 1.
    statetest::load(*game, 6);
    gm->addStarToSave(FileNames::planetStar(6, 0));
    gm->addStarToSave(FileNames::planetStar(6, 0));
    gm->saveStars();
    EXPECT_EQ(s.getInt(FileNames::planetStar(6, 0)), 1);
    EXPECT_EQ(s.getInt(FileNames::currentEP), 14);
}

TEST_F(GameManagerTest, PlaySoundStartsThenPausesAndIgnoresUnknownNames) {
    const GameManager::Sound* star = nullptr;
    for (const auto& s : gm->sounds)
        if (s.name == "Star") star = &s;
    ASSERT_TRUE(star && star->AS);
    EXPECT_FALSE(star->AS->isPlaying());
    gm->playSound("Star", true);
    EXPECT_TRUE(star->AS->isPlaying());
    gm->playSound("Star", true);  // still playing: pauses instead of restarting
    EXPECT_FALSE(star->AS->isPlaying());
    EXPECT_TRUE(star->AS->isPaused());
    gm->playSound("Star", true);  // paused: starts it again
    EXPECT_TRUE(star->AS->isPlaying());
    gm->playSound("Star", false);
    EXPECT_TRUE(star->AS->isPaused());

    gm->playSound("star", true);  // names compare exactly
    gm->playSound("Nothing", false);
    EXPECT_TRUE(star->AS->isPaused());

    gm->muteSound("Star", true);
    EXPECT_TRUE(star->AS->mute);
    gm->muteSound("Star", false);
    EXPECT_FALSE(star->AS->mute);
    gm->muteSound("Nothing", true);
}

TEST_F(GameManagerTest, SkinsFallBackToTheDefault) {
    const std::pair<int, const char*> cases[] = {{0, "art/player/skin_0"},
                                                 {19, "art/player/skin_19"},
                                                 {20, "art/player/skin_0"},
                                                 {-1, "art/player/skin_0"}};
    for (const auto& [index, path] : cases) {
        SCOPED_TRACE(index);
        gm->currentSkinIndex = index;
        EXPECT_EQ(gm->getSkin().path, path);
        EXPECT_TRUE(gm->getSkin());
        EXPECT_TRUE(gm->getEffect().empty());  // the fixture's skins carry no effect
    }
    gm->skins.clear();
    EXPECT_TRUE(gm->getSkin().empty());
    EXPECT_TRUE(gm->getEffect().empty());
}

struct PrizeCase {
    const char* name;
    std::vector<int> owned;
    int expected;  // -1: nothing, 0: any unowned one of 1..18
};

TEST_F(GameManagerTest, RandomPlanetGivesAnUnownedSkin) {
    std::vector<int> all;
    for (int i = 1; i <= 18; ++i) all.push_back(i);
    std::vector<int> allBut7;
    for (int i : all)
        if (i != 7) allBut7.push_back(i);
    const PrizeCase cases[] = {
        // Skins 0 and 19 are never prizes.
        {"1..18 owned", all, -1},
        {"exactly one unowned", allBut7, 7},
        {"none owned", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.reset();
        SetUp();
        engine::Store& s = engine::store();
        for (int i : c.owned) s.setInt(FileNames::skin(i), 1);
        int skinBefore = gm->currentSkinIndex;
        auto before = s.list();
        engine::Asset<engine::Sprite> prize = gm->giveRandomPlanet();
        auto after = s.list();
        EXPECT_EQ(gm->currentSkinIndex, skinBefore);
        EXPECT_FALSE(s.has(FileNames::currentskinIndex));
        if (c.expected < 0) {
            EXPECT_TRUE(prize.empty());
            EXPECT_EQ(after.size(), before.size());
            continue;
        }
        ASSERT_EQ(after.size(), before.size() + 1);  // exactly one key written
        std::smatch m;
        ASSERT_TRUE(std::regex_match(prize.path, m, std::regex("art/player/skin_(\\d+)")));
        int given = std::stoi(m[1]);
        if (c.expected > 0) {
            EXPECT_EQ(given, c.expected);
        }
        EXPECT_GE(given, 1);
        EXPECT_LE(given, 18);
        EXPECT_EQ(s.getInt(FileNames::skin(given)), 1);
    }
}

TEST_F(GameManagerTest, FirstVisitGiftsRepeatUntilTheGameHasBeenStarted) {
    engine::Store& s = engine::store();
    statetest::load(*game, 1);
    EXPECT_EQ(s.getInt(FileNames::numberOfMoonShields), 2);
    EXPECT_EQ(s.getInt(FileNames::numberOfAntiObsRockets), 2);
    engine::Object* tutorial = game->world().find("Tutorial");
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->child(0)->activeSelf());

    // Set, not added to, on every menu load while "gHBS" is 0.
    s.setInt(FileNames::numberOfMoonShields, 0);
    s.setInt(FileNames::numberOfAntiObsRockets, 5);
    statetest::load(*game, 2);
    statetest::load(*game, 1);
    EXPECT_EQ(s.getInt(FileNames::numberOfMoonShields), 2);
    EXPECT_EQ(s.getInt(FileNames::numberOfAntiObsRockets), 2);

    s.setInt(FileNames::gameHasBeenStarted, 1);
    s.setInt(FileNames::numberOfMoonShields, 7);
    s.setInt(FileNames::numberOfAntiObsRockets, 0);
    statetest::load(*game, 1);
    EXPECT_EQ(s.getInt(FileNames::numberOfMoonShields), 7);
    EXPECT_EQ(s.getInt(FileNames::numberOfAntiObsRockets), 0);
    EXPECT_FALSE(game->world().find("Tutorial")->child(0)->activeSelf());
}

TEST_F(GameManagerTest, ScenesMayBindTheSavingOperations) {
    auto& reg = engine::ComponentRegistry::instance();
    for (const char* m : {"saveStars", "saveLevelCompletion", "resetVariables", "addStarToSave",
                          "checkIsGameCompleted"}) {
        SCOPED_TRACE(m);
        EXPECT_NE(reg.findMethod(*gm, m), nullptr);
    }
    gm->currentSkinIndex = 5;
    gm->allPlanetsAreUnlocked = true;
    engine::invoke({gm, "resetVariables", {}});
    EXPECT_EQ(gm->currentSkinIndex, 0);
    EXPECT_FALSE(gm->allPlanetsAreUnlocked);
}

// The shipped scene 0 carries the manager with the game's sounds and skins.
TEST(GameManagerScene, TheIntroSceneCarriesTheManager) {
    statetest::registerAll();
    engine::GameOptions o;
    o.memoryStore = true;
    o.quiet = true;
    engine::Game g(o);
    std::string err;
    ASSERT_TRUE(g.init(err)) << err;
    ASSERT_TRUE(g.loadScene(0, err)) << err;
    g.frame();
    GameManager* gm = GameManager::get();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(g.world().find("Main Camera"), nullptr);
    std::set<std::string> names;
    for (const auto& s : gm->sounds) {
        names.insert(s.name);
        EXPECT_TRUE(s.audioClip) << s.name;
        EXPECT_TRUE(s.AM) << s.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"BackgroundMusicInMenu", "BackgroundMusic", "Explosion",
                                            "Finish", "Star", "Sector Completed"}));
    ASSERT_EQ(gm->skins.size(), 20u);
    for (std::size_t i = 0; i < gm->skins.size(); ++i) {
        EXPECT_EQ(gm->skins[i].image.path, "art/player/skin_" + std::to_string(i));
        EXPECT_TRUE(gm->skins[i].image);
        EXPECT_TRUE(gm->skins[i].particleEffect);
    }
    for (const auto& s : gm->sounds)
        if (s.name == "BackgroundMusicInMenu" || s.name == "BackgroundMusic") {
            EXPECT_TRUE(s.AS->isPlaying()) << s.name;
            EXPECT_TRUE(s.AS->loop) << s.name;
        }
}

// ---- a completion's writes land together

// Level L carries L % 4 stars.
int starsOf(int level) { return level % 4; }

// In each level scene of the child process: one completion in the first
// frame (the stars, the completion flag, their EP), then on to the next
// level. The frame loop commits the frame's writes at its end.
class Completer : public engine::Component {
public:
    static int progressFd;
    void onUpdate() override {
        if (done) return;
        done = true;
        GameManager* gm = GameManager::get();
        int level = gm->currentIndex();
        for (int k = 0; k < starsOf(level); ++k) gm->addStarToSave(FileNames::planetStar(level, k));
        gm->saveLevelCompletion();
        gm->saveStars();
        if (level < 71) world().loadScene(level + 1);
        char c = 1;
        if (progressFd >= 0 && ::write(progressFd, &c, 1) != 1) progressFd = -1;
    }

private:
    bool done = false;
};
int Completer::progressFd = -1;

constexpr int kStartingEP = 5;

// The body of the child process: this test program run again with the
// variables below set. It runs from a global environment, before any test,
// so it is not a test of its own and stays out of the test list.
void runCompletionChild() {
    const char* dir = std::getenv("MOONWAKE_COMPLETION_DIR");
    const char* fd = std::getenv("MOONWAKE_COMPLETION_FD");
    if (!dir || !fd) return;
    Completer::progressFd = std::atoi(fd);
    engine::ComponentRegistry::instance().add<Completer>("Completer");
    engine::GameOptions o;
    o.dataDir = dir;
    auto game = statetest::makeGame(o, R"({ "type": "Completer" })");
    int start = 2;
    while (start <= 71 && engine::store().getInt(FileNames::planet(start)) == 1) ++start;
    if (start > 71) std::_Exit(0);
    statetest::load(*game, 0);
    statetest::load(*game, start);
    for (int i = 0; i < 200; ++i) game->frame();
    std::_Exit(0);
}

class CompletionChild : public ::testing::Environment {
public:
    void SetUp() override { runCompletionChild(); }
};
[[maybe_unused]] ::testing::Environment* const completionChild =
    ::testing::AddGlobalTestEnvironment(new CompletionChild);

// Checks the saved game in `dir`: every level is either completed with all
// its stars or untouched, completions run 2, 3, ... without a gap, and EP is
// the starting EP plus one per stored star. Returns the completed count.
int checkSave(const std::string& dir) {
    auto store = engine::Store::open(dir);
    int stars = 0;
    for (const auto& e : store->list())
        if (std::regex_match(e.key, std::regex("planet\\d+star\\d+"))) ++stars;
    EXPECT_EQ(store->getInt(FileNames::currentEP), kStartingEP + stars);
    int completed = 0;
    bool gap = false;
    for (int level = 2; level <= 71; ++level) {
        bool done = store->getInt(FileNames::planet(level)) == 1;
        for (int k = 0; k < starsOf(level); ++k)
            EXPECT_EQ(store->has(FileNames::planetStar(level, k)), done)
                << "level " << level << " star " << k;
        if (done) {
            EXPECT_FALSE(gap) << "level " << level << " completed after an open one";
            ++completed;
        } else {
            gap = true;
        }
    }
    return completed;
}

TEST(GameManagerCompletion, KilledAtAnyPointTheSaveHoldsWholeCompletions) {
    const testsupport::TempFolder folder("moonwake-completion");
    const std::filesystem::path& dir = folder.path();
    {
        auto store = engine::Store::open(dir.string());
        store->setInt(FileNames::currentEP, kStartingEP);
        store->flush();
    }
    std::mt19937 rng(20240601);  // fixed: the same kill points every run
    int completed = 0;
    int rounds = 0;
    while (completed < 70 && rounds < 200) {
        ++rounds;
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // Everything the child needs is ready before the fork: between fork
        // and exec it only closes, duplicates and executes.
        ::setenv("MOONWAKE_COMPLETION_DIR", dir.c_str(), 1);
        ::setenv("MOONWAKE_COMPLETION_FD", std::to_string(pipeFds[1]).c_str(), 1);
        int devNull = ::open("/dev/null", O_WRONLY);
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
            ::execl(
                "/proc/self/exe", "test_game_state",
                // Environments are set up only when a test is to run.
                "--gtest_filter=GameManagerCompletion.KilledAtAnyPointTheSaveHoldsWholeCompletions",
                static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::unsetenv("MOONWAKE_COMPLETION_DIR");
        ::unsetenv("MOONWAKE_COMPLETION_FD");
        ::close(devNull);
        ::close(pipeFds[1]);
        ASSERT_GE(child, 0);
        // Let a few completions through (0: kill while it starts up), then
        // kill it somewhere in the next one: before, during or after the
        // flush of the completion it has just reported.
        int wait = static_cast<int>(rng() % 10);
        char c;
        for (int i = 0; i < wait && ::read(pipeFds[0], &c, 1) == 1; ++i) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        // The child never runs its exit-time clean-up (killed, or _Exit), so
        // its content root goes here.
        std::error_code ec;
        std::filesystem::remove_all(statetest::contentDirOf(child), ec);
        SCOPED_TRACE("round " + std::to_string(rounds));
        int now = checkSave(dir.string());
        EXPECT_GE(now, completed);
        completed = now;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(completed, 70) << "after " << rounds << " rounds";
}

}  // namespace
