// A new game from scene 0: the save erased but for the volume, the new-game
// canvas gone a second after the press, the intro video 1.8 s after it and
// the menu once the video has ended; a tap skips to the menu at any moment,
// and a video not yet started never starts.
#include "game/screens/IntroPlayer.h"

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoSystem.h"
#include "tests/game/screens/ScreenScenes.h"

using namespace screentest;

namespace {

// A started game with a bit of everything, waiting at the intro with its
// resume button, as a player who wants to begin again sees it; with
// `afterALevel`, back there from the first level, so that leaving the intro
// now goes behind the loader's cover.
std::unique_ptr<engine::Game> openStartedGame(bool afterALevel = false) {
    engine::GameOptions o;
    o.contentDir = gameContentWhoseIntroWaits();
    auto g = makeGame(o);
    engine::Store& s = engine::store();
    for (const char* key : {"gHBS", "planet2", "planet2star1", "skin4", "apau", "igc", "hasra"})
        s.setInt(key, 1);
    s.setInt("cEP", 80);
    s.setInt("noms", 2);
    s.setFloat("levelTime2", 9.5f);
    s.setString("LastRewardTime", "2027-01-01T10:00:00.0000000+01:00");
    s.setFloat("mV", 0.7f);
    load(*g, kIntro);
    g->frame();
    if (afterALevel) {
        load(*g, kLevel);
        g->frame();
        load(*g, kIntro);
        g->frame();
    }
    return g;
}

engine::VideoPlayer* video(engine::World& w) {
    auto* p = w.findObjectOfType<IntroPlayer>(true);
    return p ? p->vPlayer.get() : nullptr;
}

}  // namespace

TEST(IntroPlayer, ANewGameErasesAllButTheVolumeAndReachesTheMenuAfterTheVideo) {
    auto g = openStartedGame();
    engine::World& w = g->world();
    engine::VideoPlayer* vp = video(w);
    ASSERT_NE(vp, nullptr);
    ASSERT_FALSE(vp->isPlaying());
    const engine::Ref<engine::Object> canvas = named(w, "New Game Canvas");
    ASSERT_TRUE(canvas);

    tap(*g, kNewGameBeside);
    g->frames(2);  // down, then the click
    const auto saved = engine::store().list();
    ASSERT_EQ(saved.size(), 1u) << "the volume only";
    EXPECT_EQ(saved[0].key, "mV");
    EXPECT_EQ(engine::store().getFloat("mV"), 0.7f);

    // The click ran in the second frame; from there on, game seconds at 60
    // frames a second.
    long long endedAt = -1;
    vp->addEndHandler([&](engine::VideoPlayer&) { endedAt = w.time().frameCount; });
    g->frames(58);
    EXPECT_TRUE(canvas) << "still there 58 frames in";
    g->frames(3);
    EXPECT_FALSE(canvas) << "gone a second after the press";
    // The screen is black from then until the video shows: the canvas's UI
    // is drawn over any video, so its fade must be clear once the video plays.
    const engine::Image* fade = named(w, "Fade")->getComponent<engine::Image>();
    EXPECT_FLOAT_EQ(fade->color.a, 1.0f);
    int started = framesUntil(*g, 120, [&] { return vp->isPlaying(); });
    EXPECT_EQ(61 + started, 108) << "1.8 s after the press";
    g->frames(10);
    EXPECT_FLOAT_EQ(fade->color.a, 0.0f) << "the video is seen";
    EXPECT_NEAR(vp->length(), 6.0, 1e-6) << "the project's intro clip";
    EXPECT_EQ(w.system<engine::VideoSystem>()->showing(), vp);

    const int n = framesUntil(*g, 600, [&] { return w.sceneIndex() == kMenu; });
    ASSERT_GT(n, 0);
    ASSERT_GE(endedAt, 0) << "the video's end event came";
    EXPECT_EQ(w.time().frameCount, endedAt + 1) << "the menu loads the frame after the end";
    // A first visit again: the gifts of 2 shields and 2 rockets, and nothing else.
    EXPECT_EQ(engine::store().list().size(), 3u);
    EXPECT_EQ(engine::store().getInt("noms"), 2);
    EXPECT_EQ(engine::store().getInt("noaobstr"), 2);
}

// A tap skips: before the video (which then never starts, even when the
// load waits for a cover past the moment it was due) or during it.
TEST(IntroPlayer, ATapSkipsToTheMenu) {
    struct Case {
        const char* name;
        bool afterALevel;
        int tapAfter;  // frames after the press
        bool videoStarted;
        int framesToMenu;
    } cases[] = {
        {"during the wait", false, 30, false, 3},
        {"during the wait, behind the cover that outlasts it", true, 70, false, 63},
        {"during the video", false, 200, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = openStartedGame(c.afterALevel);
        engine::World& w = g->world();
        engine::VideoPlayer* vp = video(w);
        click(*g, kNewGameBeside);
        bool everPlayed = false;
        for (int i = 0; i < c.tapAfter; ++i) {
            g->frame();
            everPlayed = everPlayed || vp->isPlaying();
        }
        EXPECT_EQ(everPlayed, c.videoStarted);
        tap(*g, {300, 300});
        const int n = framesUntil(*g, 200, [&] {
            everPlayed = everPlayed || (w.sceneIndex() == kIntro && vp->isPlaying());
            return w.sceneIndex() == kMenu;
        });
        EXPECT_EQ(n, c.framesToMenu) << "down, click, the loader's wait (and cover), the load";
        EXPECT_EQ(everPlayed, c.videoStarted) << "a video not yet started never starts";
    }
}
