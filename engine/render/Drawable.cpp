#include "engine/render/Drawable.h"

#include <array>

namespace engine {

std::span<const char* const> enumNames(SortingLayer) {
    static constexpr std::array<const char*, 5> names{"Background", "Default", "Foreground",
                                                      "Effects", "UI"};
    return names;
}

void Drawable::updateVisibility(bool nowVisible) {
    if (nowVisible == visible_) return;
    visible_ = nowVisible;
    // By index: a handler may add components to the object.
    Object& o = object();
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* c = o.component(i);
        if (!c->created() || c->destroyPending()) continue;
        if (nowVisible)
            c->onBecameVisible();
        else
            c->onBecameInvisible();
    }
}

}  // namespace engine
