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

// A level's difficulty from its figures: the crashes to expect on the way of
// a player who keeps to the solution's way and whose every move is one of
// the autopilot's sampled drags. A drag sampled along the solution ends in
// destruction with the share p of them (over all seeds), so over the
// solution's n drags the chance to get through is (1 - p)^n and the
// expected crashes before getting through are about n * -ln(1 - p).
// Neither figure alone is a difficulty: a long level of safe drags is easy,
// and so is a short one through a dangerous field.
double difficulty(const Report& r);

// The share (0 to 1) of the drags sampled along the solution that ended in
// destruction, over all seeds.
double sampledShare(const Report& r);

// The quantile q (0 to 1) of the difficulties each seed's samples alone
// give: how far apart the seeds are.
double seedQuantile(const Report& r, double q);

// The difficulty curve over the levels as an SVG picture: for each level its
// difficulty (with a bar from the seeds' first quartile to their third),
// the share of the drags sampled along the solution that ended in
// destruction, the length of the solution and the closest approach to an
// obstacle, with the sectors (ten levels each) marked.
std::string difficultySvg(const std::vector<LevelFigures>& levels);

}  // namespace autopilot
