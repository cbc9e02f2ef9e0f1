#include "HazardStorm.h"

#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/registerAudio.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/registerPhysics.h"
#include "engine/render/registerRender.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/flight/PlayerMovement.h"
#include "game/hazards/Fireball.h"
#include "game/hazards/Missile.h"
#include "game/hazards/ShootFireballs.h"
#include "game/hazards/registerHazards.h"

namespace storm {
namespace {

using engine::Vec2;

constexpr int kLaunchers = 20;
constexpr int kRing = 12;
constexpr int kVolleySteps = 30;  // the launcher template's 0.5 s
constexpr int kSpawners = 5;
constexpr int kMissileSteps = 60;  // the spawner template's 1 s
constexpr int kSampleSteps = 30;   // how often both versions count the live hazards
constexpr float kPi = 3.14159265358979323846f;

Vec2 launcherAt(int k) { return {(k % 5 - 2) * 8.0f, (k / 5 - 1.5f) * 8.0f}; }
Vec2 spawnerAt(int j) {
    const float a = 2.0f * kPi * j / kSpawners;
    return {22.0f * std::cos(a), 22.0f * std::sin(a)};
}
Vec2 playerPath(int step) {
    const float t = step * kDt;
    return {12.0f * std::sin(0.37f * t), 9.0f * std::sin(0.53f * t + 1.0f)};
}

// ---------------------------------------------------------------- through the engine

struct EngineStorm {
    Result result;
};
EngineStorm* g_storm = nullptr;

// Flies the player's object along its path and counts what it meets.
class StormPlayer : public engine::Component {
public:
    engine::Rigidbody* rb = nullptr;
    int step = 0;
    void onFixedUpdate() override { rb->movePosition(playerPath(++step)); }
    void onTriggerEnter(engine::Collider&) override { ++g_storm->result.playerEvents; }
    void onTriggerExit(engine::Collider&) override { ++g_storm->result.playerEvents; }
};

void registerStorm() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& reg = engine::ComponentRegistry::instance();
    // The game's runner has registered the engine's components already.
    if (!reg.find("Rigidbody")) engine::registerPhysics();
    if (!reg.find("SpriteRenderer")) engine::registerRender();
    if (!reg.find("AudioSource")) engine::registerAudio();
    engine::registerTemplateAssets();
    if (!reg.find("Fireball")) registerHazards();
    engine::Assets::instance().addRoot(MOONWAKE_CONTENT_DIR);
    engine::Assets::instance().addRoot(MOONWAKE_GENERATED_DIR);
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
    const engine::Template& launcher = loadTemplate("templates/StormLauncher");
    const engine::Template& spawner = loadTemplate("templates/StormSpawner");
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
        // The missiles and their spawners aim at the object carrying the
        // game's PlayerMovement; a disabled one on a child without a
        // collider marks the player without flying it or ending the level.
        w.createObject("Aim", &p).addComponent<PlayerMovement>()->setEnabled(false);
        p.addComponent<StormPlayer>()->rb = rb;
    }
    for (int k = 0; k < kLaunchers; ++k) {
        const Vec2 at = launcherAt(k);
        engine::instantiate(launcher, {at.x, at.y, 0.0f});
    }
    for (int j = 0; j < kSpawners; ++j) {
        const Vec2 at = spawnerAt(j);
        engine::instantiate(spawner, {at.x, at.y, 0.0f});
    }
    for (int i = 0; i < steps; ++i) {
        // Only now and then, on the steps the direct version counts on. The
        // count is the benchmark's own, not the game's work: it looks at the
        // roots' tags (every fireball and missile is a root "Obstacle")
        // rather than casting every component of the scene.
        if (i % kSampleSteps == kSampleSteps / 2) {
            int live = 0;
            for (const auto& root : w.sceneRoots())
                if (!root->destroyPending() && root->compareTag("Obstacle")) ++live;
            if (live > storm.result.peakLive) storm.result.peakLive = live;
        }
        frame();
    }
    storm.result.spawned = -1;  // the game's components keep no count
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

// What a game programmer would write for the same hazards on Box2D:
// kinematic bodies with sensor fixtures, a contact listener, fireballs
// placed each step as the game moves them (by transform, not velocity),
// missiles turned by the same law and moved at their speed along their nose.
// With `sleeping`, the same program as one who has profiled it would write:
// every awake kinematic body is an island of its own each step, which reads
// the clock for its timings, so the fireballs, placed by hand and never
// moving by velocity, are made asleep and the player is kept awake (a
// contact is still looked at while either side is awake; a missile wakes
// when it is given its velocity).
struct Direct : b2ContactListener {
    enum Kind : std::uintptr_t { kPlayer = 1, kFireball = 2, kMissile = 3 };
    struct Hazard {
        b2Body* body;
        int born;
        bool missile;
        Vec2 pos;     // fireballs: where the game's transform puts them
        Vec2 dir;     // fireballs: unit direction of flight
        float angle;  // fireballs: heading, radians
    };
    struct Event {
        b2Fixture* a;
        b2Fixture* b;
        bool begin;
    };

    // The shipped templates' figures.
    static constexpr float kFireballSpeed = 4.0f;
    static constexpr float kFireballRadius = 0.17f;
    static constexpr int kFireballLife = 300;  // 5 s
    static constexpr float kMissileSpeed = 3.2f;
    static constexpr float kMissileGain = 9000.0f;  // degrees per second per (sine x step)
    static constexpr float kMissileRadius = 0.16f;
    static constexpr int kMissileLife = 600;  // 10 s

    b2World world{{0.0f, -9.81f}};
    b2Body* player = nullptr;
    std::vector<Hazard> hazards;
    std::vector<Event> events;
    std::vector<b2Body*> hits;  // missiles that reached the player this step
    Result result;

    void BeginContact(b2Contact* c) override {
        events.push_back({c->GetFixtureA(), c->GetFixtureB(), true});
    }
    void EndContact(b2Contact* c) override {
        events.push_back({c->GetFixtureA(), c->GetFixtureB(), false});
    }

    const bool sleeping;

    explicit Direct(bool sleeping) : sleeping(sleeping) {
        world.SetContactListener(this);
        world.SetAllowSleeping(sleeping);
        events.reserve(1024);
        hazards.reserve(4096);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0.0f;
        def.fixedRotation = true;
        def.allowSleep = false;
        const Vec2 at = playerPath(0);
        def.position.Set(at.x, at.y);
        player = world.CreateBody(&def);
        b2CircleShape c;
        c.m_radius = 0.5f;
        b2FixtureDef fd;
        fd.shape = &c;
        fd.density = 1.0f;
        fd.userData.pointer = kPlayer;
        player->CreateFixture(&fd);
    }

    b2Body* spawn(Vec2 at, float angle, float radius, Vec2 offset, Kind kind) {
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position.Set(at.x, at.y);
        def.angle = angle;
        def.awake = !sleeping;
        b2Body* b = world.CreateBody(&def);
        b2CircleShape c;
        c.m_radius = radius;
        c.m_p.Set(offset.x, offset.y);
        b2FixtureDef fd;
        fd.shape = &c;
        fd.isSensor = true;
        fd.userData.pointer = kind;
        b->CreateFixture(&fd);
        ++result.spawned;
        return b;
    }

    void step(int s) {
        if (s % kSampleSteps == kSampleSteps / 2 &&
            static_cast<int>(hazards.size()) > result.peakLive)
            result.peakLive = static_cast<int>(hazards.size());
        if (s % kVolleySteps == 0)
            for (int k = 0; k < kLaunchers; ++k)
                for (int i = 1; i <= kRing; ++i) {
                    const Vec2 d = volleyDirection(i, kRing);
                    const float a = std::atan2(d.y, d.x) - 0.5f * kPi;
                    b2Body* b = spawn(launcherAt(k), a, kFireballRadius, {}, kFireball);
                    hazards.push_back({b, s, false, launcherAt(k), d, a});
                }
        const b2Vec2 pp = player->GetPosition();
        if (s % kMissileSteps == 0)
            for (int j = 0; j < kSpawners; ++j) {
                const Vec2 at = spawnerAt(j);
                const float a = std::atan2(pp.y - at.y, pp.x - at.x);
                b2Body* b = spawn(at, a, kMissileRadius, {0.0f, 0.18f}, kMissile);
                hazards.push_back({b, s, true, at, {}, a});
            }
        for (std::size_t i = 0; i < hazards.size();) {
            Hazard& h = hazards[i];
            if (s - h.born >= (h.missile ? kMissileLife : kFireballLife)) {
                world.DestroyBody(h.body);
                h = hazards.back();
                hazards.pop_back();
                continue;
            }
            if (h.missile) {
                const b2Vec2 p = h.body->GetPosition();
                const Vec2 up = upAxis(h.body->GetAngle() * 57.29578f);
                const float turn = missileTurn({pp.x - p.x, pp.y - p.y}, up);
                h.body->SetAngularVelocity(turn * kMissileGain * kDt * 0.017453292f);
                h.body->SetLinearVelocity({up.x * kMissileSpeed, up.y * kMissileSpeed});
            } else {
                h.pos = h.pos + h.dir * (kFireballSpeed * kDt);
                h.body->SetTransform({h.pos.x, h.pos.y}, h.angle);
            }
            ++i;
        }
        const Vec2 target = playerPath(s + 1);
        player->SetLinearVelocity({(target.x - pp.x) / kDt, (target.y - pp.y) / kDt});
        world.Step(kDt, 8, 3);
        for (const Event& e : events) {
            const auto ka = e.a->GetUserData().pointer, kb = e.b->GetUserData().pointer;
            if (ka != kPlayer && kb != kPlayer) continue;
            ++result.playerEvents;
            b2Fixture* other = ka == kPlayer ? e.b : e.a;
            if (e.begin && other->GetUserData().pointer == kMissile)
                hits.push_back(other->GetBody());
        }
        events.clear();
        // A missile that reaches the player blows up; its sensor's end is
        // not reported, as the engine reports none for a destroyed body.
        for (b2Body* b : hits)
            for (std::size_t i = 0; i < hazards.size(); ++i)
                if (hazards[i].body == b) {
                    world.DestroyBody(b);
                    hazards[i] = hazards.back();
                    hazards.pop_back();
                    break;
                }
        hits.clear();
    }
};

}  // namespace

Result runDirect(int steps, bool sleeping) {
    Direct d(sleeping);
    for (int s = 0; s < steps; ++s) d.step(s);
    d.result.bodiesAtEnd = d.world.GetBodyCount();
    return d.result;
}

}  // namespace storm
