// The examples the docs show (docs/examples/, copied into the pages by
// moonwake-docgen) as the game reads them: every file loads with the real
// loader, and the minimal level of docs/writing-a-level.md plays to its
// finish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/StarsManager.h"
#include "game/registerGame.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = MOONWAKE_DOC_EXAMPLES;

// The game as `moonwake --headless --content docs/examples` runs it.
std::unique_ptr<engine::Game> examplesGame() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Game::setRegistration(registerGame);
    engine::GameOptions o;
    o.contentDir = kExamples.string();
    o.memoryStore = true;
    o.quiet = true;
    auto g = std::make_unique<engine::Game>(o);
    std::string err;
    EXPECT_TRUE(g->init(err)) << err;
    return g;
}

int sceneIndex(engine::Game& g, const std::string& name) {
    const int i = g.scenes().indexOf(name);
    EXPECT_GE(i, 0) << "no scene \"" << name << "\" in docs/examples/scenes/manifest.json";
    return i;
}

void playScript(engine::Game& g, const fs::path& file) {
    std::string err;
    auto script = engine::ScriptedInput::load(file.string(), err);
    ASSERT_TRUE(script) << err;
    g.input()->setScript(script);
}

}  // namespace

// An example file no test reads could say anything: each one is a scene in
// the examples' scene list, a template, or a pointer script, and loads.
TEST(DocExamples, EveryFileLoadsWithTheGamesLoader) {
    auto g = examplesGame();
    std::set<std::string> listed;
    for (const auto& e : g->scenes().entries()) {
        listed.insert(fs::path(e.file).filename().string());
        std::string err;
        EXPECT_TRUE(g->loadScene(e.index, err)) << err;
        g->frame();
    }
    int files = 0;
    for (const auto& f : fs::recursive_directory_iterator(kExamples)) {
        if (!f.is_regular_file()) continue;
        ++files;
        const fs::path rel = fs::relative(f.path(), kExamples);
        const std::string top = rel.begin()->string();
        std::string err;
        if (rel == "scenes/manifest.json") continue;  // read by Game::init
        if (top == "scenes" && rel.extension() == ".json") {
            EXPECT_TRUE(listed.count(rel.filename().string()))
                << rel << " is not in docs/examples/scenes/manifest.json";
        } else if (top == "templates" && rel.extension() == ".json") {
            const std::string path = fs::path(rel).replace_extension().generic_string();
            EXPECT_TRUE(engine::Assets::instance().load("template", path, err)) << err;
        } else if (rel.extension() == ".input") {
            EXPECT_TRUE(engine::ScriptedInput::load(f.path().string(), err)) << err;
        } else {
            ADD_FAILURE() << "docs/examples/" << rel.generic_string()
                          << " is not loaded by any test: make it a scene, a template or a "
                             "pointer script, or load it here";
        }
    }
    EXPECT_GE(files, 5);
}

// The page's level, with the page's pointer script: straight through the
// star to the finish, inside the camera's walls all the way.
TEST(DocExamples, TheMinimalLevelIsPlayedToTheFinish) {
    auto g = examplesGame();
    std::string err;
    ASSERT_TRUE(g->loadScene(sceneIndex(*g, "Minimal Level"), err)) << err;
    playScript(*g, kExamples / "minimal-level.input");
    engine::World& w = g->world();
    engine::Object* done = nullptr;
    int frame = 0;
    for (; frame < 300 && !done; ++frame) {
        g->frame();
        engine::Object* player = w.find("Player");
        ASSERT_NE(player, nullptr) << "destroyed at frame " << frame;
        const engine::Vec3 at = player->transform().position();
        const engine::Vec3 cam = w.find("Main Camera")->transform().position();
        ASSERT_LT(std::abs(at.x - cam.x), 9.6f) << "left the view at frame " << frame;
        done = w.find("levelCompletedCanvas");
    }
    ASSERT_NE(done, nullptr) << "the finish was not reached";
    EXPECT_EQ(w.find("gameOverCanvas"), nullptr);
    EXPECT_EQ(w.find("Star 1"), nullptr) << "the star on the way was collected";
    EXPECT_EQ(w.findObjectOfType<StarsManager>()->getNumberOfActiveStars(), 0);
    EXPECT_FALSE(w.findObjectOfType<PlayerMovement>()->canMove()) << "the finish stops the player";
    for (auto& wall : CameraMovement::instance->borders) EXPECT_TRUE(wall->enabled());
    // The stand-in completion screen starts the level again after 3 seconds.
    g->frames(200);
    EXPECT_EQ(w.find("levelCompletedCanvas"), nullptr);
    EXPECT_NE(w.find("Star 1"), nullptr);
}

// The same level lost: a swipe up and to the right flies into the asteroid,
// which is an obstacle by its tag alone.
TEST(DocExamples, TheMinimalLevelIsLostOnItsAsteroid) {
    auto g = examplesGame();
    std::string err;
    ASSERT_TRUE(g->loadScene(sceneIndex(*g, "Minimal Level"), err)) << err;
    auto script = engine::ScriptedInput::parse(
        "10 drag 20 700 400 1100 542\n"
        "40 drag 20 700 400 1100 542\n",
        "into the asteroid", err);
    ASSERT_TRUE(script) << err;
    g->input()->setScript(script);
    engine::World& w = g->world();
    for (int i = 0; i < 200 && w.find("Player"); ++i) g->frame();
    EXPECT_EQ(w.find("Player"), nullptr) << "the asteroid destroys the player";
    EXPECT_NE(w.find("gameOverCanvas"), nullptr);
    EXPECT_EQ(w.find("levelCompletedCanvas"), nullptr);
}
