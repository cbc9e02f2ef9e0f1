#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CircleCollider;
class Reflector;
}  // namespace engine

// On each of the player's moons: while the moon is out of the camera's view
// it parks a pointer on the view's edge, and its collider is a trigger, so the
// moon slips through the level's border walls instead of snagging on them.
//
// The pointer is written as the moon's child, but a child is carried and
// turned by everything that moves the moon after the pointer was placed (its
// own circling, the player's flight). So on its first frame the moon lets go
// of it: the pointer becomes a root of the scene that the moon still owns,
// shown and hidden with the moon and destroyed with it.
class Moon : public engine::Component {
public:
    // Scene field, required.
    engine::Ref<engine::Object> moonPositionPointer;  // shown at the view's edge while out of view

    void reflect(engine::Reflector& r) override;
    void onCreate() override;           // finds the collider, measures the view
    void onStart() override;            // lets go of the pointer
    void onEnable() override;           // shows the pointer
    void onDisable() override;          // hides it
    void onDestroy() override;          // and destroys it
    void onUpdate() override;           // places the pointer
    void onBecameVisible() override;    // solid again
    void onBecameInvisible() override;  // trigger while out of sight

    // For tests: the half-sizes measured on creation.
    float halfWidth() const { return x; }
    float halfHeight() const { return y; }

private:
    void measureView();
    void showPointer(bool shown);

    engine::Ref<engine::CircleCollider> col;
    // World units from the view's centre to its side (x) and top (y) edges,
    // less 0.1 so the pointer sits just inside the view.
    float x = 0.0f;
    float y = 0.0f;
    bool measured = false;
    bool ownsPointer = false;  // let go of as the moon's child, so ours to hide and destroy
};
