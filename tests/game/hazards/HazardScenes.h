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
#include "game/hazards/registerHazards.h"
#include "tests/support/HeadlessGame.h"

namespace engine {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace engine

namespace hazardstest {

constexpr float frameDt = 1.0f / 60.0f;

inline std::unique_ptr<engine::Game> loadScene(const std::string& json) {
    engine::GameOptions o;
    o.frameDt = frameDt;
    auto g = testsupport::headlessGame(o, registerHazards);
    testsupport::load(*g, g->addSceneText("hazards", json));
    return g;
}

inline engine::Object& object(engine::Game& g, const std::string& name) {
    engine::Object* o = g.world().find(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
}

}  // namespace hazardstest
