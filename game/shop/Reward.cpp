/*
 * Ties a calendar day's fields to its scene entry and words the reward.
 */
#include "game/shop/Reward.h"

void Reward::reflect(engine::Reflector& r) {
    engine::field(r, "unit", unit);
    engine::field(r, "reward", reward);
    engine::field(r, "sprite", sprite);
}

std::string Reward::describe() const {
    return reward > 0 ? std::to_string(reward) + " " + unit : unit;
}
