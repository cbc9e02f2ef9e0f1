#pragma once
// Small builders and an event recorder shared by the physics tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

using engine::Vec2;
using engine::Vec3;

constexpr float kStep = 0.02f;

// Writes one line per contact event, naming the receiving object, the kind,
// and the object whose tag the game would test ("other body's object" for
// collisions, the other collider's own object for triggers).
class Recorder : public engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void(const std::string& what, engine::Collider& other)> onEvent;

    void onCollisionEnter(const engine::Collision& c) override {
        put("collision+", c.object(), *c.collider);
    }
    void onCollisionExit(const engine::Collision& c) override {
        put("collision-", c.object(), *c.collider);
    }
    void onTriggerEnter(engine::Collider& other) override {
        put("trigger+", other.object(), other);
    }
    void onTriggerExit(engine::Collider& other) override { put("trigger-", other.object(), other); }

private:
    void put(const char* what, engine::Object& tagged, engine::Collider& other) {
        const std::string line =
            object().name() + " " + what + " " + tagged.name() + "#" + tagged.tag();
        if (log) log->push_back(line);
        if (onEvent) onEvent(what, other);
    }
};

class PhysicsFixture {
public:
    PhysicsFixture() { world.time().fixedDeltaTime = kStep; }

    engine::Object& object(const std::string& name, Vec2 at, const std::string& tag = "Untagged",
                           engine::Object* parent = nullptr) {
        engine::Object& o = world.createObject(name, parent);
        o.setTag(tag);
        o.transform().setPosition(Vec3(at));
        return o;
    }
    engine::Rigidbody& body(engine::Object& o, engine::Rigidbody::BodyType type,
                            float gravityScale = 0.0f) {
        auto* rb = o.addComponent<engine::Rigidbody>();
        rb->bodyType = type;
        rb->gravityScale = gravityScale;
        return *rb;
    }
    engine::CircleCollider& circle(engine::Object& o, float radius, bool trigger = false) {
        auto* c = o.addComponent<engine::CircleCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return *c;
    }
    engine::BoxCollider& box(engine::Object& o, Vec2 size, bool trigger = false) {
        auto* c = o.addComponent<engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return *c;
    }
    Recorder& recorder(engine::Object& o) {
        auto* r = o.addComponent<Recorder>();
        r->log = &log;
        return *r;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kStep);
    }
    engine::PhysicsWorld& physics() { return world.ensureSystem<engine::PhysicsWorld>(); }
    // Lines of the log that mention `who` as the receiver.
    std::vector<std::string> linesOf(const std::string& who) const {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.rfind(who + " ", 0) == 0) out.push_back(l);
        return out;
    }

    // Declared before the world, which may still report contacts ending
    // while it tears its objects down.
    std::vector<std::string> log;
    engine::World world;
};

}  // namespace physics_test
