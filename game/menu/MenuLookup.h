#pragma once
#include "engine/core/World.h"

namespace menu {

// The first enabled component of type T on an active object, as the menu's
// components find one another; null when there is none.
template <class T>
T* firstActive(const engine::World& w) {
    for (T* t : w.findObjectsOfType<T>())
        if (t->isActiveAndEnabled()) return t;
    return nullptr;
}

}  // namespace menu
