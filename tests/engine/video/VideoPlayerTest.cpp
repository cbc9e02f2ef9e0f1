/*
 * Drives a VideoPlayer in a small scene with frames of chosen length and checks its clock, its end
 * event and its pictures. VideoScene registers the types, load() builds the "Intro" object with a
 * player and an EndProbe, and step() moves time on, by 0.1 s a frame unless told otherwise. The
 * clip lasts 1.0 s, so ten such frames reach its end. The end can be heard by handlers added in
 * code and by calls bound in the scene, which the probe counts. Only the last test decodes; the
 * others rely on time alone.
 */
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/video/VideoSystem.h"
#include "engine/video/registerVideo.h"

namespace {

using engine::VideoPlayer;
using engine::VideoSystem;

// Counts the end events that reach it through a scene-bound call.
struct EndProbe : engine::Component {
    int ended = 0;
    void onVideoEnd() { ++ended; }
};

struct VideoScene : testing::Test {
    engine::World world;

    void SetUp() override {
        engine::registerVideo();
        auto& reg = engine::ComponentRegistry::instance();
        // The registry is shared by the whole process while SetUp runs for each test, so the probe
        // is added only the first time.
        if (!reg.find("EndProbe"))
            reg.add<EndProbe>("EndProbe").method("onVideoEnd", &EndProbe::onVideoEnd);
        engine::Assets::instance().clearRoots();
        engine::Assets::instance().addRoot(MOONWAKE_GENERATED_DIR);
    }
    // `playerFields` follows a comma in the JSON, so it must hold at least one field.
    VideoPlayer& load(const std::string& playerFields) {
        std::string error;
        bool ok = engine::buildSceneText(world, "intro.json", R"({ "format": 1, "objects": [
          { "name": "Intro", "components": [
            { "type": "EndProbe" },
            { "type": "VideoPlayer", "clip": "video/test_clip", )" + playerFields + R"( } ] } ] })",
                                         error);
        EXPECT_TRUE(ok) << error;
        if (!ok) world.discardStaged();
        world.commitStaged();
        return *world.find("Intro")->getComponent<VideoPlayer>();
    }
    EndProbe& probe() { return *world.find("Intro")->getComponent<EndProbe>(); }
    void step(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) world.frame(dt);
    }
};

const char* kOnEnd = R"("onEnd": [ { "target": "Intro", "method": "onVideoEnd" } ])";

TEST_F(VideoScene, HeadlessTheEndComesWhenTheLengthHasPassedAndNotBefore) {
    VideoPlayer& vp = load(kOnEnd);
    int handled = 0;
    vp.addEndHandler([&](VideoPlayer& p) {
        EXPECT_EQ(&p, &vp);
        EXPECT_EQ(probe().ended, 0);  // code handlers run before the scene's calls
        ++handled;
    });
    ASSERT_TRUE(vp.isPlaying());  // playOnAwake, as the scene went live
    EXPECT_EQ(vp.length(), 1.0);
    // Nine frames make 0.9 s, one short of the clip's length.
    step(9);
    EXPECT_NEAR(vp.time(), 0.9, 1e-5);
    EXPECT_TRUE(vp.isPlaying());
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(probe().ended, 0);
    EXPECT_EQ(vp.currentFrame(), nullptr);  // headless: nothing decoded

    // Two frames, to 1.1 s: at exactly 1.0 s the rounding of the summed 0.1 steps could decide the
    // outcome.
    step(2);
    EXPECT_FALSE(vp.isPlaying());
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(probe().ended, 1);
    step(10);
    EXPECT_EQ(handled, 1);  // once
}

TEST_F(VideoScene, TheClipRunsOnFrameTimeNotGameTime) {
    VideoPlayer& vp = load(R"("playOnAwake": false)");
    world.time().timeScale = 0.0f;
    step(3);
    EXPECT_FALSE(vp.isPlaying());
    vp.play();  // between frames: the next frame counts
    // Five frames of 0.05 s give 0.25 s although the game's time scale is 0.
    step(5, 0.05f);
    EXPECT_NEAR(vp.time(), 0.25, 1e-5);
    vp.pause();
    step(5);
    EXPECT_TRUE(vp.isPaused());
    EXPECT_NEAR(vp.time(), 0.25, 1e-5);
    vp.play();  // continues
    // 0.25 + 0.1 = 0.35: play() after pause() goes on from where the clip stood, and the paused
    // frames add nothing.
    step(1);
    EXPECT_NEAR(vp.time(), 0.35, 1e-5);
    vp.stop();
    EXPECT_FALSE(vp.isPlaying());
    EXPECT_EQ(vp.time(), 0.0);
    step(20);
    EXPECT_EQ(probe().ended, 0);  // stopping is not an end
}

TEST_F(VideoScene, ATapSkipsToTheEndUnlessTheClipForbidsIt) {
    VideoPlayer& vp = load(kOnEnd);
    auto& video = world.ensureSystem<VideoSystem>();
    step(3);
    EXPECT_EQ(video.showing(), &vp);
    // No frame is stepped between the tap and the checks: the end event is raised inside the call.
    EXPECT_TRUE(video.tap());
    EXPECT_FALSE(vp.isPlaying());
    EXPECT_EQ(probe().ended, 1);
    EXPECT_EQ(video.showing(), nullptr);
    EXPECT_FALSE(video.tap());  // nothing left to skip

    // With skipping by tap off, tap() returns false and the clip plays on. Only the direct skip()
    // raises the second end.
    vp.skipOnTap = false;
    vp.play();
    step(2);
    EXPECT_FALSE(video.tap());
    EXPECT_TRUE(vp.isPlaying());
    vp.skip();  // the intro's own skip button still works
    EXPECT_EQ(probe().ended, 2);
}

TEST_F(VideoScene, AHandlerMayStopThePlayerAndLoopingRaisesTheEventEachTime) {
    VideoPlayer& vp = load(R"("isLooping": true)");
    int loops = 0;
    int id = vp.addEndHandler([&](VideoPlayer&) { ++loops; });
    // The end is passed at 1.0 s and 2.0 s, which makes two loops and leaves 0.5 s on the clock.
    step(25);  // 2.5 s
    EXPECT_EQ(loops, 2);
    EXPECT_TRUE(vp.isPlaying());
    EXPECT_NEAR(vp.time(), 0.5, 1e-5);

    vp.removeEndHandler(id);
    vp.addEndHandler([](VideoPlayer& p) { p.stop(); });  // as the intro does
    // From 0.5 s, six frames lead past the next end. The handler's stop() must win over the loop,
    // and `loops` stays at 2 because its handler was removed.
    step(6);
    EXPECT_FALSE(vp.isPlaying());
    EXPECT_EQ(loops, 2);
}

TEST_F(VideoScene, DecodingShowsPicturesOfTheClipSize) {
    // Passing false gives a system that decodes. It is added before load() so that it is in place
    // when the scene's player goes live.
    world.addSystem<VideoSystem>(false);
    VideoPlayer& vp = load(R"("playOnAwake": false)");
    int presented = 0;
    world.system<VideoSystem>()->setPresenter([&](const engine::VideoFrame& f) {
        EXPECT_EQ(f.width, 64);
        ++presented;
    });
    vp.play();
    step(1);
    // The worker decodes in the background; give it real time to deliver the
    // first pictures, without moving the clip on.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // At 2 ms or more a round, five seconds allow at most 2500 rounds, which move the clip by 0.25
    // s at 0.0001 s each. With the 0.1 s before, it stays well short of its end.
    while (!vp.currentFrame() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        world.frame(0.0001f);
    }
    ASSERT_NE(vp.currentFrame(), nullptr);
    EXPECT_EQ(vp.currentFrame()->width, 64);
    EXPECT_EQ(vp.currentFrame()->height, 36);
    EXPECT_EQ(vp.currentFrame()->rgba.size(), 64u * 36u * 4u);
    EXPECT_GT(presented, 0);
    // Two more seconds, past the end wherever the wait above left off.
    step(20);
    EXPECT_FALSE(vp.isPlaying());
    ASSERT_NE(vp.currentFrame(), nullptr);  // the last picture stays up
    vp.stop();
    EXPECT_EQ(vp.currentFrame(), nullptr);
}

}  // namespace
