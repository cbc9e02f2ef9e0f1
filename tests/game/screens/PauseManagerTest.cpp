// The pause screen through its buttons: the HUD's pause button, RESUME,
// RETRY and MENU.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/flight/PlayerMovement.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/PauseManager.h"
#include "tests/game/screens/ScreenScenes.h"

using namespace screentest;

namespace {

struct Snapshot {
    double gameTime, fixedTime;
    engine::Vec3 player, moon;
    float levelTime;
};

Snapshot snap(engine::World& w) {
    return {w.time().time, w.time().fixedTime, w.findWithTag("Player")->transform().position(),
            w.findWithTag("Moon")->transform().position(),
            InGameCanvas::firstActive()->levelCompletionTime()};
}

}  // namespace

// Paused, nothing moves: no game time, no physics step, no timer, the moons
// stand still. Resumed, all of it runs on from where it stood.
TEST(PauseManager, PauseStopsGameTimeAndPhysicsAndResumeRestoresThem) {
    auto g = playFromTitle();
    engine::World& w = g->world();
    engine::Object* screen = named(w, "pauseCanvas");
    ASSERT_NE(screen, nullptr);
    script(*g, "0 drag 20 900 540 1100 540\n");
    g->frames(30);

    click(*g, kPauseButton);
    ASSERT_TRUE(screen->activeSelf());
    EXPECT_EQ(w.time().timeScale, 0.0f);
    EXPECT_EQ(screen->getComponent<PauseManager>()->currentLevelText->getText(), "LEVEL: 1");
    const Snapshot paused = snap(w);
    g->frames(60);
    const Snapshot later = snap(w);
    EXPECT_EQ(later.gameTime, paused.gameTime);
    EXPECT_EQ(later.fixedTime, paused.fixedTime);
    EXPECT_EQ(later.player, paused.player);
    EXPECT_EQ(later.moon, paused.moon);
    EXPECT_EQ(later.levelTime, paused.levelTime);

    click(*g, kResume);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(w.time().timeScale, 1.0f);
    g->frames(30);
    const Snapshot resumed = snap(w);
    // The click lands after the frame's length was taken at time scale 0.
    EXPECT_NEAR(resumed.gameTime - later.gameTime, 30.0 / 60, 1e-4);
    EXPECT_GT(resumed.fixedTime, later.fixedTime);
    EXPECT_NE(resumed.moon, later.moon) << "the moons circle again";
    EXPECT_GT(resumed.levelTime, later.levelTime);
}

// A transition waits on game time; the buttons close the screen after
// asking, so it goes on at once: a frame, then the second of cover.
TEST(PauseManager, RetryAndMenuCloseTheScreenAndLeaveThroughTheCover) {
    struct Case {
        const char* name;
        Point button;
        int scene;
    };
    for (const Case& c : {Case{"retry", kPauseRetry, kLevel}, Case{"menu", kPauseMenu, kMenu}}) {
        SCOPED_TRACE(c.name);
        auto g = playFromTitle();
        engine::World& w = g->world();
        engine::Ref<engine::Object> player = w.findWithTag("Player");
        click(*g, kPauseButton);
        ASSERT_EQ(w.time().timeScale, 0.0f);
        click(*g, c.button);
        EXPECT_EQ(w.time().timeScale, 1.0f);
        EXPECT_FALSE(named(w, "pauseCanvas")->activeSelf());
        const int n = framesUntil(*g, 200, [&] { return !player; });
        EXPECT_EQ(n, 61) << "the cover from the next frame on, then a second";
        EXPECT_EQ(w.sceneIndex(), c.scene);
        EXPECT_EQ(w.time().timeScale, 1.0f);
    }
}
