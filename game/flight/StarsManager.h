#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Knows the level's stars in the order that numbers them. On the level's
// first frame it hides the stars stored as collected in an earlier completed
// run and numbers the others.
class StarsManager : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> stars;  // each with a Star

    void reflect(engine::Reflector& r) override;
    void onStart() override;

    // Stars still in the level: neither collected in this run (destroyed)
    // nor hidden from the start. The level-completed screen asks.
    int getNumberOfActiveStars() const;
};
