#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

// A teleport (trigger collider): the player's planet entering it is put on
// the exit point at once, its target with it, and the level's border walls
// go off until the camera catches up with it again.
class Teleport : public engine::Component {
public:
    // Scene fields, all required.
    engine::Ref<engine::Object> newPos;  // the exit point
    engine::Asset<engine::Template> ps;  // the effect, made at both ends
    engine::Ref<engine::Object> Pos;     // the entry point

    void reflect(engine::Reflector& r) override;
    void onTriggerEnter(engine::Collider& other) override;
};
