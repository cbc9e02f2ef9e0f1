#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/engine/render/RenderFixtures.h"

using namespace render_test;
using engine::Vec2;
using engine::Vec3;

namespace {

// Counts the visibility events its object receives.
struct VisibilityProbe : engine::Component {
    int becameVisible = 0;
    int becameInvisible = 0;
    void onBecameVisible() override { ++becameVisible; }
    void onBecameInvisible() override { ++becameInvisible; }
};

struct ProbedSprite : RenderWorld {
    engine::SpriteRenderer* sr;
    VisibilityProbe* probe;
    explicit ProbedSprite(engine::RenderSystem::Options o = everyFrame()) : RenderWorld(o) {
        sr = sprite("Moon", solidSprite(200, 200, 200), {0, 0, 0});
        probe = sr->object().addComponent<VisibilityProbe>();
    }
    void moveTo(Vec3 p) {
        sr->object().transform().setPosition(p);
        step();
    }
    void expectCounts(int visible, int invisible) const {
        EXPECT_EQ(probe->becameVisible, visible);
        EXPECT_EQ(probe->becameInvisible, invisible);
    }
};

// Visibility comes from the camera's bounds whether frames are drawn or not:
// drawn every frame, and headless with no frame asked for.
struct DrawingCase {
    const char* what;
    bool everyFrame;
};
const DrawingCase kDrawing[] = {{"every frame drawn", true}, {"no frame drawn", false}};

engine::RenderSystem::Options drawing(const DrawingCase& c) {
    engine::RenderSystem::Options o;
    o.drawEveryFrame = c.everyFrame;
    return o;
}

}  // namespace

TEST(SpriteRenderer, VisibilityEventsFireOncePerChange) {
    for (const DrawingCase& c : kDrawing) {
        SCOPED_TRACE(c.what);
        ProbedSprite s(drawing(c));
        s.step(3);
        s.expectCounts(1, 0);
        EXPECT_TRUE(s.sr->isVisible());
        s.moveTo({20, 0, 0});  // well outside the 17.8 x 10 view
        s.step(3);
        s.expectCounts(1, 1);
        EXPECT_FALSE(s.sr->isVisible());
        s.moveTo({9.2f, 0, 0});  // one unit wide: its left edge 8.7 is inside 8.89
        s.expectCounts(2, 1);
        s.moveTo({9.5f, 0, 0});  // left edge 9.0: just outside
        s.expectCounts(2, 2);
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_EQ(s.rs->readPixels(px, w, h), c.everyFrame);
    }
}

TEST(SpriteRenderer, CameraMotionAlsoChangesVisibility) {
    ProbedSprite s;
    s.step();
    s.camera->object().transform().setPosition({0, 5.4f, -10});  // bottom edge 0.4, sprite top 0.5
    s.step();
    s.expectCounts(1, 0);
    s.camera->object().transform().setPosition({0, 5.6f, -10});  // bottom edge at 0.6
    s.step();
    s.expectCounts(1, 1);
}

// A sprite on an object of nothing but drawables is not checked each frame
// (no one would be told); asked, it answers from the view as it is, and a
// component that comes to hear it starts from there: no event for a change
// it never saw.
TEST(SpriteRenderer, ASpriteNoOneHearsAnswersWhenAskedAndAListenerStartsFromTheView) {
    for (const DrawingCase& c : kDrawing) {
        SCOPED_TRACE(c.what);
        RenderWorld w(drawing(c));
        engine::SpriteRenderer* sr = w.sprite("Bare", solidSprite(200, 200, 200), {0, 0, 0});
        w.step();
        EXPECT_TRUE(sr->isVisible());
        sr->object().transform().setPosition({20, 0, 0});
        w.step();
        EXPECT_FALSE(sr->isVisible());
        sr->setEnabled(false);
        sr->object().transform().setPosition({0, 0, 0});
        w.step();
        EXPECT_FALSE(sr->isVisible()) << "disabled: out of the view";
        sr->setEnabled(true);
        w.step();
        EXPECT_TRUE(sr->isVisible());
        auto* probe = sr->object().addComponent<VisibilityProbe>();
        w.step(2);
        EXPECT_EQ(probe->becameVisible, 0) << "it was in the view already";
        EXPECT_EQ(probe->becameInvisible, 0);
        sr->object().transform().setPosition({20, 0, 0});
        w.step();
        EXPECT_EQ(probe->becameInvisible, 1);
        EXPECT_FALSE(sr->isVisible());
    }
}

TEST(SpriteRenderer, DisablingOrHidingCountsAsLeavingTheView) {
    for (const DrawingCase& c : kDrawing) {
        SCOPED_TRACE(c.what);
        ProbedSprite s(drawing(c));
        s.step();
        s.sr->setEnabled(false);
        s.step(2);
        s.expectCounts(1, 1);
        s.sr->setEnabled(true);
        s.step();
        s.expectCounts(2, 1);
        s.sr->object().setActive(false);
        s.step();
        s.expectCounts(2, 2);
        // No sprite, nothing to see.
        s.sr->object().setActive(true);
        s.sr->sprite = {};
        s.step();
        s.expectCounts(2, 2);
    }
}

TEST(SpriteRenderer, VisibilityFollowsTheTreeAsItChanges) {
    // The render system keeps its own list of drawables between changes to
    // the tree; each kind of change must show in the very next frame.
    ProbedSprite s;
    s.step();
    auto& hidden = s.world.createObject("Hidden");
    hidden.setActive(false);
    VisibilityProbe* late = nullptr;
    engine::SpriteRenderer* lateSprite = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        int visible, invisible;  // the late object's events so far
    };
    const Step steps[] = {
        {"an object made after the first frames",
         [&] {
             lateSprite = s.sprite("Late", solidSprite(1, 1, 1), {1, 0, 0});
             late = lateSprite->object().addComponent<VisibilityProbe>();
         },
         1, 0},
        {"moved under an inactive parent", [&] { lateSprite->object().setParent(&hidden); }, 1, 1},
        {"back to the root", [&] { lateSprite->object().setParent(nullptr); }, 2, 1},
        {"a second sprite on it, then the first one removed",
         [&] {
             lateSprite->object().addComponent<engine::SpriteRenderer>()->setSprite(
                 solidSprite(2, 2, 2));
             s.world.destroy(*lateSprite);
         },
         3, 1},
        {"out of view",
         [&] {
             late->object().transform().setPosition({30, 0, 0});
         },
         3, 2},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        s.step();
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(late->becameVisible, st.visible);
        EXPECT_EQ(late->becameInvisible, st.invisible);
    }
    s.expectCounts(1, 0);  // the first sprite saw none of it
}

TEST(SpriteRenderer, BoundsFollowPivotScaleRotationAndFlip) {
    engine::World world;
    auto& o = world.createObject("S");
    auto* sr = o.addComponent<engine::SpriteRenderer>();
    auto sprite = solidSprite(1, 1, 1, 200);  // 2 x 2 units
    sprite->pivot = {0, 0};                    // bottom-left corner
    sr->setSprite(sprite);
    o.transform().setPosition({1, 1, 0});
    struct Case { const char* what; Vec3 scale; float rotation; bool flipX; Vec2 min, max; };
    const Case cases[] = {
        {"pivot at the corner", {1, 1, 1}, 0, false, {1, 1}, {3, 3}},
        {"scaled", {2, 0.5f, 1}, 0, false, {1, 1}, {5, 2}},
        {"flipped about the pivot", {1, 1, 1}, 0, true, {-1, 1}, {1, 3}},
        {"negative scale mirrors too", {-1, 1, 1}, 0, false, {-1, 1}, {1, 3}},
        {"quarter turn counter-clockwise", {1, 1, 1}, 90, false, {-1, 1}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        o.transform().setLocalScale(c.scale);
        o.transform().setLocalRotation(c.rotation);
        sr->flipX = c.flipX;
        Vec2 mn, mx;
        ASSERT_TRUE(sr->worldBounds(mn, mx));
        EXPECT_NEAR(mn.x, c.min.x, 1e-4);
        EXPECT_NEAR(mn.y, c.min.y, 1e-4);
        EXPECT_NEAR(mx.x, c.max.x, 1e-4);
        EXPECT_NEAR(mx.y, c.max.y, 1e-4);
    }
}

TEST(SpriteRenderer, DrawsTintedFlippedAndRotatedAboutThePivot) {
    RenderWorld w;
    // Left half red, right half blue, 2 x 1 units (216 x 108 logical px).
    std::vector<std::uint8_t> px(200 * 100 * 4);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            std::uint8_t* p = &px[(y * 200 + x) * 4];
            p[0] = x < 100 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 100 ? 0 : 255;
            p[3] = 255;
        }
    auto sprite = engine::Sprite::fromTexture(engine::Texture::fromRGBA(px.data(), 200, 100));
    auto* sr = w.sprite("S", sprite, {0, 0, 0});
    w.step();
    EXPECT_EQ(capture(*w.rs).at(900, 540), (Rgba{255, 0, 0, 255}));
    sr->flipX = true;
    w.step();
    EXPECT_EQ(capture(*w.rs).at(900, 540), (Rgba{0, 0, 255, 255}));
    sr->flipX = false;
    sr->object().transform().setRotation(90);  // left half now below the centre
    w.step();
    Frame f = capture(*w.rs);
    EXPECT_EQ(f.at(960, 480), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(f.at(960, 600), (Rgba{0, 0, 255, 255}));
    sr->object().transform().setRotation(0);
    sr->setColor({1, 1, 1, 0.5f});  // half over a black background
    w.step();
    Rgba half = capture(*w.rs).at(900, 540);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_EQ(half.b, 0);
}

namespace {
// Makes a new sprite object each time it comes into view.
struct Spawner : engine::Component {
    int spawned = 0;
    void onBecameVisible() override {
        auto& o = world().createObject("Spawned");
        o.addComponent<engine::SpriteRenderer>()->setSprite(solidSprite(9, 9, 9, 4));
        ++spawned;
    }
};
}  // namespace

TEST(SpriteRenderer, VisibilityHandlersMayCreateObjects) {
    RenderWorld w;
    for (int i = 0; i < 20; ++i)
        w.sprite("S", solidSprite(1, 1, 1, 4), {0.1f * i, 0, 0})->object().addComponent<Spawner>();
    w.step(3);
    int total = 0;
    for (auto* s : w.world.findObjectsOfType<Spawner>()) total += s->spawned;
    EXPECT_EQ(total, 20);
    EXPECT_EQ(w.world.findObjectsOfType<engine::SpriteRenderer>().size(), 40u);
}

TEST(SpriteRenderer, MovingAParentMovesTheBounds) {
    RenderWorld w;
    auto& parent = w.world.createObject("Player");
    auto& moon = w.world.createObject("Moon", &parent);
    moon.transform().setLocalPosition({1, 0, 0});
    auto* sr = moon.addComponent<engine::SpriteRenderer>();
    sr->setSprite(solidSprite(5, 5, 5));
    auto* probe = moon.addComponent<VisibilityProbe>();
    w.step();
    EXPECT_EQ(probe->becameVisible, 1);
    parent.transform().setPosition({30, 0, 0});
    w.step();
    EXPECT_EQ(probe->becameInvisible, 1);
    Vec2 mn, mx;
    ASSERT_TRUE(sr->worldBounds(mn, mx));
    EXPECT_NEAR(mn.x, 30.5f, 1e-4);
    moon.setParent(nullptr, false);  // keeps the local position (1, 0): back in view
    w.step();
    EXPECT_EQ(probe->becameVisible, 2);
}

// A camera zoomed in past any sense (the mutation run found a 1e-45
// orthographic size in a scene) maps sprites billions of pixels across: they
// draw nothing instead of overflowing the rows they are cut into, and the
// frame goes on. Sanitizer builds check the arithmetic.
TEST(SpriteRendererReach, QuadsFarBeyondTheWindowDrawNothing) {
    for (float size : {1e-45f, 1e-30f, 1e-9f}) {
        SCOPED_TRACE(size);
        RenderWorld w;
        w.camera->orthographicSize = size;
        w.sprite("Near", solidSprite(255, 0, 0), {0, 0, 0});
        w.sprite("Far", solidSprite(0, 255, 0), {1e6f, -1e6f, 0});
        w.sprite("Turned", solidSprite(0, 0, 255), {3, 4, 0})->object().transform().setRotation(30);
        w.step(2);
        Frame f = capture(*w.rs);
        EXPECT_EQ(f.at(10, 10), f.at(1900, 1000)) << "one background colour, no sprite";
    }
}
