#pragma once
#include <string>
#include <vector>

#include "tools/autopilot/Autopilot.h"

namespace autopilot {

// One level's figures as its kept solution records them.
struct LevelFigures {
    int scene = 2;
    bool known = false;  // the solution file has the autopilot's line
    Report report;
};

// The difficulty curve over the levels as an SVG picture: for each level the
// share of the autopilot's attempts that ended in destruction, the length of
// the solution and the closest approach to an obstacle, with the sectors
// (ten levels each) marked.
std::string difficultySvg(const std::vector<LevelFigures>& levels);

}  // namespace autopilot
