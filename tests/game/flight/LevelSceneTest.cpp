// The first level (scene 2) as a player meets it: loaded headless from the
// real content, played with scripted drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "engine/store/Store.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/StarsManager.h"
#include "game/screens/InGameCanvas.h"
#include "game/state/GameManager.h"
#include "tests/fakes/FakeVibration.h"
#include "tests/support/FirstLevelRoute.h"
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

// Scene 0 first, as at app start, then the level: the game manager made
// by scene 0 comes along.
std::unique_ptr<engine::Game> openFromIntro() {
    auto g = flighttest::makeGame(1.0f / 60.0f);
    testsupport::loadFromIntro(*g, kLevel);
    return g;
}

const GameManager::Sound* soundNamed(const GameManager& gm, const std::string& name) {
    for (const auto& s : gm.sounds)
        if (s.name == name) return &s;
    return nullptr;
}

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
    // The screens are there and off.
    for (const char* screen : {"gameOverCanvas", "levelCompletedCanvas"}) {
        bool found = false;
        w.walk(true, [&](engine::Object& o) {
            if (o.name() == screen) found = !o.activeSelf();
            return true;
        });
        EXPECT_TRUE(found) << screen;
    }
    // The start fade goes after 2 seconds; its animation's end has started
    // the level clock by then.
    EXPECT_NE(w.find("Start Fade"), nullptr);
    auto* hud = w.findObjectOfType<InGameCanvas>();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->countTime);
    g->frames(105);
    EXPECT_EQ(w.find("Start Fade"), nullptr);
    EXPECT_TRUE(hud->countTime);
}

// The spike mine heads for its lower end first, covering 0.9 of the
// remaining way per second (0.018 a frame); the rock circles its centre
// counter-clockwise at 1.1 radians per second, radius 2.
// What the process has mapped, one line per mapping.
std::string mappedFiles() {
    std::ifstream in("/proc/self/maps");
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// FFmpeg, SDL_mixer and SDL_image together bring over a hundred shared
// objects, SDL and SDL_ttf fifty more: a level's start, with its sounds,
// pictures and texts, needs none of them until something is drawn.
TEST(LevelScene, StartsWithoutTheVideoMusicOrImageLibraries) {
    auto g = openLevel();
    g->frames(2);
    const std::string maps = mappedFiles();
    ASSERT_NE(maps.find("libbox2d"), std::string::npos) << "the maps cannot be read";
    for (const char* lib : {"libavformat", "libavcodec", "libSDL2_mixer", "libSDL2_image",
                            "libSDL2-2.0", "libSDL2_ttf"})
        EXPECT_EQ(maps.find(lib), std::string::npos) << lib;
}

// Copies are made from a compiled form; a template whose components could
// not be replayed would quietly fall back to walking its JSON per copy.
TEST(LevelScene, EveryTemplateOfTheGameIsCompiled) {
    auto g = openLevel();
    int seen = 0;
    for (const auto& f :
         std::filesystem::directory_iterator(std::string(MOONWAKE_CONTENT_DIR) + "/templates")) {
        if (f.path().extension() != ".json") continue;
        const std::string name = "templates/" + f.path().stem().string();
        SCOPED_TRACE(name);
        std::string err;
        auto data = engine::Assets::instance().load("template", name, err);
        ASSERT_TRUE(data) << err;
        const engine::CompiledTemplate* compiled =
            static_cast<engine::Template*>(data.get())->compiled();
        ASSERT_NE(compiled, nullptr);
        // Whether its fields replay shows when a copy is made.
        engine::Object* copy = compiled->build(g->world(), nullptr);
        EXPECT_NE(copy, nullptr) << "its components' fields do not replay";
        if (copy) g->world().destroyImmediate(*copy);
        ++seen;
    }
    EXPECT_GE(seen, 5);
}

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
    g->frames(149);
    g->drawNextFrame();
    g->frame();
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

// The intro's manager lives on into the level: the player shows the stored
// skin and, destroyed, explodes with that skin's own effect, with the
// manager's explosion sound and a 150 ms vibration.
TEST(LevelScene, TheIntroManagerBringsTheSkinsLookAndEffectIntoTheLevel) {
    fakes::FakeVibration vibration;
    auto g = flighttest::makeGame(1.0f / 60.0f);
    engine::store().setInt("csI", 5);
    std::string err;
    ASSERT_TRUE(g->loadScene(0, err)) << err;
    g->frame();
    GameManager* gm = GameManager::get();
    ASSERT_NE(gm, nullptr);
    ASSERT_GT(gm->skins.size(), 5u);
    // Skin 5 gets an effect no level names, so the copy shows where it came from.
    engine::Asset<engine::Template> own;
    own.path = "templates/TeleportEffect";
    own.data = engine::Assets::instance().load("template", own.path, err);
    ASSERT_TRUE(own) << err;
    gm->skins[5].particleEffect = own;

    ASSERT_TRUE(g->loadScene(kLevel, err)) << err;
    g->frame();
    EXPECT_EQ(GameManager::get(), gm);
    EXPECT_TRUE(gm->object().persistent());
    EXPECT_EQ(gm->currentIndex(), kLevel);
    EXPECT_EQ(g->world().findObjectsOfType<GameManager>(true).size(), 1u);
    auto* pm = g->world().findObjectOfType<PlayerMovement>();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->object().getComponent<engine::SpriteRenderer>()->getSprite().path,
              "art/player/skin_5");
    EXPECT_EQ(pm->effectPrefabForPlanet.path, "templates/TeleportEffect");

    // Straight up and right into the rust planet.
    script(*g, "0 drag 20 900 400 1300 750\n");
    // The effect appears where the contact stopped the planet, somewhere in
    // the physics step after the last frame seen: no further from that
    // frame's place than one step of travel (a 1/60 s frame holds at most
    // one 0.02 s step, so the longest frame's travel is the longest step's).
    engine::Vec2 last = pm->transform().position().xy();
    float longestStep = 0.0f;
    for (int i = 0; i < 120 && g->world().find("Player"); ++i) {
        const engine::Vec2 now = g->world().find("Player")->transform().position().xy();
        longestStep = std::max(longestStep, engine::distance(now, last));
        last = now;
        g->frame();
    }
    ASSERT_EQ(g->world().find("Player"), nullptr) << "the planet is an obstacle";
    EXPECT_TRUE(g->world().find("gameOverCanvas"));
    EXPECT_EQ(flighttest::countNamed(g->world(), "PlanetExplosion"), 0);
    EXPECT_EQ(flighttest::countNamed(g->world(), "MoonExplosion"), 2);
    int own_effects = 0;
    g->world().walk(false, [&](engine::Object& o) {
        if (o.name() == "TeleportEffect") {
            ++own_effects;
            EXPECT_LE(engine::distance(o.transform().position().xy(), last), longestStep);
        }
        return true;
    });
    EXPECT_EQ(own_effects, 1);
    const GameManager::Sound* explosion = soundNamed(*gm, "Explosion");
    ASSERT_TRUE(explosion && explosion->AS);
    EXPECT_TRUE(explosion->AS->isPlaying());
    EXPECT_EQ(vibration.calls, std::vector<int>{150});
}

// The level can be won: the scripted route reaches the finish with all three
// stars, through the teleport; the completion stores the level, the three
// star keys and 3 EP.
TEST(LevelScene, TheFirstLevelCanBeFinishedWithAllItsStars) {
    auto g = openFromIntro();
    GameManager* gm = GameManager::get();
    ASSERT_NE(gm, nullptr);
    script(*g, testsupport::kFirstLevelWin);
    auto wallsOn = [] {
        for (auto& b : CameraMovement::instance->borders)
            if (!b->enabled()) return false;
        return true;
    };
    engine::Object* cam = g->world().find("Main Camera");
    ASSERT_NE(cam, nullptr);
    int teleportedAt = -1;
    int wallsBackAt = -1;
    engine::Object* done = nullptr;
    for (int i = 0; i < 360 && !done; ++i) {
        g->frame();
        engine::Object* player = g->world().find("Player");
        ASSERT_NE(player, nullptr) << "destroyed at frame " << i;
        const engine::Vec3 at = player->transform().position();
        if (at.x > 33.0f && teleportedAt < 0) {
            teleportedAt = i;
            EXPECT_FALSE(wallsOn()) << "a teleport switches the walls off";
        }
        if (teleportedAt >= 0 && wallsBackAt < 0 && wallsOn()) wallsBackAt = i;
        // While the walls are on they keep the player in the view.
        if (wallsOn()) {
            const engine::Vec3 c = cam->transform().position();
            ASSERT_LT(std::abs(at.x - c.x), 9.6f) << "left the view at frame " << i;
            ASSERT_LT(std::abs(at.y - c.y), 5.4f) << "left the view at frame " << i;
        }
        done = g->world().find("levelCompletedCanvas");
    }
    ASSERT_NE(done, nullptr) << "the finish was not reached";
    ASSERT_GE(teleportedAt, 0) << "never teleported";
    // The exit lies beyond the camera's trigger area when the player comes
    // through, so the player enters the area as the camera catches up, and
    // the walls are back on within a second.
    ASSERT_GE(wallsBackAt, 0) << "the walls stayed off";
    EXPECT_LT(wallsBackAt - teleportedAt, 60);
    auto* stars = g->world().findObjectOfType<StarsManager>();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getNumberOfActiveStars(), 0);
    // The level-completed screen takes the player's controller away and
    // pulls the object into the finish.
    EXPECT_EQ(g->world().findObjectOfType<PlayerMovement>(), nullptr);
    const GameManager::Sound* finish = soundNamed(*gm, "Finish");
    ASSERT_TRUE(finish && finish->AS);
    EXPECT_TRUE(finish->AS->isPlaying());

    // The level-completed screen has stored the completion and paid the stars.
    EXPECT_EQ(engine::store().getInt("planet2"), 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(engine::store().getInt("planet2star" + std::to_string(k)), 1) << k;
    EXPECT_EQ(engine::store().getInt("cEP"), 3);
}

// The game-over screen restarts the level two seconds after the player is
// destroyed, behind a second of cover, so the level can be played again and
// again.
TEST(LevelScene, ALostRunStartsTheLevelAgainAfterTwoSecondsAndTheCover) {
    auto g = openLevel();
    g->frames(5);
    auto* pm = g->world().findObjectOfType<PlayerMovement>();
    ASSERT_NE(pm, nullptr);
    pm->endGame();
    g->frames(145);  // 2.9 s of 0.02 s frames
    EXPECT_EQ(g->world().findObjectOfType<PlayerMovement>(), nullptr);
    EXPECT_NE(g->world().find("gameOverCanvas"), nullptr);
    g->frames(10);
    EXPECT_NE(g->world().findObjectOfType<PlayerMovement>(), nullptr) << "the level was not restarted";
    EXPECT_EQ(g->world().find("gameOverCanvas"), nullptr);
    EXPECT_EQ(g->world().sceneIndex(), kLevel);
}

// The background layers move by depth x the frame's duration of the camera's
// movement, so at a low frame rate the deepest ones nearly keep pace with it.
// Whatever the frame rate, the tiled layers still fill the view while the
// camera crosses the level and comes back.
TEST(LevelScene, TheBackdropFillsTheViewAtAnyFrameRate) {
    for (float fps : {144.0f, 60.0f, 30.0f}) {
        SCOPED_TRACE(fps);
        auto g = flighttest::makeGame(1.0f / fps);
        std::string err;
        ASSERT_TRUE(g->loadScene(kLevel, err)) << err;
        g->frame();
        // The test moves the camera itself; how fast does not matter, as
        // each frame moves a layer in proportion to the camera's step.
        CameraMovement::instance->setEnabled(false);
        engine::Object* cam = g->world().find("Main Camera");
        ASSERT_NE(cam, nullptr);
        const float left = CameraMovement::instance->xLeftBorder;
        const float right = CameraMovement::instance->xRightBorder;
        const float step = 80.0f / fps;
        float x = cam->transform().position().x;
        int dir = 1;
        for (int i = 0; i < 4000 && !(dir < 0 && x <= left); ++i) {
            x = std::clamp(x + dir * step, left, right);
            if (x >= right) dir = -1;
            engine::Vec3 c = cam->transform().position();
            cam->transform().setPosition({x, c.y, c.z});
            g->frame();
            for (const char* name : {"BG Space", "BG Stars Far", "BG Stars Mid", "BG Stars Near"}) {
                engine::Object* layer = g->world().find(name);
                ASSERT_NE(layer, nullptr) << name;
                float lo = 1e9f, hi = -1e9f;
                for (std::size_t t = 0; t < layer->childCount(); ++t) {
                    engine::Vec2 mn, mx;
                    ASSERT_TRUE(layer->child(t)->getComponent<engine::SpriteRenderer>()->worldBounds(mn, mx));
                    lo = std::min(lo, mn.x);
                    hi = std::max(hi, mx.x);
                }
                ASSERT_LE(lo, x - 9.6f) << name << " leaves the left of the view open, camera at " << x;
                ASSERT_GE(hi, x + 9.6f) << name << " leaves the right of the view open, camera at " << x;
            }
        }
        EXPECT_EQ(dir, -1) << "crossed the level";
    }
}
