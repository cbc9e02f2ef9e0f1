#pragma once
// Scene fixtures for the flight tests: an in-process headless game whose
// frames are exactly one physics step long (0.02 s), a small level built
// from parts, and pointer helpers in world units.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/registerPhysics.h"
#include "game/boosters/registerBoosters.h"
#include "game/flight/registerFlight.h"
#include "game/hazards/registerHazards.h"
#include "game/menu/registerMenu.h"
#include "game/screens/registerScreens.h"
#include "game/shop/registerShop.h"
#include "game/state/registerState.h"
#include "tests/support/HeadlessGame.h"

namespace flighttest {

inline void registerAll() {
    engine::registerPhysics();
    registerFlight();
    registerHazards();
    registerBoosters();
    registerState();
    registerMenu();
    registerScreens();
    registerShop();
}

inline std::unique_ptr<engine::Game> makeGame(float frameDt = 0.02f) {
    engine::GameOptions o;
    o.frameDt = frameDt;
    return testsupport::headlessGame(o, registerAll);
}

// Loads `json` as a new scene; its index (3 and up: the real list holds 0..2).
inline int loadText(engine::Game& g, const std::string& json, const std::string& name = "Fixture") {
    static int made = 0;
    const int index = g.addSceneText(name + " " + std::to_string(++made), json);
    std::string err;
    EXPECT_TRUE(g.loadScene(index, err)) << err;
    return index;
}

// The camera of every fixture: at the origin, 100 logical pixels per world
// unit, so world (0, 0) is the screen's centre (960, 540).
inline const char* camera() {
    return R"({ "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
                "components": [ { "type": "Camera", "orthographicSize": 5.4 } ] })";
}
inline engine::Vec2 screenOf(engine::Vec2 world) {
    return {960.0f + 100.0f * world.x, 540.0f + 100.0f * world.y};
}

struct PlayerSetup {
    engine::Vec2 position{0, 0};
    std::string moons;  // children JSON, without the brackets
    std::string extra;  // more components JSON, with a leading comma
    bool effects = true;
};

inline std::string player(const PlayerSetup& p) {
    return R"({ "name": "Player", "tag": "Player", "position": [)" + std::to_string(p.position.x) +
           ", " + std::to_string(p.position.y) + R"(],
      "components": [
        { "type": "SpriteRenderer", "sprite": "art/player/skin_3" },
        { "type": "Rigidbody", "bodyType": "Dynamic", "gravityScale": 0, "freezeRotation": true },
        { "type": "CircleCollider", "radius": 0.3 },
        { "type": "PlayerMovement", "rb": "Player", "inputMan": "Input",
          "gameOverCanvas": "gameOverCanvas", "levelCompletedCanvas": "levelCompletedCanvas",
          "effectPrefabForPlanet": )" +
           (p.effects ? std::string(R"("templates/PlanetExplosion")") : "null") +
           R"(, "effectPrefabForMoons": )" +
           (p.effects ? std::string(R"("templates/MoonExplosion")") : "null") + R"( })" +
           p.extra + R"( ],
      "children": [ )" +
           p.moons + " ] }";
}

// Camera, player, input manager, `objects` (JSON objects with a leading
// comma), then the two stand-in screens.
inline std::string level(const PlayerSetup& p, const std::string& objects = "",
                         const std::string& cameraJson = camera()) {
    return R"({ "format": 1, "objects": [ )" + cameraJson + ", " + player(p) +
           R"(, { "name": "Input", "components": [ { "type": "InputManager" } ] })" + objects +
           R"(, { "name": "gameOverCanvas", "active": false },
                { "name": "levelCompletedCanvas", "active": false } ] })";
}

inline void push(engine::PointerEvent::Kind kind, engine::Vec2 world, int finger = 0,
                 engine::PointerEvent::Source source = engine::PointerEvent::Source::Touch) {
    engine::PointerEvent e;
    e.kind = kind;
    e.position = screenOf(world);
    e.id = finger;
    e.source = source;
    engine::Input::current().pushPointer(e);
}

inline int countNamed(engine::World& w, const std::string& name) {
    int n = 0;
    w.walk(false, [&](engine::Object& o) {
        if (o.name() == name) ++n;
        return true;
    });
    return n;
}

}  // namespace flighttest
