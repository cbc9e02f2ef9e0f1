// The examples the docs show, as the game reads them: the scenes under
// docs/examples/ (copied into the pages by moonwake-docgen) load with the
// game's loader among the game's own templates, and the minimal level of
// docs/writing-a-level.md plays to its finish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/store/Store.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/StarsManager.h"
#include "game/state/FileNames.h"
#include "tests/support/HeadlessGame.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = MOONWAKE_DOC_EXAMPLES;

using testsupport::headlessGame;

// Adds docs/examples/<file> to the scene list; messages name the file.
int addExample(engine::Game& g, const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return g.addSceneText(fs::path(file).replace_extension().string(), text.str());
}

// The intro first, as at app start, so the game manager the screens use
// comes along; then the minimal level.
std::unique_ptr<engine::Game> minimalLevel() {
    auto g = headlessGame();
    testsupport::loadFromIntro(*g, addExample(*g, kExamples / "minimal-level.json"));
    return g;
}

}  // namespace

// An example file no test reads could say anything: each one is a scene or
// a pointer script, and loads.
TEST(DocExamples, EveryFileLoadsWithTheGamesLoader) {
    auto g = headlessGame();
    int files = 0;
    for (const auto& f : fs::recursive_directory_iterator(kExamples)) {
        if (!f.is_regular_file()) continue;
        ++files;
        SCOPED_TRACE(f.path().string());
        std::string err;
        if (f.path().extension() == ".json") {
            EXPECT_TRUE(g->loadScene(addExample(*g, f.path()), err)) << err;
            g->frame();
        } else if (f.path().extension() == ".input") {
            EXPECT_TRUE(engine::ScriptedInput::load(f.path().string(), err)) << err;
        } else {
            ADD_FAILURE() << "not loaded by any test: make it a scene or a pointer script, or "
                             "load it here";
        }
    }
    EXPECT_GE(files, 4);
}

// The page's level, with the page's pointer script: straight through the
// three stars to the finish, inside the camera's walls all the way; the
// level-completed screen then stores the level, its stars and its time.
TEST(DocExamples, TheMinimalLevelIsPlayedToTheFinish) {
    auto g = minimalLevel();
    std::string err;
    auto script = engine::ScriptedInput::load((kExamples / "minimal-level.input").string(), err);
    ASSERT_TRUE(script) << err;
    g->input()->setScript(script);
    engine::World& w = g->world();
    const int scene = w.sceneIndex();
    engine::Object* done = nullptr;
    for (int frame = 0; frame < 300 && !done; ++frame) {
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
    EXPECT_TRUE(w.findAllWithTag("Star").empty()) << "the stars on the way were collected";
    EXPECT_EQ(w.findObjectOfType<StarsManager>()->getNumberOfActiveStars(), 0);
    for (auto& wall : CameraMovement::instance->borders) EXPECT_TRUE(wall->enabled());
    engine::Store& s = engine::store();
    EXPECT_EQ(s.getInt(FileNames::planet(scene)), 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.getInt(FileNames::planetStar(scene, k)), 1) << k;
    EXPECT_EQ(s.getInt(FileNames::currentEP), 3);
    // The start fade started the level clock as it ended, a second in.
    EXPECT_GT(s.getFloat(FileNames::levelTime(scene)), 0.5f);
}

// The same level lost: a swipe up and to the right flies into the asteroid,
// an obstacle by its tag alone, and the game-over screen comes up.
TEST(DocExamples, TheMinimalLevelIsLostOnItsAsteroid) {
    auto g = minimalLevel();
    std::string err;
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
