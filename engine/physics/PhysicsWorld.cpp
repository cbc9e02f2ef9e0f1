#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Poses closer than this to what the solver has are not worth a teleport.
constexpr float kPoseSlack = 1e-5f;
// Shape maps closer than this build the same fixtures.
constexpr float kFrameSlack = 1e-6f;
// An object's watchSlot when more than one body has (had) it.
constexpr std::uint32_t kSharedSlot = ~std::uint32_t{0};

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

bool near(b2Vec2 a, b2Vec2 b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

float cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return b2Cross(a - o, b - o); }

float signedArea(const std::vector<b2Vec2>& p) {
    float a = 0.0f;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) a += b2Cross(p[i], p[(i + 1) % n]);
    return 0.5f * a;
}

bool pointInTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

// Box2D quietly swaps a degenerate polygon for a 2x2 box; refuse those first.
bool polygonUsable(const b2Vec2* v, int n) {
    if (n < 3 || n > b2_maxPolygonVertices) return false;
    float area = 0.0f;
    for (int i = 0; i < n; ++i) area += b2Cross(v[i], v[(i + 1) % n]);
    return 0.5f * std::fabs(area) > 1e-6f;
}

}  // namespace

// ---------------------------------------------------------------- small pieces

LocalFrame rootBodyFrame(const Transform& t) {
    // A collider on a root body's own object: its space is the body's
    // scaled by the object's scale, whatever the pose. Worked out from
    // points instead, it picks up rounding from the position (a millionth
    // of a unit twenty units out), enough to look like a new shape.
    const Vec3 s = t.localScale();
    LocalFrame f;
    f.ax = {s.x, 0.0f};
    f.ay = {0.0f, s.y};
    return f;
}

bool LocalFrame::operator==(const LocalFrame& o) const {
    return near(origin, o.origin, kFrameSlack) && near(ax, o.ax, kFrameSlack) &&
           near(ay, o.ay, kFrameSlack);
}

const b2Shape* BuiltShape::shape() const {
    switch (type) {
        case b2Shape::e_circle:
            return &circle;
        case b2Shape::e_polygon:
            return &polygon;
        default:
            return &edge;
    }
}

Object& Collision::object() const { return rigidbody ? rigidbody->object() : collider->object(); }

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec2 g) {
    gravity_ = g;
    impl_->world.SetGravity(toB2(g));
}

void PhysicsWorld::sync() {
    impl_->sync();
    impl_->flushExits();
}

void PhysicsWorld::sceneUnloading() { impl_->quiet = true; }

void PhysicsWorld::objectChanged(Object& o) { impl_->objectChanged(o); }

void PhysicsWorld::watchedObjectFreed(Object& o) { impl_->objectFreed(o); }

void PhysicsWorld::fixedStep(float dt) {
    Impl& m = *impl_;
    m.quiet = false;
    if (dt <= 0.0f) {
        sync();
        return;
    }
    m.sync(dt);
    m.flushExits();
    m.recording = true;
    m.world.Step(dt, kVelocityIterations, kPositionIterations);
    m.recording = false;
    m.writeBack();
    m.deliverEvents();
    m.endUnconfirmedPairs();
}

int PhysicsWorld::solverBodyCount() const { return impl_->world.GetBodyCount(); }
int PhysicsWorld::solverBodiesMade() const { return impl_->bodiesMade; }

int PhysicsWorld::touchingContactCount() const {
    int n = 0;
    for (const b2Contact* c = impl_->world.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++n;
    return n;
}

std::vector<Collider*> PhysicsWorld::overlapPoint(Vec2 p) {
    sync();
    std::vector<Collider*> out;
    struct Query : b2QueryCallback {
        Impl* m;
        b2Vec2 p;
        std::vector<Collider*>* out;
        bool ReportFixture(b2Fixture* f) override {
            if (!f->TestPoint(p)) return true;
            Collider* c = m->colliderOf(f);
            if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return true;
        }
    } q;
    q.m = impl_.get();
    q.p = toB2(p);
    q.out = &out;
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    impl_->world.QueryAABB(&q, box);
    return out;
}

std::vector<Collider*> PhysicsWorld::overlapCircle(Vec2 centre, float radius) {
    sync();
    std::vector<Collider*> out;
    if (radius < 0.0f) return out;
    struct Query : b2QueryCallback {
        Impl* m;
        b2CircleShape circle;
        b2Transform identity;
        std::vector<Collider*>* out;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c = m->colliderOf(f);
            if (!c || std::find(out->begin(), out->end(), c) != out->end()) return true;
            const b2Shape* s = f->GetShape();
            for (int i = 0; i < s->GetChildCount(); ++i) {
                if (b2TestOverlap(&circle, 0, s, i, identity, f->GetBody()->GetTransform())) {
                    out->push_back(c);
                    break;
                }
            }
            return true;
        }
    } q;
    q.m = impl_.get();
    q.circle.m_p.Set(centre.x, centre.y);
    q.circle.m_radius = radius;
    q.identity.SetIdentity();
    q.out = &out;
    b2AABB box;
    box.lowerBound.Set(centre.x - radius, centre.y - radius);
    box.upperBound.Set(centre.x + radius, centre.y + radius);
    impl_->world.QueryAABB(&q, box);
    return out;
}

std::optional<PhysicsWorld::RaycastHit> PhysicsWorld::raycast(Vec2 origin, Vec2 direction,
                                                              float maxDistance,
                                                              bool includeTriggers) {
    sync();
    const float len = direction.magnitude();
    if (len <= 0.0f || maxDistance <= 0.0f) return std::nullopt;
    const b2Vec2 p1 = toB2(origin);
    const b2Vec2 p2 = p1 + (maxDistance / len) * toB2(direction);
    struct Cast : b2RayCastCallback {
        Impl* m;
        bool triggers;
        std::optional<RaycastHit> hit;
        float fraction = 1.0f;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float frac) override {
            if (!triggers && f->IsSensor()) return -1.0f;
            Collider* c = m->colliderOf(f);
            if (!c) return -1.0f;
            if (frac <= fraction) {
                fraction = frac;
                hit = RaycastHit{c, fromB2(point), fromB2(normal), 0.0f};
            }
            return frac;
        }
    } cast;
    cast.m = impl_.get();
    cast.triggers = includeTriggers;
    if (p1 == p2) return std::nullopt;
    impl_->world.RayCast(&cast, p1, p2);
    if (cast.hit) cast.hit->distance = cast.fraction * maxDistance;
    return cast.hit;
}

namespace physics {

std::vector<Collider*> overlapPoint(World& world, Vec2 p) {
    PhysicsWorld* pw = world.system<PhysicsWorld>();
    return pw ? pw->overlapPoint(p) : std::vector<Collider*>{};
}

std::vector<Collider*> overlapCircle(World& world, Vec2 centre, float radius) {
    PhysicsWorld* pw = world.system<PhysicsWorld>();
    return pw ? pw->overlapCircle(centre, radius) : std::vector<Collider*>{};
}

}  // namespace physics

// ---------------------------------------------------------------- Impl: setup

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o), world(toB2(o.gravity_)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    // A sleeping body is never woken by a static collider that is moved by
    // hand into it, so its contact would go unreported; the game's bodies are
    // few, so nothing sleeps.
    world.SetAllowSleeping(false);
    events.reserve(256);
}

PhysicsWorld::Impl::~Impl() {
    // Components that outlive the physics world must not call back into it.
    for (ColliderState& cs : colliders) {
        if (!cs.collider) continue;
        cs.collider->physics_ = nullptr;
        cs.collider->state_ = 0;
    }
    for (std::uint32_t bi = 0; bi < bodies.size(); ++bi) {
        BodyState& g = bodies[bi];
        if (g.rb) {
            g.rb->physics_ = nullptr;
            g.rb->state_ = 0;
            if (g.object->watchSlot == bi + 1) g.object->watchSlot = 0;
        }
    }
    world.SetContactListener(nullptr);
    world.SetContactFilter(nullptr);
}

Collider* PhysicsWorld::Impl::colliderOf(const b2Fixture* f) const {
    // GetUserData has no const overload in this Box2D.
    std::uintptr_t ci = const_cast<b2Fixture*>(f)->GetUserData().pointer;
    return ci ? colliders[ci - 1].collider : nullptr;
}

Rigidbody* PhysicsWorld::Impl::rigidbodyOf(const Collider& c) const {
    if (!c.state_) return nullptr;
    const ColliderState& cs = colliders[c.state_ - 1];
    return cs.body ? bodies[cs.body - 1].rb : nullptr;
}

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    // A kinematic or static group's trigger carrier never touches its own
    // group's solid fixtures.
    const std::uintptr_t ga = a->GetBody()->GetUserData().pointer;
    const std::uintptr_t gb = b->GetBody()->GetUserData().pointer;
    if (ga == gb) return false;
    // The filter's category holds the collider's layer bit.
    const std::uint16_t bitA = a->GetFilterData().categoryBits;
    const std::uint16_t bitB = b->GetFilterData().categoryBits;
    const int layerA = std::countr_zero(bitA);
    const Layers& layers = Layers::current();
    if (!(layers.meetsMask(layerA) & bitB)) return false;
    if (layers.alwaysMask(layerA) & bitB) return true;
    // As the solver pairs bodies: one side must be a dynamic body, which a
    // trigger carrier only stands in for.
    auto dynamic = [this](const b2Fixture* f, std::uintptr_t g) {
        return f->GetBody()->GetType() == b2_dynamicBody &&
               bodies[g - 1].type == Rigidbody::BodyType::Dynamic;
    };
    return dynamic(a, ga) || dynamic(b, gb);
}

void PhysicsWorld::Impl::record(b2Contact* c, bool begin) {
    if (!recording) return;  // ends from our own removals are handled by us
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    const std::uint32_t a = static_cast<std::uint32_t>(fa->GetUserData().pointer);
    const std::uint32_t b = static_cast<std::uint32_t>(fb->GetUserData().pointer);
    if (!a || !b) return;
    ContactEvent e;
    e.a = a - 1;
    e.b = b - 1;
    e.genA = colliders[e.a].gen;
    e.genB = colliders[e.b].gen;
    e.begin = begin;
    e.trigger = fa->IsSensor() || fb->IsSensor();
    e.pointCount = 0;
    e.normal.SetZero();
    e.relative.SetZero();
    if (begin && !e.trigger) {
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        e.pointCount = c->GetManifold()->pointCount;
        for (int i = 0; i < e.pointCount; ++i) e.points[i] = wm.points[i];
        e.normal = wm.normal;
        const b2Vec2 at = e.pointCount ? wm.points[0] : fa->GetBody()->GetPosition();
        e.relative = fb->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                     fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
    }
    events.push_back(e);
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Impl::addCollider(Collider& c) {
    std::uint32_t ci;
    if (!freeColliders.empty()) {
        ci = freeColliders.back();
        freeColliders.pop_back();
    } else {
        ci = static_cast<std::uint32_t>(colliders.size());
        colliders.emplace_back();
    }
    ColliderState& cs = colliders[ci];
    cs.collider = &c;
    cs.gen++;
    cs.body = 0;
    cs.queued = false;
    c.state_ = ci + 1;
    c.physics_ = &owner;
    watch(c.object());
    queueAttach(ci);
}

void PhysicsWorld::Impl::removeCollider(Collider& c, bool deliver) {
    if (!c.state_) return;
    const std::uint32_t ci = c.state_ - 1;
    // A collider being destroyed (alone or with its object, even by an
    // immediate destroy that has not reached the object's other components
    // yet) is told nothing more; a disabled one hears its contacts end.
    detach(ci, c.destroyPending() || c.object().destroyPending());
    ColliderState& cs = colliders[ci];
    cs.collider = nullptr;
    cs.gen++;
    cs.queued = false;
    cs.pairs.clear();
    freeColliders.push_back(ci);
    c.state_ = 0;
    c.physics_ = nullptr;
    // Without delivery (a collider freed without its hooks) the notes stay
    // queued and are dropped at the next flush, its handle being stale.
    if (deliver) flushExits();
}

void PhysicsWorld::Impl::addBody(Rigidbody& rb) {
    const std::uint32_t bi = newBody(rb.object(), &rb);
    BodyState& g = bodies[bi];
    g.type = rb.bodyType;
    rb.state_ = bi + 1;
    rb.physics_ = &owner;
    watch(rb.object());
    // A moving body exists even without colliders: it still carries its
    // object (a missile's root, say) by velocity and movePosition. But a
    // kinematic body whose colliders all ride on the trigger carrier would
    // have its own body destroyed again as soon as they attach, so it waits
    // for them (processAttachQueue).
    bool anyCollider = false;
    if (g.type == Rigidbody::BodyType::Dynamic)
        g.main = createSolverBody(g, b2_dynamicBody, bi);
    else if (g.type == Rigidbody::BodyType::Kinematic &&
             onlyCarrierTriggers(rb.object(), rb, g, anyCollider) && anyCollider)
        deferredMains.push_back(bi);
    else if (g.type == Rigidbody::BodyType::Kinematic)
        g.main = createSolverBody(g, b2_kinematicBody, bi);
    if (g.main) {
        g.main->SetLinearVelocity(toB2(rb.pendingVelocity_));
        g.main->SetAngularVelocity(rb.pendingAngularVelocity_ * kDegToRad);
    }
    applyRigidbodyFields(g, true);
    // Colliders below that so far belonged elsewhere (or waited) move here.
    queueSubtree(rb.object(), &rb);
}

void PhysicsWorld::Impl::removeBody(Rigidbody& rb, bool deliver) {
    if (!rb.state_) return;
    const std::uint32_t bi = rb.state_ - 1;
    BodyState& g = bodies[bi];
    if (b2Body* src = g.source()) {
        rb.pendingVelocity_ = fromB2(src->GetLinearVelocity());
        rb.pendingAngularVelocity_ = src->GetAngularVelocity() * kRadToDeg;
    }
    // Its colliders leave with it and look for a new home at the next sync
    // (an outer body, a static group, or nothing while this one is disabled).
    const bool silent = rb.destroyPending() || rb.object().destroyPending();
    while (!g.colliders.empty()) {
        const std::uint32_t ci = g.colliders.back();
        detach(ci, silent);
        queueAttach(ci);
    }
    freeBody(bi);
    rb.state_ = 0;
    rb.physics_ = nullptr;
    if (deliver) flushExits();
}

std::uint32_t PhysicsWorld::Impl::newBody(Object& o, Rigidbody* rb) {
    std::uint32_t bi;
    if (!freeBodies.empty()) {
        bi = freeBodies.back();
        freeBodies.pop_back();
    } else {
        bi = static_cast<std::uint32_t>(bodies.size());
        bodies.emplace_back();
    }
    BodyState& g = bodies[bi];
    g = BodyState{};
    g.object = &o;
    g.rb = rb;
    g.group = !rb;
    // A body's object leads the step straight to it. An object with two
    // bodies (or whose colliders went to another's) is looked at through its
    // components instead, from then on.
    if (rb) o.watchSlot = o.watchSlot ? kSharedSlot : bi + 1;
    const Transform& t = o.transform();
    const Vec3 p = t.position();
    g.lastPos = {p.x, p.y};
    g.lastAngle = t.rotation() * kDegToRad;
    g.z = p.z;
    g.writtenVersion = t.version();
    return bi;
}

void PhysicsWorld::Impl::freeBody(std::uint32_t bi) {
    BodyState& g = bodies[bi];
    // A static group may outlive its object; a body never does.
    if (g.rb && g.object->watchSlot == bi + 1) g.object->watchSlot = 0;
    if (g.movingAt) moving[g.movingAt - 1] = kNotMoving;
    if (g.main) world.DestroyBody(g.main);
    if (g.carrier) world.DestroyBody(g.carrier);
    if (!g.rb) staticGroups.erase(g.object);
    g = BodyState{};
    freeBodies.push_back(bi);
}

std::uint32_t PhysicsWorld::Impl::staticGroupFor(Object& o) {
    auto it = staticGroups.find(&o);
    if (it != staticGroups.end()) return it->second;
    const std::uint32_t bi = newBody(o, nullptr);
    bodies[bi].type = Rigidbody::BodyType::Static;
    staticGroups.emplace(&o, bi);
    return bi;
}

b2Body* PhysicsWorld::Impl::createSolverBody(BodyState& g, b2BodyType type, std::uint32_t bi) {
    b2BodyDef def;
    def.type = type;
    if (const b2Body* src = g.source()) {
        def.position = src->GetPosition();
        def.angle = src->GetAngle();
        def.linearVelocity = src->GetLinearVelocity();
        def.angularVelocity = src->GetAngularVelocity();
    } else {
        def.position = g.lastPos;
        def.angle = g.lastAngle;
        // A moving body's first solver body (its own waited for its
        // colliders) starts at the velocity it was given.
        if (g.rb && g.type != Rigidbody::BodyType::Static) {
            def.linearVelocity = toB2(g.rb->pendingVelocity_);
            def.angularVelocity = g.rb->pendingAngularVelocity_ * kDegToRad;
        }
    }
    if (type == b2_staticBody) {
        def.linearVelocity.SetZero();
        def.angularVelocity = 0.0f;
    }
    def.allowSleep = false;
    def.userData.pointer = bi + 1;
    const bool carrier =
        type == b2_dynamicBody && (!g.rb || g.type != Rigidbody::BodyType::Dynamic);
    if (carrier) {
        // A trigger carrier: follows its group exactly, no gravity, no drag.
        def.gravityScale = 0.0f;
        def.linearDamping = 0.0f;
        def.angularDamping = 0.0f;
    }
    ++bodiesMade;
    (carrier ? g.carrierMade : g.mainMade) = static_cast<std::uint32_t>(bodiesMade);
    // A moving body's place in the write-back's order may have changed.
    if (g.moves()) {
        listMoving(bi);
        movingUnsorted = true;
    }
    return world.CreateBody(&def);
}

void PhysicsWorld::Impl::rebalance(std::uint32_t bi) {
    BodyState& g = bodies[bi];
    if (g.type == Rigidbody::BodyType::Dynamic) return;
    const bool kinematic = g.type == Rigidbody::BodyType::Kinematic;
    // The kinematic main body also carries the motion when there is nothing
    // else to carry it.
    const bool wantMain = g.solid > 0 || (kinematic && g.sensors == 0);
    const bool wantCarrier = g.sensors > 0;
    if (wantCarrier && !g.carrier) g.carrier = createSolverBody(g, b2_dynamicBody, bi);
    if (wantMain && !g.main)
        g.main = createSolverBody(g, kinematic ? b2_kinematicBody : b2_staticBody, bi);
    if (!wantMain && g.main) {
        world.DestroyBody(g.main);
        g.main = nullptr;
    }
    if (!wantCarrier && g.carrier) {
        world.DestroyBody(g.carrier);
        g.carrier = nullptr;
    }
}

void PhysicsWorld::Impl::applyRigidbodyFields(BodyState& g, bool force) {
    const Rigidbody& rb = *g.rb;
    if (g.type != Rigidbody::BodyType::Dynamic || !g.main) return;
    b2Body* b = g.main;
    if (force || rb.gravityScale != g.gravityScale)
        b->SetGravityScale(g.gravityScale = rb.gravityScale);
    if (force || rb.linearDrag != g.linearDrag) b->SetLinearDamping(g.linearDrag = rb.linearDrag);
    if (force || rb.angularDrag != g.angularDrag)
        b->SetAngularDamping(g.angularDrag = rb.angularDrag);
    if (force || rb.freezeRotation != g.freezeRotation)
        b->SetFixedRotation(g.freezeRotation = rb.freezeRotation);
    if (force || rb.mass != g.mass) {
        g.mass = rb.mass;
        updateMass(g);
    }
}

void PhysicsWorld::Impl::updateMass(BodyState& g) {
    if (g.type != Rigidbody::BodyType::Dynamic || !g.main) return;
    b2Body* b = g.main;
    b->ResetMassData();
    if (g.mass <= 0.0f) return;  // keep what the shapes give
    b2MassData md;
    b->GetMassData(&md);
    if (md.mass > 0.0f) {
        md.I *= g.mass / md.mass;
    } else {
        md.center.SetZero();
        md.I = 0.0f;
    }
    md.mass = g.mass;
    b->SetMassData(&md);
}

bool PhysicsWorld::Impl::mayDoze(const b2Body& b) {
    if (b.GetType() != b2_kinematicBody || b.GetAngularVelocity() != 0.0f ||
        b.GetLinearVelocity().x != 0.0f || b.GetLinearVelocity().y != 0.0f)
        return false;
    for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) return false;
    return true;
}

void PhysicsWorld::Impl::place(BodyState& g, b2Vec2 p, float angle) {
    // Nothing sleeps in this world but a kinematic body at rest with only
    // triggers, once placed by hand (a fireball, placed every frame). Awake,
    // the solver makes it an island of its own each step, which moves
    // nothing, touches nothing and reads the clock four times for its
    // timings: a fifth of the hazard storm's time. Asleep it is placed all
    // the same and meets every dynamic body as before (a contact is looked
    // at when either side is awake, and dynamic bodies never sleep); a
    // velocity wakes it (the solver does), and so does a solid collider
    // (buildFixtures). Its broad-phase box has just been brought up to date
    // here with the very box the step's own update would work out, so the
    // step has nothing to add.
    if (g.main) {
        g.main->SetTransform(p, angle);
        if (g.main->IsAwake() && mayDoze(*g.main)) g.main->SetAwake(false);
    }
    if (g.carrier) {
        g.carrier->SetTransform(p, angle);
        if (!g.carrier->IsAwake()) g.carrier->SetAwake(true);
    }
}

void PhysicsWorld::Impl::teleport(BodyState& g, b2Vec2 p, float angle) {
    place(g, p, angle);
    // The transform is already there.
    g.lastPos = p;
    g.lastAngle = angle;
}

void PhysicsWorld::Impl::rebuildBodyType(std::uint32_t bi) {
    BodyState& g = bodies[bi];
    Rigidbody& rb = *g.rb;
    b2Vec2 v{0, 0};
    float w = 0.0f;
    if (const b2Body* src = g.source()) {
        g.lastPos = src->GetPosition();
        g.lastAngle = src->GetAngle();
        v = src->GetLinearVelocity();
        w = src->GetAngularVelocity();
    }
    while (!g.colliders.empty()) {
        const std::uint32_t ci = g.colliders.back();
        detach(ci);
        queueAttach(ci);
    }
    if (g.main) world.DestroyBody(g.main);
    if (g.carrier) world.DestroyBody(g.carrier);
    g.main = g.carrier = nullptr;
    g.type = rb.bodyType;
    if (g.type == Rigidbody::BodyType::Dynamic)
        g.main = createSolverBody(g, b2_dynamicBody, bi);
    else if (g.type == Rigidbody::BodyType::Kinematic)
        g.main = createSolverBody(g, b2_kinematicBody, bi);
    if (g.main && g.type != Rigidbody::BodyType::Static) {
        g.main->SetLinearVelocity(v);
        g.main->SetAngularVelocity(w);
    }
    applyRigidbodyFields(g, true);
}

// ---------------------------------------------------------------- attachment

void PhysicsWorld::Impl::queueAttach(std::uint32_t ci) {
    ColliderState& cs = colliders[ci];
    if (cs.queued || !cs.collider) return;
    cs.queued = true;
    attachQueue.push_back(ci);
}

void PhysicsWorld::Impl::queueSubtree(Object& o, const Rigidbody* owner) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        Component* comp = o.component(i);
        if (auto* c = dynamic_cast<Collider*>(comp); c && c->state_ && c->physics_ == &this->owner)
            queueAttach(c->state_ - 1);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        Object& ch = *o.child(i);
        // Colliders under a nearer body stay with it.
        Rigidbody* nearer = ch.getComponent<Rigidbody>();
        if (nearer && nearer != owner) continue;
        queueSubtree(ch, owner);
    }
}

std::uint32_t PhysicsWorld::Impl::targetBodyFor(Collider& c) {
    Rigidbody* rb = c.object().getComponentInParent<Rigidbody>();
    if (rb) {
        // A body that is disabled (or not yet enabled) holds its colliders
        // out of the world until it is enabled.
        return rb->state_ && rb->physics_ == &owner ? rb->state_ : 0;
    }
    return staticGroupFor(c.object()) + 1;
}

void PhysicsWorld::Impl::sweepEmptyGroups() {
    if (!groupEmptied) return;
    groupEmptied = false;
    for (std::uint32_t bi = 0; bi < bodies.size(); ++bi) {
        BodyState& g = bodies[bi];
        if (g.object && !g.rb && g.colliders.empty()) freeBody(bi);
    }
}

void PhysicsWorld::Impl::processAttachQueue() {
    // Empty static groups go first, so a new object at a freed object's
    // address never inherits its group.
    sweepEmptyGroups();
    if (attachQueue.empty() && deferredMains.empty()) return;
    for (std::size_t i = 0; i < attachQueue.size(); ++i) {
        const std::uint32_t ci = attachQueue[i];
        ColliderState& cs = colliders[ci];
        if (!cs.queued || !cs.collider) continue;
        cs.queued = false;
        const std::uint32_t target = targetBodyFor(*cs.collider);
        if (target && target == cs.body) {
            // Same body, new place in the hierarchy: only the shape moves.
            captureChain(cs, bodies[target - 1]);
            cs.onBodyObject = &cs.collider->object() == bodies[target - 1].object;
            if (!reshapeInPlace(ci)) rebuildFixtures(ci);
            continue;
        }
        if (cs.body) detach(ci);
        if (target) attach(ci, target - 1);
    }
    attachQueue.clear();
    for (const std::uint32_t bi : deferredMains)
        if (bodies[bi].object && bodies[bi].rb) rebalance(bi);
    deferredMains.clear();
    sweepEmptyGroups();
}

void PhysicsWorld::Impl::captureChain(ColliderState& cs, const BodyState& g) {
    cs.chain.clear();
    const Object* stop = g.rb ? g.object : nullptr;
    const Object* self = &cs.collider->object();
    if (self == stop) return;
    for (Object* o = self->parent(); o; o = o->parent()) {
        cs.chain.push_back(o);
        if (o == stop) break;
    }
}

bool PhysicsWorld::Impl::chainIntact(const ColliderState& cs, const BodyState& g) const {
    const Object* stop = g.rb ? g.object : nullptr;
    const Object* o = cs.collider->object().parent();
    for (const Object* expected : cs.chain) {
        if (o != expected) return false;
        o = o->parent();
    }
    return stop ? true : o == nullptr;
}

void PhysicsWorld::Impl::attach(std::uint32_t ci, std::uint32_t bi) {
    ColliderState& cs = colliders[ci];
    BodyState& g = bodies[bi];
    cs.body = bi + 1;
    g.colliders.push_back(ci);
    g.ownKnown = false;
    Object& co = cs.collider->object();
    cs.onBodyObject = &co == g.object;
    if (!cs.onBodyObject && co.watchSlot) co.watchSlot = kSharedSlot;
    captureChain(cs, g);
    buildFixtures(ci);
}

void PhysicsWorld::Impl::detach(std::uint32_t ci, bool silent) {
    ColliderState& cs = colliders[ci];
    if (!cs.body) return;
    endPairsOf(ci, silent);
    destroyFixtures(ci);
    const std::uint32_t bi = cs.body - 1;
    BodyState& g = bodies[bi];
    auto it = std::find(g.colliders.begin(), g.colliders.end(), ci);
    if (it != g.colliders.end()) {
        *it = g.colliders.back();
        g.colliders.pop_back();
    }
    cs.body = 0;
    cs.gen++;
    if (!g.rb && g.colliders.empty()) groupEmptied = true;
    rebalance(bi);
    updateMass(g);
}

LocalFrame PhysicsWorld::Impl::frameOf(const Collider& c, const BodyState& g) const {
    const Transform& t = c.object().transform();
    if (&c.object() == g.object && !g.object->parent()) return rootBodyFrame(t);
    // Three points fix the affine map from the collider object's space to
    // world space; the body pose (no scale) then takes world to body space.
    const Vec3 o = t.transformPoint({0, 0, 0});
    const Vec3 x = t.transformPoint({1, 0, 0});
    const Vec3 y = t.transformPoint({0, 1, 0});
    const Transform& bt = g.object->transform();
    const b2Vec2 bp = toB2(bt.position().xy());
    const b2Rot br(bt.rotation() * kDegToRad);
    LocalFrame f;
    f.origin = b2MulT(br, toB2(o.xy()) - bp);
    f.ax = b2MulT(br, toB2((x - o).xy()));
    f.ay = b2MulT(br, toB2((y - o).xy()));
    return f;
}

void PhysicsWorld::Impl::computeShapes(const Collider::Shape& s, const LocalFrame& f) {
    scratchBuilt.clear();
    auto addPolygon = [&](const b2Vec2* v, int n) {
        if (!polygonUsable(v, n)) return;
        BuiltShape& b = scratchBuilt.emplace_back();
        b.type = b2Shape::e_polygon;
        b.polygon.Set(v, n);
    };
    switch (s.kind) {
        case Collider::Shape::Kind::None:
            return;
        case Collider::Shape::Kind::Circle: {
            const float r = s.radius * f.radiusScale();
            if (!(r > 0.0f)) return;
            BuiltShape& b = scratchBuilt.emplace_back();
            b.type = b2Shape::e_circle;
            b.circle.m_p = f.map(s.centre);
            b.circle.m_radius = r;
            return;
        }
        case Collider::Shape::Kind::Edges: {
            for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
                const b2Vec2 a = f.map(s.points[i]);
                const b2Vec2 b = f.map(s.points[i + 1]);
                if (b2DistanceSquared(a, b) <= b2_linearSlop * b2_linearSlop) continue;
                BuiltShape& e = scratchBuilt.emplace_back();
                e.type = b2Shape::e_edge;
                e.edge.SetTwoSided(a, b);
            }
            return;
        }
        case Collider::Shape::Kind::Polygon:
            break;
    }
    // Polygon: weld near points, orient counter-clockwise, then split.
    std::vector<b2Vec2>& p = scratchPoints;
    p.clear();
    const float weld = 0.5f * b2_linearSlop;
    for (Vec2 v : s.points) {
        const b2Vec2 q = f.map(v);
        if (!p.empty() && b2DistanceSquared(q, p.back()) < weld * weld) continue;
        p.push_back(q);
    }
    while (p.size() > 1 && b2DistanceSquared(p.front(), p.back()) < weld * weld) p.pop_back();
    if (p.size() < 3) return;
    const float area = signedArea(p);
    if (std::fabs(area) < 1e-6f) return;
    if (area < 0.0f) std::reverse(p.begin(), p.end());
    const int n = static_cast<int>(p.size());
    bool convex = true;
    for (int i = 0; i < n && convex; ++i)
        if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -1e-7f) convex = false;
    if (convex) {
        if (n <= b2_maxPolygonVertices) {
            addPolygon(p.data(), n);
            return;
        }
        // A fan of pieces of at most eight corners around the first corner.
        b2Vec2 piece[b2_maxPolygonVertices];
        for (int i = 1; i < n - 1; i += b2_maxPolygonVertices - 2) {
            int m = 0;
            piece[m++] = p[0];
            for (int j = i; j < n && m < b2_maxPolygonVertices; ++j) piece[m++] = p[j];
            addPolygon(piece, m);
        }
        return;
    }
    // Concave: ear clipping into triangles.
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = i;
    int guard = 0;
    while (idx.size() > 3 && guard < 4 * n) {
        bool clipped = false;
        const int m = static_cast<int>(idx.size());
        for (int i = 0; i < m; ++i) {
            const b2Vec2 a = p[idx[(i + m - 1) % m]], b = p[idx[i]], c = p[idx[(i + 1) % m]];
            if (cross(a, b, c) <= 0.0f) continue;
            bool inside = false;
            for (int j = 0; j < m && !inside; ++j) {
                const int k = idx[j];
                if (k == idx[(i + m - 1) % m] || k == idx[i] || k == idx[(i + 1) % m]) continue;
                inside = pointInTriangle(p[k], a, b, c);
            }
            if (inside) continue;
            const b2Vec2 tri[3] = {a, b, c};
            addPolygon(tri, 3);
            idx.erase(idx.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-intersecting outline: keep what we have
        ++guard;
    }
    if (idx.size() == 3) {
        const b2Vec2 tri[3] = {p[idx[0]], p[idx[1]], p[idx[2]]};
        addPolygon(tri, 3);
    }
}

void PhysicsWorld::Impl::buildFixtures(std::uint32_t ci) {
    ColliderState& cs = colliders[ci];
    Collider& c = *cs.collider;
    const std::uint32_t bi = cs.body - 1;
    BodyState& g = bodies[bi];
    g.ownKnown = false;
    c.describe(cs.shape);
    cs.frame = frameOf(c, g);
    cs.trigger = c.isTrigger;
    cs.layer = static_cast<std::uint8_t>(c.object().layer());
    cs.density = c.density;
    cs.friction = c.friction;
    cs.bounciness = c.bounciness;
    cs.seenVersion = c.object().transform().version();
    cs.gen++;
    computeShapes(cs.shape, cs.frame);
    if (scratchBuilt.empty()) return;
    cs.onCarrier = needsCarrier(g, cs.trigger, cs.layer);
    if (cs.onCarrier) {
        g.sensors++;
    } else {
        g.solid++;
    }
    rebalance(bi);
    b2Body* target = cs.onCarrier ? g.carrier : g.main;
    b2FixtureDef def;
    def.isSensor = cs.trigger;
    def.density = cs.density;
    def.friction = cs.friction;
    def.restitution = cs.bounciness;
    def.userData.pointer = ci + 1;
    def.filter.categoryBits = static_cast<std::uint16_t>(1u << cs.layer);
    for (const BuiltShape& s : scratchBuilt) {
        def.shape = s.shape();
        cs.fixtures.push_back(target->CreateFixture(&def));
    }
    // A solid collider on a body asleep at rest (see place) wakes it: the
    // solver must take it into the islands of what it touches.
    if (!def.isSensor && !target->IsAwake()) target->SetAwake(true);
    updateMass(g);
}

bool PhysicsWorld::Impl::onlyCarrierTriggers(const Object& o, const Rigidbody& owner,
                                             const BodyState& g, bool& any) {
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        const auto* c = dynamic_cast<const Collider*>(o.component(i));
        if (!c || !c->enabled()) continue;
        if (!needsCarrier(g, c->isTrigger, o.layer())) return false;
        any = true;
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const Object& ch = *o.child(i);
        if (!ch.activeSelf()) continue;
        const Rigidbody* nearer = ch.getComponent<Rigidbody>();
        if (nearer && nearer != &owner) continue;
        if (!onlyCarrierTriggers(ch, owner, g, any)) return false;
    }
    return true;
}

bool PhysicsWorld::Impl::needsCarrier(const BodyState& g, bool trigger, int layer) {
    // Only a trigger on a kinematic or static body that must see kinematic
    // and static colliders: its layer meets some layer always. Any other
    // trigger sits on its body as the solver has it, and costs what it would
    // cost written on the solver directly.
    return trigger && g.type != Rigidbody::BodyType::Dynamic &&
           Layers::current().alwaysMask(layer) != 0;
}

void PhysicsWorld::Impl::refilter(std::uint32_t ci) {
    // The solver looks at the pairs again in its next step: contacts the new
    // layer does not allow end there, new ones begin.
    ColliderState& cs = colliders[ci];
    const int layer = cs.collider->object().layer();
    bodies[cs.body - 1].ownKnown = false;
    if (needsCarrier(bodies[cs.body - 1], cs.trigger, layer) != cs.onCarrier) {
        moveKeepingContacts(ci);
        return;
    }
    cs.layer = static_cast<std::uint8_t>(layer);
    for (b2Fixture* f : cs.fixtures) {
        b2Filter filter = f->GetFilterData();
        filter.categoryBits = static_cast<std::uint16_t>(1u << cs.layer);
        f->SetFilterData(filter);
    }
}

void PhysicsWorld::Impl::moveKeepingContacts(std::uint32_t ci) {
    // The trigger moves to or from its body's carrier with the new layer.
    // Its contacts are not ended here: the solver begins those the layer
    // still allows in the next step, and the rest end after it.
    const std::uint32_t bi = colliders[ci].body - 1;
    destroyFixtures(ci);
    rebalance(bi);
    buildFixtures(ci);
    ColliderState& cs = colliders[ci];
    for (std::uint32_t pi : cs.pairs) {
        ContactPair& p = pairs[pi];
        (p.a == ci ? p.genA : p.genB) = cs.gen;
        p.count = 0;
        if (!p.recheck) recheckPairs.push_back(pi);
        p.recheck = true;
    }
}

void PhysicsWorld::Impl::endUnconfirmedPairs() {
    if (recheckPairs.empty()) return;
    std::vector<std::uint32_t> list;
    list.swap(recheckPairs);
    for (std::uint32_t pi : list) {
        ContactPair& p = pairs[pi];
        if (!p.recheck) continue;
        p.recheck = false;
        if (!p.serial || p.count > 0) continue;
        const ContactPair copy = p;
        unlinkPair(pi);
        queueExit(copy);
    }
    flushExits();
}

void PhysicsWorld::Impl::destroyFixtures(std::uint32_t ci) {
    ColliderState& cs = colliders[ci];
    if (cs.fixtures.empty()) return;
    BodyState& g = bodies[cs.body - 1];
    for (b2Fixture* f : cs.fixtures) f->GetBody()->DestroyFixture(f);
    cs.fixtures.clear();
    if (cs.onCarrier) {
        g.sensors--;
    } else {
        g.solid--;
    }
}

void PhysicsWorld::Impl::rebuildFixtures(std::uint32_t ci) {
    ColliderState& cs = colliders[ci];
    const std::uint32_t bi = cs.body - 1;
    endPairsOf(ci, false);
    destroyFixtures(ci);
    rebalance(bi);
    buildFixtures(ci);
}

bool PhysicsWorld::Impl::reshapeInPlace(std::uint32_t ci) {
    ColliderState& cs = colliders[ci];
    Collider& c = *cs.collider;
    BodyState& g = bodies[cs.body - 1];
    g.ownKnown = false;
    c.describe(scratchShape);
    const LocalFrame f = frameOf(c, g);
    computeShapes(scratchShape, f);
    if (scratchBuilt.size() != cs.fixtures.size()) return false;
    for (std::size_t i = 0; i < scratchBuilt.size(); ++i)
        if (scratchBuilt[i].type != cs.fixtures[i]->GetType()) return false;
    if (scratchBuilt.empty()) {
        std::swap(cs.shape, scratchShape);
        cs.frame = f;
        return true;
    }
    for (std::size_t i = 0; i < scratchBuilt.size(); ++i) {
        b2Shape* dst = cs.fixtures[i]->GetShape();
        switch (scratchBuilt[i].type) {
            case b2Shape::e_circle:
                *static_cast<b2CircleShape*>(dst) = scratchBuilt[i].circle;
                break;
            case b2Shape::e_polygon:
                *static_cast<b2PolygonShape*>(dst) = scratchBuilt[i].polygon;
                break;
            default:
                *static_cast<b2EdgeShape*>(dst) = scratchBuilt[i].edge;
                break;
        }
    }
    std::swap(cs.shape, scratchShape);
    cs.frame = f;
    // Refresh the broad-phase boxes now, so queries before the next step
    // see the new shape.
    b2Body* b = cs.fixtures.front()->GetBody();
    b->SetTransform(b->GetPosition(), b->GetAngle());
    updateMass(g);
    return true;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Impl::watch(Object& o) {
    o.watchChanges();
    World& w = o.world();
    if (w.changeWatcher() != &owner) w.setChangeWatcher(&owner);
    watchedWorld = &w;
}

void PhysicsWorld::Impl::objectChanged(Object& o) {
    if (o.watchMark) return;
    changed.push_back(&o);
    o.watchMark = static_cast<std::uint32_t>(changed.size());
}

void PhysicsWorld::Impl::objectFreed(Object& o) {
    const std::uint32_t at = o.watchMark - 1;
    if (at < changed.size() && changed[at] == &o) changed[at] = nullptr;
    o.watchMark = 0;
}

void PhysicsWorld::Impl::markColliderEdited(std::uint32_t ci) {
    ColliderState& cs = colliders[ci];
    if (cs.edited) return;
    cs.edited = true;
    editedColliders.push_back(ci);
}

void PhysicsWorld::Impl::markBodyEdited(std::uint32_t bi) {
    BodyState& g = bodies[bi];
    if (g.edited) return;
    g.edited = true;
    editedBodies.push_back(bi);
}

void PhysicsWorld::Impl::sync(float dt) {
    processAttachQueue();
    ++visitStamp;
    // Fields assigned since the last sync. A new body type sends the
    // colliders through the attach queue (handled at the end).
    for (std::size_t i = 0; i < editedBodies.size(); ++i) {
        const std::uint32_t bi = editedBodies[i];
        BodyState& g = bodies[bi];
        g.edited = false;
        if (!g.object || !g.rb) continue;
        if (g.rb->bodyType != g.type) rebuildBodyType(bi);
        applyRigidbodyFields(g, false);
    }
    editedBodies.clear();
    for (std::size_t i = 0; i < editedColliders.size(); ++i) {
        const std::uint32_t ci = editedColliders[i];
        ColliderState& cs = colliders[ci];
        cs.edited = false;
        if (cs.collider && cs.body) checkColliderFields(ci);
    }
    editedColliders.clear();
    // Objects moved by hand, reparented or given another layer, with what
    // hangs below them. Last reported first: objects moved by a frame's pass
    // are reported in scene order, oldest first, and placing their bodies
    // newest first (the order the solver walks its own bodies) leaves a
    // broad-phase tree that the step's pair queries walk far less of: the
    // hazard storm's queries cost 40 % less than placed oldest first.
    const std::size_t reported = changed.size();
    auto look = [this](std::size_t i) {
        if (Object* o = changed[i]) {
            o->watchMark = 0;
            visitChanged(*o);
        }
    };
    for (std::size_t i = reported; i-- > 0;) look(i);
    // Nothing above reports a change; should something, it is looked at too.
    for (std::size_t i = reported; i < changed.size(); ++i) look(i);
    changed.clear();
    if (dt > 0.0f) {
        for (std::uint32_t bi : moveList) {
            BodyState& g = bodies[bi];
            if (!g.object || !g.moveQueued || g.moveApplied) continue;
            g.moveApplied = true;
            applyMove(g, dt);
            // writeBack, which ends a move, sees only bodies that move.
            if (!g.moves()) g.moveQueued = g.movePos = g.moveRot = g.moveApplied = false;
        }
        moveList.clear();
    }
    processAttachQueue();
}

void PhysicsWorld::Impl::checkColliderFields(std::uint32_t ci) {
    ColliderState& cs = colliders[ci];
    Collider& c = *cs.collider;
    if (c.isTrigger != cs.trigger) {
        rebuildFixtures(ci);
        return;
    }
    if (c.friction != cs.friction || c.bounciness != cs.bounciness || c.density != cs.density) {
        cs.friction = c.friction;
        cs.bounciness = c.bounciness;
        cs.density = c.density;
        for (b2Fixture* f : cs.fixtures) {
            f->SetFriction(cs.friction);
            f->SetRestitution(cs.bounciness);
            f->SetDensity(cs.density);
        }
        updateMass(bodies[cs.body - 1]);
    }
    if (!c.sameShape(cs.shape, scratchShape) && !reshapeInPlace(ci)) rebuildFixtures(ci);
}

void PhysicsWorld::Impl::visitChanged(Object& o) {
    if (!o.changesWatched()) return;  // nothing of ours here or below
    // A body's own object: its body, which looks at the colliders on the
    // object itself. Every other collider of the object is attached to that
    // body too (or waits, and has nothing to look at), since one attached
    // elsewhere takes the object off this path (attach).
    const std::uint32_t slot = o.watchSlot;
    if (slot && slot != kSharedSlot && slot <= bodies.size() && bodies[slot - 1].object == &o) {
        checkBody(slot - 1);
    } else {
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            Component* comp = o.component(i);
            // The mark rather than a dynamic_cast: this runs for every
            // component of every moved object, every step.
            if (comp->kindMark() == Collider::kindMarkValue) {
                // One on its body's object has been looked at with the body.
                auto* c = static_cast<Collider*>(comp);
                if (c->physics_ == &owner && c->state_ &&
                    colliders[c->state_ - 1].visit != visitStamp)
                    checkCollider(c->state_ - 1);
            } else if (comp->kindMark() == Rigidbody::kindMarkValue) {
                auto* rb = static_cast<Rigidbody*>(comp);
                if (rb->physics_ == &owner && rb->state_) checkBody(rb->state_ - 1);
            }
        }
    }
    // A hazard's sprite and particles hang below it, watched by no one.
    if (!o.childrenWatched()) return;
    for (std::size_t i = 0; i < o.childCount(); ++i) visitChanged(*o.child(i));
}

void PhysicsWorld::Impl::checkBody(std::uint32_t bi) {
    BodyState& g = bodies[bi];
    if (!g.object || g.visit == visitStamp) return;
    g.visit = visitStamp;
    const Object& o = *g.object;
    const Transform& t = o.transform();
    const unsigned long long v = t.version();
    const bool root = !o.parent();
    if (v != g.writtenVersion) {
        // Moved by hand (or through a parent): the body follows. A root's
        // pose is its local one (this runs for every moved hazard, every
        // step).
        const Vec3 p = root ? t.localPosition() : t.position();
        const b2Vec2 pos{p.x, p.y};
        const float angle = (root ? t.localRotation() : t.rotation()) * kDegToRad;
        g.z = p.z;
        g.writtenVersion = v;
        if (!near(pos, g.lastPos, kPoseSlack) || std::fabs(angle - g.lastAngle) > kPoseSlack)
            teleport(g, pos, angle);
        // A static group whose object went under a body now belongs to it.
        if (g.group && o.getComponentInParent<Rigidbody>()) {
            for (std::uint32_t ci : g.colliders) queueAttach(ci);
            return;
        }
    }
    // Colliders on the body's own object: their layer, and their scale,
    // which they follow. They are visited here, once, with their body.
    const Vec3 s = t.localScale();
    if (root && g.ownKnown && o.layer() == g.ownLayer && s.x == g.ownScale.x &&
        s.y == g.ownScale.y)
        return;
    for (std::size_t k = 0; k < g.colliders.size(); ++k) {
        const std::uint32_t ci = g.colliders[k];
        ColliderState& cs = colliders[ci];
        if (!cs.onBodyObject || !cs.collider || cs.visit == visitStamp) continue;
        cs.visit = visitStamp;
        if (o.layer() != cs.layer) refilter(ci);
        if (root) {
            // The scale it was built with, exactly (as nearly always): the same frame.
            const LocalFrame& f = cs.frame;
            if (f.ax.x == s.x && f.ay.y == s.y && f.ax.y == 0.0f && f.ay.x == 0.0f &&
                f.origin.x == 0.0f && f.origin.y == 0.0f)
                continue;
        }
        if ((root ? rootBodyFrame(t) : frameOf(*cs.collider, g)) == cs.frame) continue;
        if (!reshapeInPlace(ci)) rebuildFixtures(ci);
    }
    if (root) {
        // All of them are as built now (the calls above forgot the last).
        g.ownKnown = true;
        g.ownLayer = static_cast<std::uint8_t>(o.layer());
        g.ownScale = {s.x, s.y};
    }
}

void PhysicsWorld::Impl::checkCollider(std::uint32_t ci) {
    ColliderState& cs = colliders[ci];
    if (!cs.collider || !cs.body || cs.visit == visitStamp) return;
    Collider& c = *cs.collider;
    if (cs.onBodyObject) {
        // A body that moved looks at its own object's colliders itself.
        checkBody(cs.body - 1);
        ColliderState& again = colliders[ci];
        if (again.visit == visitStamp) return;
        again.visit = visitStamp;
        if (c.object().layer() != again.layer) refilter(ci);
        return;
    }
    cs.visit = visitStamp;
    if (c.object().layer() != cs.layer) refilter(ci);
    // Below its body: reparented out from under it, or moved within it.
    const unsigned long long cv = c.object().transform().version();
    if (cv == cs.seenVersion) return;
    cs.seenVersion = cv;
    BodyState& g = bodies[cs.body - 1];
    if (!chainIntact(cs, g)) {
        queueAttach(ci);
        return;
    }
    if (!(frameOf(c, g) == cs.frame) && !reshapeInPlace(ci)) rebuildFixtures(ci);
}

void PhysicsWorld::Impl::applyMove(BodyState& g, float dt) {
    b2Body* src = g.source();
    if (!src) {
        g.moveQueued = g.movePos = g.moveRot = false;
        return;
    }
    g.savedVel = src->GetLinearVelocity();
    g.savedAngVel = src->GetAngularVelocity();
    const bool dynamic = g.type == Rigidbody::BodyType::Dynamic;
    if (g.movePos) {
        b2Vec2 v;
        const b2Vec2 d = g.moveTarget - src->GetPosition();
        if (!dynamic && d.LengthSquared() > b2_maxTranslationSquared) {
            // Farther than the solver moves anything in one step: jump.
            place(g, g.moveTarget, src->GetAngle());
            v.SetZero();
        } else {
            v = (1.0f / dt) * d;
            if (dynamic) {
                // Undo what the step will add (gravity) and take (drag).
                v = (1.0f + dt * src->GetLinearDamping()) * v -
                    (dt * src->GetGravityScale()) * world.GetGravity();
            }
        }
        if (g.main) g.main->SetLinearVelocity(v);
        if (g.carrier) g.carrier->SetLinearVelocity(v);
    }
    if (g.moveRot) {
        float w = (g.moveAngle - src->GetAngle()) / dt;
        if (dynamic) w *= 1.0f + dt * src->GetAngularDamping();
        if (g.main) g.main->SetAngularVelocity(w);
        if (g.carrier) g.carrier->SetAngularVelocity(w);
    }
}

void PhysicsWorld::Impl::writeBack() {
    // Our own writes of the bodies' poses are not changes to look at: the
    // bodies are where the solver has them. Only what hangs below a body
    // (a body of its own, say) may need to follow, so those are queued here.
    struct Quiet {
        World* w;
        System* watcher;
        explicit Quiet(World* world) : w(world), watcher(world ? world->changeWatcher() : nullptr) {
            if (w) w->setChangeWatcher(nullptr);
        }
        ~Quiet() {
            if (w) w->setChangeWatcher(watcher);
        }
    } quiet(watchedWorld);
    // Our own list of the bodies that may have moved, newest solver body
    // first as the solver keeps its own (a moved object with children is
    // looked at again in that order), rather than the solver's list of
    // every body: thousands of fireballs at rest, placed by hand, are not
    // on it.
    std::size_t kept = 0;
    for (const std::uint32_t bi : moving)
        if (bi != kNotMoving) moving[kept++] = bi;
    if (kept != moving.size() || movingUnsorted) {
        moving.resize(kept);
        if (movingUnsorted)
            std::sort(moving.begin(), moving.end(), [this](std::uint32_t a, std::uint32_t b) {
                return bodies[a].sourceMade() < bodies[b].sourceMade();
            });
        movingUnsorted = false;
        movingNewest = moving.empty() ? 0 : bodies[moving.back()].sourceMade();
        for (std::size_t i = 0; i < moving.size(); ++i)
            bodies[moving[i]].movingAt = static_cast<std::uint32_t>(i + 1);
    }
    for (std::size_t i = moving.size(); i-- > 0;) {
        BodyState& g = bodies[moving[i]];
        b2Body* const b = g.source();
        // A kinematic body at rest was not moved by the step: only a move
        // waiting to be ended needs it, and without one it leaves the list
        // until it is given a velocity or a move again.
        const bool rests = b && b->GetType() == b2_kinematicBody &&
                           b->GetAngularVelocity() == 0.0f && b->GetLinearVelocity().x == 0.0f &&
                           b->GetLinearVelocity().y == 0.0f;
        if (!b || !g.moves() || (rests && !g.moveQueued)) {
            g.movingAt = 0;
            moving[i] = kNotMoving;
            continue;
        }
        if (g.moveQueued) {
            // The move's velocity lasts one step; the body keeps the one it had.
            if (g.moveApplied) {
                if (g.movePos) {
                    if (g.main) g.main->SetLinearVelocity(g.savedVel);
                    if (g.carrier) g.carrier->SetLinearVelocity(g.savedVel);
                }
                if (g.moveRot) {
                    if (g.main) g.main->SetAngularVelocity(g.savedAngVel);
                    if (g.carrier) g.carrier->SetAngularVelocity(g.savedAngVel);
                }
            }
            g.moveQueued = g.movePos = g.moveRot = g.moveApplied = false;
        }
        if (g.main && g.carrier) {
            // The carrier integrates exactly like the kinematic body; snap it
            // back should rounding ever part them.
            const b2Transform& ta = g.main->GetTransform();
            const b2Transform& tb = g.carrier->GetTransform();
            if (!(ta.p == tb.p) || ta.q.s != tb.q.s)
                g.carrier->SetTransform(ta.p, g.main->GetAngle());
        }
        const b2Vec2 p = b->GetPosition();
        const float angle = b->GetAngle();
        const bool movedPos = !(p == g.lastPos);
        const bool turned = angle != g.lastAngle;
        if (!movedPos && !turned) continue;
        Transform& t = g.object->transform();
        if (movedPos) t.setPosition({p.x, p.y, g.z});
        if (turned) t.setRotation(angle * kRadToDeg);
        if (g.object->childCount()) objectChanged(*g.object);
        g.lastPos = p;
        g.lastAngle = angle;
        g.writtenVersion = t.version();
    }
}

// ---------------------------------------------------------------- contacts

bool PhysicsWorld::Impl::valid(std::uint32_t ci, std::uint32_t gen) const {
    const ColliderState& cs = colliders[ci];
    return cs.collider && cs.gen == gen && cs.body;
}

std::uint32_t PhysicsWorld::Impl::findPair(std::uint32_t a, std::uint32_t genA, std::uint32_t b,
                                           std::uint32_t genB) const {
    for (std::uint32_t pi : colliders[a].pairs) {
        const ContactPair& p = pairs[pi];
        if ((p.a == a && p.genA == genA && p.b == b && p.genB == genB) ||
            (p.a == b && p.genA == genB && p.b == a && p.genB == genA))
            return pi + 1;
    }
    return 0;
}

std::uint32_t PhysicsWorld::Impl::newPair() {
    std::uint32_t pi;
    if (!freePairs.empty()) {
        pi = freePairs.back();
        freePairs.pop_back();
    } else {
        pi = static_cast<std::uint32_t>(pairs.size());
        pairs.emplace_back();
    }
    pairs[pi] = ContactPair{};
    pairs[pi].serial = nextSerial++;
    return pi;
}

void PhysicsWorld::Impl::unlinkPair(std::uint32_t pi) {
    ContactPair& p = pairs[pi];
    for (std::uint32_t side : {p.a, p.b}) {
        auto& list = colliders[side].pairs;
        auto it = std::find(list.begin(), list.end(), pi);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    }
    p.serial = 0;
    freePairs.push_back(pi);
}

void PhysicsWorld::Impl::queueExit(const ContactPair& p) {
    if (!p.toldA && !p.toldB) return;
    Collider* a = colliders[p.a].collider;
    Collider* b = colliders[p.b].collider;
    if (!a || !b) return;
    ExitNote n;
    n.a = a;
    n.b = b;
    n.rbA = rigidbodyOf(*a);
    n.rbB = rigidbodyOf(*b);
    n.trigger = p.trigger;
    Object* ra[2];
    Object* rb[2];
    receivers(*a, ra);
    receivers(*b, rb);
    for (int i = 0; i < 2; ++i) {
        if (p.toldA & (1 << i)) n.toA[i] = ra[i];
        if (p.toldB & (1 << i)) n.toB[i] = rb[i];
    }
    exits.push_back(std::move(n));
}

void PhysicsWorld::Impl::endPairsOf(std::uint32_t ci, bool silent) {
    // Called before the collider leaves its body, so its receivers are known.
    while (!colliders[ci].pairs.empty()) {
        const std::uint32_t pi = colliders[ci].pairs.back();
        ContactPair p = pairs[pi];
        unlinkPair(pi);
        if (silent) (p.a == ci ? p.toldA : p.toldB) = 0;
        queueExit(p);
    }
}

bool PhysicsWorld::Impl::canReceive(const Collider& c) const {
    if (c.destroyPending()) return false;
    const Object& o = c.object();
    if (!o.activeInHierarchy() || o.destroyPending()) return false;
    if (c.state_) {
        const ColliderState& cs = colliders[c.state_ - 1];
        if (cs.body && bodies[cs.body - 1].rb && bodies[cs.body - 1].rb->destroyPending())
            return false;
    }
    return true;
}

void PhysicsWorld::Impl::receivers(const Collider& c, Object* out[2]) const {
    out[0] = &c.object();
    out[1] = nullptr;
    if (Rigidbody* rb = rigidbodyOf(c); rb && &rb->object() != out[0]) out[1] = &rb->object();
}

void PhysicsWorld::Impl::notify(Collider& self, Collider& other, Object* const targets[2],
                                bool trigger, bool enter, const Collision* data, std::uint32_t pi,
                                std::uint32_t serial, bool sideA) {
    // Handlers may destroy or disable anything, so every call is preceded by
    // a check that both colliders and the receiving object still exist.
    const Ref<Collider> selfRef(&self);
    const Ref<Collider> otherRef(&other);
    for (int k = 0; k < 2; ++k) {
        Object* target = targets[k];
        if (!target) continue;
        if (!selfRef || !otherRef) return;
        const Ref<Object> objRef(target);
        if (!objRef) continue;
        if (enter) {
            // A begin whose pair already ended (a handler removed a side)
            // reaches nobody further.
            if (pairs[pi].serial != serial) return;
            (sideA ? pairs[pi].toldA : pairs[pi].toldB) |= static_cast<std::uint8_t>(1 << k);
        }
        for (std::size_t i = 0;; ++i) {
            // Checked before the object is touched again: the last handler
            // may have destroyed it.
            if (!objRef || !selfRef || !otherRef) break;
            if (i >= target->componentCount()) break;
            Component* comp = target->component(i);
            if (!comp->created() || comp->destroyPending()) continue;
            if (trigger) {
                if (enter) {
                    comp->onTriggerEnter(other);
                } else {
                    comp->onTriggerExit(other);
                }
            } else {
                if (enter) {
                    comp->onCollisionEnter(*data);
                } else {
                    comp->onCollisionExit(*data);
                }
            }
        }
    }
}

void PhysicsWorld::Impl::onBegin(const ContactEvent& e) {
    if (!valid(e.a, e.genA) || !valid(e.b, e.genB)) return;
    if (std::uint32_t found = findPair(e.a, e.genA, e.b, e.genB)) {
        pairs[found - 1].count++;
        return;
    }
    const std::uint32_t pi = newPair();
    ContactPair& p = pairs[pi];
    p.a = e.a;
    p.b = e.b;
    p.genA = e.genA;
    p.genB = e.genB;
    p.count = 1;
    p.trigger = e.trigger;
    const std::uint32_t serial = p.serial;
    colliders[e.a].pairs.push_back(pi);
    colliders[e.b].pairs.push_back(pi);

    Collider& a = *colliders[e.a].collider;
    Collider& b = *colliders[e.b].collider;
    Collision data;
    if (!e.trigger) {
        data.contactCount = e.pointCount;
        for (int i = 0; i < e.pointCount; ++i) data.points[i] = fromB2(e.points[i]);
    }
    // Side a first, then side b, each re-checked: a's handlers may have
    // ended the contact already.
    Object* targets[2];
    if (canReceive(a)) {
        receivers(a, targets);
        data.collider = &b;
        data.otherCollider = &a;
        data.rigidbody = rigidbodyOf(b);
        data.normal = fromB2(-e.normal);
        data.relativeVelocity = fromB2(e.relative);
        notify(a, b, targets, e.trigger, true, &data, pi, serial, true);
    }
    if (pairs[pi].serial != serial || !valid(e.a, e.genA) || !valid(e.b, e.genB)) return;
    if (canReceive(b)) {
        receivers(b, targets);
        data.collider = &a;
        data.otherCollider = &b;
        data.rigidbody = rigidbodyOf(a);
        data.normal = fromB2(e.normal);
        data.relativeVelocity = fromB2(-e.relative);
        notify(b, a, targets, e.trigger, true, &data, pi, serial, false);
    }
}

void PhysicsWorld::Impl::onEnd(const ContactEvent& e) {
    const std::uint32_t found = findPair(e.a, e.genA, e.b, e.genB);
    if (!found) return;
    ContactPair& p = pairs[found - 1];
    if (--p.count > 0) return;
    const ContactPair copy = p;
    unlinkPair(found - 1);
    queueExit(copy);
    flushExits();
}

void PhysicsWorld::Impl::flushExits() {
    // Re-entrant: a handler that removes a collider appends to the same queue
    // and the outermost call finishes it, keeping the order.
    while (exitRead < exits.size()) {
        const ExitNote n = exits[exitRead++];
        if (quiet) continue;
        for (int side = 0; side < 2; ++side) {
            Collider* self = (side == 0 ? n.a : n.b).get();
            Collider* other = (side == 0 ? n.b : n.a).get();
            if (!self || !other || !canReceive(*self)) continue;
            const Ref<Object>* told = side == 0 ? n.toA : n.toB;
            Object* const targets[2] = {told[0].get(), told[1].get()};
            if (!targets[0] && !targets[1]) continue;
            Collision data;
            data.collider = other;
            data.otherCollider = self;
            data.rigidbody = (side == 0 ? n.rbB : n.rbA).get();
            notify(*self, *other, targets, n.trigger, false, &data);
        }
    }
    if (exitRead == exits.size()) {
        exits.clear();
        exitRead = 0;
    }
}

void PhysicsWorld::Impl::deliverEvents() {
    // Nothing is recorded while we deliver (recording is off), so the list
    // does not change under this loop.
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ContactEvent e = events[i];
        if (e.begin) {
            onBegin(e);
        } else {
            onEnd(e);
        }
    }
    events.clear();
}

}  // namespace engine
