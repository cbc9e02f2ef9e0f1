/*
 * Sets registerGame as the registration hook before runMoonwake, whose result becomes the exit
 * code.
 */
#include "engine/app/App.h"
#include "engine/app/Game.h"
#include "game/registerGame.h"

int main(int argc, char** argv) {
    engine::Game::setRegistration(registerGame);
    return engine::runMoonwake(argc, argv);
}
