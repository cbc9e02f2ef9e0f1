/*
 * Passes enable changes and routine calls on to the owning object's world.
 */
#include "engine/core/Component.h"

#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Before an object is attached only the flag changes, since world() dereferences object_.
    if (object_) world().componentEnabledChanged(*this);
}

// Needs an attached object.
RoutineId Component::startRoutine(Routine routine) {
    return world().startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) { world().stopRoutine(*this, id); }

void Component::stopAllRoutines() { world().stopRoutines(*this); }

bool Component::routineRunning(RoutineId id) const { return world().routineRunning(id); }

}  // namespace engine
