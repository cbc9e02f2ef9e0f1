/*
 * Checks when a button clicks by loading small UI scenes, feeding them pointer events and counting
 * the calls that reach a Probe. A test queues the events of a frame, steps the world so that the
 * UI acts on them, then compares the Probe's counter with the clicks it expects. Where events are
 * pushed by hand, press and release go into separate frames, so a test can look at the button or
 * change it while it is held. Each test or case builds its own world, so counts start from zero.
 */
#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Button;
using engine::PointerEvent;
using engine::Vec2;
using Kind = engine::PointerEvent::Kind;

namespace {

// One 200 x 100 button at (960, 540) bound to Probe.hit, with a text child.
struct OneButton : UiWorld {
    // Both point at components of the loaded scene and are good only while those components live.
    Probe* probe = nullptr;
    Button* button = nullptr;
    // buttonFields lands inside the Button's JSON object right after the onClick array, so it is
    // either empty or starts with a comma.
    explicit OneButton(const std::string& buttonFields = "") {
        const std::string b = widget(
            "Button", {960, 540}, {200, 100},
            R"({ "type": "Image" }, { "type": "Button", "onClick": [)" + clickTo("hit") + "]" +
                buttonFields + " }",
            widget("Label", {100, 50}, {150, 40}, R"({ "type": "Image", "color": [0, 0, 0, 0] })"));
        EXPECT_EQ(load(std::string(kGame) + "," + canvas("Canvas", 0, b)), "");
        probe = &get<Probe>("Game");
        button = &get<Button>("Button");
        step();
    }
};

// One press by a single pointer: each entry of moves gets a frame of its own between down and up,
// and clicks is the hit count expected at the end.
struct PressCase {
    const char* name;
    Vec2 down;
    std::vector<Vec2> moves;
    Vec2 up;
    int clicks;
};
// The button covers 860 to 1060 across and 490 to 590 up, so 1060.5 misses it by half a pixel and
// (860.5, 490.5) is half a pixel inside. The label is centred on it and covers 885 to 1035 by 520
// to 560, so a press at the centre lands on the child too.
const PressCase pressCases[] = {
    {"press and release inside", {960, 540}, {}, {960, 540}, 1},
    {"on the child widget counts as the button", {960, 540}, {}, {1000, 550}, 1},
    {"wandering out and back in still clicks",
     {900, 540},
     {{1500, 540}, {950, 560}},
     {950, 560},
     1},
    {"released outside", {960, 540}, {{1300, 540}}, {1300, 540}, 0},
    {"pressed outside, released inside", {1300, 540}, {{960, 540}}, {960, 540}, 0},
    {"just past the right edge", {1060.5f, 540}, {}, {1060.5f, 540}, 0},
    {"just inside the bottom-left corner", {860.5f, 490.5f}, {}, {860.5f, 490.5f}, 1},
};

}  // namespace

TEST(Button, ClicksOnPressAndReleaseInsideWithTheSamePointer) {
    for (const auto& c : pressCases) {
        SCOPED_TRACE(c.name);
        OneButton s;
        s.push(Kind::Down, c.down);
        s.step();
        for (Vec2 m : c.moves) {
            s.push(Kind::Move, m);
            s.step();
        }
        // Checked while the pointer is still down: a button that fired on the press would fail
        // here even if its final count matched.
        EXPECT_EQ(s.probe->hits, 0) << "nothing happens before the release";
        s.push(Kind::Up, c.up);
        s.step();
        EXPECT_EQ(s.probe->hits, c.clicks);
        s.step(3);
        EXPECT_EQ(s.probe->hits, c.clicks) << "one click per release";
    }
}

TEST(Button, ATapThatIsBothTouchAndMouseIsOneClick) {
    OneButton s;
    // Both sources use pointer id 0 and put their events in the same frame, so the pair has to be
    // taken as one press.
    s.push(Kind::Down, {960, 540}, 0, PointerEvent::Source::Touch);
    s.push(Kind::Down, {960, 540}, 0, PointerEvent::Source::Mouse);
    s.step();
    s.push(Kind::Up, {960, 540}, 0, PointerEvent::Source::Touch);
    s.push(Kind::Up, {960, 540}, 0, PointerEvent::Source::Mouse);
    s.step(2);
    EXPECT_EQ(s.probe->hits, 1);

    // The desktop mouse alone clicks as well.
    s.push(Kind::Down, {960, 540}, 0, PointerEvent::Source::Mouse);
    s.step();
    s.push(Kind::Up, {960, 540}, 0, PointerEvent::Source::Mouse);
    s.step(2);
    EXPECT_EQ(s.probe->hits, 2);
}

TEST(Button, TwoFingersClickIndependently) {
    OneButton s;
    // The last argument is the pointer id, and each id carries its own press. Finger 0 goes up at
    // x 1400, beyond the edge at 1060, which ends only its own press; finger 1 can still click.
    s.push(Kind::Down, {920, 540}, 0);
    s.push(Kind::Down, {1000, 540}, 1);
    s.step();
    s.push(Kind::Up, {1400, 540}, 0);  // finger 0 leaves the button first
    s.step();
    EXPECT_EQ(s.probe->hits, 0);
    s.push(Kind::Up, {1000, 540}, 1);
    s.step();
    EXPECT_EQ(s.probe->hits, 1);
}

TEST(Button, IgnoredWhileNotInteractableDisabledOrInactive) {
    {
        OneButton s(R"(, "interactable": false)");
        s.tap({960, 540});
        EXPECT_EQ(s.probe->hits, 0);
        s.button->interactable = true;  // screens flip the flag each frame
        s.tap({960, 540});
        EXPECT_EQ(s.probe->hits, 1);
    }
    {
        OneButton s;
        s.button->setEnabled(false);
        s.tap({960, 540});
        EXPECT_EQ(s.probe->hits, 0);
        // A disabled button also refuses a click made from code, and reports it by returning
        // false.
        EXPECT_FALSE(s.button->click());
    }
    {
        OneButton s;
        s.object("Button").setActive(false);
        s.tap({960, 540});
        EXPECT_EQ(s.probe->hits, 0);
    }
    {
        // Turned off between press and release.
        OneButton s;
        s.push(Kind::Down, {960, 540});
        s.step();
        // The press was made while the button could still take it, so the flag has to count at the
        // release as well for hits to stay 0.
        s.button->interactable = false;
        s.push(Kind::Up, {960, 540});
        s.step();
        EXPECT_EQ(s.probe->hits, 0);
    }
}

TEST(Button, SceneCallsRunBeforeCodeListenersInOrder) {
    OneButton s;
    std::vector<std::string> order;
    // The listener records the hit count it sees: "first:1" means the scene's onClick call has
    // already run, where "first:0" would mean the listener came before it. The returned id is what
    // removeListener takes.
    int first =
        s.button->addListener([&] { order.push_back("first:" + std::to_string(s.probe->hits)); });
    s.button->addListener([&] { order.push_back("second"); });
    s.tap({960, 540});
    EXPECT_EQ(order, (std::vector<std::string>{"first:1", "second"}));
    s.button->removeListener(first);
    s.tap({960, 540});
    EXPECT_EQ(order, (std::vector<std::string>{"first:1", "second", "second"}));
}

TEST(Button, AClickThatDestroysItsButtonIsSafe) {
    UiWorld s;
    // Built without OneButton, whose onClick holds a single call and whose button pointer would
    // outlive the button here.
    const std::string b = widget("Button", {960, 540}, {200, 100},
                                 R"({ "type": "Image" }, { "type": "Button", "onClick": [)" +
                                     clickTo("destroyCaller") + "," + clickTo("hit") + "] }");
    ASSERT_EQ(s.load(std::string(kGame) + "," + canvas("Canvas", 0, b)), "");
    int listened = 0;
    s.get<Button>("Button").addListener([&] { ++listened; });
    s.step();
    s.tap({960, 540});
    // The destroy waits for the frame's sweep, so the rest of the click runs.
    EXPECT_EQ(s.get<Probe>("Game").hits, 2);
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(s.world.find("Button"), nullptr);
    s.tap({960, 540});
    EXPECT_EQ(s.get<Probe>("Game").hits, 2);
}

TEST(Button, TintsItsGraphicByState) {
    OneButton s(R"(, "normalColor": [1, 1, 1, 1], "pressedColor": [0.5, 0.5, 0.5, 1],
                  "disabledColor": [1, 1, 1, 0.25])");
    auto& image = s.get<engine::Image>("Button");
    EXPECT_EQ(image.stateTint(), (engine::Color{1, 1, 1, 1}));
    s.push(Kind::Down, {960, 540});
    s.step();
    EXPECT_EQ(image.stateTint(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(image.getColor(), (engine::Color{1, 1, 1, 1})) << "the scene's colour is left alone";
    s.push(Kind::Move, {1500, 540});
    s.step();
    EXPECT_EQ(image.stateTint(), (engine::Color{1, 1, 1, 1})) << "not pressed while outside";
    s.push(Kind::Up, {1500, 540});
    s.step();
    // The pointer is already up, so the tint changes because of the flag alone; the step gives the
    // button a frame to apply it.
    s.button->interactable = false;
    s.step();
    EXPECT_EQ(image.stateTint(), (engine::Color{1, 1, 1, 0.25f}));
}

TEST(Button, AScriptedTapClicksOnce) {
    OneButton s;
    std::string error;
    // The first number on a line is the frame, counted from when the script is set. The tap at
    // frame 2 falls within the first 4 steps; the drag from frame 6 starts on the button and ends
    // at x 1500, past its edge at 1060, within the next 8.
    auto script = engine::ScriptedInput::parse(
        "# the tap of a headless run\n2 tap 960 540\n"
        "6 drag 3 960 540 1500 540\n",
        "taps.txt", error);
    ASSERT_NE(script, nullptr) << error;
    s.input->setScript(script);
    s.step(4);
    EXPECT_EQ(s.probe->hits, 1);
    s.step(8);
    EXPECT_EQ(s.probe->hits, 1) << "a drag off the button does not click";
}
