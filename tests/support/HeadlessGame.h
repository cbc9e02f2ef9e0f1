#pragma once
// The game in-process as `moonwake --headless` runs it, for the tests and
// the benchmarks: SDL's dummy drivers, nothing on stderr, and the save in
// memory unless the options name a data folder.
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/app/Game.h"
#include "game/registerGame.h"

namespace testsupport {

// Set up, nothing loaded. `registration` adds the game's components (a
// module's tests may add only their own); component types are registered
// once a process, when the first game is set up. Throws with the reason
// when the set-up fails.
inline std::unique_ptr<engine::Game> headlessGame(engine::GameOptions o = {},
                                                 std::function<void()> registration = registerGame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Game::setRegistration(std::move(registration));
    if (o.dataDir.empty()) o.memoryStore = true;
    o.quiet = true;
    auto g = std::make_unique<engine::Game>(o);
    std::string err;
    if (!g->init(err)) throw std::runtime_error(err);
    return g;
}

// Scene `index` loaded; throws with the loader's message when it does not load.
inline void load(engine::Game& g, int index) {
    std::string err;
    if (!g.loadScene(index, err)) throw std::runtime_error(err);
}

// As a player reaches scene `index`: the intro first, as at app start, for
// one frame (the game manager it makes lives on), then that scene.
inline void loadFromIntro(engine::Game& g, int index) {
    load(g, 0);
    g.frame();
    load(g, index);
}

}  // namespace testsupport
