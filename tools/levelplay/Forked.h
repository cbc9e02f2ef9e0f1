#pragma once
#include <functional>
#include <string>
#include <vector>

namespace levelplay {

// Runs each piece of work in a forked copy of this process, `jobs` at a
// time, and returns what each wrote, in the same order. A copy starts from
// exactly this process's state, so a level loaded and played there is the
// run a fresh `moonwake --headless --scene N` makes (a process that has
// played a level before carries the time and the physics step's remainder
// of that play into the next). The copies leave with _exit, running no
// destructors of the parent's objects.
std::vector<std::string> runAll(const std::vector<std::function<std::string()>>& work, int jobs);

}  // namespace levelplay
