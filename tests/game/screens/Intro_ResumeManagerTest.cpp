// Scene 0 as a player meets it: the first launch, a started game going on
// into the menu by itself or from its resume button, the stored volume on
// the mixer from the first frame, and the daily-reward calendar left behind
// by the menu ended on the way back.
#include "game/screens/Intro_ResumeManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "game/state/GameManager.h"
#include "tests/game/screens/ScreenScenes.h"

using namespace screentest;

namespace {

std::unique_ptr<engine::Game> openIntro(const std::string& content,
                                        const std::vector<std::pair<std::string, int>>& ints,
                                        float volume = 0.0f) {
    engine::GameOptions o;
    o.contentDir = content;
    auto g = makeGame(o);
    for (const auto& [key, value] : ints) engine::store().setInt(key, value);
    if (volume != 0.0f) engine::store().setFloat("mV", volume);
    load(*g, kIntro);
    return g;
}

bool resumeShown(engine::World& w) {
    auto* m = w.findObjectOfType<Intro_ResumeManager>();
    return m && m->resumeButton && m->resumeButton->object().activeSelf();
}

float mainVolume() {
    float db = NAN;
    EXPECT_TRUE(GameManager::get()->sounds.front().AM->getFloat("mainVolume", db));
    return db;
}

bool coverShown(engine::World& w) {
    auto* m = w.findObjectOfType<SceneLoadingManager>();
    return m && m->fadeInPanel && m->fadeInPanel->activeSelf();
}

}  // namespace

// A first launch: nothing to resume, the default volume, and the screen
// waits for the player; a tap beside the button does nothing.
TEST(Intro_ResumeManager, AFirstLaunchWaitsForANewGame) {
    auto g = openIntro(gameContent(), {});
    engine::World& w = g->world();
    EXPECT_FALSE(resumeShown(w));
    EXPECT_FLOAT_EQ(mainVolume(), -6.0206003f);
    click(*g, {300, 600});
    g->frames(300);
    EXPECT_EQ(w.sceneIndex(), kIntro);
    EXPECT_TRUE(engine::store().list().empty()) << "nothing written";
}

// A started game applies its volume at once and goes on into the menu
// without any input: the launch's load, one frame later and with no cover.
// With the automatic resume off it waits with its resume button, which
// opens the menu.
TEST(Intro_ResumeManager, AStartedGameResumesIntoTheMenu) {
    {
        auto g = openIntro(gameContent(), {{"gHBS", 1}}, 0.4f);
        engine::World& w = g->world();
        EXPECT_FLOAT_EQ(mainVolume(), 20.0f * std::log10(0.4f));
        bool covered = false;
        const int n = framesUntil(*g, 120, [&] {
            covered = covered || coverShown(w);
            return w.sceneIndex() == kMenu;
        });
        EXPECT_EQ(n, 1);
        EXPECT_FALSE(covered);
    }
    {
        auto g = openIntro(gameContentWhoseIntroWaits(), {{"gHBS", 1}}, 0.4f);
        engine::World& w = g->world();
        EXPECT_TRUE(resumeShown(w));
        EXPECT_FLOAT_EQ(mainVolume(), 20.0f * std::log10(0.4f));
        g->frames(120);
        ASSERT_EQ(w.sceneIndex(), kIntro) << "waits for the button";
        click(*g, kResumeGame);
        EXPECT_GT(framesUntil(*g, 5, [&] { return w.sceneIndex() == kMenu; }), 0);
        EXPECT_EQ(engine::store().getFloat("mV"), 0.4f);
        EXPECT_EQ(engine::store().getInt("gHBS"), 1);
    }
}

// Back from the menu (its back button asks for scene 0), the calendar the
// menu made and kept across loads is gone; the game manager stays.
TEST(Intro_ResumeManager, ComingBackEndsTheDailyRewardCalendar) {
    auto g = openIntro(gameContentWhoseIntroWaits(), {{"gHBS", 1}});
    engine::World& w = g->world();
    load(*g, kMenu);
    g->frame();
    engine::Object& calendar = w.createObject("Daily Rewards Landscape");
    w.createObject("Daily Reward Window", &calendar);
    w.dontDestroyOnLoad(calendar);
    const engine::Ref<engine::Object> kept = &calendar;
    ASSERT_TRUE(requestScene(kIntro));
    ASSERT_GT(framesUntil(*g, 120, [&] { return w.sceneIndex() == kIntro; }), 0);
    g->frame();
    EXPECT_FALSE(kept) << "destroyed";
    EXPECT_EQ(named(w, "Daily Rewards Landscape"), nullptr);
    ASSERT_NE(GameManager::get(), nullptr);
    EXPECT_TRUE(resumeShown(w));
}

// A scene whose loader comes after the screen in the file still resumes:
// the request waits for the first frame, when the loader is there.
TEST(Intro_ResumeManager, ResumesWhateverTheOrderOfTheScene) {
    auto g = makeGame();
    const int scene = g->addSceneText("Loader Last", R"({ "format": 1, "objects": [
      { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
        "components": [ { "type": "Camera" } ] },
      { "name": "Intro Resume Manager", "components": [ { "type": "Intro_ResumeManager",
          "introPlayer": "Intro Player", "resumeButton": "Resume" } ] },
      { "name": "Intro Player", "active": false },
      { "name": "Resume", "components": [ { "type": "Button" } ] },
      { "name": "Loading Canvas", "template": "templates/LoadingCanvas" } ] })");
    engine::store().setInt("gHBS", 1);
    load(*g, scene);
    EXPECT_GT(framesUntil(*g, 120, [&] { return g->world().sceneIndex() == kMenu; }), 0);
}
