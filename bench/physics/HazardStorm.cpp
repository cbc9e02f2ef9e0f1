#include "HazardStorm.h"

#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/registerPhysics.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"

namespace storm {
namespace {

using engine::Vec2;

constexpr int kLaunchers = 20;
constexpr int kRing = 12;
constexpr int kVolleySteps = 30;  // 0.5 s
constexpr float kFireballSpeed = 3.0f;
constexpr int kFireballLife = 300;  // steps
constexpr int kSpawners = 5;
constexpr int kMissileSteps = 60;  // 1 s
constexpr float kMissileSpeed = 4.0f;
constexpr float kMissileTurn = 2.0f;  // radians per second
constexpr int kMissileLife = 600;
constexpr float kPi = 3.14159265358979323846f;

Vec2 unit(Vec2 v) { return v * (1.0f / v.magnitude()); }
Vec2 launcherAt(int k) { return {(k % 5 - 2) * 8.0f, (k / 5 - 1.5f) * 8.0f}; }
bool volleyDue(int k, int step) { return (step + 3 * k) % kVolleySteps == 0; }
float ringAngle(int k, int step, int shot) {
    return (2.0f * kPi * shot) / kRing + 0.13f * static_cast<float>(step / kVolleySteps) + 0.19f * k;
}
Vec2 spawnerAt(int j) {
    const float a = 2.0f * kPi * j / kSpawners;
    return {22.0f * std::cos(a), 22.0f * std::sin(a)};
}
bool missileDue(int j, int step) { return (step + 12 * j) % kMissileSteps == 0; }
Vec2 playerPath(int step) {
    const float t = step * kDt;
    return {12.0f * std::sin(0.37f * t), 9.0f * std::sin(0.53f * t + 1.0f)};
}
// Turns `v` toward `to` by at most the missile's turn rate, at its speed.
Vec2 steer(Vec2 v, Vec2 to) {
    const float have = std::atan2(v.y, v.x);
    const float want = std::atan2(to.y, to.x);
    float d = want - have;
    while (d > kPi) d -= 2.0f * kPi;
    while (d < -kPi) d += 2.0f * kPi;
    const float maxTurn = kMissileTurn * kDt;
    const float a = have + (d > maxTurn ? maxTurn : d < -maxTurn ? -maxTurn : d);
    return {kMissileSpeed * std::cos(a), kMissileSpeed * std::sin(a)};
}

// ---------------------------------------------------------------- through the engine

struct EngineStorm {
    int step = 0;
    int live = 0;
    Result result;
    engine::Object* player = nullptr;
};
EngineStorm* g_storm = nullptr;

// Counts the steps; made first, so it runs before everything else in a step.
class StormClock : public engine::Component {
public:
    void onFixedUpdate() override { ++g_storm->step; }
};

// A fireball or a missile: lives its number of steps; a missile steers for
// the player.
class StormHazard : public engine::Component {
public:
    int lifetimeSteps = 300;
    bool homing = false;

    void reflect(engine::Reflector& r) override {
        engine::field(r, "lifetimeSteps", lifetimeSteps);
        engine::field(r, "homing", homing);
    }
    void onCreate() override {
        rb_ = object().getComponent<engine::Rigidbody>();
        born_ = g_storm->step;
        ++g_storm->result.spawned;
        if (++g_storm->live > g_storm->result.peakLive) g_storm->result.peakLive = g_storm->live;
    }
    void onDestroy() override {
        if (g_storm) --g_storm->live;
    }
    void onFixedUpdate() override {
        if (g_storm->step - born_ >= lifetimeSteps) {
            world().destroy(object());
            return;
        }
        if (homing && g_storm->player) {
            const Vec2 to = g_storm->player->transform().position().xy() - rb_->position();
            rb_->setVelocity(steer(rb_->velocity(), to));
        }
    }

private:
    engine::Rigidbody* rb_ = nullptr;
    int born_ = 0;
};

class StormLauncher : public engine::Component {
public:
    const engine::Template* shot = nullptr;
    int index = 0;
    void onFixedUpdate() override {
        if (!volleyDue(index, g_storm->step)) return;
        const Vec2 at = launcherAt(index);
        for (int s = 0; s < kRing; ++s) {
            const float a = ringAngle(index, g_storm->step, s);
            engine::Object* o = engine::instantiate(*shot, {at.x, at.y, 0.0f});
            o->getComponent<engine::Rigidbody>()->setVelocity(
                Vec2{std::cos(a), std::sin(a)} * kFireballSpeed);
        }
    }
};

class StormSpawner : public engine::Component {
public:
    const engine::Template* missile = nullptr;
    int index = 0;
    void onFixedUpdate() override {
        if (!missileDue(index, g_storm->step)) return;
        const Vec2 at = spawnerAt(index);
        engine::Object* o = engine::instantiate(*missile, {at.x, at.y, 0.0f});
        o->getComponent<engine::Rigidbody>()->setVelocity(unit(at) * -kMissileSpeed);
    }
};

class StormPlayer : public engine::Component {
public:
    engine::Rigidbody* rb = nullptr;
    void onFixedUpdate() override { rb->movePosition(playerPath(g_storm->step)); }
    void onTriggerEnter(engine::Collider&) override { ++g_storm->result.playerEvents; }
    void onTriggerExit(engine::Collider&) override { ++g_storm->result.playerEvents; }
};

void registerStorm() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::registerPhysics();
    engine::registerTemplateAssets();
    engine::ComponentRegistry::instance().add<StormHazard>("StormHazard");
    engine::Assets::instance().addRoot(MOONWAKE_STORM_DIR);
    // The game's own layers: the hazards do not meet one another.
    std::string error;
    if (!engine::settings().load(MOONWAKE_CONTENT_DIR "/settings.json", error))
        throw std::runtime_error(error);
}

const engine::Template& loadTemplate(const char* name) {
    std::string error;
    auto data = engine::Assets::instance().load("template", name, error);
    if (!data) throw std::runtime_error(error);
    static std::vector<std::shared_ptr<void>> kept;
    kept.push_back(data);
    return *static_cast<const engine::Template*>(data.get());
}

}  // namespace

Result runEngineIn(engine::World& w, int steps, const std::function<void()>& frame) {
    registerStorm();
    EngineStorm storm;
    g_storm = &storm;
    w.time().fixedDeltaTime = kDt;
    const engine::Template& fireball = loadTemplate("templates/StormFireball");
    const engine::Template& missile = loadTemplate("templates/StormMissile");
    w.createObject("Clock").addComponent<StormClock>();
    {
        engine::Object& p = w.createObject("Player");
        p.setTag("Player");
        p.setLayer(engine::Layers::current().find("Player"));
        const Vec2 at = playerPath(0);
        p.transform().setPosition({at.x, at.y, 0.0f});
        auto* rb = p.addComponent<engine::Rigidbody>();
        rb->gravityScale = 0.0f;
        rb->freezeRotation = true;
        p.addComponent<engine::CircleCollider>()->radius = 0.5f;
        p.addComponent<StormPlayer>()->rb = rb;
        storm.player = &p;
    }
    for (int k = 0; k < kLaunchers; ++k) {
        engine::Object& o = w.createObject("Launcher");
        const Vec2 at = launcherAt(k);
        o.transform().setPosition({at.x, at.y, 0.0f});
        auto* l = o.addComponent<StormLauncher>();
        l->shot = &fireball;
        l->index = k;
    }
    for (int j = 0; j < kSpawners; ++j) {
        engine::Object& o = w.createObject("Spawner");
        const Vec2 at = spawnerAt(j);
        o.transform().setPosition({at.x, at.y, 0.0f});
        auto* s = o.addComponent<StormSpawner>();
        s->missile = &missile;
        s->index = j;
    }
    // The clock counts from 1 in the first step; the direct version
    // numbers its steps the same way.
    for (int i = 0; i < steps; ++i) frame();
    storm.result.bodiesAtEnd = w.system<engine::PhysicsWorld>()->solverBodyCount();
    g_storm = nullptr;
    return storm.result;
}

Result runEngine(int steps) {
    engine::World w;
    return runEngineIn(w, steps, [&w] { w.frame(kDt); });
}

// ---------------------------------------------------------------- Box2D directly

namespace {

struct Direct : b2ContactListener {
    struct Hazard {
        b2Body* body;
        int born;
        bool homing;
        Vec2 pos;  // where a renderer would read it
    };
    struct Event {
        std::uintptr_t a, b;
        bool begin;
    };
    static constexpr std::uintptr_t kPlayerTag = 1;

    b2World world{{0.0f, -9.81f}};
    b2Body* player = nullptr;
    std::vector<Hazard> hazards;
    std::vector<Event> events;
    Result result;

    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }
    void record(b2Contact* c, bool begin) {
        events.push_back({c->GetFixtureA()->GetUserData().pointer,
                          c->GetFixtureB()->GetUserData().pointer, begin});
    }

    Direct() {
        world.SetContactListener(this);
        world.SetAllowSleeping(false);
        events.reserve(1024);
        hazards.reserve(4096);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0.0f;
        def.fixedRotation = true;
        const Vec2 at = playerPath(0);
        def.position.Set(at.x, at.y);
        player = world.CreateBody(&def);
        b2CircleShape c;
        c.m_radius = 0.5f;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.density = 1.0f;
        fd.userData.pointer = kPlayerTag;
        player->CreateFixture(&fd);
    }

    void spawn(Vec2 at, Vec2 v, float radius, bool homing, int step) {
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position.Set(at.x, at.y);
        def.linearVelocity.Set(v.x, v.y);
        b2Body* b = world.CreateBody(&def);
        b2CircleShape c;
        c.m_radius = radius;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.isSensor = true;
        fd.userData.pointer = 2;  // a hazard
        b->CreateFixture(&fd);
        hazards.push_back({b, step, homing, at});
        ++result.spawned;
        if (static_cast<int>(hazards.size()) > result.peakLive)
            result.peakLive = static_cast<int>(hazards.size());
    }

    void step(int s) {
        for (int k = 0; k < kLaunchers; ++k) {
            if (!volleyDue(k, s)) continue;
            for (int i = 0; i < kRing; ++i) {
                const float a = ringAngle(k, s, i);
                spawn(launcherAt(k), Vec2{std::cos(a), std::sin(a)} * kFireballSpeed, 0.25f, false,
                      s);
            }
        }
        for (int j = 0; j < kSpawners; ++j)
            if (missileDue(j, s))
                spawn(spawnerAt(j), unit(spawnerAt(j)) * -kMissileSpeed, 0.3f, true, s);
        const b2Vec2 pp = player->GetPosition();
        for (std::size_t i = 0; i < hazards.size();) {
            Hazard& h = hazards[i];
            if (s - h.born >= (h.homing ? kMissileLife : kFireballLife)) {
                world.DestroyBody(h.body);
                h = hazards.back();
                hazards.pop_back();
                continue;
            }
            if (h.homing) {
                const b2Vec2 p = h.body->GetPosition();
                const b2Vec2 v = h.body->GetLinearVelocity();
                const Vec2 nv = steer({v.x, v.y}, {pp.x - p.x, pp.y - p.y});
                h.body->SetLinearVelocity({nv.x, nv.y});
            }
            ++i;
        }
        const Vec2 target = playerPath(s);
        player->SetLinearVelocity({(target.x - pp.x) / kDt, (target.y - pp.y) / kDt});
        world.Step(kDt, 8, 3);
        for (Hazard& h : hazards) {
            const b2Vec2 p = h.body->GetPosition();
            h.pos = {p.x, p.y};
        }
        for (const Event& e : events)
            if (e.a == kPlayerTag || e.b == kPlayerTag) ++result.playerEvents;
        events.clear();
    }
};

}  // namespace

Result runDirect(int steps) {
    Direct d;
    for (int s = 1; s <= steps; ++s) d.step(s);
    d.result.bodiesAtEnd = d.world.GetBodyCount();
    return d.result;
}

}  // namespace storm
