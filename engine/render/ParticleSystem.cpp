#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <type_traits>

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
    // The emissions still to be drawn take their random numbers first, as
    // they would have when they were made.
    emitPending();
    particles_.clear();
    forgetSteps();
}

ParticleSystem::EmitterSettings ParticleSystem::emitterSettings(const EmitterPose& pose) const {
    return {startLifetime, startSpeed,      startSize, startRotation, startColor.min == startColor.max,
            shape,         simulationSpace, radius,    angle,         pose.c,
            pose.s};
}

bool ParticleSystem::settingsAsNoted(const EmitterPose& pose) const {
    // By their bits: the same bits draw the same numbers (and a range of
    // NaN is no reason to draw at once).
    auto same = [](const auto& a, const auto& b) {
        static_assert(sizeof(a) == 8 || sizeof(a) == 4);
        using Bits = std::conditional_t<sizeof(a) == 8, std::uint64_t, std::uint32_t>;
        return std::bit_cast<Bits>(a) == std::bit_cast<Bits>(b);
    };
    const EmitterSettings& e = emittingWith_;
    return same(e.lifetime, startLifetime) & same(e.speed, startSpeed) & same(e.size, startSize) &
           same(e.rotation, startRotation) & same(e.radius, radius) & same(e.angle, angle) &
           same(e.turnCos, pose.c) & same(e.turnSin, pose.s) &
           (e.shape == shape) & (e.space == simulationSpace) &
           (e.oneColor == (startColor.min == startColor.max));
}

void ParticleSystem::emit(int count) {
    // The buffer and the emissions waiting hold at least the live
    // particles: only when they might be too many for all of these is the
    // exact count needed.
    if (particles_.size() + pendingEmitted_ + static_cast<std::size_t>(std::max(count, 0)) >
        static_cast<std::size_t>(std::max(maxParticles, 0)))
        dropDead();
    const int n = std::min(count, maxParticles - static_cast<int>(particles_.size() + pendingEmitted_));
    if (n <= 0) return;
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
    if (pendingSteps_ == 0) {
        const EmitterSettings settings = emitterSettings(pose);
        for (int i = 0; i < n; ++i) emitOne(settings, pose.position, 0);
        return;
    }
    // While steps are pending the emission is only noted, with the pose it
    // was made at: its particles are drawn when the system is next looked
    // at, with the same random numbers in the same order, or never if the
    // system goes first. All those waiting are drawn from the settings and
    // heading of the first: when these change, they are drawn now.
    if (!emissions_.empty() && !settingsAsNoted(pose)) emitPending();
    if (emissions_.size() == kMostEmissions) dropDead();
    if (emissions_.empty()) emittingWith_ = emitterSettings(pose);
    if (emissions_.size() == emissions_.capacity())
        emissions_.reserve(std::min<std::size_t>(std::max<std::size_t>(emissions_.capacity() * 2, 8),
                                                 kMostEmissions));
    emissions_.push_back({pose.position, pendingSteps_, static_cast<std::uint32_t>(n)});
    // Born within the radius of the emitter (half of it along a cone's base).
    const float r = std::fabs(radius);
    auto most = [](const RandomRange& range) {
        return std::max(std::fabs(range.min), std::fabs(range.max));
    };
    reachTo(pose.position - Vec2{r, r}, pose.position + Vec2{r, r}, most(startSpeed),
            most(startSize));
    pendingEmitted_ += static_cast<std::uint32_t>(n);
}

void ParticleSystem::emitPending() const {
    if (emissions_.empty()) return;
    for (const Emission& e : emissions_)
        for (std::uint32_t i = 0; i < e.count; ++i) emitOne(emittingWith_, e.position, e.born);
    emissions_.clear();
    pendingEmitted_ = 0;
}

void ParticleSystem::emitOne(const EmitterSettings& from, Vec2 at, std::uint32_t born) const {
    auto pick = [this](const RandomRange& r) {
        return r.min == r.max ? r.min
                              : random_.range(std::min(r.min, r.max), std::max(r.min, r.max));
    };
    Particle p;
    p.born = born;
    p.lifetime = std::max(0.0001f, pick(from.lifetime));
    float speed = pick(from.speed);
    p.size = pick(from.size);
    p.rotation = pick(from.rotation);
    if (!from.oneColor) p.colorWeight = random_.value();

    Vec2 offset, dir;
    if (from.shape == Shape::Circle) {
        offset = random_.insideUnitCircle() * from.radius;
        dir = normalize(offset);
        if (dir == Vec2{}) dir = rotate({1, 0}, random_.range(0.0f, 360.0f));
    } else {
        offset = {random_.range(-1.0f, 1.0f) * from.radius * 0.5f, 0.0f};
        dir = rotate({0, 1}, random_.range(-from.angle, from.angle));
    }
    if (from.space == Space::World) {
        const float c = from.turnCos, s = from.turnSin;
        auto turn = [c, s](Vec2 v) { return Vec2{v.x * c - v.y * s, v.x * s + v.y * c}; };
        p.position = at + turn(offset);
        p.velocity = turn(dir) * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    // Drawn late, it may have died already.
    if (born < pendingSteps_ && pendingAge(p) >= p.lifetime) return;
    // The buffer is made once, at its working size, rather than grown
    // through four or five sizes as the first cycle fills it.
    if (particles_.capacity() == 0) particles_.reserve(expectedAlive());
    particles_.push_back(p);
    if (pendingSteps_ == 0) reachStale_ = true;
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    const float g = kGravity * gravityModifier * dt;
    if (emitting_ && dt >= 0.0f) {
        if (reachStale_) startReach();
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
        reachStale_ = true;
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
    emitPending();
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
    emitPending();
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
    startReach();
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

void ParticleSystem::startReach() const {
    reachStale_ = false;
    reachAny_ = false;
    reachSpeed_ = reachSize_ = 0.0f;
    for (const Particle& p : particles_)
        reachTo(p.position, p.position, std::max(std::fabs(p.velocity.x), std::fabs(p.velocity.y)),
                std::fabs(p.size));
}

void ParticleSystem::reachTo(Vec2 min, Vec2 max, float speed, float size) const {
    if (!reachAny_) {
        reachMin_ = min;
        reachMax_ = max;
        reachAny_ = true;
    } else {
        reachMin_ = {std::min(reachMin_.x, min.x), std::min(reachMin_.y, min.y)};
        reachMax_ = {std::max(reachMax_.x, max.x), std::max(reachMax_.y, max.y)};
    }
    reachSpeed_ = std::max(reachSpeed_, speed);
    reachSize_ = std::max(reachSize_, size);
}

bool ParticleSystem::reach(Vec2& min, Vec2& max, bool& any) const {
    any = true;
    if (pendingSteps_ == 0 || simulationSpace != Space::World) return false;
    if (!reachAny_) {
        any = false;
        return false;
    }
    // A particle's velocity along y changes by at most the pulls summed,
    // and it moves at most its speed times the time waited.
    double time = 0.0, pulls = 0.0;
    for (int r = 0; r < runCount_; ++r) {
        time += static_cast<double>(runs_[r].dt) * runs_[r].count;
        pulls += std::fabs(static_cast<double>(runs_[r].pull)) * runs_[r].count;
    }
    const double far = (reachSpeed_ + pulls) * time * 1.001;
    // Room for the rounding of positions summed step by step.
    const double size = std::max({std::fabs(static_cast<double>(reachMin_.x)),
                                  std::fabs(static_cast<double>(reachMin_.y)),
                                  std::fabs(static_cast<double>(reachMax_.x)),
                                  std::fabs(static_cast<double>(reachMax_.y))}) +
                        far;
    const double rounding = 1e-4 + size * 1e-6 * (static_cast<double>(pendingSteps_) + 1.0);
    float grow = std::max(sizeStart, sizeEnd);
    if (!sizeOverLifetime || grow < 1.0f) grow = 1.0f;
    const double pad = static_cast<double>(reachSize_) * grow * 0.5 * 1.001;
    const double out = far + rounding + pad;
    if (!std::isfinite(out)) return false;
    min = {static_cast<float>(reachMin_.x - out), static_cast<float>(reachMin_.y - out)};
    max = {static_cast<float>(reachMax_.x + out), static_cast<float>(reachMax_.y + out)};
    return true;
}

bool ParticleSystem::surelyAlive() const {
    // The newest waiting emission: its particles live at least the least
    // lifetime they can draw.
    if (!emissions_.empty()) {
        const Emission& e = emissions_.back();
        const RandomRange& life = emittingWith_.lifetime;
        const float least = std::max(0.0001f, std::min(life.min, life.max));
        Particle young;
        young.born = e.born;
        young.lifetime = least;
        if (pendingAge(young) < least) return true;
    }
    return !particles_.empty() && pendingAge(particles_.back()) < particles_.back().lifetime;
}

bool ParticleSystem::overlapsBox(Vec2 vmin, Vec2 vmax) const {
    Vec2 lo, hi;
    bool any = true;
    if (reach(lo, hi, any)) {
        // Wholly beside the view, or wholly in it with a particle alive.
        if (hi.x < vmin.x || lo.x > vmax.x || hi.y < vmin.y || lo.y > vmax.y) return false;
        if (lo.x > vmin.x && hi.x < vmax.x && lo.y > vmin.y && hi.y < vmax.y && surelyAlive())
            return true;
    } else if (!any) {
        return false;
    }
    return Drawable::overlapsBox(vmin, vmax);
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
