#include "game/hazards/SphericalMovement.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/scene/Reflect.h"

namespace {

// Degrees per radian, as the angle law writes it.
constexpr float degreesPerRadian = 57.29578f;
constexpr float radiansPerDegree = 3.14159265358979f / 180.0f;

}  // namespace

float sphericalStepDegrees(bool constSpeed, bool right, float rotationSpeedInRadians,
                           float maxSpeed, float speedModifier, float minSinValue, float dt,
                           float& phase) {
    const float s = right ? -1.0f : 1.0f;  // right turns clockwise: negative angles
    if (constSpeed) return rotationSpeedInRadians * degreesPerRadian * dt * s;
    // minSinValue is added to the sine before maxSpeed scales it (the linear
    // mover adds it after).
    const float a =
        maxSpeed * degreesPerRadian * (std::fabs(std::sin(phase)) + minSinValue) * dt * s;
    phase += speedModifier;
    return a;
}

engine::Vec2 rotateAbout(engine::Vec2 p, engine::Vec2 pivot, float degrees) {
    const float a = degrees * radiansPerDegree;
    const float cs = std::cos(a);
    const float sn = std::sin(a);
    const engine::Vec2 d = p - pivot;
    return {pivot.x + d.x * cs - d.y * sn, pivot.y + d.x * sn + d.y * cs};
}

void SphericalMovement::reflect(engine::Reflector& r) {
    engine::field(r, "center", center, engine::required);
    engine::field(r, "constSpeed", constSpeed);
    engine::field(r, "right", right);
    engine::field(r, "rotationSpeedInRadians", rotationSpeedInRadians);
    engine::field(r, "maxSpeed", maxSpeed);
    engine::field(r, "speedModifier", speedModifier);
    engine::field(r, "minSinValue", minSinValue);
}

void SphericalMovement::onCreate() {
    modifier = 0.0f;
    // An obstacle circles a fixed point: where its centre stood now. The new
    // object stays in the scene after this component is gone. Moons keep the
    // player's object as centre and travel with it.
    if (object().compareTag("Obstacle")) {
        engine::Object& pivot = world().createObject(object().name() + " centre");
        if (center) pivot.transform().setPosition(center->transform().position());
        center = &pivot;
    }
}

void SphericalMovement::onUpdate() {
    if (!center) return;
    const float dt = world().time().deltaTime();
    const float angle = sphericalStepDegrees(constSpeed, right, rotationSpeedInRadians, maxSpeed,
                                             speedModifier, minSinValue, dt, modifier);
    // Turn about the centre around z: the object moves along the circle and
    // turns by the same angle. z stays as it was.
    engine::Transform& t = transform();
    const engine::Vec3 p = t.position();
    const engine::Vec2 q = rotateAbout(p.xy(), center->transform().position().xy(), angle);
    t.setPosition({q.x, q.y, p.z});
    t.setRotation(t.rotation() + angle);
}
