#pragma once
#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace engine {

// What a screen does with the parts it keeps references to, every frame or
// on a press: a part the scene leaves out, or one already destroyed, is
// passed over.
inline void setShown(Object* o, bool shown) {
    if (o) o->setActive(shown);
}
inline void setShown(const Ref<Object>& o, bool shown) { setShown(o.get(), shown); }
inline void setText(const Ref<Text>& t, std::string text) {
    if (t) t->setText(std::move(text));
}

}  // namespace engine
