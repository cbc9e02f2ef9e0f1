/*
 * Keeps one process-wide slot that clock() reads and setClock() swaps, falling back to SystemClock
 * while it is empty.
 */
#include "engine/platform/Clock.h"

#include "engine/platform/Installed.h"
#include "engine/platform/SystemClock.h"

namespace engine::platform {

namespace {
Installed<Clock, SystemClock> installedClock;
}

Clock& clock() { return installedClock.get(); }

Clock* setClock(Clock* c) { return installedClock.install(c); }

}  // namespace engine::platform
