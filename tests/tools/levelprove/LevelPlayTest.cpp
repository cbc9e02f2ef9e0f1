// The level prover's checks and plays, on the minimal level of the docs and
// on copies of it with one part missing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/app/Game.h"
#include "engine/input/ScriptedInput.h"
#include "tests/game/flight/FlightScenes.h"
#include "tools/levelplay/LevelPlay.h"

namespace {

std::string minimalLevel() {
    std::ifstream in(std::string(MOONWAKE_SOURCE_DIR) + "/docs/examples/minimal-level.json");
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::shared_ptr<engine::ScriptedInput> script(const std::string& text) {
    std::string err;
    auto s = engine::ScriptedInput::parse(text, "play", err);
    EXPECT_TRUE(s) << err;
    return s;
}

// Plays the minimal level at the game's own 60 frames a second.
struct Played {
    bool finished, destroyed;
    int stars, frames;
    float closest;
    std::string nearest;
};
Played play(const std::string& input, int frames = 400) {
    auto g = flighttest::makeGame(1.0f / 60.0f);
    flighttest::loadText(*g, minimalLevel());
    levelplay::Run run(*g, script(input));
    while (run.frame() < frames && run.step()) {
    }
    return {run.finished(), run.destroyed(), run.stars(), run.frame(), run.closestApproach(), run.closestObstacle()};
}

}  // namespace

TEST(LevelPlay, ACompleteLevelHasNoProblems) {
    auto g = flighttest::makeGame();
    flighttest::loadText(*g, minimalLevel());
    EXPECT_EQ(levelplay::levelProblems(g->world()), std::vector<std::string>{});
}

// Each part a level needs, taken away from the minimal level, is named.
TEST(LevelPlay, EachMissingPartOfALevelIsNamed) {
    const std::string level = minimalLevel();
    struct Case {
        std::string from, to, problem;
    } cases[] = {
        {R"("stars": ["Star 1", "Star 2", "Star 3"])", R"("stars": ["Star 1", "Star 2"])",
         "the StarsManager lists 2 stars, not 3"},
        {R"("stars": ["Star 1", "Star 2", "Star 3"])", R"("stars": ["Star 1", "Star 2"])",
         "the star \"Star 3\" is not in the StarsManager's list"},
        {R"("template": "templates/Finish")", R"("template": "templates/Asteroid")",
         "no finish: an object tagged \"End\""},
        {R"("target": "Player", )", "", "the camera's target is not the player"},
        {R"("xRightBorder": 8)", R"("xRightBorder": -5)",
         "the camera's xLeftBorder is not left of its xRightBorder"},
        {R"("xRightBorder": 8)", R"("xRightBorder": 2)", "\"Finish\" lies outside what the camera can show"},
        {R"({ "name": "Screens", "template": "templates/LevelScreens" },)", "",
         "no screens: no InGameCanvas (templates/LevelScreens)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        auto g = flighttest::makeGame();
        const std::string text = replaced(level, c.from, c.to);
        const int index = g->addSceneText("Broken", text);
        std::string err;
        if (!g->loadScene(index, err)) {
            // Without the screens the player's references do not resolve:
            // the loader refuses the level before the prover sees it.
            EXPECT_NE(err.find("Screens/gameOverCanvas"), std::string::npos) << err;
            continue;
        }
        const auto problems = levelplay::levelProblems(g->world());
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end())
            << ::testing::PrintToString(problems);
    }
}

// The docs' swipes win the level with its three stars; swipes up run into
// the asteroid; no swipes leave the player waiting at the start.
TEST(LevelPlay, APlayEndsAtTheFinishOrOnAnObstacleWithItsStarsAndItsClosestApproach) {
    std::ifstream in(std::string(MOONWAKE_SOURCE_DIR) + "/docs/examples/minimal-level.input");
    const Played won = play(std::string((std::istreambuf_iterator<char>(in)), {}));
    EXPECT_TRUE(won.finished);
    EXPECT_FALSE(won.destroyed);
    EXPECT_EQ(won.stars, 3);
    EXPECT_LT(won.frames, 200);
    EXPECT_GT(won.closest, 0.0f);

    const Played lost = play("10 drag 20 900 540 1221 654\n40 drag 20 900 540 1221 654\n");
    EXPECT_FALSE(lost.finished);
    EXPECT_TRUE(lost.destroyed);
    EXPECT_LT(lost.closest, 0.25f) << "measured in the frames before the contact";
    EXPECT_LT(lost.closest, won.closest);
    EXPECT_EQ(lost.nearest, "Asteroid");

    const Played idle = play("", 120);
    EXPECT_FALSE(idle.finished || idle.destroyed);
    EXPECT_EQ(idle.frames, 120);
    EXPECT_EQ(idle.stars, 0);
    EXPECT_EQ(idle.nearest, "Asteroid") << "the level's one obstacle, however far";
}
