#include "game/flight/InputManager.h"

#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"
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

// The keys and a pad's left stick drag as a finger would, from the screen's
// centre at a brisk 1080 logical pixels a second times the deflection: at
// 0.02 s a frame and 100 pixels a unit, one full frame adds 0.216 x 1.4.
TEST(InputManager, KeysAndStickSteerTable) {
    constexpr float full = 0.216f * 1.4f;
    constexpr float diag = full * 0.70710678f;
    struct KeyCase {
        const char* name;
        const char* script;  // docs/input-script.md, frame 0 is the first frame run
        int frames;
        Vec2 direction;
        float timeScale = 1.0f;
    };
    const KeyCase cases[] = {
        {"the right arrow", "0 keydown right", 1, {full, 0}},
        {"D is right too", "0 keydown d", 1, {full, 0}},
        {"left and up: a diagonal as long as one key", "0 keydown left\n0 keydown up", 1, {-diag, diag}},
        {"W and the up arrow count once", "0 keydown w\n0 keydown up", 1, {0, full}},
        {"S and the down arrow count once", "0 keydown s\n0 keydown down", 1, {0, -full}},
        {"left and right cancel", "0 keydown a\n0 keydown right", 1, {0, 0}},
        {"frames add up while nothing consumes them", "0 keydown left", 3, {-3 * full, 0}},
        {"letting go clears, as a lifted finger does", "0 key right 2", 3, {0, 0}},
        {"the stick pushed all the way", "0 stick 1 0", 1, {full, 0}},
        {"the stick down", "0 stick 0 -1", 1, {0, -full}},
        {"the stick at 0.6: half a deflection past the dead zone", "0 stick 0.6 0", 1, {full / 2, 0}},
        {"the stick inside the dead zone: nothing", "0 stick 0.15 0.1", 1, {0, 0}},
        {"the stick into a corner is no longer than a full deflection", "0 stick -1 1", 1, {-diag, diag}},
        {"a second pad's stick", "0 connect 0\n0 stick 0 1 1", 1, {0, full}},
        {"a stick and a key together stay one full deflection", "0 stick 1 0\n0 keydown d", 1, {full, 0}},
        {"a pad unplugged lets go of its stick", "0 stick 1 0\n1 disconnect", 2, {0, 0}},
        {"the stick back to the centre clears", "0 stick 1 0\n1 stick 0 0", 2, {0, 0}},
        {"a finger on the screen wins over the keys",
         "0 keydown right\n0 down 960 540\n1 move 1010 540", 2, {0.7f, 0}},
        {"paused, the keys add nothing", "0 keydown right", 2, {0, 0}, 0.0f},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = flighttest::makeGame();
        flighttest::loadText(*g, R"({ "format": 1, "objects": [ )" + std::string(flighttest::camera()) +
                                     R"(, { "name": "Input", "components": [ { "type": "InputManager" } ] } ] })");
        g->frame();
        g->world().time().timeScale = c.timeScale;
        std::string err;
        auto script = engine::ScriptedInput::parse(c.script, "keys", err);
        ASSERT_TRUE(script) << err;
        g->input()->setScript(script);
        g->frames(c.frames);
        auto* im = g->world().findObjectOfType<InputManager>();
        ASSERT_NE(im, nullptr);
        EXPECT_NEAR(im->direction().x, c.direction.x, 1e-5f);
        EXPECT_NEAR(im->direction().y, c.direction.y, 1e-5f);
    }
}

// In a level the keys steer the player's object: held right for half a
// second it goes right, as far as the same drag at the brisk speed takes it.
TEST(InputManager, TheKeysSteerThePlayerAsABriskDragDoes) {
    auto run = [](const std::string& input) {
        auto g = flighttest::makeGame();
        flighttest::loadText(*g, flighttest::level({}));
        std::string err;
        auto script = engine::ScriptedInput::parse(input, "steer", err);
        EXPECT_TRUE(script) << err;
        g->input()->setScript(script);
        g->frames(60);
        return g->world().findWithTag("Player")->transform().position();
    };
    // 25 frames of 0.02 s at 1080 pixels a second: 540 pixels.
    const engine::Vec3 keys = run("5 key right 25\n");
    const engine::Vec3 drag = run("5 drag 25 700 540 1240 540\n");
    EXPECT_GT(keys.x, 3.0f);
    EXPECT_NEAR(keys.x, drag.x, 0.05f);
    EXPECT_NEAR(keys.y, drag.y, 0.05f);
}
