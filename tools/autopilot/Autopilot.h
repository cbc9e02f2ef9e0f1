#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/levelplay/LevelPlay.h"

namespace engine {
class Game;
}

// Finds a level's solution on the deterministic headless simulation: a
// sampling planner over the drag target. A plan is a row of short drags
// (and pauses); the planner keeps a beam of the plans that got furthest
// along the level, tries random next drags from each, drops those that end
// in destruction (or at the finish without every star), and starts again
// with other samples when a whole beam is lost. How far along a plan got is
// the length of the shortest way, around the level's fixed obstacles, that
// is left through the stars not yet collected to the finish.
//
// Every attempt is played from the level's start in a process forked from
// the one that set the game up and loaded nothing, so each is the same run
// `moonwake --headless --scene N --input FILE` makes, and attempts run side
// by side.
namespace autopilot {

struct Options {
    int scene = 2;
    std::uint64_t seed = 1;
    int jobs = 4;              // attempts played at once
    int beam = 8;              // plans kept at each step
    int samples = 10;          // next drags tried from each kept plan
    int maxSegments = 90;      // longest plan, in drags (0.2 s each)
    int measureSeeds = 8;      // seeds of the drags sampled along the solution
    int perStep = 24;          // drags sampled from each step of the solution, with each seed
    int restarts = 3;          // searches again from the start, with new samples, while none has found a solution
    int budget = 20000;        // attempts for all of them: a count, so the figures do not hang on the machine's load
    float margin = levelplay::kMarginFloor;  // attempts that come nearer an obstacle are dropped
    bool verbose = false;
};

// One step of a plan: a drag moving the steering target by (dx, dy) world
// units, or a pause of the same length.
struct Segment {
    float dx = 0, dy = 0;
    bool pause = false;
};

// Drags sampled along a solution with one seed: from the start and from
// where the solution has got after each of its steps, the same number of
// next drags each, as the search samples them.
struct Sampling {
    std::uint64_t seed = 0;
    long long attempts = 0;
    long long destroyed = 0;
};

struct Report {
    bool solved = false;
    std::string script;        // the solution as a pointer script
    int finishFrame = -1;      // frame the finish is reached, from the start
    int drags = 0;
    float closestApproach = 0;  // of the solution, world units
    long long attempts = 0;     // sampled attempts played
    long long destroyed = 0;    // of which ended in destruction
    long long grazed = 0;       // of which came nearer an obstacle than the margin
    std::map<std::string, long long> crashesInto;  // the destroyed ones by the obstacle they hit
    double seconds = 0;         // wall time of the search
    // What the difficulty is drawn from (measure): drags sampled along the
    // solution, with each of several seeds, and what those crashed into.
    std::vector<Sampling> sampled;
    std::map<std::string, long long> sampledCrashesInto;
    std::string error;          // why there is no report
};

// Frames of one segment: the drag's down frame, its moves, its up frame.
inline constexpr int kMoveFrames = 10;
inline constexpr int kSegmentFrames = kMoveFrames + 2;

// The pointer script of a plan, drags starting at frame `start`.
std::string scriptOf(const std::vector<Segment>& plan, int start = 0);

// `game` has been set up (init) and has loaded no scene.
Report solve(engine::Game& game, const Options& options);

// Plays the solution `r.script` once (its finish frame, drags and closest
// approach) and samples drags along it: from the level's start and from
// where the solution has got after each of its steps, `perStep` next drags
// with each of `measureSeeds` seeds (opt.seed, opt.seed + 1, ...), as the
// search samples them, each played to the end of the step after it. The
// share of those that end in destruction is the level's danger for a player
// who keeps to the solution's way: every sampled drag is on the way a
// solution takes, and every seed samples as many, so no seed weighs more
// than another (the search's own attempts would not do: one search that
// wanders into a dangerous corner plays many more there than the others).
// False, with r.error, when the solution does not reach the finish with
// every star.
bool measure(engine::Game& game, const Options& options, Report& r);

// Folds a second search of the same level into `into`: its attempts, crashes
// and time add up, and its solution is kept when it reaches the finish
// sooner (then with fewer drags).
void pool(Report& into, const Report& other);

// The comment lines a solution file starts with (the solution's figures,
// then one line for each seed's drags sampled along it), and their reading
// back: what the difficulty plot is drawn from. readReportLine takes one
// line and tells whether it was one of them.
std::string reportLines(const Report& r);
bool readReportLine(const std::string& line, Report& out);

}  // namespace autopilot
