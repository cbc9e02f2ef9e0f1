#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "tests/engine/render/RenderFixtures.h"

using engine::ParticleSystem;
using engine::Vec2;

namespace {

// A burst-only system: no steady rate, short fixed lifetime.
ParticleSystem* burstSystem(engine::World& w, int count, float lifetime) {
    auto& o = w.createObject("Burst");
    auto* ps = o.addComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, count}};
    ps->startLifetime = {lifetime, lifetime};
    ps->duration = 0.5f;
    ps->looping = false;
    ps->play();
    return ps;
}

std::vector<Vec2> positionsAfter(std::uint64_t seed, int frames) {
    engine::World w;
    w.random().seed(seed);
    auto* ps = burstSystem(w, 20, 5.0f);
    ps->startSpeed = {1, 4};
    ps->shape = ParticleSystem::Shape::Circle;
    ps->radius = 2;
    for (int i = 0; i < frames; ++i) w.frame(1.0f / 30);
    std::vector<Vec2> out;
    for (auto& p : ps->particles()) out.push_back(p.position);
    return out;
}

// A fireball's trail on the move: random ranges everywhere, gravity, a
// steady rate and a burst each cycle, a cap it runs into, world space.
ParticleSystem* trail(engine::World& w) {
    auto& o = w.createObject("Trail");
    auto* ps = o.addComponent<ParticleSystem>();
    ps->simulationSpace = ParticleSystem::Space::World;
    ps->shape = ParticleSystem::Shape::Circle;
    ps->duration = 0.7f;
    ps->rateOverTime = 40;
    ps->bursts = {{0.3f, 12}};
    ps->maxParticles = 30;
    ps->gravityModifier = 0.3f;
    ps->startLifetime = {0.2f, 0.9f};
    ps->startSpeed = {0.5f, 3.0f};
    ps->startSize = {0.1f, 0.4f};
    ps->startRotation = {0, 360};
    ps->startColor = {{1, 0.4f, 0, 1}, {1, 1, 0.5f, 0.8f}};
    return ps;
}

// The same frames with different durations: a fixed step, a stopped clock,
// a slow motion and back (more kinds of step than a system keeps pending).
float frameDt(int i) {
    if (i % 97 == 50) return 0.0f;
    if (i % 61 > 55) return 1.0f / 240 + static_cast<float>(i % 3) * 0.001f;
    return 1.0f / 60;
}

}  // namespace

// Particles are moved only when something looks at them; what is seen must
// be exactly what moving them every frame gives, whenever one looks.
TEST(ParticleSystem, ParticlesLookedAtLateAreThoseMovedEveryFrame) {
    // In each world a trail held at its cap and one that never reaches it.
    engine::World each, late;
    each.random().seed(3);
    late.random().seed(3);
    ParticleSystem* a[] = {trail(each), trail(each)};
    ParticleSystem* b[] = {trail(late), trail(late)};
    a[1]->maxParticles = b[1]->maxParticles = 1000;
    const int looks[] = {1, 2, 37, 38, 150, 400, 401, 660, 900};
    int next = 0;
    for (int i = 1; i <= 900; ++i) {
        for (ParticleSystem* ps : {a[0], a[1], b[0], b[1]}) {
            Vec2 at{std::sin(i * 0.05f) * 4, i * 0.01f};
            ps->object().transform().setPosition({at.x, at.y, 0});
            ps->object().transform().setRotation(static_cast<float>(i % 360));
            // Cleared and started again: what was emitted is gone.
            if (i == 300) {
                ps->stop(true);
                ps->play();
            }
        }
        const float dt = frameDt(i);
        each.frame(dt);
        late.frame(dt);
        // New settings while emissions wait to be drawn: those still draw
        // from the settings they were made with.
        if (i == 400 || i == 650)
            for (ParticleSystem* ps : {a[0], a[1], b[0], b[1]}) {
                ps->startSpeed = {0.1f * static_cast<float>(i % 7), 1.0f};
                ps->shape = i == 400 ? ParticleSystem::Shape::Cone : ParticleSystem::Shape::Circle;
            }
        for (ParticleSystem* ps : a) (void)ps->particles();  // every frame
        if (i != looks[next]) continue;
        ++next;
        for (int s = 0; s < 2; ++s) {
            const auto& pa = a[s]->particles();
            const auto& pb = b[s]->particles();
            ASSERT_EQ(pa.size(), pb.size()) << "frame " << i << ", system " << s;
            for (std::size_t k = 0; k < pa.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "frame " << i << ", system " << s << ", particle " << k);
                EXPECT_EQ(pa[k].position, pb[k].position);
                EXPECT_EQ(pa[k].velocity, pb[k].velocity);
                EXPECT_EQ(pa[k].age, pb[k].age);
                EXPECT_EQ(pa[k].lifetime, pb[k].lifetime);
                EXPECT_EQ(pa[k].size, pb[k].size);
                EXPECT_EQ(pa[k].colorWeight, pb[k].colorWeight);
            }
        }
    }
    EXPECT_EQ(next, static_cast<int>(std::size(looks)));
}

// The last particle's death ends a one-shot effect; that frame must not
// depend on whether anyone looked at the particles before it.
TEST(ParticleSystem, StopActionComesOnTheSameFrameWhetherWatchedOrNot) {
    for (bool looping : {false, true}) {
        SCOPED_TRACE(looping ? "stopped by a call" : "one cycle");
        int gone[2] = {0, 0};
        for (int watched = 0; watched < 2; ++watched) {
            engine::World w;
            w.random().seed(11);
            ParticleSystem* ps = trail(w);
            ps->looping = looping;
            ps->stopAction = ParticleSystem::StopAction::Destroy;
            engine::Ref<engine::Object> obj = &ps->object();
            for (int i = 1; i <= 300 && obj; ++i) {
                if (looping && i == 100) ps->stop();
                w.frame(frameDt(i));
                if (watched && obj) (void)ps->particleCount();
                if (!obj) gone[watched] = i;
            }
        }
        EXPECT_GT(gone[0], 0);
        EXPECT_EQ(gone[0], gone[1]);
    }
}

TEST(ParticleSystem, BurstEmitsItsCountAndParticlesDieAfterTheirLifetime) {
    engine::World w;
    auto* ps = burstSystem(w, 25, 0.45f);
    w.frame(0.1f);
    EXPECT_EQ(ps->particleCount(), 25);
    EXPECT_TRUE(ps->isPlaying());
    w.frame(0.1f);
    w.frame(0.1f);
    EXPECT_EQ(ps->particleCount(), 25) << "still young at 0.2 s";
    for (int i = 0; i < 3; ++i) w.frame(0.1f);
    EXPECT_EQ(ps->particleCount(), 0) << "gone after 0.45 s";
    EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticleSystem, RateOverTimeEmitsEvenlyUpToTheCap) {
    engine::World w;
    auto& o = w.createObject("Rain");
    auto* ps = o.addComponent<ParticleSystem>();  // plays on enable
    ps->rateOverTime = 30;
    ps->startLifetime = {100, 100};
    for (int i = 0; i < 60; ++i) w.frame(1.0f / 60);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    ps->maxParticles = 40;
    for (int i = 0; i < 60; ++i) w.frame(1.0f / 60);
    EXPECT_EQ(ps->particleCount(), 40);
}

TEST(ParticleSystem, LoopingRepeatsBurstsEachCycle) {
    engine::World w;
    auto* ps = burstSystem(w, 5, 100.0f);
    ps->looping = true;
    ps->duration = 1.0f;
    for (int i = 0; i < 25; ++i) w.frame(0.1f);  // cycles starting at 0, 1 and 2 s
    EXPECT_EQ(ps->particleCount(), 15);
    ps->stop();
    for (int i = 0; i < 20; ++i) w.frame(0.1f);
    EXPECT_EQ(ps->particleCount(), 15) << "stop ends emission, not the particles";
    ps->stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystem, StopActionDestroyRemovesTheObjectWhenDone) {
    engine::World w;
    auto* ps = burstSystem(w, 3, 0.2f);
    ps->stopAction = ParticleSystem::StopAction::Destroy;
    engine::Ref<engine::Object> obj = &ps->object();
    w.frame(0.1f);
    EXPECT_TRUE(obj);
    for (int i = 0; i < 8 && obj; ++i) w.frame(0.1f);
    EXPECT_FALSE(obj) << "the effect's object destroys itself";
}

TEST(ParticleSystem, GravityAndSpacesMoveParticles) {
    engine::World w;
    auto* ps = burstSystem(w, 1, 10.0f);
    ps->startSpeed = {0, 0};
    ps->gravityModifier = 1;
    ps->simulationSpace = ParticleSystem::Space::World;
    ps->object().transform().setPosition({5, 5, 0});
    w.frame(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    Vec2 born = ps->particles()[0].position;
    EXPECT_NEAR(born.y, 5, 0.5f + 1e-4f) << "born on the cone's base at the emitter";
    w.frame(0.5f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f * 0.5f, 1e-3);
    EXPECT_LT(ps->particles()[0].position.y, born.y);
    // World space: moving the emitter leaves the particle where it is.
    ps->object().transform().setPosition({-5, 5, 0});
    Vec2 before = ps->particles()[0].position;
    w.frame(0.0f);
    EXPECT_EQ(ps->particles()[0].position, before);
}

TEST(ParticleSystem, GravityChangesTheVelocityBeforeEachMove) {
    // While it emits, a system moves its particles when they are looked at:
    // step by step all the same, velocity first.
    engine::World w;
    auto* ps = burstSystem(w, 1, 100.0f);
    ps->looping = true;
    ps->duration = 10.0f;
    ps->startSpeed = {0, 0};
    ps->radius = 0;
    ps->gravityModifier = 1;
    const float dt = 0.1f, g = 9.81f;
    w.frame(dt);
    ASSERT_EQ(ps->particleCount(), 1);
    const float y0 = ps->particles()[0].position.y;
    for (int n = 1; n <= 20; ++n) w.frame(dt);
    EXPECT_NEAR(ps->particles()[0].velocity.y, -g * dt * 20, 1e-3);
    EXPECT_NEAR(ps->particles()[0].position.y, y0 - g * dt * dt * (20 * 21 / 2), 1e-3);
}

TEST(ParticleSystem, SeededWorldsRepeatExactly) {
    auto a = positionsAfter(7, 10), b = positionsAfter(7, 10), c = positionsAfter(8, 10);
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(ParticleSystem, DrawsTheSoftDotAndCountsAsVisible) {
    render_test::RenderWorld w;
    auto& o = w.world.createObject("Fx");
    auto* ps = o.addComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->bursts = {{0.0f, 1}};
    ps->startSpeed = {0, 0};
    ps->startSize = {2, 2};
    ps->radius = 0;
    ps->startColor = {{1, 0, 0, 1}, {1, 0, 0, 1}};
    ps->play();
    w.step();
    EXPECT_TRUE(ps->isVisible());
    render_test::Frame f = render_test::capture(*w.rs);
    EXPECT_EQ(f.at(960, 540), (render_test::Rgba{255, 0, 0, 255})) << "the dot's core";
    EXPECT_EQ(f.at(960, 540 + 120), (render_test::Rgba{0, 0, 0, 255})) << "outside its 1 unit radius";
    ps->object().transform().setPosition({30, 0, 0});
    w.step();
    EXPECT_FALSE(ps->isVisible()) << "local space: the particles moved with the object";
}

// A headless run draws only the frames asked for, and the view's check each
// frame tells from a box round the waiting particles whether they are in
// view. It must say what their exact bounds say, on every frame, and the
// picture at the end must be the one of a run that moved them each frame.
namespace {

// Hears a drawable on its object come into view and leave it, which makes
// the render system check that drawable every frame.
struct ViewListener : engine::Component {
    int heard = 0;
    void onBecameVisible() override { ++heard; }
    void onBecameInvisible() override { ++heard; }
};

struct ViewRun {
    std::vector<bool> visible;  // each frame, each system
    int changes = 0;
    int heard = 0;
    render_test::Frame picture;
};

// One world at a time: the main camera is the engine's own.
ViewRun runAcrossTheView(bool watched) {
    ViewRun run;
    render_test::RenderWorld w{engine::RenderSystem::Options{}};  // draws only when asked
    w.world.random().seed(5);
    std::vector<ParticleSystem*> list;
    for (int k = 0; k < 4; ++k) {
        ParticleSystem* ps = trail(w.world);
        ps->maxParticles = 1000;
        ps->startSpeed = {0.5f, 1.0f + static_cast<float>(k)};
        ps->gravityModifier = 0.1f * static_cast<float>(k);
        ps->sizeOverLifetime = k % 2 == 1;
        ps->sizeEnd = 2.0f;
        list.push_back(ps);
    }
    // Now and then nothing alive, in the middle of the view.
    list.push_back(trail(w.world));
    list.back()->rateOverTime = 1.5f;
    list.back()->bursts.clear();
    list.back()->startLifetime = {0.2f, 0.3f};
    // Falling fast into the view from above it.
    list.push_back(trail(w.world));
    list.back()->gravityModifier = 4.0f;
    list.back()->startSpeed = {0.0f, 0.3f};
    std::vector<ViewListener*> listeners;
    for (std::size_t k = 0; k < list.size(); k += 2)
        listeners.push_back(list[k]->object().addComponent<ViewListener>());
    std::vector<bool> was(list.size(), false);
    for (int i = 1; i <= 600; ++i) {
        Vec2 vmin, vmax;
        w.camera->viewBounds(vmin, vmax);
        for (std::size_t k = 0; k < list.size(); ++k) {
            // Across the view's left and right edges and back, slower and
            // faster, one along its top edge.
            const float t = static_cast<float>(i) * (0.01f + 0.004f * static_cast<float>(k));
            float x = std::sin(t) * 11.0f, y = k == 3 ? vmax.y + 0.4f : std::cos(t) * 3.0f;
            if (k == 4) x = y = 0.0f;
            if (k == 5) y = vmax.y + 2.5f;
            list[k]->object().transform().setPosition({x, y, 0});
            // A pause in emitting: the particles then move every frame.
            if (i == 300) list[k]->stop();
            if (i == 320) list[k]->play();
        }
        w.step(1, frameDt(i));
        w.camera->viewBounds(vmin, vmax);
        for (std::size_t k = 0; k < list.size(); ++k) {
            const bool in = list[k]->isVisible();
            run.visible.push_back(in);
            run.changes += was[k] != in;
            was[k] = in;
            if (!watched) continue;
            // Looking moves the particles: the check then has one step to tell.
            Vec2 bmin, bmax;
            const bool exact = list[k]->worldBounds(bmin, bmax) && engine::boxesOverlap(bmin, bmax, vmin, vmax);
            EXPECT_EQ(in, exact) << "frame " << i << ", system " << k;
        }
    }
    for (ViewListener* l : listeners) run.heard += l->heard;
    w.rs->requestFrame();
    w.step();
    run.picture = render_test::capture(*w.rs);
    return run;
}

}  // namespace

TEST(ParticleSystem, ViewChecksAndPicturesAsIfMovedEveryFrame) {
    const ViewRun each = runAcrossTheView(true), late = runAcrossTheView(false);
    EXPECT_GE(each.changes, 8) << "in and out of view";
    EXPECT_GE(each.heard, 4);
    EXPECT_EQ(each.heard, late.heard) << "the same visibility events";
    ASSERT_EQ(each.visible.size(), late.visible.size());
    for (std::size_t i = 0; i < each.visible.size(); ++i)
        ASSERT_EQ(each.visible[i], late.visible[i]) << "frame " << i / 6 + 1 << ", system " << i % 6;
    int lit = 0;
    const render_test::Frame& f = each.picture;
    for (int y = 0; y < f.h; y += 4)
        for (int x = 0; x < f.w; x += 4) lit += f.at(x, y) != render_test::Rgba{0, 0, 0, 255};
    EXPECT_GT(lit, 20) << "the trails are in the picture";
    EXPECT_TRUE(each.picture.rgba == late.picture.rgba) << "the same picture to the byte";
}

TEST(ParticleSystem, ViewCheckAfterAPauseInEmittingSeesWhereTheParticlesWent) {
    // Out of view to the right, flying left into it while the system does
    // not emit; then the emitter goes far off and emits again.
    render_test::RenderWorld w{engine::RenderSystem::Options{}};
    auto* ps = burstSystem(w.world, 20, 3.0f);
    ps->looping = true;
    ps->duration = 5.0f;
    ps->simulationSpace = ParticleSystem::Space::World;
    ps->startSpeed = {5, 5};
    ps->angle = 0;
    ps->object().transform().setPosition({11, 0, 0});
    ps->object().transform().setRotation(90);
    w.step(2);
    ps->stop();
    w.step(36);
    EXPECT_TRUE(ps->isVisible()) << "flown into view";
    ps->object().transform().setPosition({40, 0, 0});
    ps->play();
    w.step();
    EXPECT_TRUE(ps->isVisible()) << "still in view";
    EXPECT_EQ(ps->particleCount(), 40);
}
