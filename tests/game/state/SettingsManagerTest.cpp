// The settings panel as a player uses it in the menu: the volume slider and
// what it does to the mixer and the save across a restart, and each of the
// panel's buttons that erase or grant progress, checked against the whole
// save afterwards.
#include "game/state/SettingsManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Transform.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateFormat.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Camera.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Slider.h"
#include "game/screens/Intro_ResumeManager.h"
#include "game/state/GameManager.h"
#include "tests/fakes/FakeUrlOpener.h"
#include "tests/game/screens/ScreenScenes.h"
#include "tests/game/state/StateScenes.h"
#include "tests/support/TempFolder.h"

using namespace screentest;

namespace {

using Value = engine::Store::Value;
using Save = std::map<std::string, Value>;

// The panel's controls, in logical pixels (y up), as the template lays them
// out: the panel is centred, 1500 x 820; its footer centres the privacy
// link, or puts it beside NEW GAME PLUS when that is shown.
constexpr Point kResetProgress{480, 500};
constexpr Point kCompleteAll{960, 500};
constexpr Point kUnlockAll{1440, 500};
constexpr Point kPrivacyPolicy{960, 305};
constexpr Point kNewGamePlus{1260, 305};
constexpr Point kClose{1614, 854};
constexpr float kTrackLeft = 490, kTrackRight = 1560, kTrackY = 650;

// A save with a bit of everything a long game leaves behind.
Save richSave() {
    Save s = {{"mV", 0.3f},
              {"cEP", 120},
              {"csI", 4},
              {"gHBS", 1},
              {"sbhbs", 2},
              {"apau", 1},
              {"noms", 3},
              {"noaobstr", 1},
              {"hasra", 1},
              {"skin0", 1},
              {"skin4", 1},
              {"skin7", 1},
              {"skin9", 2},  // not exactly 1: not owned
              {"levelTime2", 12.5f},
              {"planet2star0", 1},
              {"adInSector0", 1},
              {"particlesHasBeenShown0", 1},
              {"cD", std::string("14")},
              {"cS", 3600},
              {"LastRewardTime", std::string("2027-01-01T10:00:00.0000000+01:00")},
              {"LastReward", 3},
              {"DebugTime", 0},
              {"MY_REWARD_KEY", 40}};
    for (int level = 2; level <= 12; ++level) s["planet" + std::to_string(level)] = 1;
    return s;
}

void write(const Save& save) {
    for (const auto& [key, value] : save) engine::store().set(key, value);
}

Save stored() {
    Save out;
    for (const auto& e : engine::store().list()) out[e.key] = e.value;
    return out;
}

std::string shown(const Save& s) {
    std::string out;
    for (const auto& [key, value] : s) {
        out += key + "=";
        std::visit([&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                out += "\"" + v + "\"";
            else
                out += std::to_string(v);
        }, value);
        out += " ";
    }
    return out;
}

engine::Object* panel(engine::World& w) { return named(w, "Settings Panel"); }
SettingsManager* settings(engine::World& w) {
    return panel(w)->getComponent<SettingsManager>();
}

// The game from the intro into the menu (a started game resumes there by
// itself), with the settings panel open as the menu's button opens it once
// the menu has settled.
std::unique_ptr<engine::Game> openSettings(const Save& save, engine::GameOptions o = {}) {
    o.contentDir = gameContent();
    auto g = makeGame(o);
    write(save);
    load(*g, kIntro);
    EXPECT_GT(framesUntil(*g, 5, [&] { return g->world().sceneIndex() == kMenu; }), 0)
        << "a started game goes on into the menu";
    g->frames(60);  // the menu's first second, in which a newly opened sector shows its particles
    panel(g->world())->setActive(true);
    g->frame();
    return g;
}

// The game's own menu, reached from scene 0 as a returning player reaches
// it (no tutorial), with today's daily reward claimed so that its window
// stays shut, half a second in.
std::unique_ptr<engine::Game> openRealMenu() {
    auto g = makeGame();
    engine::store().setInt("gHBS", 1);
    engine::store().setInt("LastReward", 1);
    engine::store().setString("LastRewardTime",
                              engine::platform::formatRoundTrip(engine::platform::clock().now()));
    load(*g, kIntro);
    EXPECT_GT(framesUntil(*g, 5, [&] { return g->world().sceneIndex() == kMenu; }), 0);
    g->frames(30);
    return g;
}

float mainVolume(engine::AudioMixer* mixer) {
    float db = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(mixer && mixer->getFloat("mainVolume", db));
    return db;
}
float mainVolume() { return mainVolume(GameManager::get()->sounds.front().AM.get()); }

// The music's voices, everything included (source volume, mute, mixer).
std::vector<float> musicGains(engine::Game& g) {
    std::vector<float> gains;
    for (const auto& v : g.world().system<engine::AudioSystem>()->playing())
        if (v.loop) gains.push_back(v.gain);
    return gains;
}

}  // namespace

TEST(SettingsManager, DecibelsOfASliderValue) {
    struct Case {
        float volume, decibels;
    } cases[] = {
        {1.0f, 0.0f},
        {0.5f, -6.0206003f},  // the default volume
        {0.1f, -20.0f},
        {0.0f, engine::kSilenceDecibels},  // 20·log10(0) would be minus infinity
        {-0.25f, engine::kSilenceDecibels},
        {std::numeric_limits<float>::quiet_NaN(), engine::kSilenceDecibels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_FLOAT_EQ(volumeToDecibels(c.volume), c.decibels);
    }
}

// Each button keeps exactly what it keeps, compared with the whole save,
// and leaves for the scene it names (or stays); the game manager's memory
// follows. The skin selected in memory (7) differs from the stored one (4):
// new game plus keeps the one in memory.
TEST(SettingsManager, EachResetKeepsExactlyWhatItKeeps) {
    Save locked = richSave();
    locked.erase("apau");
    Save everyLevel;
    for (int level = 2; level <= 71; ++level) everyLevel["planet" + std::to_string(level)] = 1;
    struct Case {
        const char* name;
        Save save;
        Point button;
        int scene;  // -1: no scene load
        bool erases;
        Save expected;  // the whole save after an erase, else what was added to it
        int skin;
        bool planetsUnlocked;
    } cases[] = {
        {"reset progress: the volume and skin 0, then the intro", richSave(), kResetProgress, kIntro,
         true, {{"mV", 0.3f}, {"csI", 0}}, 0, false},
        {"new game plus: EP, boosters, owned skins, the selected skin; planets stay unlocked "
         "until a restart",
         richSave(), kNewGamePlus, kMenu, true,
         {{"mV", 0.3f}, {"cEP", 120}, {"noms", 3}, {"noaobstr", 1}, {"gHBS", 1}, {"skin0", 1},
          {"skin4", 1}, {"skin7", 1}, {"csI", 7}},
         7, true},
        {"complete all: every level, then the menu", richSave(), kCompleteAll, kMenu, false,
         everyLevel, 7, true},
        {"unlock all: at once, no load", locked, kUnlockAll, -1, false, {{"apau", 1}}, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = openSettings(c.save);
        engine::World& w = g->world();
        GameManager* gm = GameManager::get();
        EXPECT_EQ(gm->allPlanetsAreUnlocked, c.save.count("apau") == 1) << "from \"apau\"";
        gm->currentSkinIndex = 7;
        gm->isGameCompleted = true;  // new game plus is offered only then
        g->frame();
        Save expected = c.expected;
        if (!c.erases) {
            expected = stored();  // as the menu left it (its sectors mark their particles)
            for (const auto& [key, value] : c.expected) expected[key] = value;
        }
        const engine::Ref<engine::Object> before = panel(w);
        click(*g, c.button);
        const int n = framesUntil(*g, 120, [&] { return !before; });
        if (c.scene < 0) {
            EXPECT_EQ(n, -1) << "no scene load";
        } else {
            EXPECT_GT(n, 0);
            EXPECT_EQ(w.sceneIndex(), c.scene);
            EXPECT_EQ(engine::Input::current().uiPressBlockHolds(), 0) << "left with the panel";
        }
        EXPECT_EQ(shown(stored()), shown(expected));
        EXPECT_EQ(gm->currentSkinIndex, c.skin);
        EXPECT_EQ(gm->allPlanetsAreUnlocked, c.planetsUnlocked);
        if (c.scene == kIntro) {
            auto* intro = w.findObjectOfType<Intro_ResumeManager>();
            ASSERT_NE(intro, nullptr);
            EXPECT_FALSE(intro->resumeButton->object().activeSelf()) << "nothing to resume";
            g->frames(120);
            EXPECT_EQ(w.sceneIndex(), kIntro) << "waits for a new game";
        }
    }
}

// New game plus and its line are shown exactly while the game is completed:
// complete all opens the menu as for a finished game, and there they are.
TEST(SettingsManager, NewGamePlusIsOfferedOnceTheGameIsCompleted) {
    auto g = openSettings({{"gHBS", 1}});
    engine::World& w = g->world();
    SettingsManager* sm = settings(w);
    EXPECT_FALSE(sm->newGamePlusButton->activeSelf());
    EXPECT_FALSE(sm->infoText->activeSelf());
    click(*g, kNewGamePlus);
    g->frames(90);
    EXPECT_EQ(engine::store().getInt("cEP"), 0) << "a hidden button does nothing";
    EXPECT_EQ(engine::store().getInt("planet2"), 0);

    const engine::Ref<engine::Object> before = panel(w);
    click(*g, kCompleteAll);
    ASSERT_GT(framesUntil(*g, 120, [&] { return !before; }), 0);
    EXPECT_TRUE(GameManager::get()->isGameCompleted);
    panel(w)->setActive(true);
    g->frame();
    sm = settings(w);
    EXPECT_TRUE(sm->newGamePlusButton->activeSelf());
    EXPECT_TRUE(sm->infoText->activeSelf());
    EXPECT_EQ(engine::Input::current().uiPressBlockHolds(), 1) << "no planet behind is pressed";
    click(*g, kClose);
    EXPECT_FALSE(panel(w)->activeSelf()) << "the close button hides the panel";
    EXPECT_EQ(engine::Input::current().uiPressBlockHolds(), 0);
}

// A fresh game hears and shows the default volume, and showing it stores
// nothing; a volume dragged to 0 on a started game is silence, with nothing
// but a finite level on the mixer, and it is still silence after a restart.
TEST(SettingsManager, AVolumeOfZeroIsSilentAndSurvivesARestart) {
    const testsupport::TempFolder dir("moonwake-settings-volume");
    engine::GameOptions o;
    o.dataDir = dir.path().string();
    {
        engine::GameOptions fresh = o;
        fresh.contentDir = gameContent();
        auto g = makeGame(fresh);
        load(*g, kIntro);
        EXPECT_FLOAT_EQ(mainVolume(), -6.0206003f) << "the intro applies the default";
        g->frames(5);
        ASSERT_EQ(g->world().sceneIndex(), kIntro) << "nothing to resume";
        load(*g, kMenu);
        g->frame();
        panel(g->world())->setActive(true);
        g->frame();
        EXPECT_FLOAT_EQ(settings(g->world())->volumeSlider->getValue(), 0.5f);
        EXPECT_FALSE(engine::store().has("mV")) << "shown, not stored";
        engine::store().setInt("gHBS", 1);
    }
    {
        auto g = openSettings({}, o);
        engine::World& w = g->world();
        engine::Slider* slider = settings(w)->volumeSlider.get();
        const float handle = kTrackLeft + (kTrackRight - kTrackLeft) * slider->getValue();
        script(*g, "0 drag 10 " + std::to_string(handle) + " " + std::to_string(kTrackY) + " " +
                       std::to_string(kTrackLeft - 200) + " " + std::to_string(kTrackY) + "\n");
        g->frames(15);
        EXPECT_EQ(slider->getValue(), 0.0f);
        EXPECT_EQ(engine::store().getFloat("mV"), 0.0f);
        const float db = mainVolume();
        EXPECT_TRUE(std::isfinite(db));
        EXPECT_EQ(db, engine::kSilenceDecibels);
        const auto gains = musicGains(*g);
        ASSERT_EQ(gains.size(), 2u) << "both music tracks play";
        for (float gain : gains) EXPECT_EQ(gain, 0.0f);
    }
    {
        engine::GameOptions restart = o;
        restart.contentDir = gameContent();
        auto g = makeGame(restart);
        load(*g, kIntro);
        EXPECT_EQ(mainVolume(), engine::kSilenceDecibels) << "from the first frame on";
        g->frame();
        for (float gain : musicGains(*g)) EXPECT_EQ(gain, 0.0f);
        ASSERT_GT(framesUntil(*g, 5, [&] { return g->world().sceneIndex() == kMenu; }), 0);
        panel(g->world())->setActive(true);
        g->frame();
        EXPECT_EQ(settings(g->world())->volumeSlider->getValue(), 0.0f);
        // A volume of 0 on a game that was never started is no choice yet.
        engine::store().setInt("gHBS", 0);
        EXPECT_EQ(storedVolume(), 0.5f);
    }
}

// The game manager's start applies the stored volume through its settings
// object, with nothing else in its scene to do it.
TEST(SettingsManager, TheGameManagersStartAppliesTheStoredVolume) {
    auto g = makeGame();
    const int scene = g->addSceneText("Manager Only", R"({ "format": 1, "objects": [
      { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [ { "type": "Camera" } ] },
      { "name": "GameManager", "components": [ { "type": "GameManager", "settings": "Settings",
          "sounds": [ { "name": "BackgroundMusic", "volume": 0.5, "loop": true,
                        "audioClip": "audio/music_level", "AM": "audio/Main" } ] } ] },
      { "name": "Settings", "active": false,
        "components": [ { "type": "SettingsManager", "audioMixer": "audio/Main" } ] } ] })");
    engine::store().setFloat("mV", 0.25f);
    engine::store().setInt("gHBS", 1);
    std::string err;
    ASSERT_TRUE(g->loadScene(scene, err)) << err;
    EXPECT_FLOAT_EQ(mainVolume(), 0.0f) << "the mixer file's level until the first frame";
    g->frame();
    EXPECT_FLOAT_EQ(mainVolume(), 20.0f * std::log10(0.25f));
}

// The privacy-policy button opens the policy page shipped with the game's
// files, through the platform's opener, as a file:// address of its real
// place; a setting the browser would refuse, or a page that is not there,
// stops the game at start, naming it.
TEST(SettingsManager, PrivacyPolicyOpensThePageShippedWithTheGame) {
    fakes::FakeUrlOpener opener;
    auto g = openSettings({{"gHBS", 1}});
    click(*g, kPrivacyPolicy);
    ASSERT_EQ(opener.opened.size(), 1u);
    const std::filesystem::path page =
        std::filesystem::canonical(std::string(MOONWAKE_CONTENT_DIR) + "/privacy.html");
    EXPECT_EQ(opener.opened[0], engine::platform::fileUrlFor(page.string()));
    std::ifstream in(page);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("opens no network connection"), std::string::npos) << "the policy itself";

    // Beside a settings file of its own: the page is found relative to it.
    const testsupport::TempFolder folder("moonwake-privacy");
    const std::filesystem::path& dir = folder.path();
    std::filesystem::create_directories(dir / "docs");
    std::ofstream(dir / "docs" / "policy.html") << "<p>policy</p>";
    const std::string file = (dir / "settings.json").string();
    std::ofstream(file) << "{}";
    std::string why;
    EXPECT_EQ(privacyPolicyAddress("docs/policy.html", file, &why),
              engine::platform::fileUrlFor((dir / "docs" / "policy.html").string()))
        << why;
    EXPECT_EQ(privacyPolicyAddress("https://example.com/p", file), "https://example.com/p");

    const struct {
        const char* value;
        const char* reason;
    } bad[] = {
        {"javascript:alert(1)", "only http, https, market and local page"},
        {"docs/missing.html", "no page"},
        {"../privacy.html", "climbs out"},
        {"/etc/passwd", "relative to the settings file"},
        {"docs", "no page"},
        {"", "relative to the settings file"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.value);
        std::string error;
        const std::string text = std::string(R"j({ "format": 1,
            "adverts": { "gameId": "1234567", "privacyPolicy": ")j") +
                                 c.value + R"j(",
              "placements": { "skipLevel": "a", "afterLevel": "b", "shopReward": "c" } },
            "store": { "packageId": "com.moonwake.game" } })j";
        EXPECT_FALSE(engine::settings().loadText(file, text, error));
        EXPECT_NE(error.find(file + ": error: \"adverts.privacyPolicy\": "), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(engine::settings().text("adverts.privacyPolicy"), "privacy.html") << "nothing lost";
    }
}

// In the galaxy menu: SETTINGS opens the panel, and while it is shown a
// drag moves no map and presses reach no planet; closed, two taps on the
// first planet fly to its level.
TEST(SettingsManager, TheMenusSettingsButtonOpensThePanelOverAStillMap) {
    auto g = openRealMenu();
    ASSERT_EQ(g->world().sceneIndex(), kMenu);
    engine::World& w = g->world();
    engine::Object* shownPanel = named(w, "Settings Panel");
    ASSERT_NE(shownPanel, nullptr);
    ASSERT_FALSE(shownPanel->activeSelf());
    engine::Object* planet = named(w, "Sector 1")->findChild("Planets/Planet 1");
    ASSERT_NE(planet, nullptr);
    const engine::Vec3 s = engine::Camera::main()->worldToScreen(planet->transform().position());
    const std::string xy = std::to_string(s.x) + " " + std::to_string(s.y);
    engine::Transform& camera = engine::Camera::main()->object().transform();

    auto* button = named(w, "Settings Button")->getComponent<engine::RectLayout>();
    const auto& r = button->screenRect();
    click(*g, {r.x + r.w / 2, r.y + r.h / 2});
    g->frames(5);
    ASSERT_TRUE(shownPanel->activeInHierarchy());
    const float cameraX = camera.position().x;
    script(*g, "0 drag 20 1400 400 700 400\n");
    g->frames(40);
    EXPECT_FLOAT_EQ(camera.position().x, cameraX);
    // The first planet lies under COMPLETE ALL; the rest of the panel is
    // its backdrop, and presses on it reach no planet.
    EXPECT_EQ(engine::Input::current().uiPressBlockHolds(), 1);

    click(*g, kClose);
    g->frames(5);
    ASSERT_FALSE(shownPanel->activeInHierarchy());
    EXPECT_EQ(engine::Input::current().uiPressBlockHolds(), 0);
    script(*g, "0 tap " + xy + "\n6 tap " + xy + "\n");
    EXPECT_GT(framesUntil(*g, 150, [&] { return w.sceneIndex() == kLevel; }), 0);
}

// The congratulation panel's OK marks the ending seen through the settings,
// whose panel is hidden all the while.
TEST(SettingsManager, ClosingTheCongratulationPanelMarksTheEndingSeen) {
    auto g = openRealMenu();
    ASSERT_EQ(g->world().sceneIndex(), kMenu);
    engine::World& w = g->world();
    engine::Object* ending = named(w, "Game Ending Canvas");
    ASSERT_NE(ending, nullptr);
    ending->setActive(true);
    g->frame();
    const auto& r = ending->findChild("Panel/OK")->getComponent<engine::RectLayout>()->screenRect();
    click(*g, {r.x + r.w / 2, r.y + r.h / 2});
    EXPECT_FALSE(ending->activeSelf());
    EXPECT_EQ(engine::store().getInt("igc"), 1);
    EXPECT_FALSE(named(w, "Settings Panel")->activeSelf());
}
