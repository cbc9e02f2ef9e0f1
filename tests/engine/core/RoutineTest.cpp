/*
 * Drives coroutine routines by hand through World::frame and checks when they resume and when they
 * are dropped. startRoutine runs the first step at once; later steps come from the frames, once
 * the awaited time, frame or condition has come. The component types here record their steps in a
 * log or counter, in places kept outside the component so that it can be read after a teardown.
 * Stopping the routines, deactivating the object or destroying the component ends a routine for
 * good.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// The log keeps the steps in the order they ran, across routines running together, with the frame
// number where timing matters.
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
    // Counts its frames outside the component, and says when its own state
    // is freed, so a test can watch it after the component is gone.
    Routine countFrames(int* frames, bool* freed) {
        // The loop below never returns, so this destructor can run only when the coroutine's own
        // state is destroyed.
        struct Freed {
            bool* flag;
            ~Freed() { *flag = true; }
        } guard{freed};
        for (;;) {
            ++*frames;
            co_await nextFrame();
        }
    }
    Routine untilFlag(bool* flag) {
        // The flag is read through the pointer at each check, so a test can set it between frames.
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
    // Two frames make 0.2 s of game time, short of the 0.3 s; the third reaches it, and the frame
    // count already reads 3 when the routine resumes.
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
    // Twenty frames at scale 0 add no game time, so the single frame at scale 1 supplies the whole
    // 0.1 s and is number 21.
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
    // This frame resumes the routine a last time: the loop ends at i = 3 and logs nothing, so
    // three frames still give three ticks.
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
    int frames = 0;
    bool freed = false;
    r->startRoutine(r->countFrames(&frames, &freed));
    w.frame(kDt);
    w.frame(kDt);
    ASSERT_EQ(frames, 3) << "the first step at once, then one per frame";
    ASSERT_FALSE(freed);

    w.destroy(*r);
    for (int i = 0; i < 3; ++i) w.frame(kDt);
    EXPECT_EQ(frames, 3) << "a routine of a destroyed component must not resume";
    EXPECT_TRUE(freed) << "the routine's state goes with its component";
    EXPECT_EQ(o.getComponent<Runner>(), nullptr);
}

TEST(Routine, FrameWaitsAndConditionsGoOnAtTimeScaleZero) {
    World w;
    auto* r = w.createObject("R").addComponent<Runner>();
    w.time().timeScale = 0.0f;
    bool flag = false;
    r->startRoutine(r->everyFrame(3));
    r->startRoutine(r->untilFlag(&flag));
    r->startRoutine(r->waitSeconds(0.01f));
    // Set after the routine began to wait, so the condition is met on a frame. Routines resume in
    // the order they were started, hence tick 1 before flag; the 0.01 s wait logs its begin and
    // nothing more.
    flag = true;
    w.frame(kDt);
    w.frame(kDt);
    // Frames still pass while the game clock stands still; only game-time
    // waits hold.
    EXPECT_EQ(r->log, (std::vector<std::string>{"tick 0", "begin", "tick 1", "flag", "tick 2"}));
}

// A routine that ends its own object (or itself) mid-step: the step runs to
// its next wait, then nothing of it is resumed again.
class SelfEnder : public Component {
public:
    std::function<void(SelfEnder&)> end;
    int steps = 0;
    Routine run() {
        ++steps;
        co_await nextFrame();
        ++steps;
        end(*this);
        ++steps;  // still inside the same step: the memory must be there
        co_await nextFrame();
        ++steps;
    }
};

TEST(Routine, ARoutineThatEndsItsOwnObjectIsNotResumedAgain) {
    struct Case {
        const char* name;
        std::function<void(SelfEnder&)> end;
        bool survives;
    };
    const Case cases[] = {
        {"deactivates its object", [](SelfEnder& c) { c.object().setActive(false); }, true},
        {"destroys its object", [](SelfEnder& c) { c.world().destroy(c.object()); }, false},
        {"destroys its object at once",
         [](SelfEnder& c) { c.world().destroyImmediate(c.object()); }, false},
        {"destroys its component at once", [](SelfEnder& c) { c.world().destroyImmediate(c); },
         false},
        {"stops every routine of its component", [](SelfEnder& c) { c.stopAllRoutines(); }, true},
    };
    // In a surviving case steps is 1 after the start, then 2 and 3 within the first frame, as the
    // step carries on past end; a 4 would mean the routine was resumed again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto& o = w.createObject("R");
        auto* e = o.addComponent<SelfEnder>();
        e->end = c.end;
        Ref<SelfEnder> ref = e;
        RoutineId id = e->startRoutine(e->run());
        int* steps = &e->steps;
        int seen = 0;
        for (int i = 0; i < 4; ++i) {
            w.frame(kDt);
            // The counter lives in the component, so it is read only while ref still finds it.
            if (ref) seen = *steps;
        }
        EXPECT_EQ(static_cast<bool>(ref), c.survives);
        if (c.survives) {
            EXPECT_EQ(seen, 3) << "the last step never ran";
            EXPECT_FALSE(ref->routineRunning(id));
            o.setActive(true);
            w.frame(kDt);
            EXPECT_EQ(ref->steps, 3) << "reactivating does not bring it back";
        }
    }
}

// Routines asked for while a component is going away never run; the
// component's own disable (with its object still active) does not end them.
TEST(Routine, RoutinesStartedAsTheComponentGoesAway) {
    // Outlive the component, which the last part of the test destroys.
    struct Seen {
        std::vector<RoutineId> ids;
        int ran = 0;
    } seen;
    struct Starter : Component {
        Seen* seen = nullptr;
        Routine run() {
            ++seen->ran;
            co_await nextFrame();
            ++seen->ran;
        }
        // startRoutine answers with id 0 when it refuses, and the routine's body then never
        // begins. A refusal therefore shows as a 0 in ids while ran stays as it was.
        void onDisable() override { seen->ids.push_back(startRoutine(run())); }
        void onDestroy() override { seen->ids.push_back(startRoutine(run())); }
    };
    World w;
    auto& o = w.createObject("R");
    auto* s = o.addComponent<Starter>();
    s->seen = &seen;

    o.setActive(false);  // onDisable with the object inactive
    ASSERT_EQ(seen.ids.size(), 1u);
    EXPECT_EQ(seen.ids[0], 0u);
    EXPECT_EQ(seen.ran, 0);

    o.setActive(true);
    // The object stays active, so the start is accepted: ran goes to 1 at once and to 2 in the
    // next frame, where the routine ends.
    s->setEnabled(false);  // onDisable of the component alone
    ASSERT_EQ(seen.ids.size(), 2u);
    EXPECT_NE(seen.ids[1], 0u);
    w.frame(kDt);
    EXPECT_EQ(seen.ran, 2) << "a disabled component's routines go on";

    // Enabled again so that the teardown has an onDisable to call.
    s->setEnabled(true);
    w.destroy(o);
    w.frame(kDt);
    w.frame(kDt);
    // onDisable and onDestroy of the teardown each asked for one.
    EXPECT_EQ(seen.ids, (std::vector<RoutineId>{0, seen.ids[1], 0, 0}));
    EXPECT_EQ(seen.ran, 2) << "nothing started during the teardown ran";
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
    // 0.1 and 0.2 s of unscaled time fall short of 0.25 s; the third frame passes it.
    w.frame(kDt);
    w.frame(kDt);
    EXPECT_FALSE(r->done);
    w.frame(kDt);
    EXPECT_TRUE(r->done);
}

}  // namespace
