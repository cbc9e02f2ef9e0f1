#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

// A collectable star (tag "Star", trigger collider). Touching it hands its
// store key to the game manager, which writes it only if the level is then
// completed, so a star collected in a run that ends in destruction counts
// for nothing.
class Star : public engine::Component {
public:
    engine::Asset<engine::Template> particles;  // the pickup effect; may be empty

    void reflect(engine::Reflector& r) override;

    // Numbered by StarsManager; a star it does not list keeps 0.
    void setIndex(int i) { index = i; }
    int starIndex() const { return index; }
    // Called by PlayerMovement on a trigger contact.
    void thisStarIsCollected();

private:
    int index = 0;
};
