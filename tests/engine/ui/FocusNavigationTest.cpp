// Keys and pads through the UI: the focus, its moves, confirm, the
// shortcuts, and what keeps the focus off buttons a pointer could not press.
#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Button;
using engine::Vec2;

namespace {

// Six buttons in two rows on one canvas; E comes first for the keys, F
// cannot be pressed. Each click calls Probe.number with its place.
//     A(1)  B(2)  C(3)      y 700
//     D(4)  E(5)  F(6)      y 400
struct Grid : UiWorld {
    explicit Grid(const std::string& more = "",
                  engine::RenderSystem::Mode mode = engine::RenderSystem::Mode::None)
        : UiWorld(mode) {
        struct B {
            const char* name;
            Vec2 at;
            int n;
            const char* fields;
        };
        const B buttons[] = {{"A", {560, 700}, 1, ""},
                             {"B", {960, 700}, 2, ""},
                             {"C", {1360, 700}, 3, R"(, "cancelShortcut": true)"},
                             {"D", {560, 400}, 4, ""},
                             {"E", {960, 400}, 5, R"(, "focusFirst": true)"},
                             {"F", {1360, 400}, 6, R"(, "interactable": false)"}};
        std::string children;
        for (const B& b : buttons) {
            if (!children.empty()) children += ",";
            children += widget(b.name, b.at, {240, 120},
                               std::string(R"({ "type": "Image" }, { "type": "Button", "onClick": [)") +
                                   R"({ "target": "Game", "component": "Probe", "method": "number", "argument": )" +
                                   std::to_string(b.n) + " }]" + b.fields + " }");
        }
        EXPECT_EQ(load(std::string(kGame) + "," + canvas("Canvas", 0, children) + more), "");
        step();
    }
    void keys(const std::string& script) {
        std::string err;
        auto s = engine::ScriptedInput::parse(script, "keys", err);
        ASSERT_TRUE(s) << err;
        input->setScript(s);
    }
    std::string focused() {
        engine::Component* b = ui().focus().focused();
        return b && ui().focus().highlightShown() ? b->object().name() : "-";
    }
    std::vector<int>& clicks() { return get<Probe>("Game").numbers; }
};

}  // namespace

// Each line of a script is a frame's key; the focus after the last frame.
TEST(FocusNavigation, KeysAndPadMoveTheFocusTable) {
    struct Case {
        const char* name;
        const char* script;
        int frames;
        const char* focused;
    };
    const Case cases[] = {
        {"nothing shows before a key", "", 2, "-"},
        {"the first key shows the first button", "0 key right", 2, "E"},
        {"the next one moves", "0 key right\n2 key left", 4, "D"},
        {"up from E is B, above it", "0 key down\n2 key up", 4, "B"},
        {"right of E only F, which cannot be pressed: it stays, not a row up to C", "0 key d\n2 key d", 4,
         "E"},
        {"from D, right then up then right", "0 key a\n2 key a\n4 key d\n6 key w\n8 key d", 10, "C"},
        {"the d-pad moves as the arrows do", "0 button dpup\n2 button dpup\n4 button dpleft", 6, "A"},
        {"the stick past half way moves once per push",
         "0 stick 1 0\n2 stick 0 0\n3 stick -0.9 0\n5 stick -1 0", 6, "D"},
        {"Tab goes round in reading order", "0 key tab\n2 key tab\n4 key tab", 6, "B"},
        {"Tab passes over the one that cannot be pressed",
         "0 key tab\n2 key tab\n4 key tab\n6 key tab\n8 key tab\n10 key tab", 12, "E"},
        {"Shift+Tab goes back", "0 key tab\n2 keydown shift\n3 key tab\n5 key tab", 7, "C"},
        {"a press of the finger hides it", "0 key right\n2 tap 100 100", 5, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g;
        g.keys(c.script);
        g.step(c.frames);
        EXPECT_EQ(g.focused(), c.focused);
        EXPECT_TRUE(g.clicks().empty());
    }
}

TEST(FocusNavigation, EnterSpaceAndPadAClickTheFocusedButton) {
    for (const char* confirm : {"key enter", "key space", "button a"}) {
        SCOPED_TRACE(confirm);
        Grid g;
        g.keys(std::string("0 ") + confirm + "\n2 key up\n4 " + confirm + "\n");
        g.step(6);
        // The first confirm only shows the focus; the second clicks B.
        EXPECT_EQ(g.clicks(), std::vector<int>{2});
    }
}

// Escape and pad B click the cancel button; a screen over the grid, with a
// backdrop that catches the pointer, takes the focus and the shortcuts to
// its own buttons, and gives them back when it closes.
TEST(FocusNavigation, AScreenOnTopTakesTheFocusAndTheShortcuts) {
    const std::string dialog =
        R"(, { "name": "Dialog", "components": [ { "type": "Canvas", "sortingOrder": 5 },
                                                 { "type": "ActiveSwitch" } ],
               "children": [ )" +
        widget("Backdrop", {960, 540}, {1920, 1080}, R"({ "type": "Image", "color": [0, 0, 0, 0.5] })") +
        "," +
        widget("Close", {960, 540}, {300, 120},
               R"({ "type": "Image" }, { "type": "Button", "cancelShortcut": true, "pauseShortcut": true,
                   "onClick": [ { "target": "Game", "component": "Probe", "method": "number", "argument": 9 },
                                { "target": "Dialog", "component": "ActiveSwitch", "method": "hide" } ] })") +
        "] }";
    Grid g(dialog);
    engine::Object& shown = g.object("Dialog");
    g.keys("0 key right\n2 key right\n4 key escape\n7 key left\n9 button b\n");
    g.step(3);
    EXPECT_EQ(g.focused(), "Close") << "the grid under the backdrop cannot take it";
    g.step(2);
    EXPECT_EQ(g.clicks(), std::vector<int>{9});
    EXPECT_FALSE(shown.activeSelf());
    g.step();
    EXPECT_EQ(g.focused(), "E") << "back on the grid's first button";
    g.step(3);
    EXPECT_EQ(g.focused(), "D");
    g.step(2);
    EXPECT_EQ(g.clicks(), (std::vector<int>{9, 3})) << "pad B: the grid's cancel button, C";
}

// While a component steers with the arrows, they steer and the focus hides;
// Tab still reaches the buttons, and Enter presses one only once shown.
TEST(FocusNavigation, ArrowsThatSteerLeaveTheFocusAlone) {
    Grid g;
    g.keys("0 key right\n");
    g.step(2);
    ASSERT_EQ(g.focused(), "E");
    for (int i = 0; i < 3; ++i) {
        g.input->claimSteering();
        g.step();
    }
    EXPECT_EQ(g.focused(), "-");
    g.keys("0 key left\n2 key enter\n4 key tab\n");
    for (int i = 0; i < 6; ++i) {
        g.input->claimSteering();
        g.step();
    }
    EXPECT_EQ(g.focused(), "E") << "Tab showed it where it was";
    EXPECT_TRUE(g.clicks().empty());
}

// The highlight is cut by the mask its button is cut by: a row gliding the
// focused button in shows the frame only where it shows the button.
TEST(FocusNavigation, TheHighlightIsCutByItsButtonsMask) {
    UiWorld w(engine::RenderSystem::Mode::Headless);
    // The window spans 760..1160 across and 440..640 up; the button 1020..1220
    // and 500..580, its right end out of the window.
    const std::string button =
        widget("Half Out", {360, 100}, {200, 80}, R"({ "type": "Image" }, { "type": "Button" })");
    ASSERT_EQ(w.load(std::string(kGame) + "," +
                     canvas("Canvas", 0,
                            widget("Window", {960, 540}, {400, 200}, R"({ "type": "RectMask" })", button))),
              "");
    w.step();
    std::string err;
    auto tab = engine::ScriptedInput::parse("0 key tab\n", "keys", err);
    ASSERT_TRUE(tab) << err;
    w.input->setScript(tab);
    w.step(2);
    ASSERT_TRUE(w.ui().focus().highlightShown());
    w.rs->requestFrame();
    w.step();
    const Frame f = capture(*w.rs);
    // The frame's top edge runs 8 to 14 pixels above the button.
    const Rgba inside = f.at(1100, 591), outside = f.at(1190, 591), right = f.at(1231, 540);
    EXPECT_GT(inside.r, 200);
    EXPECT_GT(inside.g, 180);
    EXPECT_LT(outside.r, 100) << "past the window's edge";
    EXPECT_LT(right.r, 100) << "the frame's right edge, out of the window";
}

// The highlight is drawn: a frame around the focused button, none without it.
TEST(FocusNavigation, TheHighlightFramesTheFocusedButton) {
    Grid g("", engine::RenderSystem::Mode::Headless);
    auto pixel = [&](Vec2 at) {
        g.rs->requestFrame();
        g.step();
        return capture(*g.rs).at(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    // Just outside E's left edge (E spans 840..1080 across).
    const Vec2 edge{840 - 11, 400};
    const Rgba before = pixel(edge);
    g.keys("0 key right\n");
    g.step(1);
    const Rgba after = pixel(edge);
    EXPECT_NE(before, after);
    EXPECT_GT(after.r, 200);
    EXPECT_GT(after.g, 180);
}
