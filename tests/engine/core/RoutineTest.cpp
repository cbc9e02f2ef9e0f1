#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

class Runner : public Component {
public:
    std::vector<std::string> log;

    Routine waitSeconds(float s) {
        log.push_back("begin");
        co_await seconds(s);
        log.push_back("after " + std::to_string(world().time().frameCount));
    }
    Routine everyFrame(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("tick " + std::to_string(world().time().frameCount));
            co_await nextFrame();
        }
    }
    Routine untilFlag(bool* flag) {
        co_await until([flag] { return *flag; });
        log.push_back("flag");
    }
};

constexpr float kDt = 0.1f;

TEST(Routine, FirstStepRunsAtOnceThenWaitsOnGameTime) {
    World w;
    auto* r = w.createObject("R").addComponent<Runner>();
    r->startRoutine(r->waitSeconds(0.3f));
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
    for (int i = 0; i < 2; ++i) w.frame(kDt);
    EXPECT_EQ(r->log.size(), 1u);
    w.frame(kDt);
    EXPECT_EQ(r->log.back(), "after 3");
}

TEST(Routine, TimeScaleZeroHoldsGameTimeWaits) {
    World w;
    auto* r = w.createObject("R").addComponent<Runner>();
    w.time().timeScale = 0.0f;
    r->startRoutine(r->waitSeconds(0.1f));
    for (int i = 0; i < 20; ++i) w.frame(kDt);
    EXPECT_EQ(r->log.size(), 1u) << "no game time passed";
    w.time().timeScale = 1.0f;
    w.frame(kDt);
    EXPECT_EQ(r->log.back(), "after 21");
}

TEST(Routine, NextFrameResumesOncePerFrame) {
    World w;
    auto* r = w.createObject("R").addComponent<Runner>();
    r->startRoutine(r->everyFrame(3));
    w.frame(kDt);
    w.frame(kDt);
    w.frame(kDt);
    EXPECT_EQ(r->log, (std::vector<std::string>{"tick 0", "tick 1", "tick 2"}));
}

TEST(Routine, UntilWaitsForTheCondition) {
    World w;
    auto* r = w.createObject("R").addComponent<Runner>();
    bool flag = false;
    r->startRoutine(r->untilFlag(&flag));
    w.frame(kDt);
    EXPECT_TRUE(r->log.empty());
    flag = true;
    w.frame(kDt);
    EXPECT_EQ(r->log, (std::vector<std::string>{"flag"}));
}

TEST(Routine, StopAllAndDeactivationEndRoutines) {
    World w;
    auto& o = w.createObject("R");
    auto* r = o.addComponent<Runner>();
    RoutineId a = r->startRoutine(r->everyFrame(100));
    r->stopAllRoutines();
    EXPECT_FALSE(r->routineRunning(a));
    w.frame(kDt);
    EXPECT_EQ(r->log.size(), 1u);

    r->startRoutine(r->everyFrame(100));
    w.frame(kDt);
    o.setActive(false);
    o.setActive(true);
    std::size_t before = r->log.size();
    w.frame(kDt);
    EXPECT_EQ(r->log.size(), before) << "deactivating the object ended the routine";
}

TEST(Routine, EndsWithItsComponent) {
    World w;
    auto& o = w.createObject("R");
    auto* r = o.addComponent<Runner>();
    r->startRoutine(r->everyFrame(100));
    w.destroy(*r);
    w.frame(kDt);
    w.frame(kDt);  // resuming it now would touch a freed component
    SUCCEED();
}

TEST(Routine, RealSecondsIgnoreTimeScale) {
    World w;
    struct Real : Component {
        bool done = false;
        Routine run() {
            co_await realSeconds(0.25f);
            done = true;
        }
    };
    auto* r = w.createObject("R").addComponent<Real>();
    w.time().timeScale = 0.0f;
    r->startRoutine(r->run());
    w.frame(kDt);
    w.frame(kDt);
    EXPECT_FALSE(r->done);
    w.frame(kDt);
    EXPECT_TRUE(r->done);
}

}  // namespace
