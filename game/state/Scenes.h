#pragma once

// The game's scenes by their place in the scene list: the title with the
// intro first, then the galaxy menu, then the levels (the player's level 1
// is scene 2).
inline constexpr int kIntroScene = 0;
inline constexpr int kMenuScene = 1;
inline constexpr int kFirstLevel = 2;
inline constexpr int kLastLevel = 71;
