#pragma once
#include "engine/core/Component.h"

namespace engine {

// Shows and hides its own object for the scene's buttons and animation
// events, which call component methods: a pause button shows the pause
// screen, its close button hides it. It works on an inactive object too
// (that is what show() is for).
class ActiveSwitch : public Component {
public:
    void show() { object().setActive(true); }
    void hide() { object().setActive(false); }
    void setShown(bool shown) { object().setActive(shown); }
    void toggle() { object().setActive(!object().activeSelf()); }
};

}  // namespace engine
