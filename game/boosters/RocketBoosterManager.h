#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

namespace engine {
class Canvas;
}
class InputManager;

// The anti-obstacle rocket's aiming overlay, made by the HUD's rocket
// button. While the primary pointer is held over the overlay's
// "PointerPanel", the aim follows it (and the pointer widget shows where);
// the launch control sends one rocket at the aimed point and closes the
// overlay. The keys and the stick move the aim as well.
class RocketBoosterManager : public engine::Component {
public:
    // Scene fields, from the overlay's template.
    engine::Asset<engine::Template> rocketPrefab;  // root carries a Rocket
    engine::Ref<engine::Object> spawnPoint;        // where the rocket sets off, nose up
    engine::Ref<engine::Object> pointer;           // a widget of the overlay

    void reflect(engine::Reflector& r) override;
    void onStart() override;    // aims under the pointer's first place, holds the steering
    void onUpdate() override;   // follows a held pointer over the panel
    void onDestroy() override;  // gives the steering back

    // The overlay's launch control.
    void sendRocket();

    engine::Vec2 aim() const { return target; }

    // Logical pixels a second the keys or a full stick move the aim.
    static constexpr float kKeyAimSpeed = 900.0f;

private:
    void aimWithKeys(engine::Vec2 steer);
    engine::Vec2 target;              // world units
    engine::Ref<engine::Canvas> raycaster;  // the overlay's own canvas: its widgets alone are hit
    // The level's swipe input, off while the overlay is open: a drag that
    // aims must not also fly the player into whatever lies that way.
    engine::Ref<InputManager> steering;
};
