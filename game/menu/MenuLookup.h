#pragma once
#include "engine/core/World.h"

namespace menu {

// The first enabled component of type T on an active object, as the menu's
// components find one another; null when there is none. Components created
// later in the same scene load count too: a sector made before the object
// that carries the menu's particle template still finds it.
template <class T>
T* firstActive(const engine::World& w) {
    for (T* t : w.findObjectsOfType<T>())
        if (t->enabled() && t->object().activeInHierarchy() && !t->destroyPending()) return t;
    return nullptr;
}

}  // namespace menu
