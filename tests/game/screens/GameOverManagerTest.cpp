// The game-over screen as a player meets it: crash into a planet, watch the
// timer stop, and the level comes back by itself.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/flight/PlayerMovement.h"
#include "game/screens/GameOverManager.h"
#include "game/screens/InGameCanvas.h"
#include "tests/game/screens/ScreenScenes.h"

using namespace screentest;

namespace {

// Straight up and right into the rust planet.
const char* kCrash = "0 drag 20 900 400 1300 750\n";

}  // namespace

TEST(GameOverManager, ACrashStopsTheTimerAndTheLevelComesBackAfterTwoSecondsOfGameTime) {
    auto g = playFromTitle();
    engine::World& w = g->world();
    engine::Object* screen = named(w, "gameOverCanvas");
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->activeSelf());
    InGameCanvas* hud = InGameCanvas::firstActive();
    ASSERT_NE(hud, nullptr);

    script(*g, kCrash);
    ASSERT_GT(framesUntil(*g, 120, [&] { return screen->activeSelf(); }), 0) << "never crashed";
    EXPECT_FALSE(hud->countTime);
    EXPECT_EQ(w.findObjectOfType<PlayerMovement>(), nullptr);
    const float stopped = hud->levelCompletionTime();
    const std::string shown = hud->timeText->getText();
    const double crashedAt = w.time().time;

    // No input: two seconds, the frame the loader waits, then its second of
    // cover; the timer shows the crash's time all along.
    engine::Ref<InGameCanvas> before = hud;
    const int n = framesUntil(*g, 400, [&] {
        if (before) {
            EXPECT_EQ(before->levelCompletionTime(), stopped);
            EXPECT_EQ(before->timeText->getText(), shown);
        }
        return w.findObjectOfType<PlayerMovement>() != nullptr;
    });
    EXPECT_EQ(n, 120 + 1 + 60);
    EXPECT_NEAR(w.time().time - crashedAt, 3.0 + 1.0 / 60, 1e-4);
    EXPECT_EQ(w.sceneIndex(), kLevel);
    EXPECT_FALSE(before) << "the level was loaded again, HUD and all";
    ASSERT_NE(InGameCanvas::firstActive(), nullptr);
    EXPECT_EQ(InGameCanvas::firstActive()->levelCompletionTime(), 0.0f);
}
