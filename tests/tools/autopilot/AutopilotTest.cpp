// The autopilot on the docs' minimal level: it finds a solution with every
// star, the solution plays back the same through the prover's run, and its
// figures make the difficulty plot; and the shape of that plot over the
// seventy levels' kept figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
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
    o.budget = 20000;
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

    // Drags sampled along it, as many from each step with each seed, and its
    // figures as the search measured them (measured first: the copies are
    // forked from this process, which must have played no level yet, as in
    // the tool).
    autopilot::Report m;
    m.script = r.script;
    o.measureSeeds = 3;
    o.perStep = 4;
    ASSERT_TRUE(autopilot::measure(*g, o, m)) << m.error;
    EXPECT_EQ(m.finishFrame, r.finishFrame);
    EXPECT_EQ(m.drags, r.drags);
    EXPECT_FLOAT_EQ(m.closestApproach, r.closestApproach);
    ASSERT_EQ(m.sampled.size(), 3u);
    long long steps = 0;  // the script's steps, up to the one of its last drag
    std::istringstream lines(r.script);
    for (std::string line; std::getline(lines, line);)
        steps = std::atoll(line.c_str()) / autopilot::kSegmentFrames + 1;
    long long destroyed = 0;
    for (std::size_t k = 0; k < m.sampled.size(); ++k) {
        EXPECT_EQ(m.sampled[k].seed, o.seed + k);
        EXPECT_EQ(m.sampled[k].attempts, steps * o.perStep);
        destroyed += m.sampled[k].destroyed;
    }
    long long sampledCrashes = 0;
    for (const auto& [name, n] : m.sampledCrashesInto) sampledCrashes += n;
    EXPECT_EQ(sampledCrashes, destroyed);
    // A solution that stops short is none to measure.
    autopilot::Report shortOne;
    shortOne.script = "0 drag 10 950 540 970 540\n";
    EXPECT_FALSE(autopilot::measure(*g, o, shortOne));
    EXPECT_EQ(shortOne.error, "the solution does not reach the finish with every star");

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

// The figures survive the solution file's comment lines, and the plot shows
// one point per level that has them in each of its four panels.
TEST(Autopilot, TheReportLinesFeedTheDifficultyPlot) {
    autopilot::Report r;
    r.finishFrame = 250;
    r.drags = 17;
    r.closestApproach = 0.375f;
    r.sampled = {{1, 400, 40}, {2, 400, 56}};
    autopilot::Report back;
    std::istringstream lines(autopilot::reportLines(r));
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(autopilot::readReportLine(line, back)) << line;
    EXPECT_TRUE(back.solved);
    EXPECT_EQ(back.finishFrame, 250);
    EXPECT_EQ(back.drags, 17);
    EXPECT_FLOAT_EQ(back.closestApproach, 0.375f);
    ASSERT_EQ(back.sampled.size(), 2u);
    EXPECT_EQ(back.sampled[1].seed, 2u);
    EXPECT_EQ(back.sampled[1].attempts, 400);
    EXPECT_EQ(back.sampled[1].destroyed, 56);
    EXPECT_FALSE(autopilot::readReportLine("# Level 1 (scene 2)", back));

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

// The difficulty is the crashes to expect over the solution's drags when a
// share of the drags sampled along it crash, over all seeds alike.
TEST(Autopilot, TheDifficultyIsTheCrashesToExpectOverTheSolutionsDrags) {
    // 12 % of the sampled drags crash: 17 of them in a row get through with
    // 0.88^17, about 2.17 crashes to expect on the way.
    autopilot::Report r;
    r.drags = 17;
    r.sampled = {{1, 400, 40}, {2, 400, 56}};
    EXPECT_DOUBLE_EQ(autopilot::sampledShare(r), 0.12);
    EXPECT_NEAR(autopilot::difficulty(r), 17 * -std::log(0.88), 1e-9);
    autopilot::Report longer = r, safer = r;
    longer.drags = 30;
    safer.sampled[1].destroyed = 8;
    EXPECT_GT(autopilot::difficulty(longer), autopilot::difficulty(r));
    EXPECT_LT(autopilot::difficulty(safer), autopilot::difficulty(r));
    EXPECT_EQ(autopilot::difficulty(autopilot::Report{}), 0.0) << "nothing sampled";
    // Each seed alone: 10 % and 14 %, the quartiles between them.
    EXPECT_NEAR(autopilot::seedQuantile(r, 0.0), 17 * -std::log(0.90), 1e-9);
    EXPECT_NEAR(autopilot::seedQuantile(r, 1.0), 17 * -std::log(0.86), 1e-9);
    EXPECT_GT(autopilot::seedQuantile(r, 0.75), autopilot::seedQuantile(r, 0.25));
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

// The kept solutions' figures over the seventy levels: each sector opens
// below the last level of the sector before, so the curve starts again lower
// at every sector; the sectors listed open on their easiest level and rise
// level by level, each level clear of the one before (a tenth harder: more
// than the seeds' samples spread).
TEST(Autopilot, EverySectorStartsBelowTheLastOneBeforeAndTheListedOnesRise) {
    constexpr int kLevels = 70, kPerSector = 10;
    const std::vector<int> rising = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<int> openOnTheirEasiest = {1, 2, 3, 4, 5, 6, 7};
    std::vector<double> d;
    for (int level = 1; level <= kLevels; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "/scenes/level_%02d.input", level);
        std::ifstream in(std::string(MOONWAKE_CONTENT_DIR) + name);
        autopilot::Report r;
        for (std::string line; std::getline(in, line) && line.rfind('#', 0) == 0;) autopilot::readReportLine(line, r);
        ASSERT_TRUE(r.solved) << name << " has no autopilot line";
        // Fewer samples and the curve is the seeds' whim.
        EXPECT_GE(r.sampled.size(), 8u) << name;
        d.push_back(autopilot::difficulty(r));
    }
    for (int first = kPerSector; first < kLevels; first += kPerSector)
        EXPECT_LT(d[first], d[first - 1]) << "level " << first + 1 << " against level " << first;
    for (int sector : openOnTheirEasiest) {
        const int first = (sector - 1) * kPerSector;
        for (int i = first + 1; i < first + kPerSector; ++i)
            EXPECT_LT(d[first], d[i]) << "level " << first + 1 << " against level " << i + 1;
    }
    for (int sector : rising) {
        for (int i = (sector - 1) * kPerSector + 1; i < sector * kPerSector; ++i)
            EXPECT_GT(d[i], 1.1 * d[i - 1]) << "level " << i + 1 << " against level " << i;
    }
}
