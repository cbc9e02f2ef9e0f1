#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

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

}  // namespace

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
