#pragma once
#include "engine/core/Component.h"

// Lets an animation event or a button load the scene the loader has been
// asked for, at once (for example at the end of a cover animation).
class FadeIn : public engine::Component {
public:
    void loadLevel();
};
