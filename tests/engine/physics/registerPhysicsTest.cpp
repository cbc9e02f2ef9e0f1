/*
 * Builds physics scenes from JSON text and checks the bodies and contacts that come out of them.
 * SetUp registers the component names the text refers to, then load() stages a scene and either
 * commits it or hands back the error. Recorders are pointed at the shared log after loading and
 * before frames run, and the log is compared afterwards. The unloading test goes through a
 * SceneSource instead, so that one live scene replaces another.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/registerPhysics.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"

using namespace engine;
using namespace physics_test;

namespace {

class PhysicsSceneTest : public ::testing::Test, public PhysicsFixture {
protected:
    void SetUp() override {
        registerPhysics();
        ComponentRegistry::instance().add<Recorder>("ContactRecorder");
    }
    // Returns an empty string on success and the builder's message otherwise. Whatever a failed
    // build left staged is discarded, so no partial scene gets committed.
    std::string load(const std::string& text) {
        std::string error;
        if (!buildSceneText(world, "level.json", text, error)) {
            world.discardStaged();
            return error;
        }
        world.commitStaged();
        return {};
    }
};

TEST_F(PhysicsSceneTest, SceneBuiltBodiesFallThroughATriggerOntoTheFloor) {
    ASSERT_EQ(load(R"({ "format": 1, "objects": [
      { "name": "Floor", "position": [0, 0],
        "components": [ { "type": "BoxCollider", "size": [20, 1] } ] },
      { "name": "Finish", "tag": "End", "position": [0, 1.5],
        "components": [ { "type": "CircleCollider", "radius": 0.5, "isTrigger": true } ] },
      { "name": "Ball", "tag": "Player", "position": [0, 6],
        "components": [
          { "type": "Rigidbody", "bodyType": "Dynamic", "gravityScale": 1, "mass": 2 },
          { "type": "CircleCollider", "radius": 0.5, "offset": [0, 0] },
          { "type": "ContactRecorder" } ] } ] })"),
              "");
    Object* ball = world.find("Ball");
    ASSERT_NE(ball, nullptr);
    ball->getComponent<Recorder>()->log = &log;
    auto* rb = ball->getComponent<Rigidbody>();
    EXPECT_EQ(rb->bodyType, Rigidbody::BodyType::Dynamic);
    EXPECT_FLOAT_EQ(rb->mass, 2.0f);
    frames(150);
    // The floor is 1 high and centred on 0, so its top is at 0.5, and a ball of radius 0.5 rests
    // with its centre at 1.
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.02f);
    // The ball touches Finish once its centre drops below 1.5 + 0.5 + 0.5 = 2.5, which is before
    // it reaches the floor. At rest the centres are still 0.5 apart, so the overlap lasts and no
    // end entry follows.
    EXPECT_EQ(log, (std::vector<std::string>{"Ball trigger+ Finish#End",
                                             "Ball collision+ Floor#Untagged"}));
}

// Two small scenes, built from text.
class TwoScenes : public SceneSource {
public:
    int sceneCount() const override { return 2; }
    int indexOf(const std::string& name) const override {
        return name == "a" ? 0 : name == "b" ? 1 : -1;
    }
    std::string nameOf(int index) const override { return index ? "b" : "a"; }
    // The index is ignored: both scenes hold the same pair, so the log counts can be compared
    // directly.
    bool build(World& world, int, std::string& error) override {
        return buildSceneText(world, "scene.json", R"({ "format": 1, "objects": [
          { "name": "Zone", "tag": "End",
            "components": [ { "type": "BoxCollider", "size": [4, 4], "isTrigger": true },
                            { "type": "ContactRecorder" } ] },
          { "name": "Ball", "tag": "Player",
            "components": [ { "type": "Rigidbody", "gravityScale": 0 },
                            { "type": "CircleCollider" }, { "type": "ContactRecorder" } ] } ] })",
                              error);
    }
};

TEST_F(PhysicsSceneTest, UnloadingASceneEndsItsContactsWithoutTellingTheDyingObjects) {
    TwoScenes scenes;
    world.setSceneSource(&scenes);
    // Has to run after each load, because the new scene brings its own Recorders, which have no
    // log yet.
    auto hook = [&] {
        for (Recorder* r : world.findObjectsOfType<Recorder>()) r->log = &log;
    };
    ASSERT_TRUE(world.loadSceneNow(0));
    hook();
    frames(2);
    ASSERT_EQ(log.size(), 2u);
    ASSERT_TRUE(world.loadSceneNow(1));
    // The two entries are the begin events, one per Recorder. An end event sent during the unload
    // would already show here.
    EXPECT_EQ(log.size(), 2u) << log.back();
    hook();
    frames(2);
    // The new scene's pair begins afresh.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(PhysicsSceneTest, UnknownBodyTypeIsRefused) {
    const std::string err = load(R"({ "format": 1, "objects": [
      { "name": "Rock", "components": [ { "type": "Rigidbody", "bodyType": "Floating" } ] } ] })");
    EXPECT_NE(err.find("bodyType"), std::string::npos) << err;
    EXPECT_NE(err.find("Floating"), std::string::npos) << err;
}

}  // namespace
