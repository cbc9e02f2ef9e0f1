#pragma once
// The whole game in-process with the shipped content, headless, its save in
// memory, as a player reaches a level: scene 0 first (its game manager lives
// on), then the level, a few frames in.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/app/Game.h"
#include "game/registerGame.h"

inline std::unique_ptr<engine::Game> openLevelGame(int scene) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Game::setRegistration(registerGame);
    engine::GameOptions o;
    o.memoryStore = true;
    o.quiet = true;
    auto g = std::make_unique<engine::Game>(o);
    std::string err;
    if (!g->init(err) || !g->loadScene(0, err)) throw std::runtime_error(err);
    g->frame();
    if (!g->loadScene(scene, err)) throw std::runtime_error(err);
    g->frames(3);
    return g;
}
