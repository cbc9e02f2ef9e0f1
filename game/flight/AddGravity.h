#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

class PlayerMovement;

// How far one frame of a well moves the player's steering target. `wellPos`
// and `playerPos` are world positions; zero when the player is beyond
// `radius` (a player exactly on the rim is pulled). The constant law pulls by
// `gravityForce`, the inverse-square law by `constantOfGravity` / distance².
// A player sitting exactly on the well's centre gets no pull: the direction
// is undefined there, and normalising yields the zero vector.
engine::Vec2 gravityPull(engine::Vec2 wellPos, engine::Vec2 playerPos, float radius,
                         bool constantGravity, float gravityForce, float constantOfGravity);

// A planet's gravity well: while the player is within `radius`, it moves the
// player's steering target toward the planet (away, if the force is negative),
// once per frame, with no frame-duration factor.
class AddGravity : public engine::Component {
public:
    // Set by the scene, and required there.
    float radius{};             // world units, from this object's position
    bool constantGravity{};     // true: constant pull; false: inverse-square
    float gravityForce{};       // world units per frame (constant law)
    float constantOfGravity{};  // world units cubed per frame (inverse-square law)

    void reflect(engine::Reflector& r) override;
    void onCreate() override;      // finds the player once
    void onLateUpdate() override;  // after every per-frame update, before the next physics step

private:
    engine::Ref<engine::Object> player;  // goes empty when the player is destroyed
    engine::Ref<PlayerMovement> pM;
};
