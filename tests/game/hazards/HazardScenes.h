#pragma once
// A headless game with the hazards' components, over one scene given as
// JSON text. Frames are exactly 1/60 s long.
#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/physics/registerPhysics.h"
#include "game/hazards/registerHazards.h"

namespace engine {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace engine

namespace hazardstest {

constexpr float frameDt = 1.0f / 60.0f;

inline std::unique_ptr<engine::Game> loadScene(const std::string& json) {
    engine::Game::setRegistration([] {
        engine::registerPhysics();
        registerHazards();
    });
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::GameOptions o;
    o.memoryStore = true;
    o.quiet = true;
    o.frameDt = frameDt;
    auto g = std::make_unique<engine::Game>(o);
    std::string err;
    if (!g->init(err)) throw std::runtime_error(err);
    int index = g->addSceneText("hazards", json);
    if (!g->loadScene(index, err)) throw std::runtime_error(err);
    return g;
}

inline engine::Object& object(engine::Game& g, const std::string& name) {
    engine::Object* o = g.world().find(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
}

}  // namespace hazardstest
