#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {
class Game;
class Object;
class ScriptedInput;
class World;
}  // namespace engine
class PlayerMovement;
class StarsManager;

// Plays a level headless through the game's own input path, for the level
// prover and the autopilot: the scene as the loader builds it, pointer input
// from a script as `moonwake --input` feeds it, frames as `moonwake
// --headless` runs them.
namespace levelplay {

// The least room a kept solution leaves between the player (planet or
// moon) and any obstacle, world units. A solution that scrapes past is
// lost to the smallest change in timing; 0.1 is what one physics step
// (0.02 s) of timing moves the fastest hazards (up to 5 units a second:
// fireballs, missiles, the outer orbiting rocks). The autopilot keeps no
// attempt that comes nearer, and the prover fails a solution that does.
inline constexpr float kMarginFloor = 0.1f;

// The game set up as the level tools run it: headless, its save in memory,
// quiet, reading `contentDir` ("" for the shipped content). Null, with
// `error`, when it cannot start.
std::unique_ptr<engine::Game> openGame(const std::string& contentDir, std::string& error);
// The same for a tool's main(): null once the reason is printed on stderr.
std::unique_ptr<engine::Game> openGameOrSay(const std::string& contentDir);

// What the game needs of a level that the loader cannot know: a player with
// its controller, input and screens, a finish tagged "End" with a trigger,
// exactly three stars listed in one StarsManager, a camera with its borders.
// One line per problem; empty when the level is complete.
std::vector<std::string> levelProblems(engine::World& world);

// The solution kept beside a scene file: level_02.json -> level_02.input.
std::string solutionFile(const std::string& sceneFile);

// One play of a loaded level.
class Run {
public:
    // Takes the level as `game` has just loaded it, and plays `script` from
    // the next frame on (nullptr: no input).
    Run(engine::Game& game, std::shared_ptr<engine::ScriptedInput> script);

    // One frame; false once the run is over (the finish reached or the
    // player destroyed), when there is nothing more to see.
    bool step();

    bool finished() const { return finished_; }
    bool destroyed() const { return destroyed_; }
    int frame() const { return frame_; }           // frames stepped
    int stars() const;                             // collected so far
    int totalStars() const { return totalStars_; }
    // Closest the player's planet or a moon came to an obstacle, surface to
    // surface, world units (negative: they touched).
    float closestApproach() const { return closest_; }
    // The obstacle it came closest to ("" before any).
    const std::string& closestObstacle() const { return closestName_; }
    bool playerAlive() const;
    engine::Vec2 playerPosition() const { return lastPosition_; }

private:
    void measure();
    engine::Game& game_;
    engine::Ref<PlayerMovement> player_;
    engine::Ref<engine::Object> playerObject_, completed_, gameOver_;
    engine::Ref<StarsManager> stars_;
    std::vector<engine::Ref<engine::Object>> hazards_;
    int totalStars_ = 0;
    int frame_ = 0;
    bool finished_ = false, destroyed_ = false;
    float closest_ = 1e9f;
    std::string closestName_;
    engine::Vec2 lastPosition_;
};

}  // namespace levelplay
