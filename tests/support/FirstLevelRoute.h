#pragma once
// The whole first level (scene 2) at 60 frames a second, as `moonwake
// --headless` plays it, in the pointer-script form (docs/input-script.md),
// frames counted from the level's first: under the first planet for star 1,
// between the asteroids, past the spike mine while it is low, over the
// violet planet through star 2, under the orbiting rock, into the teleport,
// out beyond the view's right edge, then star 3 and the finish. The flight
// and the screen tests fly it.
namespace testsupport {

inline constexpr const char* kFirstLevelWin = R"(
5 drag 20 852.9 561.4 1067.1 518.6
35 drag 20 781.4 522.1 1138.6 557.9
65 drag 20 831.4 568.6 1088.6 511.4
95 drag 20 820.7 465.0 1099.3 615.0
125 drag 20 781.4 529.3 1138.6 550.7
155 drag 20 852.9 657.9 1067.1 422.1
185 drag 20 817.1 543.6 1102.9 536.4
215 drag 20 842.1 593.6 1077.9 486.4
255 drag 20 924.3 611.4 995.7 468.6
285 drag 20 817.1 561.4 1102.9 518.6
)";

}  // namespace testsupport
