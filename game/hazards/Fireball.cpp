/*
 * Moves the object along its direction each frame and keeps its rotation in line with the flight,
 * working the angle out again only when the direction changes.
 */
#include "game/hazards/Fireball.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"

void Fireball::reflect(engine::Reflector& r) {
    engine::field(r, "speed", speed);
    engine::field(r, "lifeTime", lifeTime);
    engine::field(r, "direction", direction);
}

void Fireball::onStart() { world().destroy(object(), lifeTime); }

void Fireball::onUpdate() {
    if (direction != engine::Vec2{}) {
        const float step = speed * world().time().frameDeltaTime;
        transform().translate({direction.x * step, direction.y * step, 0.0f});
    }
    // The art's nose is its local up axis, a quarter turn from +x.
    if (std::bit_cast<std::uint64_t>(direction) != std::bit_cast<std::uint64_t>(headingFor_)) {
        headingFor_ = direction;
        // Flight along +y gives 90 - 90 = 0, the art unturned; along +x it gives -90.
        heading_ = std::atan2(direction.y, direction.x) * 57.29578f - 90.0f;
    }
    transform().setRotation(heading_);
}
