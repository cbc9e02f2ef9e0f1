/*
 * Checks a slider from both sides: pointer events that set its value, and code that calls
 * setValue. Either way a changed value goes to the scene's bound handler, which the Probe records
 * in order, and a step moves the fill and the handle to match. The track is 400 px wide from x
 * 760, so with the default range of 0 to 1 each 100 px is worth 0.25. The last test uses the
 * static point-to-value function alone, without a world.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectLayout.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Slider;
using engine::Vec2;
using Kind = engine::PointerEvent::Kind;

namespace {

// A volume slider like the settings panel's: a 400 x 40 track from x 760 to
// 1160 at y 540, a fill area and a handle area that cover it, a 20 x 40
// handle; onValueChanged bound to Probe.volume without an argument.
struct VolumeSlider : UiWorld {
    Probe* probe = nullptr;
    Slider* slider = nullptr;
    // The extra fields follow the slider's own keys, so a non-empty string must begin with a
    // comma. Without them the value starts at 0.5, which centres the handle on x 960.
    explicit VolumeSlider(const std::string& fields = "") {
        // Shared by the fill area and the handle area, so that both match the track exactly and
        // one value means the same place in each.
        const std::string stretch =
            R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])";
        const std::string slider = R"({ "name": "Volume", "components": [
            { "type": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0],
              "sizeDelta": [400, 40], "anchoredPosition": [960, 540] },
            { "type": "Image", "color": [0.2, 0.2, 0.2, 1] },
            { "type": "Slider", "fillRect": "Fill",
              "handleRect": "Handle", "value": 0.5,
              "onValueChanged": [ { "target": "Game", "component": "Probe", "method": "volume" } ])" +
                                   fields + R"( } ],
          "children": [
            { "name": "Fill Area", "components": [ { "type": "RectLayout", )" +
                                   stretch + R"( } ],
              "children": [ { "name": "Fill", "components": [
                  { "type": "RectLayout", "sizeDelta": [0, 0] },
                  { "type": "Image", "color": [0, 1, 0, 1] } ] } ] },
            { "name": "Handle Area", "components": [ { "type": "RectLayout", )" +
                                   stretch + R"( } ],
              "children": [ { "name": "Handle", "components": [
                  { "type": "RectLayout", "sizeDelta": [20, 0] },
                  { "type": "Image", "color": [1, 1, 1, 1] } ] } ] } ] })";
        EXPECT_EQ(load(std::string(kGame) + "," + canvas("Canvas", 0, slider)), "");
        probe = &get<Probe>("Game");
        // The JSON string above hides the member of the same name, so the member needs this->
        // here.
        this->slider = &get<Slider>("Volume");
        step();
    }
};

}  // namespace

// Each move gets its own step, so that each position is handled and reported by itself. The values
// are (860 - 760) / 400 = 0.25, then 0.75, then 1 and 0 where the finger is past the ends. Height
// plays no part on a horizontal track, and the release reports nothing more, which the count of
// four checks.
TEST(Slider, ADragSetsTheValueAlongTheTrackAndTellsTheHandler) {
    VolumeSlider s;
    // Press on the track left of the handle: the value jumps there.
    s.push(Kind::Down, {860, 540});
    s.step();
    s.push(Kind::Move, {1060, 545});
    s.step();
    s.push(Kind::Move, {1300, 600});  // past the end, and off the track
    s.step();
    s.push(Kind::Move, {700, 540});  // past the start
    s.step();
    s.push(Kind::Up, {700, 540});
    s.step();
    ASSERT_EQ(s.probe->values.size(), 4u);
    EXPECT_FLOAT_EQ(s.probe->values[0], 0.25f);
    EXPECT_FLOAT_EQ(s.probe->values[1], 0.75f);
    EXPECT_FLOAT_EQ(s.probe->values[2], 1.0f);
    EXPECT_FLOAT_EQ(s.probe->values[3], 0.0f);
    EXPECT_FLOAT_EQ(s.slider->getValue(), 0.0f);
}

TEST(Slider, TheFillAndTheHandleFollowTheValue) {
    VolumeSlider s;
    auto& fill = s.get<engine::RectLayout>("Fill");
    auto& handle = s.get<engine::RectLayout>("Handle");
    EXPECT_NEAR(fill.screenRect().x, 760, 1e-3);
    EXPECT_NEAR(fill.screenRect().w, 200, 1e-3);
    // The handle is 20 px wide and centred on the value: 760 + 0.5 * 400 - 10 = 950.
    EXPECT_NEAR(handle.screenRect().x, 950, 1e-3);
    s.slider->setValue(0.75f);
    s.step();
    EXPECT_NEAR(fill.screenRect().w, 300, 1e-3);
    EXPECT_NEAR(handle.screenRect().x + handle.screenRect().w * 0.5f, 1060, 1e-3);
}

// The distance between the press and the handle's centre is kept for the whole drag. At x 1005 the
// centre is at 1000, so the value is (1000 - 760) / 400 = 0.6. Without that offset the press alone
// would nudge the value and the move would give 0.6125.
TEST(Slider, APressOnTheHandleDoesNotJump) {
    VolumeSlider s;
    s.push(Kind::Down, {965, 540});  // 5 px right of the handle's centre
    s.step();
    EXPECT_TRUE(s.probe->values.empty()) << "the value stays 0.5";
    s.push(Kind::Move, {1005, 540});
    s.step();
    ASSERT_EQ(s.probe->values.size(), 1u);
    EXPECT_FLOAT_EQ(s.probe->values[0], 0.6f);
}

// The bound handler and a listener added in code must both be called the same number of times.
// Clamping and rounding come before the comparison with the old value, and the stored result is
// what counts as a change.
TEST(Slider, SetValueClampsRoundsAndNotifiesOnlyOnChange) {
    struct Case {
        const char* name;
        std::string fields;
        float set;
        bool notify;
        float expected;
        std::size_t calls;
    };
    const Case cases[] = {
        {"in range", "", 0.3f, true, 0.3f, 1},
        {"without telling", "", 0.3f, false, 0.3f, 0},
        {"unchanged", "", 0.5f, true, 0.5f, 0},
        {"clamped above", "", 7.0f, true, 1.0f, 1},
        {"whole numbers round", R"(, "minValue": 0, "maxValue": 10, "wholeNumbers": true)", 3.6f,
         true, 4.0f, 1},
        {"range of -80..0", R"(, "minValue": -80, "maxValue": 0)", -100.0f, true, -80.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case gives the starting value again and an empty record. The Probe
        // is bound from the load on, so the expected counts also require that loading reports
        // nothing, even where the initial 0.5 lies above a maximum of 0.
        VolumeSlider s(c.fields);
        int heard = 0;
        s.slider->addListener([&](float) { ++heard; });
        s.slider->setValue(c.set, c.notify);
        EXPECT_FLOAT_EQ(s.slider->getValue(), c.expected);
        EXPECT_EQ(s.probe->values.size(), c.calls);
        EXPECT_EQ(static_cast<std::size_t>(heard), c.calls);
    }
}

// Each move is worth half a step, so the raw values are 0.5, 1, 1.5 and so on up to 4. Several of
// them round to the same whole number, and such a repeat must not be reported again.
TEST(Slider, WholeNumbersStepWhileDragging) {
    VolumeSlider s(R"(, "minValue": 0, "maxValue": 4, "wholeNumbers": true, "value": 0)");
    s.drag({760, 540}, {1160, 540}, 8);
    // 8 moves of 50 px over a 400 px track of 4 steps: each step once.
    EXPECT_EQ(s.probe->values, (std::vector<float>{1, 2, 3, 4}));
}

// The press at x 800 is on the track and would otherwise set 0.1.
TEST(Slider, NotInteractableIgnoresThePointer) {
    VolumeSlider s(R"(, "interactable": false)");
    s.drag({800, 540}, {1100, 540}, 3);
    EXPECT_TRUE(s.probe->values.empty());
    EXPECT_FLOAT_EQ(s.slider->getValue(), 0.5f);
}

// The point is measured along the track's own axis and the other coordinate is ignored. At x 200
// it is (200 - 100) / 400 = 0.25 from the left, at y 275 it is (275 - 200) / 100 = 0.75 from the
// bottom, and the reversed directions take 1 minus that. A point before the start clamps to 0.
TEST(Slider, ValueAtAPointForEachDirection) {
    const engine::Rect track{100, 200, 400, 100};
    struct Case {
        Slider::Direction d;
        Vec2 at;
        float expected;
    };
    const Case cases[] = {
        {Slider::Direction::LeftToRight, {200, 250}, 0.25f},
        {Slider::Direction::RightToLeft, {200, 250}, 0.75f},
        {Slider::Direction::BottomToTop, {200, 275}, 0.75f},
        {Slider::Direction::TopToBottom, {200, 275}, 0.25f},
        {Slider::Direction::LeftToRight, {-50, 250}, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Slider::normalizedAt(c.at, track, c.d), c.expected);
}
