#include "engine/scene/SceneAutoLoad.h"

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Registry.h"

namespace engine {

void SceneAutoLoad::reflect(Reflector& r) {
    field(r, "sceneIndex", sceneIndex);
    field(r, "delay", delay);
}

void SceneAutoLoad::onEnable() { startRoutine(waitThenLoad()); }

Routine SceneAutoLoad::waitThenLoad() {
    // Always at least one frame, so the scene that holds this component has
    // finished loading before the next one is asked for.
    if (delay > 0.0f)
        co_await seconds(delay);
    else
        co_await nextFrame();
    World& w = world();
    w.loadScene(sceneIndex >= 0 ? sceneIndex : w.sceneIndex());
}

void registerSceneComponents() {
    ComponentRegistry::instance().add<SceneAutoLoad>("SceneAutoLoad");
}

}  // namespace engine
