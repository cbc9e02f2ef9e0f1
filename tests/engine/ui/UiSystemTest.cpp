/*
 * Checks that what is drawn on top is also what takes the press, across canvases, siblings,
 * parents and masks. Most tests start from Covered, two overlapping widgets on separate canvases,
 * change one property and step a frame before they look again. They then ask in up to three ways:
 * raycasts for the widget under a point, taps that end in the probe's hit count, and captured
 * frames for the pixel colour. Tests that capture need the Headless mode; the others run with
 * None.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;
using engine::Button;
using engine::Canvas;
using engine::Vec2;
using Kind = engine::PointerEvent::Kind;

namespace {

// A button on a canvas of order 0 and, on a second canvas, a panel that
// covers its left half.
struct Covered : UiWorld {
    Probe* probe = nullptr;
    // `coverFields` is pasted in after the cover image's colour, so a text that isn't empty must
    // begin with a comma.
    explicit Covered(int coverOrder, const std::string& coverFields = "",
                     engine::RenderSystem::Mode mode = engine::RenderSystem::Mode::None)
        : UiWorld(mode) {
        const std::string button = widget("Button", {960, 540}, {400, 200},
                                          R"({ "type": "Image", "color": [1, 0, 0, 1] },
                                             { "type": "Button", "onClick": [)" +
                                              clickTo("hit") + "] }");
        // The button spans x 760 to 1160 and the cover x 760 to 960. So (860, 540) lies in both,
        // (1100, 540) in the button alone and (100, 100) in neither.
        const std::string cover =
            widget("Cover", {860, 540}, {200, 300},
                   R"({ "type": "Image", "color": [0, 0, 1, 1])" + coverFields + " }");
        EXPECT_EQ(load(std::string(kGame) + "," + canvas("Below", 0, button) + "," +
                       canvas("Above", coverOrder, cover)),
                  "");
        probe = &get<Probe>("Game");
        // Tests raycast or capture straight after construction, so one frame has to run here
        // first.
        step();
    }
};

}  // namespace

TEST(UiSystem, AHigherCanvasTakesThePressFromTheWidgetsUnderIt) {
    struct Case {
        const char* name;
        int coverOrder;
        std::string coverFields;
        Vec2 at;
        int clicks;
    };
    const Case cases[] = {
        {"under the cover", 5, "", {860, 540}, 0},
        {"beside the cover", 5, "", {1100, 540}, 1},
        {"cover on a lower canvas", -5, "", {860, 540}, 1},
        {"cover that lets the pointer through", 5, R"(, "raycastTarget": false)", {860, 540}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so the hit count starts at 0.
        Covered s(c.coverOrder, c.coverFields);
        s.tap(c.at);
        EXPECT_EQ(s.probe->hits, c.clicks);
    }
}

TEST(UiSystem, HiddenCanvasesNeitherShowNorBlock) {
    Covered s(5);
    EXPECT_EQ(s.ui().raycast({860, 540}), &s.object("Cover"));
    // Switches off only the canvas component; its object stays active. The second part below does
    // the reverse, and enables the component again first so that just one cause is at work.
    s.get<Canvas>("Above").setEnabled(false);
    s.step();
    EXPECT_EQ(s.ui().raycast({860, 540}), &s.object("Button"));
    s.tap({860, 540});
    EXPECT_EQ(s.probe->hits, 1);

    engine::Object& above = s.object("Above");
    above.getComponent<Canvas>()->setEnabled(true);
    above.setActive(false);
    s.step();
    EXPECT_EQ(s.ui().shownCanvases(), (std::vector<Canvas*>{&s.get<Canvas>("Below")}));
    s.tap({860, 540});
    EXPECT_EQ(s.probe->hits, 2);

    above.setActive(true);
    // Unlike the two ways of hiding above, this keeps the canvas in shownCanvases(), hence the
    // count of 2 while the button still gets the tap.
    above.getComponent<Canvas>()->raycasts = false;  // drawn, but the pointer passes through
    s.step();
    EXPECT_EQ(s.ui().shownCanvases().size(), 2u);
    s.tap({860, 540});
    EXPECT_EQ(s.probe->hits, 3);
}

TEST(UiSystem, RaycastAllListsEveryWidgetTopmostFirst) {
    Covered s(5);
    EXPECT_EQ(s.ui().raycastAll({860, 540}),
              (std::vector<engine::Object*>{&s.object("Cover"), &s.object("Button")}));
    // Given a canvas, the search is limited to its widgets: the cover is left out though it lies
    // on top at this point.
    EXPECT_EQ(s.ui().raycastAll({860, 540}, &s.get<Canvas>("Below")),
              (std::vector<engine::Object*>{&s.object("Button")}));
    EXPECT_TRUE(s.ui().raycastAll({100, 100}).empty());
    EXPECT_EQ(s.ui().raycast({100, 100}), nullptr);
}

TEST(UiSystem, ChangingTheSortingOrderAtRunTimeReordersDrawingAndPresses) {
    // Headless instead of the default None, because capture() reads pixels.
    Covered s(5, "", engine::RenderSystem::Mode::Headless);
    Frame f = capture(*s.rs);
    EXPECT_EQ(f.at(860, 540), (Rgba{0, 0, 255, 255})) << "the cover is drawn over the button";
    EXPECT_EQ(f.at(1100, 540), (Rgba{255, 0, 0, 255}));

    // A loading screen drops its canvas below the others once revealed.
    s.get<Canvas>("Above").sortingOrder = -1;
    // -1 is below the button's canvas at 0. The frame lets the new order take effect before the
    // picture and the tap are checked.
    s.step();
    f = capture(*s.rs);
    EXPECT_EQ(f.at(860, 540), (Rgba{255, 0, 0, 255}));
    s.tap({860, 540});
    EXPECT_EQ(s.probe->hits, 1);
}

TEST(UiSystem, TellsInputWhetherAPointerIsOverAWidget) {
    Covered s(5);
    // Both fingers go down and are never lifted, so each is still held when the questions are
    // asked.
    s.push(Kind::Down, {860, 540}, 0);
    s.push(Kind::Down, {100, 100}, 1);
    s.step();
    EXPECT_TRUE(s.input->pointerOverUi(0));
    EXPECT_FALSE(s.input->pointerOverUi(1));
    EXPECT_TRUE(s.input->pointerOverUi(engine::Input::mousePointer)) << "finger 0 drives the mouse";
    EXPECT_FALSE(s.input->pointerOverUi(7)) << "no such finger";
    // Finger 0 is still down where it was. The answer must follow what is shown now, not what lay
    // there when the press began.
    s.object("Below").setActive(false);
    s.object("Above").setActive(false);
    s.step();
    EXPECT_FALSE(s.input->pointerOverUi(0));
}

TEST(UiSystem, AMaskClipsDrawingAndPressesToItsRectangle) {
    UiWorld s(engine::RenderSystem::Mode::Headless);
    // A 200 x 200 mask at (960, 540); inside it a 600-wide red button that
    // sticks out on both sides.
    const std::string inner = widget("Button", {100, 100}, {600, 100},
                                     R"({ "type": "Image", "color": [1, 0, 0, 1] },
                                        { "type": "Button", "onClick": [)" +
                                         clickTo("hit") + "] }");
    // The inner widget is placed from the mask's corner, so its (100, 100) is the mask's centre,
    // (960, 540). The button would span x 660 to 1260, but the mask leaves 860 to 1060: 1150 is
    // inside the button yet clipped, 1000 is inside both.
    const std::string mask =
        widget("Mask", {960, 540}, {200, 200}, R"({ "type": "RectMask" })", inner);
    ASSERT_EQ(s.load(std::string(kGame) + "," + canvas("Canvas", 0, mask)), "");
    s.step();
    Frame f = capture(*s.rs);
    EXPECT_EQ(f.at(960, 540), (Rgba{255, 0, 0, 255}));
    EXPECT_NE(f.at(1150, 540), (Rgba{255, 0, 0, 255})) << "outside the mask nothing shows";
    s.tap({1150, 540});
    EXPECT_EQ(s.get<Probe>("Game").hits, 0);
    s.tap({1000, 540});
    EXPECT_EQ(s.get<Probe>("Game").hits, 1);
}

TEST(UiSystem, DrawsParentsBeforeChildrenAndLaterSiblingsOnTop) {
    UiWorld s(engine::RenderSystem::Mode::Headless);
    const std::string child =
        widget("Child", {50, 50}, {60, 60}, R"({ "type": "Image", "color": [0, 1, 0, 1] })");
    const std::string parent = widget("Parent", {960, 540}, {100, 100},
                                      R"({ "type": "Image", "color": [1, 0, 0, 1] })", child);
    // Along y = 540 the parent covers x 910 to 1010, the child 930 to 990 and the sibling 950 to
    // 1050. So 915 meets the parent alone, 945 parent and child, and 975 all three.
    const std::string sibling =
        widget("Sibling", {1000, 540}, {100, 100}, R"({ "type": "Image", "color": [0, 0, 1, 1] })");
    ASSERT_EQ(s.load(canvas("Canvas", 0, parent + "," + sibling)), "");
    s.step();
    Frame f = capture(*s.rs);
    EXPECT_EQ(f.at(915, 540), (Rgba{255, 0, 0, 255})) << "parent alone";
    EXPECT_EQ(f.at(945, 540), (Rgba{0, 255, 0, 255})) << "child over parent";
    EXPECT_EQ(f.at(975, 540), (Rgba{0, 0, 255, 255})) << "later sibling over both";
    EXPECT_EQ(s.ui().raycast({945, 540}), &s.object("Child"));
    EXPECT_EQ(s.ui().raycast({975, 540}), &s.object("Sibling"));
    // One for each Image; the canvas itself adds none.
    EXPECT_EQ(s.ui().lastDrawnGraphics(), 3);
}
