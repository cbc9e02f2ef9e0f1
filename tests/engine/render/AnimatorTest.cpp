/*
 * Steps a World with Animators in it and checks what reaches transforms, colours, sprites, active
 * flags and event methods. Most tests write a controller as inline JSON, parse it through
 * controllerFrom and put it on a fresh object with panel(), whose EventProbe logs the events. Time
 * moves in frames of 0.125 s, so a frame count converts directly to clip time; setTrigger and play
 * are called between frames, and their curves and events show up in the next one. The last tests
 * feed the loader broken files, the example from its own header, and a controller file named by a
 * scene.
 */
#include "engine/render/Animator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/ColorTarget.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Animator;
using engine::AnimatorController;

// Receives clip events and records them in order.
class EventProbe : public engine::Component {
public:
    // Public so that tests can compare the whole order of calls and clear it between phases.
    std::vector<std::string> log;
    void ping() { log.push_back("ping"); }
    // Receives the event's "argument" text, which lets one method tell several events apart.
    void note(const std::string& s) { log.push_back(s); }
    // Deactivates the object from inside an event, while the animator may still have events of the
    // same frame to deliver. It logs first, so the call is on record before the object goes
    // inactive.
    void hideSelf() {
        log.push_back("hide");
        object().setActive(false);
    }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }
};

// A UI-style component that takes animated colours through ColorTarget.
class TintedThing : public engine::Component, public engine::ColorTarget {
public:
    // Set directly by tests to give a starting colour, such as an alpha that a curve without alpha
    // must leave alone.
    engine::Color tint{};
    engine::Color getColor() const override { return tint; }
    void setColor(engine::Color c) override { tint = c; }
};

// Returns null when the text is refused, after reporting the loader's message. EXPECT is used
// because ASSERT can't be used in a function that returns a value.
std::shared_ptr<AnimatorController> controllerFrom(const std::string& text) {
    std::string error;
    auto c = AnimatorController::fromJson(text, "test.anim.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test of this fixture, so it is called many times in one process while
        // the registry stays the same.
        engine::registerAnimation();
        auto& reg = engine::ComponentRegistry::instance();
        // The registry is shared by the whole process but the fixture is rebuilt for each test, so
        // the probe type is added once. The names given here are the ones that "method" in a clip
        // event refers to.
        if (!reg.find("AnimatorTestProbe"))
            reg.add<EventProbe>("AnimatorTestProbe")
                .method("ping", &EventProbe::ping)
                .method("note", &EventProbe::note)
                .method("hideSelf", &EventProbe::hideSelf);
    }

    // An object "Panel" with a probe and an animator running `json`.
    Animator& panel(const std::string& json) {
        // The world owns the object and its components; the returned reference and `probe` are
        // valid as long as they live there. A second call in one test makes another "Panel" and
        // points `probe` at the newer one.
        engine::Object& o = world.createObject("Panel");
        probe = o.addComponent<EventProbe>();
        Animator* a = o.addComponent<Animator>();
        // Several tests add a sprite or a child after this has returned but before the first
        // frame, and the curves still find them.
        a->setController(controllerFrom(json));
        return *a;
    }
    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }

    static constexpr float kDt = 0.125f;  // exact in binary: event times land on frames
    engine::World world;
    // Not owned, and null until panel() has been called.
    EventProbe* probe = nullptr;
};

// Idle -> Show on "show"; Show has an event at its start and one at 0.25 s,
// and goes back to Idle on "show" again, which proves the trigger was used up.
const char* kShowController = R"({
  "format": 1,
  "parameters": [ { "name": "show", "type": "trigger" } ],
  "clips": { "Show": { "length": 0.5,
      "events": [ { "time": 0, "method": "ping" },
                  { "time": 0.25, "method": "note", "argument": "mid" } ] } },
  "layers": [ { "defaultState": "Idle",
      "states": [ { "name": "Idle" }, { "name": "Show", "clip": "Show" } ],
      "transitions": [
        { "from": "Idle", "to": "Show", "conditions": [ { "parameter": "show" } ] },
        { "from": "Show", "to": "Idle", "conditions": [ { "parameter": "show" } ] } ] } ]
})";

TEST_F(AnimatorTest, TriggerRunsTransitionAndFiresEachEventOnce) {
    Animator& a = panel(kShowController);
    // Idle has no clip and the trigger is unset, so nothing may happen however many frames pass.
    frames(3);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_TRUE(probe->log.empty());

    a.setTrigger("show");
    frames(1);
    EXPECT_TRUE(a.isInState("Show"));
    EXPECT_EQ(probe->log, (std::vector<std::string>{"ping"}));  // entry event, same frame

    // 20 frames are 2.5 s, five times the clip's length. The clip doesn't loop, so "mid" fires
    // once and the state stays on Show. A trigger left set would have taken the way back to Idle.
    frames(20);
    EXPECT_TRUE(a.isInState("Show")) << "the trigger must be used up by the first transition";
    EXPECT_EQ(probe->log, (std::vector<std::string>{"ping", "mid"}));

    // A trigger set and reset before the next step never fires.
    a.setTrigger("show");
    a.resetTrigger("show");
    frames(2);
    EXPECT_TRUE(a.isInState("Show"));

    // A trigger stays set until something uses it.
    a.setTrigger("show");
    frames(1);
    EXPECT_TRUE(a.isInState("Idle"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClip) {
    Animator& a = panel(R"({
      "format": 1,
      "parameters": [ { "name": "stop", "type": "bool" } ],
      "layers": [ { "defaultState": "Once",
          "states": [
            { "name": "Once", "clip": { "length": 0.5 } },
            { "name": "Pulse", "clip": { "length": 1.0, "loop": true } },
            { "name": "Done" } ],
          "transitions": [
            { "from": "Once", "to": "Pulse", "exitTime": 1.0 },
            { "from": "Pulse", "to": "Done", "exitTime": 0.5,
              "conditions": [ { "parameter": "stop", "equals": true } ] } ] } ]
    })");
    frames(3);  // 0.375 s of 0.5
    EXPECT_TRUE(a.isInState("Once"));
    // 0.375 s of a 0.5 s clip is 0.75: normalized time is a share of the clip, not seconds.
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.75f);
    // The fourth frame reaches 0.5 s, which is exit time 1.0. This transition has no conditions,
    // so time alone sets it off, and Pulse starts from zero in the same frame.
    frames(1);
    EXPECT_TRUE(a.isInState("Pulse"));
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.0f);

    // Past the exit time of this pass when the condition comes true: the
    // transition waits for the same point of the next pass.
    frames(6);  // 0.75 of the pass
    // The pass stands at 0.75, beyond the exit time of 0.5. If the exit time were a plain "at
    // least" test, the very next frame would leave Pulse.
    a.setBool("stop", true);
    // Five frames add 0.625 and reach 1.375. The next possible exit is 1.5, halfway through the
    // second pass, one frame later.
    frames(5);  // 1.375
    EXPECT_TRUE(a.isInState("Pulse"));
    frames(1);  // 1.5
    EXPECT_TRUE(a.isInState("Done"));
}

TEST_F(AnimatorTest, PlayRestartsAStateFromItsStart) {
    Animator& a = panel(R"({
      "format": 1,
      "layers": [ { "states": [ { "name": "Idle" } ] },
                  { "name": "Stars", "states": [
                      { "name": "numberOfStarsIDLE", "clip": { "length": 1.0, "loop": true,
                          "curves": [ { "property": "position.x",
                              "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 8 } ] } ],
                          "events": [ { "time": 0, "method": "ping" } ] } } ] } ]
    })");
    // The default state already advances in its first frame, so three frames give 0.375 s and x =
    // 0.375 * 8 = 3. The start event fires once, on entry.
    frames(3);
    EXPECT_EQ(probe->count("ping"), 1);
    EXPECT_FLOAT_EQ(a.normalizedTime(1), 0.375f);
    EXPECT_FLOAT_EQ(a.transform().localPosition().x, 3.0f);

    a.play("numberOfStarsIDLE");  // found on the second layer
    // play() moves the state's time at once, but the position and the event wait for the next
    // frame.
    EXPECT_FLOAT_EQ(a.normalizedTime(1), 0.0f);
    // A frame of zero length applies the new state without moving time on, so the values can be
    // compared at exactly the start.
    world.frame(0.0f);
    EXPECT_EQ(probe->count("ping"), 2) << "the start event fires again";
    EXPECT_FLOAT_EQ(a.transform().localPosition().x, 0.0f);

    // Starting halfway gives x = 0.5 * 8 = 4. The event at time 0 lies before the starting point
    // and is not fired, so the count stays at 2.
    a.play("numberOfStarsIDLE", 1, 0.5f);
    world.frame(0.0f);
    EXPECT_FLOAT_EQ(a.transform().localPosition().x, 4.0f);
    EXPECT_EQ(probe->count("ping"), 2);
}

TEST_F(AnimatorTest, CurvesEvaluateAtTheirTimes) {
    Animator& a = panel(R"({
      "format": 1,
      "layers": [ { "states": [ { "name": "Move", "clip": { "length": 1.0, "curves": [
        { "path": "Child", "property": "position",
          "keys": [ { "time": 0, "value": [0, 0] }, { "time": 1, "value": [10, -4] } ] },
        { "property": "scale.x", "keys": [ { "time": 0, "value": 1 }, { "time": 1, "value": 3 } ] },
        { "property": "alpha", "interpolation": "constant",
          "keys": [ { "time": 0, "value": 1 }, { "time": 0.5, "value": 0.25 } ] },
        { "property": "rotation", "interpolation": "smooth",
          "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 90 } ] },
        { "path": "Child", "property": "color",
          "keys": [ { "time": 0, "value": [1, 0, 0] }, { "time": 1, "value": [0, 0, 1] } ] }
      ] } } ] } ]
    })");
    auto* sprite = a.object().addComponent<engine::SpriteRenderer>();
    engine::Object& child = world.createObject("Child", &a.object());
    // The child's position keys hold two numbers, so this z must come through untouched.
    child.transform().setLocalPosition({0, 0, 7});
    auto* tinted = child.addComponent<TintedThing>();
    // The colour keys hold three numbers, so this alpha must stay. The child has no sprite, which
    // means its colour can only be reached through ColorTarget.
    tinted->tint.a = 0.5f;

    struct Case {
        float t;
        float x, y, scaleX, alpha, rotation, red;
    };
    // At 0.25 the straight curves give x = 2.5, y = -1 and a scale of 1 + 2 * 0.25 = 1.5. The
    // smooth one gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, times 90 is 14.0625. Alpha is still 1,
    // because a constant curve doesn't move toward its next key.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},
        {0.25f, 2.5f, -1.0f, 1.5f, 1.0f, 14.0625f, 0.75f},  // smoothstep: 3s^2 - 2s^3
        {0.5f, 5.0f, -2.0f, 2.0f, 0.25f, 45.0f, 0.5f},      // a constant key takes over at its time
        {1.0f, 10.0f, -4.0f, 3.0f, 0.25f, 90.0f, 0.0f},
        {2.0f, 10.0f, -4.0f, 3.0f, 0.25f, 90.0f, 0.0f},     // a clip that ends holds its last values
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // The clip is 1 s long, so seconds and normalized time are the same number. For t = 2 it
        // starts at the end, 1.0, and the next line lets the remaining second pass as frame time,
        // running past the end.
        a.play("Move", 0, std::min(c.t, 1.0f));
        world.frame(c.t > 1.0f ? c.t - 1.0f : 0.0f);
        EXPECT_NEAR(child.transform().localPosition().x, c.x, 1e-4f);
        EXPECT_NEAR(child.transform().localPosition().y, c.y, 1e-4f);
        EXPECT_FLOAT_EQ(child.transform().localPosition().z, 7.0f) << "z has no curve";
        EXPECT_NEAR(a.transform().localScale().x, c.scaleX, 1e-4f);
        // A curve on scale.x alone must not write the other axis.
        EXPECT_FLOAT_EQ(a.transform().localScale().y, 1.0f);
        EXPECT_NEAR(sprite->getColor().a, c.alpha, 1e-6f);
        EXPECT_NEAR(a.transform().localRotation(), c.rotation, 1e-3f);
        EXPECT_NEAR(tinted->tint.r, c.red, 1e-4f);
        EXPECT_FLOAT_EQ(tinted->tint.a, 0.5f) << "alpha has no curve on the child";
    }
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventsOncePerPass) {
    Animator& a = panel(R"({
      "format": 1,
      "layers": [ { "states": [ { "name": "Spin", "clip": { "length": 0.5, "loop": true,
          "events": [ { "time": 0, "method": "ping" },
                      { "time": 0.25, "method": "note", "argument": "half" } ] } } ] } ]
    })");
    frames(16);  // 2 s: four passes
    EXPECT_EQ(probe->count("half"), 4);
    // Starts fall at 0, 0.5, 1, 1.5 and 2 s, and the last one has already fired by the end of
    // frame 16. An event lying exactly on a frame's end belongs to that frame.
    EXPECT_EQ(probe->count("ping"), 5) << "on entry, then at the start of each later pass";
    // Normalized time keeps counting passes: 2 s over 0.5 s is 4, not wrapped back to 0.
    EXPECT_FLOAT_EQ(a.normalizedTime(), 4.0f);

    // One long frame over two passes fires each pass's events, in order.
    probe->log.clear();
    // From 2 s to 3 s the events lie at 2.25, 2.5, 2.75 and 3.0. The start event at 2.0 was
    // delivered by the earlier frame and must not come twice.
    world.frame(1.0f);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"half", "ping", "half", "ping"}));
}

TEST_F(AnimatorTest, ActiveFlagCurveSwitchesAChild) {
    Animator& a = panel(R"({
      "format": 1,
      "layers": [ { "states": [ { "name": "Blink", "clip": { "length": 1.0, "curves": [
          { "path": "Badge", "property": "active", "keys": [
              { "time": 0, "value": false }, { "time": 0.25, "value": true },
              { "time": 0.5, "value": false } ] } ] } } ] } ]
    })");
    engine::Object& badge = world.createObject("Badge", &a.object());
    // A key counts from its own time on: true from 0.25, false from 0.5. The first frame switches
    // the badge off, so the animator must still reach an inactive child to turn it on again.
    const bool expected[] = {false, true, true, false, false};  // at 0.125, 0.25, ... 0.625
    for (int i = 0; i < 5; ++i) {
        frames(1);
        EXPECT_EQ(badge.activeSelf(), expected[i]) << "frame " << i;
    }
}

TEST_F(AnimatorTest, UnscaledModeRunsWhileTheGameIsPaused) {
    const char* json = R"({
      "format": 1,
      "layers": [ { "states": [ { "name": "Fade", "clip": { "length": 1.0, "curves": [
          { "property": "position.x", "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 1 } ] } ] } } ] } ]
    })";
    // Both panels run the same controller and differ only in updateMode, so any difference in
    // their time comes from the clock they follow.
    Animator& normal = panel(json);
    Animator& unscaled = panel(json);
    unscaled.updateMode = Animator::UpdateMode::UnscaledTime;
    // Stops scaled time: the normal panel gets 0 s per frame, while the other still gets 0.125 s,
    // or 0.5 s over four frames.
    world.time().timeScale = 0.0f;
    frames(4);
    EXPECT_FLOAT_EQ(normal.normalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(unscaled.normalizedTime(), 0.5f);
    EXPECT_FLOAT_EQ(unscaled.transform().localPosition().x, 0.5f);
}

TEST_F(AnimatorTest, CrossfadeBlendsTransformsOverItsDuration) {
    Animator& a = panel(R"({
      "format": 1,
      "parameters": [ { "name": "go", "type": "trigger" } ],
      "clips": {
        "Left":  { "curves": [ { "property": "position.x", "keys": [ { "time": 0, "value": 0 } ] } ] },
        "Right": { "curves": [ { "property": "position.x", "keys": [ { "time": 0, "value": 10 } ] } ] } },
      "layers": [ { "states": [ { "name": "A", "clip": "Left" }, { "name": "B", "clip": "Right" } ],
          "transitions": [ { "from": "A", "to": "B", "duration": 0.5,
                             "conditions": [ { "parameter": "go" } ] } ] } ]
    })");
    // Lets A run for one frame first, so there is a pose at x = 0 to fade from.
    frames(1);
    a.setTrigger("go");
    frames(1);  // the fade starts
    // The target counts as the current state from the first frame of the fade, not from its end.
    // That frame only starts the fade, so x is still fully A's.
    EXPECT_TRUE(a.isInState("B"));
    EXPECT_TRUE(a.isInTransition());
    EXPECT_FLOAT_EQ(a.transform().localPosition().x, 0.0f);
    // Two frames are 0.25 s of the 0.5 s fade, so the mix is half and half: 0 * 0.5 + 10 * 0.5 =
    // 5.
    frames(2);
    EXPECT_FLOAT_EQ(a.transform().localPosition().x, 5.0f);
    // The fade reaches 0.5 s; from here B alone sets the position.
    frames(2);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_FLOAT_EQ(a.transform().localPosition().x, 10.0f);
}

TEST_F(AnimatorTest, LaterLayersBlendOverEarlierOnesByTheirWeight) {
    Animator& a = panel(R"({
      "format": 1,
      "layers": [
        { "states": [ { "name": "Base", "clip": { "curves": [
            { "property": "position.x", "keys": [ { "time": 0, "value": 2 } ] },
            { "property": "position.y", "keys": [ { "time": 0, "value": 4 } ] } ] } } ] },
        { "name": "Half", "weight": 0.5, "states": [ { "name": "Over", "clip": { "curves": [
            { "property": "position.x", "keys": [ { "time": 0, "value": 10 } ] } ] } } ] } ]
    })");
    frames(3);
    // The upper layer moves x half of the way from 2 to 10: 2 + (10 - 2) * 0.5 = 6.
    EXPECT_FLOAT_EQ(a.transform().localPosition().x, 6.0f);
    EXPECT_FLOAT_EQ(a.transform().localPosition().y, 4.0f) << "the upper layer leaves y alone";
}

TEST_F(AnimatorTest, SpriteFramesFlipThroughTheirPaths) {
    Animator& a = panel(R"({
      "format": 1,
      "layers": [ { "states": [ { "name": "Burn", "clip": { "length": 0.5, "loop": true, "curves": [
          { "property": "sprite", "keys": [ { "time": 0, "value": "fx/flame_0" },
                                            { "time": 0.25, "value": "fx/flame_1" } ] } ] } } ] } ]
    })");
    auto* sprite = a.object().addComponent<engine::SpriteRenderer>();
    std::vector<std::string> seen;
    // The frames land on 0.125, 0.25, 0.375 and 0.5 s. Paths can't be mixed, so each holds until
    // the next key's time, and 0.5 s wraps round to the first key of the loop.
    for (int i = 0; i < 4; ++i) {
        frames(1);
        seen.push_back(sprite->getSprite().path);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"fx/flame_0", "fx/flame_1", "fx/flame_1",
                                              "fx/flame_0"}));
}

TEST_F(AnimatorTest, AnEventThatHidesItsObjectStopsTheRest) {
    Animator& a = panel(R"({
      "format": 1,
      "layers": [ { "states": [ { "name": "Cover", "clip": { "length": 0.5,
          "events": [ { "time": 0.25, "method": "hideSelf" },
                      { "time": 0.25, "method": "ping" } ] } } ] } ]
    })");
    // Both events lie at 0.25 s and are delivered in the order of the file. Once the first has
    // deactivated the object, the second is dropped, and the two frames left over add nothing.
    frames(4);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"hide"}));
    EXPECT_FALSE(a.object().activeSelf());

    // Shown again, the panel starts over from its default state.
    probe->log.clear();
    a.object().setActive(true);
    // Two frames are just enough to reach 0.25 s from zero. A second "hide" therefore shows that
    // time restarted; it would not fire if the clip had gone on from where it stopped.
    frames(2);
    EXPECT_EQ(probe->log, (std::vector<std::string>{"hide"}));
}

TEST_F(AnimatorTest, MalformedControllersAreRefusedWithTheFileAndField) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<const char*> expected;  // each must appear in the message
    };
    // Each case pairs a faulty controller with fragments of the message that name the place, the
    // field and, where useful, the value. The bad JSON text has a line break in it so that the
    // reported line, 2, differs from the first.
    const Case cases[] = {
        {"bad speed", R"({"format": 1, "layers": [ { "states": [ { "name": "A", "speed": "fast" } ] } ]})",
         {"test.anim.json: error:", "state \"A\"", "\"speed\" must be a number", "\"fast\""}},
        {"unknown parameter",
         R"({"format": 1, "layers": [ { "states": [ { "name": "A" } ],
             "transitions": [ { "from": "A", "to": "A", "conditions": [ { "parameter": "go" } ] } ] } ]})",
         {"transition 0, condition 0", "\"go\"", "no such parameter"}},
        {"unknown state",
         R"({"format": 1, "layers": [ { "states": [ { "name": "A" } ],
             "transitions": [ { "from": "A", "to": "Shown" } ] } ]})",
         {"\"to\" names \"Shown\""}},
        {"bad JSON", "{\"format\": 1,\n \"layers\": [ }", {"test.anim.json:2:", "not valid JSON"}},
        {"no layers", R"({"format": 1})", {"missing required field \"layers\""}},
        {"typo in a field",
         R"({"format": 1, "layers": [ { "states": [ { "name": "A" } ],
             "transitions": [ { "from": "A", "to": "A", "exittime": 1 } ] } ]})",
         {"unknown field \"exittime\""}},
        {"keys out of order",
         R"({"format": 1, "layers": [ { "states": [ { "name": "A", "clip": { "curves": [
             { "property": "alpha", "keys": [ { "time": 1, "value": 0 }, { "time": 0.5, "value": 1 } ] } ] } } ] } ]})",
         {"curve 0, key 1", "time order"}},
        {"vector of the wrong size",
         R"({"format": 1, "layers": [ { "states": [ { "name": "A", "clip": { "curves": [
             { "property": "position", "keys": [ { "time": 0, "value": [1] } ] } ] } } ] } ]})",
         {"\"value\" must be an array of 2 or 3 numbers"}},
        {"trigger compared",
         R"({"format": 1, "parameters": [ { "name": "go", "type": "trigger" } ],
             "layers": [ { "states": [ { "name": "A" } ],
             "transitions": [ { "from": "A", "to": "A", "conditions": [ { "parameter": "go", "equals": true } ] } ] } ]})",
         {"a trigger takes no comparison"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto controller = AnimatorController::fromJson(c.json, "test.anim.json", error);
        EXPECT_FALSE(controller);
        // Fragments are searched for instead of comparing the whole message, so its other wording
        // can change without breaking the test.
        for (const char* e : c.expected) EXPECT_NE(error.find(e), std::string::npos) << error;
    }

    // Every problem of a file is listed, not only the first.
    std::string error;
    // Three independent faults in one file: a format of 2, a weight of 3 and a speed of -1. The
    // loader must carry on after each one for the closing count to come to 3.
    AnimatorController::fromJson(
        R"({"format": 2, "layers": [ { "weight": 3, "states": [ { "name": "A", "speed": -1 } ] } ]})",
        "test.anim.json", error);
    EXPECT_NE(error.find("\"format\" must be 1"), std::string::npos) << error;
    EXPECT_NE(error.find("\"weight\" must lie in 0..1"), std::string::npos) << error;
    EXPECT_NE(error.find("\"speed\" must not be negative"), std::string::npos) << error;
    EXPECT_NE(error.find("3 errors, animation not loaded"), std::string::npos) << error;
}

// Files that once crashed the loader, and numbers that would reach drawing
// and physics unchecked: each is refused with the place and the field.
TEST_F(AnimatorTest, HostileControllersAreRefusedNotCrashed) {
    // Wraps one curve in the smallest controller that can hold it, so a case shows just the faulty
    // part.
    auto curve = [](const std::string& c) {
        return R"({"format": 1, "layers": [ { "states": [ { "name": "A", "clip": { "curves": [ )" + c +
               " ] } } ] } ]}";
    };
    struct Case {
        const char* name;
        // A std::string, because several texts are put together at run time.
        std::string json;
        std::vector<const char*> expected;
    };
    // Some numbers don't fit their type: 1e39 is above the largest float, about 3.4e38, and
    // 99999999999 is above the largest 32-bit int, 2147483647. A scale of 1e20 does fit a float
    // and is refused by its range instead. The last case adds 40 levels to the 10 around it; that
    // makes 50, under the cap of 64, so it gets past the parser and the field check has to refuse
    // it.
    const Case cases[] = {
        {"an empty property", curve(R"({ "property": "", "keys": [ { "time": 0, "value": 1 } ] })"),
         {"curve 0: \"property\" must be one of"}},
        {"a property that is not a text", curve(R"({ "property": 3, "keys": [ { "time": 0, "value": 1 } ] })"),
         {"curve 0: \"property\" must be a text, got 3"}},
        {"a scale of 1e20", curve(R"({ "property": "scale", "keys": [ { "time": 0, "value": [1e20, 1] } ] })"),
         {"curve 0, key 0: \"value\"[0] must be a number from -1000 to 1000, got 1e+20"}},
        {"a position of -1e308", curve(R"({ "property": "position.x", "keys": [ { "time": 0, "value": -1e308 } ] })"),
         {"curve 0, key 0: \"value\" must be a number from -1000000 to 1000000"}},
        {"a key time beyond float", curve(R"({ "property": "alpha", "keys": [ { "time": 1e39, "value": 1 } ] })"),
         {"curve 0, key 0: \"time\" must be a number from"}},
        {"an event argument past int",
         R"({"format": 1, "layers": [ { "states": [ { "name": "A", "clip": {
             "events": [ { "time": 0, "method": "ping", "argument": 99999999999 } ] } } ] } ]})",
         {"event 0: \"argument\" must be a whole number from"}},
        {"an int default past int",
         R"({"format": 1, "parameters": [ { "name": "n", "type": "int", "default": 1e12 } ],
             "layers": [ { "states": [ { "name": "A" } ] } ]})",
         {"parameter 0 \"n\": \"default\" must be a whole number from"}},
        {"a threshold that is not a number",
         R"({"format": 1, "parameters": [ { "name": "f", "type": "float" } ],
             "layers": [ { "states": [ { "name": "A" } ],
             "transitions": [ { "from": "A", "to": "A", "conditions": [ { "parameter": "f", "less": "x" } ] } ] } ]})",
         {"condition 0 on \"f\": \"less\" must be a number, got \"x\""}},
        {"a default state that is not a text",
         R"({"format": 1, "layers": [ { "defaultState": 1, "states": [ { "name": "A" } ] } ]})",
         {"\"defaultState\" must be a text, got 1"}},
        {"a format past int", R"({"format": 1e30, "layers": [ { "states": [ { "name": "A" } ] } ]})",
         {"\"format\" must be 1"}},
        {"nested far too deep",
         R"({"format": 1, "layers": )" + std::string(200000, '[') + std::string(200000, ']') + "}",
         {"test.anim.json:1:", "nested more than 64 deep"}},
        {"a value nested deep inside the cap", curve(R"({ "property": "alpha", "keys": [ { "time": 0, "value": )" +
                                                     std::string(40, '[') + std::string(40, ']') + " } ] }"),
         {"\"value\" must be a number, got [[[[["}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(AnimatorController::fromJson(c.json, "test.anim.json", error));
        for (const char* e : c.expected) EXPECT_NE(error.find(e), std::string::npos) << error;
        // The nested inputs run to 400000 brackets, so a message that quoted its input in full
        // would fail here.
        EXPECT_LT(error.size(), 500u) << "messages stay short";
    }
}

// The example at the top of AnimatorController.h is what people copy; it
// must stay a file the loader takes.
TEST(AnimatorControllerDoc, HeaderExampleLoads) {
    // Reads the header from the source tree, three folders above the test data, so the sources
    // must be present when the test runs.
    std::ifstream in(std::string(MOONWAKE_TEST_DATA) + "/../../../engine/render/AnimatorController.h");
    ASSERT_TRUE(in);
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        // The example starts and ends at lines holding nothing but the comment sign and one brace.
        // Inner braces are indented and don't match, so such a bare line inside the example would
        // end it too early.
        if (line == "// {") inside = true;
        // Drops the three characters "// " and keeps the line break, so line numbers in an error
        // count from the start of the example. A bare "//" becomes an empty line.
        if (inside) text += (line.size() > 3 ? line.substr(3) : std::string()) + "\n";
        if (inside && line == "// }") break;
    }
    std::string error;
    auto c = AnimatorController::fromJson(text, "AnimatorController.h example", error);
    ASSERT_TRUE(c) << error;
    // Must hold before layers[0] is used below. These counts belong to the example, so editing it
    // means updating them here.
    ASSERT_EQ(c->layers.size(), 2u);
    EXPECT_EQ(c->layers[0].states.size(), 3u);
    EXPECT_EQ(c->layers[0].anyState.size(), 1u);
    EXPECT_EQ(c->parameters.size(), 4u);
}

// The way the game meets animations: a scene names a controller file, the
// panel starts inactive, and activating it plays the cover and calls back.
TEST_F(AnimatorTest, SceneLoadsAControllerFileAndPlaysItWhenActivated) {
    namespace fs = std::filesystem;
    const testsupport::TempFolder folder("moonwake-anim");
    const fs::path& root = folder.path();
    fs::create_directories(root / "animations");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before anything loads it.
    std::ofstream(root / "animations" / "Cover.anim.json") << R"({
      "format": 1,
      "parameters": [ { "name": "cover", "type": "trigger" } ],
      "layers": [ { "states": [
          { "name": "Hidden" },
          { "name": "Cover", "clip": { "length": 0.5,
              "curves": [ { "property": "alpha", "keys": [ { "time": 0, "value": 0 },
                                                           { "time": 0.5, "value": 1 } ] } ],
              "events": [ { "time": 0.5, "method": "note", "argument": "covered" } ] } } ],
        "transitions": [ { "from": "Hidden", "to": "Cover", "conditions": [ { "parameter": "cover" } ] } ] } ]
    })";
    std::ofstream(root / "animations" / "Broken.anim.json") << R"({"format": 1, "layers": 3})";
    auto& assets = engine::Assets::instance();
    // Assets is shared by the whole process, so the roots are kept here and put back at the end
    // for the tests that follow.
    const std::vector<std::string> savedRoots = assets.roots();
    assets.addRoot(root.string());

    std::string error;
    // The asset is asked for without its ending, yet the message must name the real file,
    // Broken.anim.json.
    EXPECT_FALSE(assets.load("animation", "animations/Broken", error));
    EXPECT_NE(error.find("Broken.anim.json"), std::string::npos) << error;
    EXPECT_NE(error.find("\"layers\" must be an array"), std::string::npos) << error;

    engine::ComponentRegistry& reg = engine::ComponentRegistry::instance();
    ASSERT_TRUE(reg.find("Animator"));
    // Checks that setTrigger can also be found by its name in the registry, not just called from
    // C++.
    ASSERT_TRUE(reg.findMethod(*reg.make("Animator"), "setTrigger"));

    engine::SceneManager scenes;
    scenes.addSceneText("cover", R"({
      "format": 1,
      "objects": [ { "name": "Cover Panel", "active": false, "components": [
          { "type": "AnimatorTestProbe" },
          { "type": "TintedForAnimatorTest" },
          { "type": "Animator", "controller": "animations/Cover", "updateMode": "UnscaledTime" } ] } ]
    })");
    // Adding the type after the scene text is early enough, since it only has to be known by the
    // time the scene loads. The guard is there for the same reason as in SetUp.
    if (!reg.find("TintedForAnimatorTest")) reg.add<TintedThing>("TintedForAnimatorTest");
    world.setSceneSource(&scenes);
    ASSERT_TRUE(world.loadSceneNow(0, &error)) << error;

    engine::Object* panelObject = nullptr;
    // The panel is still inactive, so the walk has to visit inactive objects as well. The callback
    // returns false once the panel is found.
    world.walk(true, [&](engine::Object& o) {
        if (o.name() == "Cover Panel") panelObject = &o;
        return !panelObject;
    });
    ASSERT_TRUE(panelObject);
    world.time().timeScale = 0.0f;  // the game is paused; the panel runs on real time
    panelObject->setActive(true);
    auto* animator = panelObject->getComponent<Animator>();
    auto* probeOnPanel = panelObject->getComponent<EventProbe>();
    ASSERT_TRUE(animator && probeOnPanel);
    // Shows that the scene's "updateMode" text has reached the field; with scaled time the paused
    // panel would stand still.
    EXPECT_EQ(animator->updateMode, Animator::UpdateMode::UnscaledTime);
    animator->setTrigger("cover");
    // The first frame enters Cover at time 0 and the other two move it to 0.25 s, so alpha is 0.25
    // / 0.5 = 0.5. The event at 0.5 s is still ahead.
    frames(3);
    EXPECT_TRUE(animator->isInState("Cover"));
    EXPECT_NEAR(panelObject->getComponent<TintedThing>()->tint.a, 0.5f, 1e-5f);
    EXPECT_TRUE(probeOnPanel->log.empty());
    // Reaches 0.5 s, the very end of the clip; an event placed there must still fire although the
    // clip doesn't loop.
    frames(2);
    EXPECT_EQ(probeOnPanel->log, (std::vector<std::string>{"covered"}));

    // Removes the temporary folder from the search roots along with the rest, then adds the saved
    // ones back in their old order.
    assets.clearRoots();
    for (const auto& r : savedRoots) assets.addRoot(r);
}

}  // namespace
