#pragma once
// Fixtures for the screen tests: the real content played headless at 60
// frames a second, started from the intro as the game starts, with pointer
// input and advert outcomes scripted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/registerPhysics.h"
#include "game/flight/registerFlight.h"
#include "game/hazards/registerHazards.h"
#include "game/menu/registerMenu.h"
#include "game/screens/registerScreens.h"
#include "game/state/registerState.h"

namespace screentest {

inline void registerAll() {
    engine::registerPhysics();
    registerState();
    registerFlight();
    registerHazards();
    registerScreens();
    registerMenu();
}

constexpr int kIntro = 0;
constexpr int kMenu = 1;
constexpr int kLevel = 2;
constexpr float kFrame = 1.0f / 60.0f;

inline std::unique_ptr<engine::Game> makeGame(engine::GameOptions o = {}) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Game::setRegistration(registerAll);
    o.memoryStore = true;
    o.quiet = true;
    o.frameDt = kFrame;
    auto g = std::make_unique<engine::Game>(o);
    std::string err;
    EXPECT_TRUE(g->init(err)) << err;
    return g;
}

inline void load(engine::Game& g, int index) {
    std::string err;
    ASSERT_TRUE(g.loadScene(index, err)) << err;
}

// The intro first, as at app start, so the game manager comes along; then
// `index` loaded straight away (as the intro's PLAY does, with no cover).
inline std::unique_ptr<engine::Game> openFromIntro(int index = kLevel, engine::GameOptions o = {}) {
    auto g = makeGame(o);
    load(*g, kIntro);
    g->frame();
    if (index != kIntro) load(*g, index);
    return g;
}

// Pointer input from now on, in the script format of docs/input-script.md.
inline void script(engine::Game& g, const std::string& text) {
    std::string err;
    auto s = engine::ScriptedInput::parse(text, "test input", err);
    ASSERT_TRUE(s) << err;
    g.input()->setScript(s);
}
inline void tap(engine::Game& g, float x, float y) {
    script(g, "0 tap " + std::to_string(x) + " " + std::to_string(y) + "\n");
}

// Any object of that name, active or not.
inline engine::Object* named(engine::World& w, const std::string& name) {
    engine::Object* found = nullptr;
    w.walk(true, [&](engine::Object& o) {
        if (o.name() != name) return true;
        found = &o;
        return false;
    });
    return found;
}

// Frames until `done` holds, at most `limit`; the number run, or -1.
template <class F>
int framesUntil(engine::Game& g, int limit, F done) {
    for (int i = 1; i <= limit; ++i) {
        g.frame();
        if (done()) return i;
    }
    return -1;
}

}  // namespace screentest
