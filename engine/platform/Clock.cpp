#include "engine/platform/Clock.h"

#include "engine/platform/SystemClock.h"

namespace engine::platform {

namespace {
Clock* installed = nullptr;
}

Clock& clock() {
    if (installed) return *installed;
    static SystemClock machine;
    return machine;
}

Clock* setClock(Clock* c) {
    Clock* previous = installed;
    installed = c;
    return previous;
}

}  // namespace engine::platform
