#include <gtest/gtest.h>

#include <string>

#include "HazardScenes.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/hazards/Moon.h"

using engine::Vec2;

namespace {

// Camera at (3, 2) with half-height 5 on the 16:9 screen: the pointer edges
// are 5 x 16/9 - 0.1 to either side and 5 - 0.1 above and below.
constexpr float edgeX = 5.0f * 16.0f / 9.0f - 0.1f;
constexpr float edgeY = 4.9f;
const Vec2 cam{3, 2};

const char* cameraObject = R"(
      { "name": "Main Camera", "tag": "MainCamera", "position": [3, 2, -10],
        "components": [ { "type": "Camera", "orthographicSize": 5 } ] })";

// A moon like the level's: sprite, circle collider and its pointer as a child.
const char* moonObject = R"(
      { "name": "Moon 1", "tag": "Moon", "position": [3, 2],
        "components": [ { "type": "SpriteRenderer" }, { "type": "CircleCollider", "radius": 0.2 },
                        { "type": "Moon", "moonPositionPointer": "Moon 1/Pointer" } ],
        "children": [ { "name": "Pointer", "position": [0, 0, 4] } ] })";

std::string scene(bool cameraFirst) {
    std::string a = cameraObject, b = moonObject;
    if (!cameraFirst) std::swap(a, b);
    return R"({ "format": 1, "objects": [)" + a + "," + b + "] }";
}

struct MoonScene {
    std::unique_ptr<engine::Game> game;
    engine::Object* moon;
    engine::Object* pointer;
    explicit MoonScene(bool cameraFirst = true)
        : game(hazardstest::loadScene(scene(cameraFirst))),
          moon(&hazardstest::object(*game, "Moon 1")),
          pointer(moon->findChild("Pointer")) {
        // A one-unit dot, so the renderer can tell whether the moon is in view.
        moon->getComponent<engine::SpriteRenderer>()->setSprite(engine::Sprite::softDot());
    }
    void placeMoon(Vec2 p) { moon->transform().setPosition({p.x, p.y, 0}); }
    Vec2 pointerAt() const { return pointer->transform().position().xy(); }
    float pointerTurn() const { return pointer->transform().rotation(); }
    bool trigger() const { return moon->getComponent<engine::CircleCollider>()->isTrigger; }
};

}  // namespace

TEST(Moon, MeasuresTheViewOnCreation) {
    for (bool cameraFirst : {true, false}) {
        // A camera later in the scene than the moon is measured in its first frame.
        SCOPED_TRACE(cameraFirst ? "camera first" : "camera after the moon");
        MoonScene s(cameraFirst);
        s.game->frame();
        const Moon& m = *s.moon->getComponent<Moon>();
        EXPECT_NEAR(m.halfWidth(), edgeX, 1e-4);
        EXPECT_NEAR(m.halfHeight(), edgeY, 1e-4);
    }
}

TEST(Moon, PointerSitsOnTheEdgeTheMoonIsBeyond) {
    struct Case {
        const char* name;
        Vec2 moon;
        Vec2 pointer;
        float turn;
    };
    const Vec2 parked{9999, 9999};
    const Case cases[] = {
        {"inside the view: parked", {4, 3}, parked, 0},
        {"just inside the right edge", {cam.x + edgeX - 0.01f, 2}, parked, 0},
        {"beyond the right edge", {13, 3}, {cam.x + edgeX, 3}, 90},
        {"beyond the left edge", {-7, 1}, {cam.x - edgeX, 1}, 90},
        {"above the top edge", {4, 7.5f}, {4, cam.y + edgeY}, 0},
        {"below the bottom edge", {2, -3.5f}, {2, cam.y - edgeY}, 0},
        {"beyond right and top: side edge, own height", {13, 8}, {cam.x + edgeX, 8}, 90},
        {"beyond left and bottom: side edge, own height", {-7, -4}, {cam.x - edgeX, -4}, 90},
        {"back inside: parked again, no turn", {3, 2}, parked, 0},
    };
    MoonScene s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.placeMoon(c.moon);
        s.game->frame();
        EXPECT_NEAR(s.pointerAt().x, c.pointer.x, 1e-3);
        EXPECT_NEAR(s.pointerAt().y, c.pointer.y, 1e-3);
        EXPECT_FLOAT_EQ(s.pointerTurn(), c.turn);
        EXPECT_FLOAT_EQ(s.pointer->transform().position().z, 0.0f);
    }
}

// The pointer follows the camera: edges are measured from where it is now.
TEST(Moon, PointerFollowsTheCamera) {
    MoonScene s;
    s.placeMoon({20, 3});
    s.game->frame();
    hazardstest::object(*s.game, "Main Camera").transform().translate({2, -1, 0});
    s.game->frame();
    EXPECT_NEAR(s.pointerAt().x, cam.x + 2 + edgeX, 1e-3);
    EXPECT_NEAR(s.pointerAt().y, 3, 1e-3);
}

// Out of sight the moon's collider is a trigger (so it slips through the
// border walls); back in sight it is solid again.
TEST(Moon, ColliderIsATriggerWhileTheMoonIsOffScreen) {
    MoonScene s;
    s.game->frame();
    EXPECT_FALSE(s.trigger());
    EXPECT_EQ(s.pointerAt(), Vec2(9999, 9999));

    s.placeMoon({30, 2});
    s.game->frame();
    EXPECT_TRUE(s.trigger());
    EXPECT_NEAR(s.pointerAt().x, cam.x + edgeX, 1e-3);
    EXPECT_NEAR(s.pointerAt().y, 2, 1e-3);
    EXPECT_FLOAT_EQ(s.pointerTurn(), 90);

    // Still out of sight: no new event, the flag stays.
    s.placeMoon({3, 40});
    s.game->frame();
    EXPECT_TRUE(s.trigger());
    EXPECT_NEAR(s.pointerAt().y, cam.y + edgeY, 1e-3);

    s.placeMoon({4, 2});
    s.game->frame();
    EXPECT_FALSE(s.trigger());
    EXPECT_EQ(s.pointerAt(), Vec2(9999, 9999));
    EXPECT_FLOAT_EQ(s.pointerTurn(), 0);
}

namespace {

// The shipped moon, circling a centre fast enough that a pointer carried by
// the moon would visibly turn and trail within a frame.
std::string circlingMoonScene(Vec2 centre) {
    return std::string(R"({ "format": 1, "objects": [)") + cameraObject + R"(,
      { "name": "Centre", "position": [)" +
           std::to_string(centre.x) + "," + std::to_string(centre.y) + R"(] },
      { "template": "templates/Moon", "name": "Moon 1", "position": [)" +
           std::to_string(centre.x + 1.5f) + "," + std::to_string(centre.y) + R"(],
        "components": [ { "type": "SphericalMovement", "center": "Centre",
                          "rotationSpeedInRadians": 12 } ] } ] })";
}

}  // namespace

// The pointer's place and turn are the ones worked out from the moon's
// position when Moon ran, whatever the moon's circling does afterwards in
// the same frame.
TEST(Moon, ThePointerIsNotCarriedByTheCirclingMoon) {
    struct Case {
        const char* name;
        Vec2 centre;
        bool side;  // beyond a side edge (turned 90) or only the top (not turned)
    };
    const Case cases[] = {
        {"beyond the right edge", {cam.x + edgeX + 4, 2}, true},
        {"beyond the left edge", {cam.x - edgeX - 4, 3}, true},
        {"above the top edge", {4, cam.y + edgeY + 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = hazardstest::loadScene(circlingMoonScene(c.centre));
        engine::Object& moon = hazardstest::object(*game, "Moon 1");
        engine::Ref<engine::Object> pointer = moon.getComponent<Moon>()->moonPositionPointer;
        ASSERT_TRUE(pointer);
        game->frame();  // let go of the pointer, measure the view
        for (int f = 0; f < 30; ++f) {
            const Vec2 m = moon.transform().position().xy();
            game->frame();
            ASSERT_GT(engine::distance(moon.transform().position().xy(), m), 0.1f);
            const Vec2 expected = !c.side              ? Vec2{m.x, cam.y + edgeY}
                                  : c.centre.x > cam.x ? Vec2{cam.x + edgeX, m.y}
                                                       : Vec2{cam.x - edgeX, m.y};
            const engine::Vec3 at = pointer->transform().position();
            EXPECT_NEAR(at.x, expected.x, 1e-4) << "frame " << f;
            EXPECT_FLOAT_EQ(at.y, expected.y) << "frame " << f;
            EXPECT_EQ(at.z, 0.0f);
            EXPECT_EQ(pointer->transform().rotation(), c.side ? 90.0f : 0.0f) << "frame " << f;
        }
    }
}

// Once let go of, the pointer still goes with the moon: hidden while the
// moon is inactive, destroyed with it.
TEST(Moon, ThePointerIsHiddenAndDestroyedWithTheMoon) {
    auto game = hazardstest::loadScene(circlingMoonScene({cam.x + edgeX + 4, 2}));
    engine::Object& moon = hazardstest::object(*game, "Moon 1");
    engine::Ref<engine::Object> pointer = moon.getComponent<Moon>()->moonPositionPointer;
    game->frame();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->parent(), nullptr);
    EXPECT_TRUE(pointer->activeInHierarchy());

    moon.setActive(false);
    EXPECT_FALSE(pointer->activeInHierarchy());
    moon.setActive(true);
    EXPECT_TRUE(pointer->activeInHierarchy());

    game->world().destroy(moon);
    game->frame();
    game->frame();
    EXPECT_FALSE(pointer);
}
