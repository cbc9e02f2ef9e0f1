#pragma once
#include "engine/platform/DateTime.h"

namespace engine::platform {

// The device's local clock, as the game reads it for cool-downs and the
// daily-reward calendar. Read on the main thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

// The clock the game reads: the one installed with setClock, else the
// machine's local clock (SystemClock). Call it qualified: a bare clock()
// after `using namespace engine::platform` collides with the C library's.
Clock& clock();
// Installs `c` (not owned; it must outlive its use) and returns the previous
// installed clock, so tests can put it back. nullptr returns to the machine's clock.
Clock* setClock(Clock* c);

}  // namespace engine::platform
