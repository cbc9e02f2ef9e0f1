// The autopilot on the docs' minimal level: it finds a solution with every
// star, the solution plays back the same through the prover's run, and its
// figures make the difficulty plot; and the shape of that plot over the
// seventy levels' kept figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "tests/game/flight/FlightScenes.h"
#include "tools/autopilot/Autopilot.h"
#include "tools/autopilot/DifficultyPlot.h"
#include "tools/levelplay/LevelPlay.h"

namespace {

std::string minimalLevel() {
    std::ifstream in(std::string(MOONWAKE_SOURCE_DIR) + "/docs/examples/minimal-level.json");
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(Autopilot, SolvesALevelWithEveryStarAndTheSolutionPlaysBackTheSame) {
    auto g = flighttest::makeGame(1.0f / 60.0f);
    autopilot::Options o;
    o.scene = g->addSceneText("Minimal", minimalLevel());
    o.jobs = 2;
    o.beam = 4;
    o.samples = 6;
    o.restarts = 1;
    o.budgetSeconds = 60;
    const autopilot::Report r = autopilot::solve(*g, o);
    ASSERT_TRUE(r.solved) << r.error;
    EXPECT_GT(r.drags, 0);
    EXPECT_GT(r.attempts, r.drags);
    EXPECT_LE(r.destroyed, r.attempts);
    EXPECT_GE(r.closestApproach, o.margin) << "no solution scrapes past";
    EXPECT_LE(r.destroyed + r.grazed, r.attempts);
    // Each crash is put down to the obstacle hit: the minimal level has one.
    long long crashes = 0;
    for (const auto& [name, n] : r.crashesInto) {
        EXPECT_EQ(name, "Asteroid");
        crashes += n;
    }
    EXPECT_EQ(crashes, r.destroyed);
    // The minimal level is 20 units from start to finish: a solution that
    // wanders is no solution worth keeping.
    EXPECT_LT(r.finishFrame, 240);

    std::string err;
    ASSERT_TRUE(g->loadScene(o.scene, err)) << err;
    auto script = engine::ScriptedInput::parse(r.script, "solution", err);
    ASSERT_TRUE(script) << err;
    levelplay::Run run(*g, script);
    while (run.frame() < 600 && run.step()) {
    }
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.stars(), 3);
    EXPECT_EQ(run.frame(), r.finishFrame);
    EXPECT_FLOAT_EQ(run.closestApproach(), r.closestApproach);
}

TEST(Autopilot, ALevelThatIsNotCompleteIsNotSearched) {
    auto g = flighttest::makeGame(1.0f / 60.0f);
    std::string level = minimalLevel();
    level.replace(level.find(R"("Star 1", "Star 2", "Star 3")"), 28, R"("Star 1", "Star 2")");
    autopilot::Options o;
    o.scene = g->addSceneText("Two stars", level);
    const autopilot::Report r = autopilot::solve(*g, o);
    EXPECT_FALSE(r.solved);
    EXPECT_EQ(r.error, "the StarsManager lists 2 stars, not 3");
    EXPECT_EQ(r.attempts, 0);
}

// The figures survive the solution file's comment line, and the plot shows
// one point per level that has them in each of its four panels.
TEST(Autopilot, TheReportLineFeedsTheDifficultyPlot) {
    autopilot::Report r;
    r.finishFrame = 250;
    r.drags = 17;
    r.closestApproach = 0.375f;
    r.attempts = 800;
    r.destroyed = 96;
    autopilot::Report back;
    ASSERT_TRUE(autopilot::readReportLine(autopilot::reportLine(r), back));
    EXPECT_EQ(back.finishFrame, 250);
    EXPECT_EQ(back.drags, 17);
    EXPECT_FLOAT_EQ(back.closestApproach, 0.375f);
    EXPECT_EQ(back.attempts, 800);
    EXPECT_EQ(back.destroyed, 96);
    EXPECT_FALSE(autopilot::readReportLine("# Level 1 (scene 2)", back));

    // 12 % of the sampled drags crash: 17 of them in a row get through with
    // 0.88^17, about 2.17 crashes to expect on the way.
    EXPECT_NEAR(autopilot::difficulty(r), 17 * -std::log(0.88), 1e-9);
    autopilot::Report longer = r, safer = r, unsampled;
    longer.drags = 30;
    safer.destroyed = 8;
    EXPECT_GT(autopilot::difficulty(longer), autopilot::difficulty(r));
    EXPECT_LT(autopilot::difficulty(safer), autopilot::difficulty(r));
    EXPECT_EQ(autopilot::difficulty(unsampled), 0.0);

    std::vector<autopilot::LevelFigures> levels(3);
    for (int i = 0; i < 3; ++i) {
        levels[i].scene = 2 + i;
        levels[i].known = i != 1;
        levels[i].report = r;
    }
    const std::string svg = autopilot::difficultySvg(levels);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    std::size_t points = 0;
    for (auto at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) ++points;
    EXPECT_EQ(points, 8u);
    EXPECT_NE(svg.find("level 1: 12 %"), std::string::npos) << "96 of 800 destroyed";
}

// Searches with other seeds pool into one report: every attempt and crash
// counts, and the solution kept is the one that finishes soonest, whichever
// search found it; a search that found none adds its attempts only.
TEST(Autopilot, SearchesWithOtherSeedsPoolTheirAttemptsAndKeepTheQuickestSolution) {
    auto search = [](bool solved, int frame, int drags, long long attempts, long long destroyed) {
        autopilot::Report r;
        r.solved = solved;
        r.script = solved ? "found in " + std::to_string(frame) : "";
        r.finishFrame = solved ? frame : -1;
        r.drags = drags;
        r.attempts = attempts;
        r.destroyed = destroyed;
        r.crashesInto["Asteroid"] = destroyed;
        if (!solved) r.error = "no solution with every star within the budget";
        return r;
    };
    autopilot::Report pooled;
    autopilot::pool(pooled, search(false, 0, 0, 500, 40));
    EXPECT_FALSE(pooled.solved);
    EXPECT_EQ(pooled.error, "no solution with every star within the budget");
    autopilot::pool(pooled, search(true, 200, 16, 3000, 90));
    autopilot::pool(pooled, search(true, 180, 15, 2800, 120));
    autopilot::pool(pooled, search(true, 180, 16, 2900, 60));  // as soon, with more drags
    autopilot::pool(pooled, search(true, 190, 14, 2700, 30));
    ASSERT_TRUE(pooled.solved);
    EXPECT_EQ(pooled.error, "");
    EXPECT_EQ(pooled.script, "found in 180");
    EXPECT_EQ(pooled.finishFrame, 180);
    EXPECT_EQ(pooled.drags, 15);
    EXPECT_EQ(pooled.attempts, 500 + 3000 + 2800 + 2900 + 2700);
    EXPECT_EQ(pooled.destroyed, 40 + 90 + 120 + 60 + 30);
    EXPECT_EQ(pooled.crashesInto["Asteroid"], pooled.destroyed);
}

// The kept solutions' figures over the seventy levels: each sector of ten
// opens on its easiest level, and that level is easier than the last of the
// sector before, so the curve starts again lower at every sector.
TEST(Autopilot, EverySectorStartsAtItsEasiestLevelBelowTheLastOneBefore) {
    constexpr int kLevels = 70, kPerSector = 10;
    std::vector<double> d;
    for (int level = 1; level <= kLevels; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "/scenes/level_%02d.input", level);
        std::ifstream in(std::string(MOONWAKE_CONTENT_DIR) + name);
        std::string line;
        autopilot::Report r;
        bool known = false;
        while (!known && std::getline(in, line)) known = autopilot::readReportLine(line, r);
        ASSERT_TRUE(known) << name << " has no autopilot line";
        d.push_back(autopilot::difficulty(r));
    }
    for (int first = 0; first < kLevels; first += kPerSector) {
        for (int i = first + 1; i < first + kPerSector; ++i)
            EXPECT_LT(d[first], d[i]) << "level " << first + 1 << " against level " << i + 1;
        if (first) {
            EXPECT_LT(d[first], d[first - 1]) << "level " << first + 1 << " against level " << first;
        }
    }
    // The sectors whose curve rises level by level all the way to their last.
    for (int sector : {1, 2, 4, 5, 6, 7}) {
        for (int i = (sector - 1) * kPerSector + 1; i < sector * kPerSector; ++i)
            EXPECT_LT(d[i - 1], d[i]) << "level " << i << " against level " << i + 1;
    }
}
