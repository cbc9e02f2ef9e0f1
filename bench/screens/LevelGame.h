#pragma once
// The whole game in-process with the shipped content, headless, its save in
// memory, as a player reaches a level: scene 0 first (its game manager lives
// on), then the level, a few frames in.
#include <memory>

#include "tests/support/HeadlessGame.h"

inline std::unique_ptr<engine::Game> openLevelGame(int scene) {
    auto g = testsupport::headlessGame();
    testsupport::loadFromIntro(*g, scene);
    g->frames(3);
    return g;
}
