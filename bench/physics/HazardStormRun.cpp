// Runs one hazard storm and prints what it did, for measuring the peak
// memory of each version on its own:
//     /usr/bin/time -v build-dev/bench/physics/hazard_storm engine
// "engine" runs a bare World, "direct" Box2D ("direct-sleeping" with the
// fireballs asleep); hazard_storm_game runs the
// storm through the game's headless runner (the engine's systems and the
// content's settings, no scene), which links the whole engine.
// An optional second argument runs that many steps instead of the whole
// 60 s (for profiling).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HazardStorm.h"
#ifdef MOONWAKE_STORM_GAME
#include "engine/app/Game.h"
#endif
#include "engine/core/World.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "engine" && mode != "game" && mode != "direct" && mode != "direct-sleeping") {
        std::fprintf(stderr, "usage: hazard_storm engine|game|direct|direct-sleeping [steps]\n");
        return 2;
    }
    const int steps = argc > 2 ? std::atoi(argv[2]) : storm::kSteps;
    storm::Result r;
    if (mode == "direct" || mode == "direct-sleeping") {
        r = storm::runDirect(steps, mode == "direct-sleeping");
    } else if (mode == "engine") {
        r = storm::runEngine(steps);
    } else {
#ifdef MOONWAKE_STORM_GAME
        engine::GameOptions options;
        options.memoryStore = true;
        options.quiet = true;
        engine::Game game(options);
        std::string error;
        if (!game.init(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        r = storm::runEngineIn(game.world(), steps, [&game] { game.frame(); });
#else
        std::fprintf(stderr, "the game's runner is in hazard_storm_game\n");
        return 2;
#endif
    }
    std::printf("%s: spawned %lld, peak live %d, player events %lld, bodies at the end %d\n",
                argv[1], r.spawned, r.peakLive, r.playerEvents, r.bodiesAtEnd);
    return 0;
}
