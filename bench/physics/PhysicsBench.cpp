// The engine's physics overhead over the solver it wraps. The same world is
// built twice: once as scene objects stepped through World::frame (one
// physics step per frame, contact events delivered to components), once on
// Box2D directly with a contact listener that buffers begins and ends the
// same way. The ratio of the two is the figure to watch.
//
// The world: 2,500 kinematic trigger circles, each driven round a small orbit
// by movePosition every step (so neighbours keep entering and leaving one
// another), among 20 static bodies (4 walls, 16 obstacles), with one
// dynamic ball bouncing about under gravity.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using engine::Vec2;

constexpr int kGrid = 50;  // 50 x 50 movers
constexpr float kSpacing = 2.0f;
constexpr float kOrbit = 1.2f;
constexpr float kSpin = 1.5f;  // radians per second
constexpr float kStep = 0.02f;
constexpr float kHalf = kGrid * kSpacing * 0.5f + 4.0f;

struct Layout {
    struct Mover {
        Vec2 home;
        float phase;
    };
    struct Obstacle {
        Vec2 at;
        Vec2 size;  // box; size.y == 0: a circle of radius size.x
    };
    std::vector<Mover> movers;
    std::vector<Obstacle> statics;
};

Layout makeLayout() {
    Layout l;
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            const Vec2 home{(i - kGrid / 2 + 0.5f) * kSpacing, (j - kGrid / 2 + 0.5f) * kSpacing};
            l.movers.push_back({home, (i * kGrid + j) * 2.399963f});  // golden angle
        }
    }
    // Four walls round the field, then sixteen obstacles inside it.
    l.statics.push_back({{0, -kHalf}, {2 * kHalf, 1}});
    l.statics.push_back({{0, kHalf}, {2 * kHalf, 1}});
    l.statics.push_back({{-kHalf, 0}, {1, 2 * kHalf}});
    l.statics.push_back({{kHalf, 0}, {1, 2 * kHalf}});
    for (int k = 0; k < 16; ++k) {
        const Vec2 at{(k % 4 - 1.5f) * 22.0f, (k / 4 - 1.5f) * 22.0f};
        l.statics.push_back(k % 2 ? Layout::Obstacle{at, {3, 3}} : Layout::Obstacle{at, {1.5f, 0}});
    }
    return l;
}

Vec2 orbitPoint(const Layout::Mover& m, float t) {
    const float a = m.phase + kSpin * t;
    return m.home + Vec2{std::cos(a), std::sin(a)} * kOrbit;
}

// ---------------------------------------------------------------- through the engine

// Drives its body round its orbit and counts the triggers it hears, the
// work a game component would do.
class Orbiter : public engine::Component {
public:
    Layout::Mover mover{};
    engine::Rigidbody* rb = nullptr;
    long long* events = nullptr;

    void onFixedUpdate() override {
        rb->movePosition(orbitPoint(mover, static_cast<float>(world().time().fixedTime)));
    }
    void onTriggerEnter(engine::Collider&) override { ++*events; }
    void onTriggerExit(engine::Collider&) override { ++*events; }
};

void BM_EngineWorld(benchmark::State& state) {
    const Layout l = makeLayout();
    engine::World w;
    w.time().fixedDeltaTime = kStep;
    long long events = 0;
    for (const auto& s : l.statics) {
        engine::Object& o = w.createObject("Static");
        o.transform().setPosition({s.at.x, s.at.y, 0});
        if (s.size.y == 0) {
            o.addComponent<engine::CircleCollider>()->radius = s.size.x;
        } else {
            o.addComponent<engine::BoxCollider>()->size = s.size;
        }
    }
    {
        engine::Object& o = w.createObject("Ball");
        o.transform().setPosition({0, 10, 0});
        auto* rb = o.addComponent<engine::Rigidbody>();
        auto* c = o.addComponent<engine::CircleCollider>();
        c->radius = 1.0f;
        c->bounciness = 0.9f;
        rb->setVelocity({7, 3});
    }
    for (const auto& m : l.movers) {
        engine::Object& o = w.createObject("Mover");
        o.transform().setPosition({m.home.x + kOrbit, m.home.y, 0});
        auto* rb = o.addComponent<engine::Rigidbody>();
        rb->bodyType = engine::Rigidbody::BodyType::Kinematic;
        auto* c = o.addComponent<engine::CircleCollider>();
        c->radius = 0.5f;
        c->isTrigger = true;
        auto* orb = o.addComponent<Orbiter>();
        orb->mover = m;
        orb->rb = rb;
        orb->events = &events;
    }
    for (int i = 0; i < 10; ++i) w.frame(kStep);  // contacts settle in
    events = 0;
    long long steps = 0;
    for (auto _ : state) {
        w.frame(kStep);
        ++steps;
    }
    state.counters["events/step"] = static_cast<double>(events) / static_cast<double>(steps);
    state.counters["bodies"] = w.system<engine::PhysicsWorld>()->solverBodyCount();
}
BENCHMARK(BM_EngineWorld)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- Box2D directly

struct Direct : b2ContactListener {
    struct Event {
        std::uintptr_t a, b;
        bool begin;
    };
    struct Thing {
        b2Body* body;
        Layout::Mover mover;
        Vec2 pos;  // where a renderer would read it
        long long events = 0;
    };

    b2World world{{0.0f, -9.81f}};
    std::vector<Thing> things;
    std::vector<Event> events;
    float time = 0.0f;

    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }
    void record(b2Contact* c, bool begin) {
        events.push_back({c->GetFixtureA()->GetUserData().pointer,
                          c->GetFixtureB()->GetUserData().pointer, begin});
    }

    explicit Direct(const Layout& l) {
        world.SetContactListener(this);
        world.SetAllowSleeping(false);
        events.reserve(4096);
        for (const auto& s : l.statics) {
            b2BodyDef def;
            def.position.Set(s.at.x, s.at.y);
            b2Body* b = world.CreateBody(&def);
            if (s.size.y == 0) {
                b2CircleShape c;
                c.m_radius = s.size.x;
                b->CreateFixture(&c, 1.0f);
            } else {
                b2PolygonShape p;
                p.SetAsBox(s.size.x / 2, s.size.y / 2);
                b->CreateFixture(&p, 1.0f);
            }
        }
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(0, 10);
            def.linearVelocity.Set(7, 3);
            b2Body* b = world.CreateBody(&def);
            b2CircleShape c;
            c.m_radius = 1.0f;
            b2FixtureDef fd;
            fd.shape = &c;
            fd.density = 1.0f;
            fd.restitution = 0.9f;
            b->CreateFixture(&fd);
        }
        // Box2D only makes contacts where one side is dynamic, so triggers
        // that must see static bodies are dynamic bodies without gravity
        // steered by velocity: what anyone using it directly would do.
        things.reserve(l.movers.size());
        for (const auto& m : l.movers) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.gravityScale = 0.0f;
            def.position.Set(m.home.x + kOrbit, m.home.y);
            b2Body* b = world.CreateBody(&def);
            b2CircleShape c;
            c.m_radius = 0.5f;
            b2FixtureDef fd;
            fd.shape = &c;
            fd.isSensor = true;
            fd.userData.pointer = things.size() + 1;
            b->CreateFixture(&fd);
            things.push_back({b, m, {}});
        }
    }

    void step() {
        time += kStep;
        for (Thing& t : things) {
            const Vec2 target = orbitPoint(t.mover, time);
            const b2Vec2 p = t.body->GetPosition();
            t.body->SetLinearVelocity({(target.x - p.x) / kStep, (target.y - p.y) / kStep});
        }
        world.Step(kStep, 8, 3);
        for (Thing& t : things) {
            t.body->SetLinearVelocity({0, 0});
            const b2Vec2 p = t.body->GetPosition();
            t.pos = {p.x, p.y};
        }
        for (const Event& e : events) {
            if (e.a) ++things[e.a - 1].events;
            if (e.b) ++things[e.b - 1].events;
        }
        events.clear();
    }
};

void BM_DirectBox2D(benchmark::State& state) {
    const Layout l = makeLayout();
    Direct d(l);
    for (int i = 0; i < 10; ++i) d.step();
    long long before = 0;
    for (const auto& t : d.things) before += t.events;
    long long steps = 0;
    for (auto _ : state) {
        d.step();
        ++steps;
    }
    long long after = 0;
    for (const auto& t : d.things) after += t.events;
    state.counters["events/step"] =
        static_cast<double>(after - before) / static_cast<double>(steps);
    state.counters["bodies"] = d.world.GetBodyCount();
}
BENCHMARK(BM_DirectBox2D)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
