// Scene changes through the scene's loader: the cover before a load, the
// reveal after it, the launch exception and the last request winning.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "game/screens/FadeIn.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/state/GameManager.h"
#include "tests/game/screens/ScreenScenes.h"

using namespace screentest;

namespace {

// A scene of its own with the loading canvas and a FadeIn, for the requests
// that must be told apart from a reload.
const char* kElsewhere = R"({ "format": 1, "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
    "components": [ { "type": "Camera" } ] },
  { "name": "Loading Canvas", "template": "templates/LoadingCanvas" },
  { "name": "Loader Event", "components": [ { "type": "FadeIn" } ] } ] })";

SceneLoadingManager* loader(engine::World& w) { return w.findObjectOfType<SceneLoadingManager>(); }

engine::Canvas* loadingCanvas(engine::World& w) {
    SceneLoadingManager* m = loader(w);
    return m && m->loadingCanvas ? m->loadingCanvas->getComponent<engine::Canvas>() : nullptr;
}

bool coverShown(engine::World& w) {
    SceneLoadingManager* m = loader(w);
    return m && m->fadeInPanel && m->fadeInPanel->activeSelf();
}

}  // namespace

// Leaving a level: one frame, then the cover for a second above every
// screen, then the load; the new scene is revealed over its first second
// and its canvas then goes back among the others.
TEST(SceneLoadingManager, CoversTheLevelForASecondAndRevealsTheNextScene) {
    auto g = openFromIntro(kLevel);
    engine::World& w = g->world();
    g->frames(70);
    ASSERT_EQ(loadingCanvas(w)->sortingOrder, SceneLoadingManager::revealedOrder);
    EXPECT_FALSE(coverShown(w));

    ASSERT_TRUE(requestScene(kMenu));
    g->frame();
    EXPECT_TRUE(coverShown(w));
    EXPECT_EQ(loadingCanvas(w)->sortingOrder, SceneLoadingManager::coveringOrder);
    const int n = framesUntil(*g, 200, [&] { return w.sceneIndex() == kMenu; });
    EXPECT_EQ(n, 60) << "one second of 60 frames after the cover went up";

    SceneLoadingManager* menuLoader = loader(w);
    ASSERT_NE(menuLoader, nullptr) << "the menu brings its own loader";
    EXPECT_TRUE(menuLoader->fadeOutPanel->activeSelf());
    EXPECT_FALSE(coverShown(w));
    EXPECT_EQ(loadingCanvas(w)->sortingOrder, SceneLoadingManager::coveringOrder);
    g->frames(59);
    EXPECT_EQ(loadingCanvas(w)->sortingOrder, SceneLoadingManager::coveringOrder);
    g->frames(2);
    EXPECT_EQ(loadingCanvas(w)->sortingOrder, SceneLoadingManager::revealedOrder);
}

// At launch the game manager has no level yet: a request made in the
// intro (its resume, the intro video's end) loads at the end of the next
// frame, and nothing covers the intro.
TEST(SceneLoadingManager, LeavingTheIntroAtLaunchLoadsOneFrameAfterTheRequestWithoutACover) {
    auto g = openFromIntro(kIntro);
    engine::World& w = g->world();
    ASSERT_NE(GameManager::get(), nullptr);
    ASSERT_EQ(GameManager::get()->currentIndex(), 0);
    ASSERT_TRUE(requestScene(kLevel));
    bool covered = false;
    const int n = framesUntil(*g, 30, [&] {
        covered = covered || coverShown(w);
        return w.sceneIndex() == kLevel;
    });
    EXPECT_EQ(n, 1) << "asked between frames: the loader's wait is over in the next frame";
    EXPECT_FALSE(covered);
    EXPECT_EQ(GameManager::get()->currentIndex(), kLevel);
}

// The last frames of the old scene and the first of the new one show the
// same picture: the cover, then the reveal at full strength. No frame shows
// the old scene after the new one has loaded, nor the new one bare.
TEST(SceneLoadingManager, TheFramesAroundALoadAreAllCover) {
    auto g = openFromIntro(kLevel);
    engine::World& w = g->world();
    g->frames(69);
    g->drawNextFrame();
    g->frame();
    std::vector<std::uint8_t> level, frame, first;
    int width = 0, height = 0;
    ASSERT_TRUE(g->renderer()->readPixels(level, width, height));

    ASSERT_TRUE(requestScene(kLevel));
    std::vector<std::vector<std::uint8_t>> frames;
    int loadedAt = -1;
    for (int i = 0; i < 66; ++i) {
        g->drawNextFrame();
        g->frame();
        ASSERT_TRUE(g->renderer()->readPixels(frame, width, height));
        frames.push_back(frame);
        // The load happens at the end of a frame, after its drawing.
        if (loadedAt < 0 && !coverShown(w)) loadedAt = i;
    }
    ASSERT_EQ(loadedAt, 60) << "the 61st frame after the request is the new scene's first";
    const std::vector<std::uint8_t>& cover = frames[static_cast<std::size_t>(loadedAt - 1)];
    EXPECT_NE(cover, level);
    // The cover is opaque from 0.8 s on: the old scene's last ten frames.
    for (int i = loadedAt - 10; i < loadedAt + 3; ++i)
        EXPECT_EQ(frames[static_cast<std::size_t>(i)], cover) << "frame " << i;
}

TEST(SceneLoadingManager, ANewSceneStartsAtTimeScaleOne) {
    auto g = openFromIntro(kLevel);
    engine::World& w = g->world();
    g->frame();
    w.time().timeScale = 0.5f;
    ASSERT_TRUE(requestScene(kMenu));
    // Every wait is game time: the second of cover takes two at half speed.
    const int n = framesUntil(*g, 400, [&] { return w.sceneIndex() == kMenu; });
    EXPECT_EQ(n, 121);
    EXPECT_EQ(w.time().timeScale, 1.0f);
}

// Each request starts its own sequence, and each reads the index when it
// loads: the index stored last is the one loaded.
TEST(SceneLoadingManager, TwoRequestsInOneFrameLoadTheOneStoredLast) {
    auto g = openFromIntro(kLevel);
    const int elsewhere = g->addSceneText("Elsewhere", kElsewhere);
    engine::World& w = g->world();
    g->frame();
    requestScene(kMenu);
    requestScene(elsewhere);
    EXPECT_GT(framesUntil(*g, 200, [&] { return w.sceneIndex() != kLevel; }), 0);
    EXPECT_EQ(w.sceneIndex(), elsewhere);
    // A request made during the cover still wins over the first.
    requestScene(kLevel);
    g->frames(30);
    requestScene(kMenu);
    EXPECT_GT(framesUntil(*g, 200, [&] { return w.sceneIndex() != elsewhere; }), 0);
    EXPECT_EQ(w.sceneIndex(), kMenu);
}

// FadeIn and LoadScene load the stored index at once, with no cover.
TEST(SceneLoadingManager, FadeInAndLoadSceneLoadThePendingIndexAtOnce) {
    auto g = openFromIntro(kLevel);
    const int elsewhere = g->addSceneText("Elsewhere", kElsewhere);
    load(*g, elsewhere);
    engine::World& w = g->world();
    g->frame();
    loader(w)->loadScene(kMenu);
    w.find("Loader Event")->getComponent<FadeIn>()->loadLevel();
    g->frame();
    EXPECT_EQ(w.sceneIndex(), kMenu);

    load(*g, elsewhere);
    loader(w)->loadScene(kLevel);
    loader(w)->LoadScene();
    g->frame();
    EXPECT_EQ(w.sceneIndex(), kLevel);
}
