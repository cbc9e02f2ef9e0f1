#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

constexpr float kGravity = 9.81f;

Vec2 rotate(Vec2 v, float degrees) {
    float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Particles emitted while steps are pending start at age 0, and every system
// of a world takes the frame's duration: the sums of 0, 1, 2, ... such steps,
// as a particle's age adds them up step by step, are worked out once for all
// of them.
constexpr std::uint32_t kAgeTableSteps = 4096;

// The sums for 0 to `steps` steps of `dt`.
const float* agesFromZero(float dt, std::uint32_t steps) {
    thread_local std::uint32_t tableFor = 0;
    thread_local std::vector<float> ages;
    const auto bits = std::bit_cast<std::uint32_t>(dt);
    if (ages.empty() || bits != tableFor) {
        ages.assign(1, 0.0f);
        tableFor = bits;
    }
    while (ages.size() <= steps) ages.push_back(ages.back() + dt);
    return ages.data();
}

}  // namespace

std::span<const char* const> enumNames(ParticleSystem::Shape) {
    static constexpr std::array<const char*, 2> names{"Circle", "Cone"};
    return names;
}
std::span<const char* const> enumNames(ParticleSystem::Space) {
    static constexpr std::array<const char*, 2> names{"Local", "World"};
    return names;
}
std::span<const char* const> enumNames(ParticleSystem::StopAction) {
    static constexpr std::array<const char*, 3> names{"None", "Disable", "Destroy"};
    return names;
}

void RandomRange::reflect(Reflector& r) {
    field(r, "min", min);
    field(r, "max", max);
}
void RandomColor::reflect(Reflector& r) {
    field(r, "min", min);
    field(r, "max", max);
}
void ParticleBurst::reflect(Reflector& r) {
    field(r, "time", time);
    // Counts of particles make memory and drawing; a hundred thousand is
    // far past any effect.
    field(r, "count", count, optional.within(0, 100000));
}

void ParticleSystem::reflect(Reflector& r) {
    field(r, "duration", duration);
    field(r, "looping", looping);
    field(r, "playOnAwake", playOnAwake);
    field(r, "startLifetime", startLifetime);
    field(r, "startSpeed", startSpeed);
    field(r, "startSize", startSize);
    field(r, "startRotation", startRotation);
    field(r, "startColor", startColor);
    field(r, "gravityModifier", gravityModifier);
    field(r, "simulationSpace", simulationSpace);
    field(r, "maxParticles", maxParticles, optional.within(0, 100000));
    field(r, "rateOverTime", rateOverTime, optional.within(0, 100000));
    field(r, "bursts", bursts);
    field(r, "shape", shape);
    field(r, "radius", radius);
    field(r, "angle", angle);
    field(r, "sizeOverLifetime", sizeOverLifetime);
    field(r, "sizeStart", sizeStart);
    field(r, "sizeEnd", sizeEnd);
    field(r, "colorOverLifetime", colorOverLifetime);
    field(r, "colorStart", colorStart);
    field(r, "colorEnd", colorEnd);
    field(r, "stopAction", stopAction);
    field(r, "sprite", sprite);
    field(r, "sortingLayer", sortingLayer);
    field(r, "sortingOrder", sortingOrder);
}

void ParticleSystem::onCreate() {
    time_ = &world().time();
    if (!seeded_) {
        // One draw from the world's generator per system: runs repeat, and
        // two systems made in one frame still differ.
        random_.seed(static_cast<std::uint64_t>(world().random().range(0, INT_MAX)));
        seeded_ = true;
    }
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::onUpdate() {
    simulate(time_ ? time_->frameDeltaTime : world().time().frameDeltaTime);
}

void ParticleSystem::play() {
    // The buffer is made once, at its working size, rather than grown
    // through four or five sizes as the first cycle fills it.
    if (particles_.capacity() == 0) particles_.reserve(expectedAlive());
    emitting_ = true;
    playing_ = true;
    cycleTime_ = 0.0f;
    emitAccumulator_ = 0.0f;
    burstDone_.assign(bursts.size(), false);
}

std::size_t ParticleSystem::expectedAlive() const {
    // Kept small: a system asking for more grows its buffer as usual.
    constexpr float kMostReserved = 256.0f;
    float alive = rateOverTime * std::max(startLifetime.min, startLifetime.max) + 2.0f;
    for (const ParticleBurst& b : bursts) alive += static_cast<float>(std::max(b.count, 0));
    alive = std::min({alive, static_cast<float>(std::max(maxParticles, 0)), kMostReserved});
    return alive > 0.0f ? static_cast<std::size_t>(alive) : 0;
}

void ParticleSystem::stop(bool clearParticles) {
    emitting_ = false;
    if (clearParticles) clear();
}

void ParticleSystem::clear() {
    particles_.clear();
    forgetSteps();
}

void ParticleSystem::emit(int count) {
    // The buffer holds at least the live particles: only when it might be
    // too full for all of them is the exact count needed.
    if (particles_.size() + static_cast<std::size_t>(std::max(count, 0)) >
        static_cast<std::size_t>(std::max(maxParticles, 0)))
        dropDead();
    const int n = std::min(count, maxParticles - static_cast<int>(particles_.size()));
    if (n <= 0) return;
    if (pendingSteps_ > 0) {
        // Rather than grow the buffer with particles long dead, make room
        // by removing them; grow it when that frees too little.
        const std::size_t need = particles_.size() + static_cast<std::size_t>(n);
        if (need > particles_.capacity()) {
            dropDead();
            const std::size_t cap = particles_.capacity();
            if (particles_.size() + static_cast<std::size_t>(n) > cap - cap / 4)
                particles_.reserve(std::max(cap * 2, particles_.size() + static_cast<std::size_t>(n)));
        }
    }
    // The emitter's pose is the same for every particle of one emission,
    // and an emitter's heading seldom changes: its sine and cosine are kept
    // until it does.
    EmitterPose pose;
    if (simulationSpace == Space::World) {
        const Transform& t = transform();
        const float degrees = t.rotation();
        if (!turnKnown_ || std::bit_cast<std::uint32_t>(degrees) != turnFor_) {
            const float a = degrees * kDegToRad;
            turnCos_ = std::cos(a);
            turnSin_ = std::sin(a);
            turnFor_ = std::bit_cast<std::uint32_t>(degrees);
            turnKnown_ = true;
        }
        pose.position = t.position().xy();
        pose.c = turnCos_;
        pose.s = turnSin_;
    }
    for (int i = 0; i < n; ++i) emitOne(pose);
}

void ParticleSystem::emitOne(const EmitterPose& pose) {
    auto pick = [this](const RandomRange& r) {
        return r.min == r.max ? r.min
                              : random_.range(std::min(r.min, r.max), std::max(r.min, r.max));
    };
    Particle p;
    p.born = pendingSteps_;
    p.lifetime = std::max(0.0001f, pick(startLifetime));
    float speed = pick(startSpeed);
    p.size = pick(startSize);
    p.rotation = pick(startRotation);
    if (startColor.min != startColor.max) p.colorWeight = random_.value();

    Vec2 offset, dir;
    if (shape == Shape::Circle) {
        offset = random_.insideUnitCircle() * radius;
        dir = normalize(offset);
        if (dir == Vec2{}) dir = rotate({1, 0}, random_.range(0.0f, 360.0f));
    } else {
        offset = {random_.range(-1.0f, 1.0f) * radius * 0.5f, 0.0f};
        dir = rotate({0, 1}, random_.range(-angle, angle));
    }
    if (simulationSpace == Space::World) {
        const float c = pose.c, s = pose.s;
        auto turn = [c, s](Vec2 v) { return Vec2{v.x * c - v.y * s, v.x * s + v.y * c}; };
        p.position = pose.position + turn(offset);
        p.velocity = turn(dir) * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    const float g = kGravity * gravityModifier * dt;
    if (emitting_ && dt >= 0.0f) {
        // The step is noted, and taken when the particles are next looked
        // at: most steps just count one more of the same.
        StepRun* last = runCount_ > 0 ? &runs_[runCount_ - 1] : nullptr;
        if (last && std::bit_cast<std::uint32_t>(last->dt) == std::bit_cast<std::uint32_t>(dt) &&
            std::bit_cast<std::uint32_t>(last->pull) == std::bit_cast<std::uint32_t>(g) &&
            pendingSteps_ < UINT32_MAX) {
            ++last->count;
            ++pendingSteps_;
        } else {
            startRun(dt, g);
        }
    } else {
        // After the last emission every step may be the one whose end
        // the stop action waits for: the particles move at once.
        settle();
        // Age and move what is alive, in one pass that closes up over the
        // dead (they go first so they never draw; the living keep their order).
        auto out = particles_.begin();
        for (Particle& p : particles_) {
            p.age += dt;
            if (p.age >= p.lifetime) continue;
            p.velocity.y -= g;
            p.position += p.velocity * dt;
            if (&*out != &p) *out = p;
            ++out;
        }
        particles_.erase(out, particles_.end());
    }

    if (emitting_ && dt > 0.0f) {
        float t0 = cycleTime_, t1 = cycleTime_ + dt;
        float end = std::max(duration, 0.0001f);
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            if (i >= burstDone_.size()) burstDone_.resize(bursts.size(), false);
            if (burstDone_[i]) continue;
            if (bursts[i].time < t1 || (t1 >= end && bursts[i].time <= end)) {
                burstDone_[i] = true;
                emit(bursts[i].count);
            }
        }
        emitAccumulator_ += rateOverTime * (std::min(t1, end) - t0);
        if (emitAccumulator_ >= 1.0f) {
            int n = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= static_cast<float>(n);
            emit(n);
        }
        if (t1 >= end) {
            if (looping) {
                cycleTime_ = std::fmod(t1 - end, end);
                burstDone_.assign(bursts.size(), false);
            } else {
                cycleTime_ = end;
                emitting_ = false;
            }
        } else {
            cycleTime_ = t1;
        }
    }

    if (playing_ && !emitting_) {
        settle();
        if (particles_.empty()) {
            playing_ = false;
            finish();
        }
    }
}

void ParticleSystem::startRun(float dt, float pull) {
    if (runCount_ == kMostRuns || pendingSteps_ == UINT32_MAX) settle();
    runs_[runCount_++] = {dt, pull, 1};
    ++pendingSteps_;
}

float ParticleSystem::pendingAge(const Particle& p) const {
    std::uint32_t from = p.born;
    int r = 0;
    while (r < runCount_ && from >= runs_[r].count) from -= runs_[r++].count;
    if (r == runCount_) return p.age;
    // Born in the last run: its age is that run's sum from zero.
    if (p.age == 0.0f && r == runCount_ - 1) {
        const std::uint32_t steps = runs_[r].count - from;
        if (steps < kAgeTableSteps) return agesFromZero(runs_[r].dt, steps)[steps];
    }
    float age = p.age;
    for (; r < runCount_; ++r) {
        const StepRun& run = runs_[r];
        const std::uint32_t n = run.count - from;
        from = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            age += run.dt;
            if (age >= p.lifetime) return age;
        }
    }
    return age;
}

void ParticleSystem::moveOver(Particle& p) const {
    std::uint32_t from = p.born;
    for (int r = 0; r < runCount_; ++r) {
        const StepRun& run = runs_[r];
        if (from >= run.count) {
            from -= run.count;
            continue;
        }
        const std::uint32_t n = run.count - from;
        from = 0;
        const float dt = run.dt, pull = run.pull;
        for (std::uint32_t i = 0; i < n; ++i) {
            p.velocity.y -= pull;
            p.position += p.velocity * dt;
        }
    }
    p.born = 0;
}

void ParticleSystem::dropDead() const {
    if (pendingSteps_ == 0) return;
    // Each particle's age is the same sum of the same step durations, in
    // the same order, as stepping it each frame makes; ages only grow, so
    // one whose age has reached its lifetime died in one of the pending
    // steps. The living close up in their order.
    std::size_t out = 0;
    // All pending steps alike (a fixed frame): the ages of those born in
    // them straight from the table.
    const float* ages = runCount_ == 1 && pendingSteps_ < kAgeTableSteps
                            ? agesFromZero(runs_[0].dt, pendingSteps_)
                            : nullptr;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        const float age = ages && p.age == 0.0f ? ages[pendingSteps_ - p.born] : pendingAge(p);
        if (age >= p.lifetime) continue;
        if (out != i) particles_[out] = p;
        ++out;
    }
    particles_.resize(out);
}

void ParticleSystem::settle() const {
    if (pendingSteps_ == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        const float age = pendingAge(p);
        if (age >= p.lifetime) continue;
        p.age = age;
        moveOver(p);
        particles_[out++] = p;
    }
    particles_.resize(out);
    forgetSteps();
}

void ParticleSystem::forgetSteps() const {
    runCount_ = 0;
    pendingSteps_ = 0;
}

void ParticleSystem::finish() {
    switch (stopAction) {
        case StopAction::None:
            break;
        case StopAction::Disable:
            object().setActive(false);
            break;
        case StopAction::Destroy:
            world().destroy(object());
            break;
    }
}

bool ParticleSystem::worldBounds(Vec2& min, Vec2& max) const {
    settle();
    if (particles_.empty()) return false;
    const Transform& t = transform();
    bool local = simulationSpace == Space::Local;
    float biggest = 0.0f;
    bool first = true;
    for (const Particle& p : particles_) {
        Vec2 w = local ? t.transformPoint(Vec3(p.position)).xy() : p.position;
        if (first) {
            min = max = w;
            first = false;
        } else {
            min = {std::min(min.x, w.x), std::min(min.y, w.y)};
            max = {std::max(max.x, w.x), std::max(max.y, w.y)};
        }
        biggest = std::max(biggest, std::fabs(p.size));
    }
    float grow = std::max(sizeStart, sizeEnd);
    if (!sizeOverLifetime || grow < 1.0f) grow = 1.0f;
    Vec2 pad{biggest * grow * 0.5f, biggest * grow * 0.5f};
    min -= pad;
    max += pad;
    return true;
}

void ParticleSystem::draw(Renderer2D& renderer, const Camera&) {
    settle();
    if (particles_.empty()) return;
    const Sprite* s = sprite.get();
    if (!s || !s->texture) {
        if (!dot_) dot_ = Sprite::softDot();
        s = dot_.get();
    }
    const CameraView& view = renderer.view();
    Vec2 ppu = view.pixelsPerUnit();
    const Transform& t = transform();
    bool local = simulationSpace == Space::Local;
    float extraRotation = local ? t.rotation() : 0.0f;
    float aspect = s->rect.w > 0 ? static_cast<float>(s->rect.h) / s->rect.w : 1.0f;
    Renderer2D::TextureDraw how;
    how.source = &s->rect;
    const bool oneColor = startColor.min == startColor.max;
    for (const Particle& p : particles_) {
        float life = p.age / p.lifetime;
        float size = p.size * (sizeOverLifetime ? lerp(sizeStart, sizeEnd, life) : 1.0f);
        if (size <= 0.0f) continue;
        const Color color =
            oneColor ? startColor.min : lerp(startColor.min, startColor.max, p.colorWeight);
        how.tint = colorOverLifetime ? multiply(color, lerp(colorStart, colorEnd, life)) : color;
        if (how.tint.a <= 0.0f) continue;
        Vec3 w = local ? t.transformPoint(Vec3(p.position)) : Vec3(p.position);
        Vec2 at = view.worldToScreen(w).xy();
        float pw = size * ppu.x, ph = size * aspect * ppu.y;
        how.rotation = p.rotation + extraRotation;
        renderer.drawTexture(*s->texture, {at.x - pw * 0.5f, at.y - ph * 0.5f, pw, ph}, how);
    }
}

}  // namespace engine
