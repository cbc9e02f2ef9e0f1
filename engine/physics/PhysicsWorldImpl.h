#pragma once
// Internal to engine/physics: the solver-side state behind PhysicsWorld,
// shared by its .cpp files. Nothing outside this folder includes it.
#include <box2d/box2d.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// An affine map from a collider object's local space into its body's space:
// q = origin + p.x * ax + p.y * ay.
struct LocalFrame {
    b2Vec2 origin{0, 0}, ax{1, 0}, ay{0, 1};
    b2Vec2 map(Vec2 p) const { return origin + p.x * ax + p.y * ay; }
    float radiusScale() const { return b2Max(ax.Length(), ay.Length()); }
    bool operator==(const LocalFrame& o) const;
};
// The frame of a collider on a root body's own object: its scale alone.
LocalFrame rootBodyFrame(const Transform& t);

// One solver shape before it becomes a fixture.
struct BuiltShape {
    b2Shape::Type type = b2Shape::e_circle;
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    const b2Shape* shape() const;
};

struct ColliderState {
    Collider* collider = nullptr;  // null while the slot is free
    // Changes whenever the collider's fixtures are rebuilt or it leaves the
    // world: contact records carry it, so a record about older fixtures is
    // recognised as stale.
    std::uint32_t gen = 1;
    std::uint32_t body = 0;  // BodyState index + 1; 0 = not attached (waiting)
    bool queued = false;     // in the attach queue
    bool onBodyObject = false;
    std::vector<b2Fixture*> fixtures;
    // Ancestors from the collider's parent up to the body's object (for a
    // static group: up to the root), to notice reparenting cheaply.
    std::vector<Object*> chain;
    unsigned long long seenVersion = 0;
    // What the fixtures were built from.
    Collider::Shape shape;
    LocalFrame frame;
    bool trigger = false;
    bool onCarrier = false;  // its fixtures ride on the body's trigger carrier
    std::uint8_t layer = 0;
    float density = 0, friction = 0, bounciness = 0;
    std::vector<std::uint32_t> pairs;  // indices into Impl::pairs
    bool edited = false;               // in Impl::editedColliders
    std::uint32_t visit = 0;           // the sync that last looked at its place
};

struct alignas(64) BodyState {
    // What the step reads of every body that moved (thousands of hazards
    // placed each frame) fills the first cache line: its object, solver
    // bodies, the pose last given to them and what its own colliders were
    // last found built for. The rest is read when something else happens.
    Object* object = nullptr;  // null while the slot is free
    // `main` holds the solid fixtures (and all of a dynamic body's). Kinematic
    // and static bodies keep the triggers whose layer meets some layer
    // "always" on `carrier`, a dynamic body with no gravity that moves in
    // lockstep: the solver only makes contacts where one side is dynamic, and
    // such triggers must also see static and kinematic colliders. Other
    // triggers stay on `main`.
    b2Body* main = nullptr;
    b2Body* carrier = nullptr;
    unsigned long long writtenVersion = 0;
    b2Vec2 lastPos{0, 0};
    float lastAngle = 0.0f;
    float z = 0.0f;
    std::uint32_t visit = 0;  // the sync that last looked at its pose
    // Every collider on the body's own object (a root's) was last found
    // built for this layer and scale, and none has been built since: a move
    // that changes neither looks at none of them.
    b2Vec2 ownScale{1, 1};
    std::uint8_t ownLayer = 0;
    bool ownKnown = false;
    bool group = false;  // a static group (no Rigidbody)

    Rigidbody* rb = nullptr;  // null for a static group (colliders with no body)
    Rigidbody::BodyType type = Rigidbody::BodyType::Static;
    // Its place + 1 in Impl::moving; 0 = not there.
    std::uint32_t movingAt = 0;
    // When its solver bodies were made (Impl::bodiesMade): the solver keeps
    // its bodies newest first, and the write-back goes in that order.
    std::uint32_t mainMade = 0, carrierMade = 0;
    int solid = 0, sensors = 0;  // fixtures on main / on the carrier
    std::vector<std::uint32_t> colliders;
    // movePosition / moveRotation for the coming step.
    bool moveQueued = false, movePos = false, moveRot = false;
    bool moveApplied = false;  // applyMove has run for this step's move
    b2Vec2 moveTarget{0, 0};
    float moveAngle = 0.0f;
    b2Vec2 savedVel{0, 0};
    float savedAngVel = 0.0f;
    // Rigidbody fields as last given to the solver.
    float gravityScale = 1, mass = 1, linearDrag = 0, angularDrag = 0;
    bool freezeRotation = false;
    bool edited = false;  // in Impl::editedBodies

    b2Body* source() const { return main ? main : carrier; }
    std::uint32_t sourceMade() const { return main ? mainMade : carrierMade; }
    bool moves() const { return rb && type != Rigidbody::BodyType::Static; }
};
static_assert(offsetof(BodyState, group) < 64, "the step's fields share one cache line");

// Two colliders in contact, as far as the game has been told.
struct ContactPair {
    std::uint32_t a = 0, b = 0;        // collider state indices
    std::uint32_t genA = 0, genB = 0;  // their fixture generations
    std::uint32_t serial = 0;          // 0 while free
    int count = 0;                     // touching solver contacts between them
    bool trigger = false;
    // Which of a side's receivers were told of the begin: bit 0 the
    // collider's own object, bit 1 its body's object. Ends go to the same.
    std::uint8_t toldA = 0, toldB = 0;
    // A side's fixtures were rebuilt in place (moved to or from the trigger
    // carrier): the pair lasts if the next step begins it again.
    bool recheck = false;
};

// A begin or end reported by the solver during a step.
struct ContactEvent {
    std::uint32_t a, b, genA, genB;
    bool begin, trigger;
    int pointCount;
    b2Vec2 points[2];
    b2Vec2 normal;    // from a toward b
    b2Vec2 relative;  // b's velocity minus a's at the first point
};

// An end decided outside the solver (a collider removed or rebuilt), waiting
// to be delivered.
struct ExitNote {
    Ref<Collider> a, b;
    Ref<Rigidbody> rbA, rbB;     // their bodies when the contact ended
    Ref<Object> toA[2], toB[2];  // receivers that were told of the begin
    bool trigger = false;
};

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
    explicit Impl(PhysicsWorld& owner);
    ~Impl() override;

    PhysicsWorld& owner;
    b2World world;
    bool recording = false;

    // Indexed, not referenced, across anything that may add to them.
    std::vector<ColliderState> colliders;
    std::vector<std::uint32_t> freeColliders;
    std::vector<BodyState> bodies;
    std::vector<std::uint32_t> freeBodies;
    std::unordered_map<const Object*, std::uint32_t> staticGroups;
    std::vector<ContactPair> pairs;
    std::vector<std::uint32_t> freePairs;
    std::uint32_t nextSerial = 1;

    std::vector<std::uint32_t> attachQueue;
    // Kinematic bodies made without a solver body of their own, because all
    // their colliders were to ride on the trigger carrier: once their
    // colliders are attached, rebalance makes whatever they lack.
    std::vector<std::uint32_t> deferredMains;
    int bodiesMade = 0;  // solver bodies created, for tests and benchmarks
    // What changed since the last sync, so that a sync looks only at those:
    // objects moved, reparented or moved to another layer (told by the
    // objects themselves), colliders and bodies whose fields were assigned,
    // bodies with a movePosition / moveRotation. An object in `changed`
    // keeps its place there + 1 in its watchMark, and is taken out (its
    // entry nulled) if it is freed first.
    std::vector<Object*> changed;
    std::vector<std::uint32_t> editedColliders, editedBodies, moveList;
    // The bodies the step may move or whose move it must end, for the
    // write-back: dynamic ones, kinematic ones with a velocity or a move,
    // and ones whose only solver body is their trigger carrier. A kinematic
    // body found at rest with no move leaves; a velocity, a move or a new
    // solver body puts it back. Freed bodies leave a kNotMoving behind.
    std::vector<std::uint32_t> moving;
    static constexpr std::uint32_t kNotMoving = ~std::uint32_t{0};
    bool movingUnsorted = false;
    std::uint32_t movingNewest = 0;  // no body in the list was made later
    std::vector<std::uint32_t> recheckPairs;
    std::uint32_t visitStamp = 0;
    World* watchedWorld = nullptr;  // the world whose objects report to us
    std::vector<ContactEvent> events;
    std::vector<ExitNote> exits;
    std::size_t exitRead = 0;
    bool groupEmptied = false;
    bool quiet = false;  // a scene is being unloaded: ends go untold

    // Scratch, kept to avoid allocating in the step.
    Collider::Shape scratchShape;
    std::vector<BuiltShape> scratchBuilt;
    std::vector<b2Vec2> scratchPoints;

    // b2ContactListener / b2ContactFilter: record only.
    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void record(b2Contact* c, bool begin);

    // For the components, which reach the state through their world.
    static BodyState& bodyAt(PhysicsWorld& pw, std::uint32_t bi) { return pw.impl_->bodies[bi]; }
    static void markBodyEditedIn(PhysicsWorld& pw, std::uint32_t bi) {
        pw.impl_->markBodyEdited(bi);
    }
    static void queueMove(PhysicsWorld& pw, std::uint32_t bi) {
        Impl& m = *pw.impl_;
        if (!m.bodies[bi].moveQueued) m.moveList.push_back(bi);
        m.bodies[bi].moveQueued = true;
        m.listMoving(bi);
    }
    // A velocity was given to the body.
    static void listMovingIn(PhysicsWorld& pw, std::uint32_t bi) { pw.impl_->listMoving(bi); }
    void listMoving(std::uint32_t bi) {
        BodyState& g = bodies[bi];
        if (g.movingAt) return;
        if (g.sourceMade() < movingNewest) movingUnsorted = true;
        movingNewest = std::max(movingNewest, g.sourceMade());
        moving.push_back(bi);
        g.movingAt = static_cast<std::uint32_t>(moving.size());
    }

    // Registration, from the components' hooks.
    void addCollider(Collider& c);
    void removeCollider(Collider& c, bool deliver);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb, bool deliver);

    // The step's phases. `dt` > 0: this sync starts a step, and applies the
    // bodies' moves for it; 0: a query's sync, which leaves them queued.
    void sync(float dt = 0.0f);
    void processAttachQueue();
    void sweepEmptyGroups();
    void objectChanged(Object& o);
    void objectFreed(Object& o);
    void markColliderEdited(std::uint32_t ci);
    void markBodyEdited(std::uint32_t bi);
    void checkColliderFields(std::uint32_t ci);
    void visitChanged(Object& o);
    void checkBody(std::uint32_t bi);
    void checkCollider(std::uint32_t ci);
    void watch(Object& o);
    void applyMove(BodyState& g, float dt);
    // After the step: undo the moves' velocities, write poses to transforms.
    void writeBack();
    void deliverEvents();
    void flushExits();

    // Bodies.
    std::uint32_t newBody(Object& o, Rigidbody* rb);
    void freeBody(std::uint32_t bi);
    std::uint32_t staticGroupFor(Object& o);
    b2Body* createSolverBody(BodyState& g, b2BodyType type, std::uint32_t bi);
    void rebalance(std::uint32_t bi);
    void applyRigidbodyFields(BodyState& g, bool force);
    void updateMass(BodyState& g);
    void place(BodyState& g, b2Vec2 p, float angle);     // solver bodies only
    void teleport(BodyState& g, b2Vec2 p, float angle);  // after a move by hand
    // A kinematic solver body at rest with only sensor fixtures: asleep, it
    // changes nothing anyone can see (see place).
    static bool mayDoze(const b2Body& b);
    void rebuildBodyType(std::uint32_t bi);

    // Colliders.
    void queueAttach(std::uint32_t ci);
    void queueSubtree(Object& o, const Rigidbody* owner);
    void attach(std::uint32_t ci, std::uint32_t bi);
    // `silent`: the collider's own side is being destroyed and hears nothing.
    void detach(std::uint32_t ci, bool silent = false);
    void buildFixtures(std::uint32_t ci);
    void destroyFixtures(std::uint32_t ci);
    void rebuildFixtures(std::uint32_t ci);
    void refilter(std::uint32_t ci);
    void moveKeepingContacts(std::uint32_t ci);
    void endUnconfirmedPairs();
    static bool needsCarrier(const BodyState& g, bool trigger, int layer);
    // Whether the enabled colliders under `o` that `owner` will carry are all
    // triggers on the carrier (`any` tells whether there is one).
    static bool onlyCarrierTriggers(const Object& o, const Rigidbody& owner, const BodyState& g,
                                    bool& any);
    bool reshapeInPlace(std::uint32_t ci);
    void computeShapes(const Collider::Shape& s, const LocalFrame& f);
    LocalFrame frameOf(const Collider& c, const BodyState& g) const;
    void captureChain(ColliderState& cs, const BodyState& g);
    bool chainIntact(const ColliderState& cs, const BodyState& g) const;
    std::uint32_t targetBodyFor(Collider& c);

    // Contacts.
    bool valid(std::uint32_t ci, std::uint32_t gen) const;
    std::uint32_t findPair(std::uint32_t a, std::uint32_t genA, std::uint32_t b,
                           std::uint32_t genB) const;
    std::uint32_t newPair();
    void unlinkPair(std::uint32_t pi);
    void endPairsOf(std::uint32_t ci, bool silent);
    void onBegin(const ContactEvent& e);
    void onEnd(const ContactEvent& e);
    bool canReceive(const Collider& c) const;
    void receivers(const Collider& c, Object* out[2]) const;
    void queueExit(const ContactPair& p);
    // Calls the handlers of `targets` (null entries skipped). For a begin,
    // marks each receiver in the pair before calling it.
    void notify(Collider& self, Collider& other, Object* const targets[2], bool trigger, bool enter,
                const Collision* data, std::uint32_t pi = 0, std::uint32_t serial = 0,
                bool sideA = false);

    Collider* colliderOf(const b2Fixture* f) const;
    Rigidbody* rigidbodyOf(const Collider& c) const;
};

}  // namespace engine
