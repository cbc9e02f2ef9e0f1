#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Drawable.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Reflect.h"

namespace engine {

// A constant (min == max) or a value picked evenly between min and max for
// each particle. Scene form: { "min": 1, "max": 2 }.
struct RandomRange {
    float min = 0.0f;  // the smallest value
    float max = 0.0f;  // the largest value
    void reflect(Reflector& r);
    bool operator==(const RandomRange&) const = default;
};
// The same for colours: each channel between the two, by one random weight.
struct RandomColor {
    Color min{};  // one end of the colour range
    Color max{};  // the other end
    void reflect(Reflector& r);
};
struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle
    int count = 10;     // particles emitted at once
    void reflect(Reflector& r);
};

// Emits, moves and draws short-lived sprites: explosions, star pickups,
// sector unlock bursts. Simulation runs in onUpdate on the game clock
// (stopped when time is stopped), with its own random numbers seeded from
// the world's, so a seeded run repeats exactly.
class ParticleSystem : public Drawable {
public:
    enum class Shape { Circle, Cone };
    enum class Space { Local, World };
    enum class StopAction { None, Disable, Destroy };
    struct Particle {
        Vec2 position;  // world, or relative to the object (Local)
        Vec2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        float rotation = 0.0f;
        // Where its colour lies between startColor's two ends (the colour
        // is worked out when it is drawn: a frame's pass over thousands of
        // particles reads three quarters of the bytes a whole colour took).
        float colorWeight = 0.0f;
        // How many of its system's pending steps (see settle()) had been
        // taken when it was emitted: it is moved through the rest.
        std::uint32_t born = 0;
    };

private:
    // The members are in the order a frame uses them: a storm runs thousands
    // of systems a frame, so what every frame's simulate reads and writes
    // sits in the first two cache lines beside the component's own flags,
    // what an emission reads in the next two, and what only drawing and the
    // cycle's rare events read after that.
    //
    // Its world's clock, kept here: a frame's update then reads nothing of
    // its object unless particles are emitted.
    const Time* time_ = nullptr;
    float cycleTime_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    bool seeded_ = false;
    bool emitting_ = false;
    bool playing_ = false;  // a cycle was started and its particles may be alive
    // Steps taken since the particles were last moved, as runs of equal
    // steps (a fixed frame makes one run); more kinds than fit bring the
    // particles up to date at once.
    struct StepRun {
        float dt = 0.0f;
        float pull = 0.0f;  // gravity's change of velocity over one step
        std::uint32_t count = 0;
    };
    static constexpr int kMostRuns = 3;
    mutable std::uint8_t runCount_ = 0;
    mutable bool reachStale_ = true;  // particles moved or emitted since the reach (below) was started
    mutable std::uint32_t pendingSteps_ = 0;
    mutable StepRun runs_[kMostRuns];
    using Particles = std::vector<Particle, BlockAllocator<Particle>>;
    // Oldest first, in one buffer from the block pool. While the system
    // emits, its particles are moved only when something looks at them (see
    // settle()); until then the buffer may still hold particles whose life
    // has run out.
    mutable Particles particles_;

public:
    // Scene fields (plus sortingLayer and sortingOrder from Drawable).
    bool looping = true;                    // false: emits one cycle, then stops
    float duration = 5.0f;                  // seconds of one emission cycle
    float gravityModifier = 0.0f;           // times 9.81 world units/s^2, downward
    float rateOverTime = 10.0f;             // particles per second
    std::vector<ParticleBurst> bursts;      // extra emissions at set times in each cycle
    int maxParticles = 1000;                // no more are emitted while this many live
    Space simulationSpace = Space::Local;   // Local: move with the object; World: stay put
    Shape shape = Shape::Cone;              // where particles start and which way they move
    RandomRange startLifetime{5.0f, 5.0f};  // seconds
    RandomRange startSpeed{5.0f, 5.0f};     // world units per second
    RandomRange startSize{1.0f, 1.0f};      // world units across
    RandomRange startRotation{0.0f, 0.0f};  // degrees, counter-clockwise
    RandomColor startColor{};               // each particle's colour when it is emitted
    float radius = 1.0f;   // circle: emitted inside it, moving outward; cone: width of its base
    float angle = 25.0f;   // cone: half-angle in degrees around the object's up (+y)

private:
    mutable SmallRandom random_;  // one word of state: a storm has thousands of systems
    // The emitter's last heading (its bits) and its cosine and sine.
    bool turnKnown_ = false;
    std::uint32_t turnFor_ = 0;
    float turnCos_ = 1.0f, turnSin_ = 0.0f;

public:
    bool playOnAwake = true;                   // plays each time the component is enabled
    bool sizeOverLifetime = false;             // sizeStart to sizeEnd over each life
    bool colorOverLifetime = false;            // colorStart to colorEnd over each life
    float sizeStart = 1.0f;                    // times the start size at birth
    float sizeEnd = 0.0f;                      // times the start size at death
    Color colorStart{};                        // times the start colour at birth
    Color colorEnd{1, 1, 1, 0};                // times the start colour at death
    StopAction stopAction = StopAction::None;  // done to the object when the last particle dies
    Asset<Sprite> sprite;    // empty: a soft round dot

    void reflect(Reflector& r) override;
    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;

    // Starts (or restarts) a cycle; particles already alive keep going.
    void play();
    // Stops emitting; `clearParticles` also removes the live particles.
    void stop(bool clearParticles = false);
    void clear();
    // Emits `count` particles now, outside the cycle.
    void emit(int count);
    // Emitting, or particles still alive after a stop or the cycle's end.
    bool isPlaying() const { return playing_ || isEmitting(); }
    bool isEmitting() const { return emitting_; }
    int particleCount() const {
        dropDead();
        return static_cast<int>(particles_.size());
    }
    float cycleTime() const { return cycleTime_; }

    // Steps the simulation by `dt` seconds (what onUpdate does with the
    // frame's duration); for tests and the benchmark.
    void simulate(float dt);

    bool worldBounds(Vec2& min, Vec2& max) const override;
    // While steps are pending, told from a box the particles surely keep
    // within, so the view's check each frame need not move them; they are
    // moved only when that box lies across the edge.
    bool overlapsBox(Vec2 min, Vec2 max) const override;
    void draw(Renderer2D& renderer, const Camera& camera) override;

    // The live particles, oldest first, in one buffer from the block pool.
    const Particles& particles() const {
        settle();
        return particles_;
    }

private:
    struct EmitterPose {  // World space: where the emitter is and its heading's cosine and sine
        Vec2 position{};
        float c = 1.0f, s = 0.0f;
    };
    // What an emission's particles are drawn from.
    struct EmitterSettings {
        RandomRange lifetime, speed, size, rotation;
        bool oneColor = true;
        Shape shape = Shape::Cone;
        Space space = Space::Local;
        float radius = 0.0f, angle = 0.0f;
        float turnCos = 1.0f, turnSin = 0.0f;  // the emitter's heading (world space)
    };
    void emitOne(const EmitterSettings& from, Vec2 at, std::uint32_t born) const;
    // Draws the particles of the emissions noted while steps were pending.
    void emitPending() const;
    EmitterSettings emitterSettings(const EmitterPose& pose) const;
    // The settings and heading are those of the emissions waiting.
    bool settingsAsNoted(const EmitterPose& pose) const;
    struct Emission {
        Vec2 position{};         // the emitter's (world space)
        std::uint32_t born = 0;  // pending steps taken when it was made
        std::uint32_t count = 0;
    };
    // A fireball's five seconds of embers fit.
    static constexpr std::size_t kMostEmissions = 96;
    mutable std::vector<Emission, BlockAllocator<Emission>> emissions_;
    // Since the steps began to wait (world space): a box round where every
    // particle was when last moved or would be born, and bounds on their
    // speed along either axis and on their size. Started again whenever the
    // particles are up to date and the steps are forgotten.
    mutable Vec2 reachMin_{}, reachMax_{};
    mutable float reachSpeed_ = 0.0f, reachSize_ = 0.0f;
    mutable bool reachAny_ = false;
    void startReach() const;
    void reachTo(Vec2 min, Vec2 max, float speed, float size) const;
    // False when no box can be told: `any` then says nothing is alive.
    bool reach(Vec2& min, Vec2& max, bool& any) const;
    bool surelyAlive() const;  // some particle is alive now
    mutable std::uint32_t pendingEmitted_ = 0;  // their particles
    EmitterSettings emittingWith_;
    void finish();
    // About how many particles a cycle keeps alive at once.
    std::size_t expectedAlive() const;

    // Moving every particle of thousands of systems each frame was a good
    // part of a storm of fireballs' frame, and in a run that draws nothing
    // no one sees them move. So while a system emits, a step only notes its
    // duration; the particles are brought up to date, with the same
    // arithmetic step by step as if each had been moved at once, when they
    // are drawn, counted or read. What can be seen between draws without
    // their positions (how many live, when the last dies) is worked out
    // from their ages alone.
    //
    // Notes a step unlike the last pending one.
    void startRun(float dt, float pull);
    // Moves every particle through the pending steps and removes the dead:
    // the buffer is then exactly what stepping each frame would have left.
    void settle() const;
    // Removes the particles whose life ran out in the pending steps without
    // moving the others: the count is then exact.
    void dropDead() const;
    // The age `p` has reached over the pending steps (stops early once
    // past its lifetime).
    float pendingAge(const Particle& p) const;
    void moveOver(Particle& p) const;
    void forgetSteps() const;

    std::vector<bool> burstDone_;
    std::shared_ptr<Sprite> dot_;
};

std::span<const char* const> enumNames(ParticleSystem::Shape);
std::span<const char* const> enumNames(ParticleSystem::Space);
std::span<const char* const> enumNames(ParticleSystem::StopAction);

}  // namespace engine
