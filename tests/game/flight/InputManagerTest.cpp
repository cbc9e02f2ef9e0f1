#include "game/flight/InputManager.h"

#include <gtest/gtest.h>

#include "tests/game/flight/FlightScenes.h"

using engine::Vec2;
using Kind = engine::PointerEvent::Kind;

namespace {

// A level without a player, so nothing empties the offset: what one frame
// adds is read straight after it.
// Finger -1 is the mouse's left button.
constexpr int mouse = -1;
struct Step {
    Kind kind;
    Vec2 at;
    int finger;
};
struct Case {
    const char* name;
    std::vector<std::vector<Step>> frames;
    Vec2 direction;  // after the last frame
};

}  // namespace

TEST(InputManager, SwipeOffsetTable) {
    const Case cases[] = {
        {"half a unit adds 0.7", {{{Kind::Down, {0, 0}, 0}}, {{Kind::Move, {0.5f, 0}, 0}}}, {0.7f, 0}},
        {"two units add only 1.12, same way",
         {{{Kind::Down, {0, 0}, 0}}, {{Kind::Move, {0, -2.0f}, 0}}}, {0, -1.12f}},
        {"frames add up while nothing consumes them",
         {{{Kind::Down, {0, 0}, 0}}, {{Kind::Move, {0.5f, 0}, 0}}, {{Kind::Move, {1.0f, 0.5f}, 0}}},
         {1.4f, 0.7f}},
        {"a stationary frame discards the offset",
         {{{Kind::Down, {0, 0}, 0}}, {{Kind::Move, {0.5f, 0}, 0}}, {}}, {0, 0}},
        {"a second finger clears and re-anchors on the first",
         {{{Kind::Down, {0, 0}, 0}},
          {{Kind::Move, {0.5f, 0}, 0}},
          {{Kind::Move, {0.7f, 0}, 0}, {Kind::Down, {3, 3}, 1}}},
         {0, 0}},
        {"the second finger's movement is ignored",
         {{{Kind::Down, {0, 0}, 0}},
          {{Kind::Down, {3, 3}, 1}},
          {{Kind::Move, {0.2f, 0}, 0}, {Kind::Move, {-1, -1}, 1}}},
         {0.28f, 0}},
        {"a lifted finger clears", {{{Kind::Down, {0, 0}, 0}}, {{Kind::Move, {0.5f, 0}, 0}}, {{Kind::Up, {0.5f, 0}, 0}}}, {0, 0}},
        // The mouse steers as the first finger does (the engine makes a held
        // button touch 0): the same offsets, cleared on release.
        {"a mouse drag adds as a finger does",
         {{{Kind::Down, {0, 0}, mouse}}, {{Kind::Move, {0.5f, 0}, mouse}}, {{Kind::Move, {0.5f, 2.5f}, mouse}}},
         {0.7f, 1.12f}},
        {"a mouse held still discards the offset",
         {{{Kind::Down, {0, 0}, mouse}}, {{Kind::Move, {0.5f, 0}, mouse}}, {}}, {0, 0}},
        {"the mouse button's release clears",
         {{{Kind::Down, {0, 0}, mouse}}, {{Kind::Move, {0.5f, 0}, mouse}}, {{Kind::Up, {0.5f, 0}, mouse}}},
         {0, 0}},
        {"a mouse moved with no button adds nothing",
         {{{Kind::Move, {0.5f, 0}, mouse}}, {{Kind::Move, {1.5f, 0}, mouse}}}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = flighttest::makeGame();
        flighttest::loadText(*g, R"({ "format": 1, "objects": [ )" + std::string(flighttest::camera()) +
                                     R"(, { "name": "Input", "components": [ { "type": "InputManager" } ] } ] })");
        g->frame();
        for (const auto& frame : c.frames) {
            for (const auto& s : frame)
                flighttest::push(s.kind, s.at, s.finger < 0 ? 0 : s.finger,
                                 s.finger < 0 ? engine::PointerEvent::Source::Mouse
                                              : engine::PointerEvent::Source::Touch);
            g->frame();
        }
        auto* im = g->world().findObjectOfType<InputManager>();
        ASSERT_NE(im, nullptr);
        EXPECT_EQ(im->movePlayer.size(), 1u) << "only reset without a player";
        EXPECT_NEAR(im->direction().x, c.direction.x, 1e-5f);
        EXPECT_NEAR(im->direction().y, c.direction.y, 1e-5f);
    }
}

// The anchor travels with the camera: a finger held (nearly) still on the
// screen while the camera glides adds (nearly) nothing.
TEST(InputManager, AStillFingerOnAMovingCameraAddsNothing) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, R"({ "format": 1, "objects": [ )" + std::string(flighttest::camera()) +
                                 R"(, { "name": "Input", "components": [ { "type": "InputManager" } ] } ] })");
    engine::Object* cam = g->world().find("Main Camera");
    auto* im = g->world().findObjectOfType<InputManager>();
    ASSERT_NE(im, nullptr);
    // The camera moves 0.1 right every frame (5 units per second); the
    // finger reports moves that differ by a hundredth of a pixel or so.
    for (int frame = 0; frame < 10; ++frame) {
        cam->transform().translate({0.1f, 0, 0});
        if (frame == 3) flighttest::push(Kind::Down, {0, 0});
        if (frame > 3) flighttest::push(Kind::Move, {(frame % 2) ? 0.002f : 0.001f, 0});
        g->frame();
    }
    // Without the camera's share the anchor would lag 0.1 a frame: 0.84.
    EXPECT_LT(std::abs(im->direction().x), 0.01f);
}
