// The whole game by the keyboard alone: from the title through the galaxy menu into the first
// level, steering, pausing and resuming, and through the pause screen back
// to the menu; then the same on a game controller.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flight/PlayerMovement.h"
#include "game/menu/Menu.h"
#include "game/screens/InGameCanvas.h"
#include "tests/game/screens/ScreenScenes.h"

using namespace screentest;

namespace {

struct Controls {
    const char* name;
    const char* confirm;  // a script's press, as in docs/input-script.md
    const char* pause;
    const char* down;
    const char* right;
    const char* steerRight;  // held for 30 frames
    const char* nextPlanet;
    const char* previousPlanet;
    const char* back;
    const char* planetsHint;  // the menu's hint for nextPlanet and previousPlanet
};

}  // namespace

TEST(KeyboardAndPad, TitleMenuLevelPauseResumeAndBackToTheMenu) {
    const Controls controls[] = {
        {"keyboard", "key enter", "key escape", "key down", "key right", "key right 30", "key e", "key q",
         "key escape", "Q / E: PREVIOUS / NEXT PLANET"},
        {"keyboard, other keys", "key space", "key p", "key s", "key d", "key d 30", "key e", "key q",
         "key escape", "Q / E: PREVIOUS / NEXT PLANET"},
        {"game controller", "button a", "button start", "button dpdown", "button dpright",
         "stick 1 0\n30 stick 0 0", "button rightshoulder", "button leftshoulder", "button b",
         "LB / RB: PREVIOUS / NEXT PLANET"},
    };
    for (const Controls& c : controls) {
        SCOPED_TRACE(c.name);
        auto g = openFromIntro(kIntro);
        engine::World& w = g->world();
        auto press = [&](const std::string& what) { screentest::press(*g, what); };

        // The title of a new game offers NEW GAME; its video is skipped
        // with the back key.
        g->frames(10);
        press(c.confirm);
        EXPECT_EQ(focusedButton(*g), "New Game");
        press(c.confirm);
        g->frames(30);
        press(c.back);
        ASSERT_GT(framesUntil(*g, 200, [&] { return w.sceneIndex() == kMenu; }), 0);
        g->frames(30);

        // A new player's menu opens on the daily rewards, the focus still
        // shown, on CLAIM: a confirm claims, the next collects.
        EXPECT_EQ(focusedButton(*g), "Claim");
        press(c.confirm);
        EXPECT_EQ(focusedButton(*g), "Collect");
        press(c.confirm);
        // Then the welcome, on its OK.
        EXPECT_EQ(focusedButton(*g), "OK");
        press(c.confirm);
        // Back on the menu, on PLAY, for the first planet; the next one and
        // back again, and PLAY plays it.
        EXPECT_EQ(focusedButton(*g), "Play Button");
        Menu* menu = w.findObjectOfType<Menu>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->levelToLoad(), kLevel);
        // Where the tap hint was, the keys that step from planet to planet.
        ASSERT_TRUE(menu->keyHint);
        EXPECT_TRUE(menu->keyHint->object().activeInHierarchy());
        EXPECT_EQ(menu->keyHint->getText(), c.planetsHint);
        press(c.nextPlanet);
        EXPECT_EQ(menu->levelToLoad(), kLevel + 1);
        press(c.previousPlanet);
        EXPECT_EQ(menu->levelToLoad(), kLevel);
        EXPECT_EQ(focusedButton(*g), "Play Button");
        press(c.confirm);
        ASSERT_GT(framesUntil(*g, 200, [&] { return w.sceneIndex() == kLevel; }), 0);
        ASSERT_GT(framesUntil(*g, 200,
                              [&] {
                                  auto* p = w.findObjectOfType<PlayerMovement>();
                                  return p && p->canMove();
                              }),
                  0);

        // The arrows steer, and the focus stays out of the way meanwhile.
        const float startX = w.findWithTag("Player")->transform().position().x;
        script(*g, std::string("0 ") + c.steerRight + "\n");
        g->frames(32);
        EXPECT_GT(w.findWithTag("Player")->transform().position().x, startX + 1.0f);
        EXPECT_EQ(focusedButton(*g), "-");

        // Pause, and resume with the confirm on RESUME.
        engine::Object* pause = named(w, "pauseCanvas");
        press(c.pause);
        ASSERT_TRUE(pause->activeSelf());
        EXPECT_EQ(w.time().timeScale, 0.0f);
        g->frame();
        EXPECT_EQ(focusedButton(*g), "Resume");
        press(c.confirm);
        EXPECT_FALSE(pause->activeSelf());
        EXPECT_EQ(w.time().timeScale, 1.0f);

        // Pause again and go down to RETRY, right to MENU, and confirm.
        press(c.pause);
        ASSERT_TRUE(pause->activeSelf());
        g->frame();
        press(c.down);
        EXPECT_EQ(focusedButton(*g), "Retry");
        press(c.right);
        EXPECT_EQ(focusedButton(*g), "Menu");
        press(c.confirm);
        EXPECT_GT(framesUntil(*g, 200, [&] { return w.sceneIndex() == kMenu; }), 0);
    }
}

// Escape (or pad Start) opens the pause screen and closes it again.
TEST(KeyboardAndPad, EscapeOpensAndClosesThePause) {
    for (const char* key : {"key escape", "key p", "button start", "button b"}) {
        SCOPED_TRACE(key);
        auto g = playFromTitle();
        engine::Object* pause = named(g->world(), "pauseCanvas");
        script(*g, std::string("0 ") + key + "\n3 " + key + "\n");
        g->frames(2);
        // Pad B is a back button, not a pause: in the level it does nothing.
        const bool opens = std::string(key) != "button b";
        EXPECT_EQ(pause->activeSelf(), opens);
        g->frames(3);
        EXPECT_FALSE(pause->activeSelf());
        EXPECT_EQ(g->world().time().timeScale, 1.0f);
    }
}

// A level won: the completed screen starts on NEXT, which the keys press.
TEST(KeyboardAndPad, TheCompletedScreenStartsOnNext) {
    auto g = playFromTitle();
    ASSERT_GT(flyToTheFinish(*g), 0);
    g->frames(60);
    press(*g, "key enter");
    EXPECT_EQ(focusedButton(*g), "Next");
    press(*g, "button a");
    EXPECT_GT(framesUntil(*g, 100, [&] { return g->world().sceneIndex() == kLevel + 1; }), 0);
}

// In a level that offers the skip: Tab reaches the HUD's SKIP, Enter opens
// the offer on WATCH, Escape is NOT NOW (the level flies on, the highlight
// hides until Tab shows it back on SKIP); the next Escape pauses.
TEST(KeyboardAndPad, TheSkipOfferByTheKeys) {
    auto g = openLevelOfGame(5);
    engine::World& w = g->world();
    InGameCanvas* hud = InGameCanvas::firstActive();
    ASSERT_TRUE(hud->skipButtons->activeSelf());
    std::vector<std::string> path;
    for (int i = 0; i < 6 && focusedButton(*g) != "Skip"; ++i) {
        press(*g, "key tab");
        path.push_back(focusedButton(*g));
    }
    ASSERT_EQ(focusedButton(*g), "Skip") << testing::PrintToString(path);
    press(*g, "key enter");
    ASSERT_TRUE(hud->skipBanner->activeSelf());
    EXPECT_EQ(focusedButton(*g), "Watch");
    press(*g, "key escape");
    EXPECT_FALSE(hud->skipBanner->activeSelf()) << "NOT NOW";
    EXPECT_EQ(w.time().timeScale, 1.0f);
    EXPECT_EQ(focusedButton(*g), "-") << "the arrows steer again";
    press(*g, "key tab");
    EXPECT_EQ(focusedButton(*g), "Skip") << "back where it was";
    press(*g, "key escape");
    EXPECT_TRUE(named(w, "pauseCanvas")->activeSelf());
}
