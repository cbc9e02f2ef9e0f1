#pragma once
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"

// One day of the daily-reward calendar, as the scene lists it. A positive
// quantity is that many EP; 0 (or less) is the item named by `unit`:
// "Planet" (a random skin not owned yet), "Shield" or "Rocket".
struct Reward {
    std::string unit;                      // shown to the player; names the item when reward <= 0
    int reward = 0;                        // EP, or 0 for an item
    engine::Asset<engine::Sprite> sprite;  // the reward's picture

    void reflect(engine::Reflector& r);
    // "10 EP", or the unit alone for an item: how the development log names it.
    std::string describe() const;
};
