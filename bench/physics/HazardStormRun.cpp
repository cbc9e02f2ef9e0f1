// Runs one hazard storm and prints what it did, for measuring the peak
// memory of each version on its own:
//     /usr/bin/time -v build-dev/bench/physics/hazard_storm engine
// An optional second argument runs that many steps instead of the whole
// 60 s (for profiling).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HazardStorm.h"

int main(int argc, char** argv) {
    const bool direct = argc > 1 && std::strcmp(argv[1], "direct") == 0;
    if (argc < 2 || (!direct && std::strcmp(argv[1], "engine") != 0)) {
        std::fprintf(stderr, "usage: hazard_storm engine|direct\n");
        return 2;
    }
    const int steps = argc > 2 ? std::atoi(argv[2]) : storm::kSteps;
    const storm::Result r = direct ? storm::runDirect(steps) : storm::runEngine(steps);
    std::printf("%s: spawned %lld, peak live %d, player events %lld, bodies at the end %d\n",
                argv[1], r.spawned, r.peakLive, r.playerEvents, r.bodiesAtEnd);
    return 0;
}
