/*
 * Connects a Rigidbody component to its Box2D bodies. Enabling it registers it with the
 * PhysicsWorld system, and disabling or destroying it takes it out again. The accessors find their
 * BodyState through physics_ and state_; without a Box2D body to ask, the getters fall back to the
 * pending velocities or the transform. Angles are degrees in this interface and radians in Box2D,
 * so they are converted on the way in and out.
 */
#include "engine/physics/Rigidbody.h"

#include <array>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/Reflect.h"

namespace engine {
namespace {

// Same order as BodyType: index 1 is Kinematic.
constexpr std::array<const char*, 3> kBodyTypeNames{"Dynamic", "Kinematic", "Static"};

}  // namespace

std::span<const char* const> enumNames(Rigidbody::BodyType) { return kBodyTypeNames; }

Rigidbody::~Rigidbody() {
    if (physics_) physics_->impl_->removeBody(*this, false);
}

void Rigidbody::reflect(Reflector& r) {
    field(r, "bodyType", bodyType);
    field(r, "gravityScale", gravityScale);
    field(r, "mass", mass);
    field(r, "linearDrag", linearDrag);
    field(r, "angularDrag", angularDrag);
    field(r, "freezeRotation", freezeRotation);
}

void Rigidbody::onEnable() {
    // A body still attached to a world must not be added a second time.
    if (physics_) return;
    world().ensureSystem<PhysicsWorld>().impl_->addBody(*this);
}

void Rigidbody::onDisable() {
    if (physics_) physics_->impl_->removeBody(*this, true);
}

void Rigidbody::onDestroy() {
    if (physics_) physics_->impl_->removeBody(*this, true);
}

namespace {
// `state` is an index plus one: 3 means body 2, and 0 gives null, which callers take as their cue
// to fall back.
BodyState* stateOf(PhysicsWorld* pw, std::uint32_t state) {
    if (!pw || !state) return nullptr;
    return &PhysicsWorld::Impl::bodyAt(*pw, state - 1);
}
}  // namespace

void Rigidbody::fieldEdited() {
    if (physics_ && state_) PhysicsWorld::Impl::markBodyEditedIn(*physics_, state_ - 1);
}

Vec2 Rigidbody::velocity() const {
    const BodyState* g = stateOf(physics_, state_);
    if (const b2Body* b = g ? g->source() : nullptr)
        return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    // A static body reads as zero even when a pending velocity was set.
    return bodyType == BodyType::Static ? Vec2{} : pendingVelocity_;
}

void Rigidbody::setVelocity(Vec2 v) {
    // Stored before the checks, so a velocity set while there is no body is not lost.
    pendingVelocity_ = v;
    BodyState* g = stateOf(physics_, state_);
    if (!g || g->type == BodyType::Static) return;
    // Both bodies get the same velocity; either may be null.
    for (b2Body* b : {g->main, g->carrier})
        if (b) b->SetLinearVelocity({v.x, v.y});
    PhysicsWorld::Impl::listMovingIn(*physics_, state_ - 1);
}

float Rigidbody::angularVelocity() const {
    const BodyState* g = stateOf(physics_, state_);
    if (const b2Body* b = g ? g->source() : nullptr) return b->GetAngularVelocity() * kRadToDeg;
    return bodyType == BodyType::Static ? 0.0f : pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(float degreesPerSecond) {
    pendingAngularVelocity_ = degreesPerSecond;
    BodyState* g = stateOf(physics_, state_);
    if (!g || g->type == BodyType::Static) return;
    const float w = degreesPerSecond * kDegToRad;
    for (b2Body* b : {g->main, g->carrier})
        if (b) b->SetAngularVelocity(w);
    PhysicsWorld::Impl::listMovingIn(*physics_, state_ - 1);
}

void Rigidbody::movePosition(Vec2 p) {
    BodyState* g = stateOf(physics_, state_);
    if (!g) {
        // Not simulated yet: nothing to push, so simply go there.
        Vec3 cur = transform().position();
        // Keeps z, as physics only knows x and y.
        transform().setPosition({p.x, p.y, cur.z});
        return;
    }
    // Only noted here, for the step to carry out. Position and rotation have separate flags, so a
    // move and a turn can wait together.
    g->movePos = true;
    g->moveTarget = {p.x, p.y};
    PhysicsWorld::Impl::queueMove(*physics_, state_ - 1);
}

void Rigidbody::moveRotation(float degrees) {
    BodyState* g = stateOf(physics_, state_);
    if (!g) {
        transform().setRotation(degrees);
        return;
    }
    g->moveRot = true;
    g->moveAngle = degrees * kDegToRad;
    PhysicsWorld::Impl::queueMove(*physics_, state_ - 1);
}

Vec2 Rigidbody::position() const {
    const BodyState* g = stateOf(physics_, state_);
    if (const b2Body* b = g ? g->source() : nullptr)
        return {b->GetPosition().x, b->GetPosition().y};
    return transform().position().xy();
}

float Rigidbody::rotation() const {
    const BodyState* g = stateOf(physics_, state_);
    if (const b2Body* b = g ? g->source() : nullptr) return b->GetAngle() * kRadToDeg;
    return transform().rotation();
}

void Rigidbody::addForce(Vec2 f) {
    BodyState* g = stateOf(physics_, state_);
    // Unlike a velocity, a force is not kept for later: without a dynamic body it is dropped.
    if (!g || g->type != BodyType::Dynamic || !g->main) return;
    // The `true` wakes a sleeping body, which would otherwise ignore the force.
    g->main->ApplyForceToCenter({f.x, f.y}, true);
}

}  // namespace engine
