#pragma once
#include "engine/core/Component.h"

namespace engine {

// Loads a scene a while after it is enabled: a splash screen moving on, or a
// screen that restarts its level after a pause. The wait is game time and
// starts again each time the component is enabled.
class SceneAutoLoad : public Component {
public:
    int sceneIndex = -1;  // -1: the scene that is running (a reload)
    float delay = 0.0f;   // seconds of game time after enabling

    void reflect(Reflector& r) override;
    void onEnable() override;

private:
    Routine waitThenLoad();
};

// Registers the scene module's own components.
void registerSceneComponents();

}  // namespace engine
