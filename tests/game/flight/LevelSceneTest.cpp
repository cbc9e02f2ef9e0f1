// The first level (scene 2) as a player meets it: loaded headless from the
// real content, played with scripted drags.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/StarsManager.h"
#include "tests/game/flight/FlightScenes.h"

namespace {

constexpr int kLevel = 2;

std::unique_ptr<engine::Game> openLevel() {
    auto g = flighttest::makeGame();
    std::string err;
    EXPECT_TRUE(g->loadScene(kLevel, err)) << err;
    return g;
}

// Two swipes right that carry the player past the first star.
const char* kPlay = R"(
10 drag 30 600 540 1000 560
60 drag 30 600 560 800 540
)";

void script(engine::Game& g, const char* text) {
    std::string err;
    auto s = engine::ScriptedInput::parse(text, "play", err);
    ASSERT_TRUE(s) << err;
    g.input()->setScript(s);
}

// Distinct colours (4 bits a channel) in a square of the last frame around a
// world point.
int coloursAround(engine::Game& g, engine::Vec2 world, int half) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!g.renderer()->readPixels(rgba, w, h)) return 0;
    const engine::Vec3 s = engine::Camera::main()->worldToScreen(engine::Vec3(world.x, world.y, 0));
    const int cx = static_cast<int>(s.x * w / 1920.0f);
    const int cy = h - 1 - static_cast<int>(s.y * h / 1080.0f);
    std::set<int> seen;
    for (int y = std::max(0, cy - half); y < std::min(h, cy + half); ++y)
        for (int x = std::max(0, cx - half); x < std::min(w, cx + half); ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    return static_cast<int>(seen.size());
}

}  // namespace

TEST(LevelScene, IsBuiltAsALevel) {
    auto g = openLevel();
    g->frame();
    engine::World& w = g->world();
    ASSERT_NE(w.findWithTag("Player"), nullptr);
    EXPECT_EQ(w.findWithTag("Player")->childCount(), 2u) << "two moons";
    EXPECT_EQ(w.findAllWithTag("Moon").size(), 2u);
    EXPECT_NE(w.findWithTag("End"), nullptr);
    EXPECT_EQ(w.findAllWithTag("Star").size(), 3u);
    EXPECT_GE(w.findAllWithTag("Obstacle").size(), 8u);
    EXPECT_EQ(w.findObjectsOfType<StarsManager>().size(), 1u);
    ASSERT_NE(CameraMovement::instance.get(), nullptr);
    EXPECT_EQ(CameraMovement::instance->object().tag(), "MainCamera");
    EXPECT_EQ(CameraMovement::instance->borders.size(), 4u);
    // The stand-in screens are there and off.
    for (const char* screen : {"gameOverCanvas", "levelCompletedCanvas"}) {
        bool found = false;
        w.walk(true, [&](engine::Object& o) {
            if (o.name() == screen) found = !o.activeSelf();
            return true;
        });
        EXPECT_TRUE(found) << screen;
    }
    // The start fade goes after 2 seconds.
    EXPECT_NE(w.find("Start Fade"), nullptr);
    g->frames(105);
    EXPECT_EQ(w.find("Start Fade"), nullptr);
}

// The spike mine heads for its lower end first, covering 0.9 of the
// remaining way per second (0.018 a frame); the rock circles its centre
// counter-clockwise at 1.1 radians per second, radius 2.
TEST(LevelScene, MoversAreWhereTheirLawsPutThemAfterTwoSeconds) {
    auto g = openLevel();
    g->frames(100);
    engine::Object* mine = g->world().find("Spike Mine");
    engine::Object* rock = g->world().find("Orbiting Rock");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(rock, nullptr);
    const float mineY = -3.6f + (3.2f + 3.6f) * std::pow(1.0f - 0.9f * 0.02f, 100.0f);
    EXPECT_NEAR(mine->transform().position().x, 9.5f, 1e-5f);
    EXPECT_NEAR(mine->transform().position().y, mineY, 1e-3f);
    const float angle = 1.1f * 2.0f;
    EXPECT_NEAR(rock->transform().position().x, 20.0f + 2.0f * std::cos(angle), 2e-3f);
    EXPECT_NEAR(rock->transform().position().y, 2.2f + 2.0f * std::sin(angle), 2e-3f);
}

TEST(LevelScene, ScriptedPlayCollectsTheFirstStarWithTheCameraInsideItsBorders) {
    auto g = openLevel();
    script(*g, kPlay);
    engine::Object* cam = g->world().find("Main Camera");
    ASSERT_NE(cam, nullptr);
    const float y0 = cam->transform().position().y;
    for (int i = 0; i < 150; ++i) {
        g->frame();
        const engine::Vec3 c = cam->transform().position();
        ASSERT_GE(c.x, -0.8f - 1e-4f);
        ASSERT_LE(c.x, 31.5f + 1e-4f);
        ASSERT_EQ(c.y, y0);
    }
    auto* pm = g->world().findObjectOfType<PlayerMovement>();
    ASSERT_NE(pm, nullptr) << "still flying";
    EXPECT_GT(pm->transform().position().x, 1.0f);
    EXPECT_EQ(g->world().find("Star 1"), nullptr) << "collected on the way";
    EXPECT_GT(cam->transform().position().x, -0.5f) << "the camera followed";
}

TEST(LevelScene, AScreenshotAfterAFewSecondsShowsThePlayerPlanetsAndBackground) {
    auto g = openLevel();
    script(*g, kPlay);
    g->frames(150);
    auto* pm = g->world().findObjectOfType<PlayerMovement>();
    ASSERT_NE(pm, nullptr);
    // The player's planet and the first gravity planet are drawn in many
    // shades; so is the star field behind them.
    EXPECT_GT(coloursAround(*g, pm->transform().position().xy(), 30), 40);
    EXPECT_GT(coloursAround(*g, g->world().find("Planet Rust")->transform().position().xy(), 60), 60);
    EXPECT_GT(coloursAround(*g, {5.0f, -2.0f}, 200), 20);
    std::string err;
    EXPECT_TRUE(g->screenshot(::testing::TempDir() + "level_01.png", err)) << err;
}
