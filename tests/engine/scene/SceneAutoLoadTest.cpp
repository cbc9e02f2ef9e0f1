/*
 * Runs a world through frames of 0.1 s and watches which scene is loaded. Two scene texts are
 * added to a SceneManager, which the world then uses as its source: the first moves on to the
 * second by itself, and the second reloads once its object is switched on.
 */
#include "engine/scene/SceneAutoLoad.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

TEST(SceneAutoLoad, LoadsItsSceneOnceItsDelayHasPassedAfterEnabling) {
    registerSceneComponents();
    SceneManager scenes;
    int splash = scenes.addSceneText("splash", R"({ "format": 1, "objects": [
        { "name": "Start", "components": [ { "type": "SceneAutoLoad", "sceneIndex": 1, "delay": 0.5 } ] } ] })");
    scenes.addSceneText("level", R"({ "format": 1, "objects": [
        { "name": "Restart", "active": false,
          "components": [ { "type": "SceneAutoLoad", "delay": 0.2 } ] } ] })");
    World w;
    w.setSceneSource(&scenes);
    ASSERT_TRUE(w.loadSceneNow(splash));
    for (int i = 0; i < 4; ++i) w.frame(0.1f);
    EXPECT_EQ(w.sceneIndex(), 0) << "0.4 s: still waiting";
    w.frame(0.1f);
    EXPECT_EQ(w.sceneIndex(), 1);

    // Disabled, it waits; enabled, it reloads the running scene.
    Object* restart = w.find("Restart");
    EXPECT_EQ(restart, nullptr) << "inactive objects are not found";
    // Walking with true also reaches inactive objects, which find leaves out.
    w.walk(true, [&](Object& o) {
        if (o.name() == "Restart") restart = &o;
        return true;
    });
    ASSERT_NE(restart, nullptr);
    for (int i = 0; i < 5; ++i) w.frame(0.1f);
    // The Ref reads as empty once its object is gone, while the plain pointer must not be used
    // after the reload.
    Ref<Object> before = restart;
    restart->setActive(true);
    // The five frames spent inactive do not count: the delay of 0.2 s takes two more frames from
    // here.
    w.frame(0.1f);
    EXPECT_TRUE(before);
    w.frame(0.1f);
    EXPECT_FALSE(before) << "the level was loaded again";
    EXPECT_EQ(w.sceneIndex(), 1);
}

}  // namespace
