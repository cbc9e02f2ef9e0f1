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
    if (clearParticles) particles_.clear();
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    const int n = std::min(count, maxParticles - particleCount());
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
    for (int i = 0; i < n; ++i) emitOne(pose);
}

void ParticleSystem::emitOne(const EmitterPose& pose) {
    auto pick = [this](const RandomRange& r) {
        return r.min == r.max ? r.min
                              : random_.range(std::min(r.min, r.max), std::max(r.min, r.max));
    };
    Particle p;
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
    // Age and move what is alive, in one pass that closes up over the dead
    // (they go first so they never draw; the living keep their order).
    const float g = kGravity * gravityModifier * dt;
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

    if (playing_ && !emitting_ && particles_.empty()) {
        playing_ = false;
        finish();
    }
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
