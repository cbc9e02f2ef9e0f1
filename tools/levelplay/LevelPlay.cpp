/*
 * Sets up a game for the level tools, checks a loaded level for what a play needs, and plays it
 * while keeping score. A Run takes its references to the player, the end screens and the stars
 * from the world when it is built, so the level must be loaded first. Each step() then advances
 * the game by one frame, measures the room left to the obstacles, and reads the outcome from which
 * end screen is on and whether the player object is still there.
 */
#include "tools/levelplay/LevelPlay.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/InputManager.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/Star.h"
#include "game/flight/StarsManager.h"
#include "game/flight/fadedestroy.h"
#include "game/registerGame.h"
#include "game/screens/InGameCanvas.h"

namespace levelplay {
namespace {

// Half the view, world units: orthographic size 5.4 at 16:9.
constexpr float kHalfWidth = 9.6f, kHalfHeight = 5.4f;

std::string named(const engine::Object& o) { return "\"" + o.path() + "\""; }

struct Disc {
    engine::Vec2 centre;
    float radius;
};

// Returns false and leaves `out` alone when there is no enabled circle collider. The radius is
// half the width of the collider's bounds.
bool discOf(const engine::Object& o, Disc& out) {
    auto* c = o.getComponent<engine::CircleCollider>();
    if (!c || !c->enabled()) return false;
    const engine::Bounds b = c->bounds();
    out = {b.centre(), b.size().x * 0.5f};
    return true;
}

// Surface to surface, from a disc to a collider's shape (a box for all but
// circles: near enough for a margin).
float gap(const Disc& d, const engine::Collider& c) {
    const engine::Bounds b = c.bounds();
    if (dynamic_cast<const engine::CircleCollider*>(&c))
        return engine::distance(d.centre, b.centre()) - d.radius - b.size().x * 0.5f;
    // Each axis gives the distance outside the box, or 0 within its span. For a centre at (1, 0),
    // radius 0.5 and a box from (4, 4) to (6, 6), dx is 3 and dy is 4, so the gap is 5 - 0.5 =
    // 4.5. A centre inside the box gives minus the radius.
    const float dx = std::max({b.min.x - d.centre.x, 0.0f, d.centre.x - b.max.x});
    const float dy = std::max({b.min.y - d.centre.y, 0.0f, d.centre.y - b.max.y});
    return std::hypot(dx, dy) - d.radius;
}

}  // namespace

std::unique_ptr<engine::Game> openGame(const std::string& contentDir, std::string& error) {
    engine::GameOptions options;
    options.memoryStore = true;
    options.quiet = true;
    options.contentDir = contentDir;
    engine::Game::setRegistration(registerGame);
    auto game = std::make_unique<engine::Game>(options);
    if (!game->init(error)) return nullptr;
    return game;
}

std::unique_ptr<engine::Game> openGameOrSay(const std::string& contentDir) {
    std::string error;
    auto game = openGame(contentDir, error);
    if (!game) std::cerr << error << "\n";
    return game;
}

std::vector<std::string> levelProblems(engine::World& w) {
    std::vector<std::string> out;
    // Checks add to the list and carry on, so one call reports as many problems as it can.
    auto problem = [&](const std::string& s) { out.push_back(s); };

    engine::Object* player = w.findWithTag("Player");
    PlayerMovement* pm = player ? player->getComponent<PlayerMovement>() : nullptr;
    // A null `pm` stands for both cases: no tagged object, or one without the controller.
    if (!pm) {
        problem("no player: an object tagged \"Player\" with a PlayerMovement");
    } else {
        if (!pm->rb) problem("PlayerMovement on " + named(*player) + " has no \"rb\"");
        if (!pm->inputMan) problem("PlayerMovement on " + named(*player) + " has no \"inputMan\"");
        for (auto [field, ref] : {std::pair{"gameOverCanvas", &pm->gameOverCanvas},
                                  std::pair{"levelCompletedCanvas", &pm->levelCompletedCanvas}}) {
            // Run::step() takes an active screen as the end of the play, so one that is on at the
            // start would end the run at its first frame.
            if (!*ref)
                problem(std::string("PlayerMovement on ") + named(*player) + " has no \"" + field + "\"");
            else if ((*ref)->activeSelf())
                problem(std::string("the screen ") + named(**ref) + " (" + field + ") is on at the start");
        }
    }
    if (!w.findObjectOfType<InputManager>()) problem("no InputManager");
    if (!w.findObjectOfType<InGameCanvas>(true)) problem("no screens: no InGameCanvas (templates/LevelScreens)");
    if (!w.findObjectOfType<fadedestroy>()) problem("no start fade (a fadedestroy)");

    engine::Object* finish = w.findWithTag("End");
    if (!finish) {
        problem("no finish: an object tagged \"End\"");
    } else if (auto* c = finish->getComponent<engine::Collider>(); !c || !c->isTrigger) {
        problem("the finish " + named(*finish) + " has no trigger collider");
    }

    auto managers = w.findObjectsOfType<StarsManager>();
    const auto tagged = w.findAllWithTag("Star");
    if (managers.size() != 1) {
        problem("there are " + std::to_string(managers.size()) + " StarsManagers; a level has one");
    } else {
        // managers[0] is read only here, where there is exactly one manager.
        const auto& listed = managers[0]->stars;
        if (listed.size() != 3) problem("the StarsManager lists " + std::to_string(listed.size()) + " stars, not 3");
        for (const auto& s : listed) {
            if (!s) {
                problem("the StarsManager lists a star that is not there");
                continue;
            }
            auto* c = s->getComponent<engine::Collider>();
            if (!s->getComponent<Star>() || s->tag() != "Star" || !c || !c->isTrigger)
                problem("the star " + named(*s) + " needs the tag \"Star\", a Star and a trigger collider");
        }
        // The reverse check: Run takes its star total from the manager's list, so a tagged star
        // outside the list would not be in that total.
        for (engine::Object* t : tagged)
            if (std::none_of(listed.begin(), listed.end(), [&](const auto& s) { return s.get() == t; }))
                problem("the star " + named(*t) + " is not in the StarsManager's list");
    }

    CameraMovement* cam = CameraMovement::instance.get();
    if (!cam) {
        problem("no CameraMovement (templates/LevelCamera)");
    } else {
        if (cam->object().tag() != "MainCamera") problem("the camera is not tagged \"MainCamera\"");
        if (!player || cam->target.get() != player) problem("the camera's target is not the player");
        if (cam->borders.size() != 4 ||
            std::any_of(cam->borders.begin(), cam->borders.end(), [](const auto& b) { return !b; }))
            problem("the camera needs its four walls in \"borders\"");
        // Written as a negated "less than", so equal borders are reported too, and so is a NaN.
        if (!(cam->xLeftBorder < cam->xRightBorder)) problem("the camera's xLeftBorder is not left of its xRightBorder");
        // Everything the player must reach lies inside what the camera can show.
        const float y = cam->object().transform().position().y;
        // Starts from the tagged stars, not the listed ones, so a star missing from the list still
        // has its position checked.
        std::vector<engine::Object*> goals = tagged;
        if (finish) goals.push_back(finish);
        for (engine::Object* g : goals) {
            const engine::Vec2 p = g->transform().position().xy();
            // Sideways the limits follow the camera's borders plus half a view: with xRightBorder
            // at 20, a goal at x = 29 passes and one at 30 is reported. Up and down only the
            // camera's present height counts: at y = 0, a goal at 5 passes and one at 6 does not.
            if (p.x < cam->xLeftBorder - 0.8f - kHalfWidth || p.x > cam->xRightBorder + kHalfWidth ||
                std::abs(p.y - y) > kHalfHeight)
                problem(named(*g) + " lies outside what the camera can show");
        }
    }
    return out;
}

std::string solutionFile(const std::string& sceneFile) {
    const auto dot = sceneFile.rfind('.');
    const auto slash = sceneFile.rfind('/');
    // A dot counts as an extension only after the last slash: "a.b/level" becomes
    // "a.b/level.input", not "a.input".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? sceneFile.substr(0, dot) : sceneFile) + ".input";
}

Run::Run(engine::Game& game, std::shared_ptr<engine::ScriptedInput> script) : game_(game) {
    engine::World& w = game.world();
    if (engine::Object* p = w.findWithTag("Player")) {
        playerObject_ = p;
        player_ = p->getComponent<PlayerMovement>();
        lastPosition_ = p->transform().position().xy();
    }
    // Without a PlayerMovement both screens stay unset, so the run can never count as finished.
    // Without a tagged player, the first step() ends it as destroyed.
    if (player_) {
        completed_ = player_->levelCompletedCanvas.get();
        gameOver_ = player_->gameOverCanvas.get();
    }
    stars_ = w.findObjectOfType<StarsManager>();
    // The total is taken once, at the start; stars() subtracts the stars still active from it, so
    // 3 listed and 1 active means 2 collected.
    if (stars_) totalStars_ = static_cast<int>(stars_->stars.size());
    game.input()->setScript(std::move(script));
}

int Run::stars() const { return stars_ ? totalStars_ - stars_->getNumberOfActiveStars() : 0; }

bool Run::playerAlive() const { return static_cast<bool>(playerObject_); }

void Run::measure() {
    // Once the player is gone, the last position and the closest approach keep their earlier
    // values.
    if (!playerObject_) return;
    lastPosition_ = playerObject_->transform().position().xy();
    std::vector<Disc> body;
    Disc d;
    if (discOf(*playerObject_, d)) body.push_back(d);
    // Only direct children are looked at, and an inactive one is left out.
    for (std::size_t i = 0; i < playerObject_->childCount(); ++i)
        if (playerObject_->child(i)->activeInHierarchy() && discOf(*playerObject_->child(i), d)) body.push_back(d);
    // Obstacles are looked up anew each frame, so those that appear during the play are measured
    // too.
    for (engine::Object* h : game_.world().findAllWithTag("Obstacle")) {
        auto* c = h->getComponent<engine::Collider>();
        if (!c || !c->enabled()) continue;
        for (const Disc& b : body) {
            const float g = gap(b, *c);
            // Strictly less, so on a tie the obstacle found first keeps its name.
            if (g < closest_) {
                closest_ = g;
                closestName_ = h->path();
            }
        }
    }
}

bool Run::step() {
    // Calls after the end change nothing, so frame() stays at the frame that ended the run.
    if (finished_ || destroyed_) return false;
    game_.frame();
    ++frame_;
    // Measured before the outcome is read, so the frame that ends the run counts as well if the
    // player is still there.
    measure();
    if (completed_ && completed_->activeSelf()) finished_ = true;
    // The finish is tested first and wins: if the completed screen is on in the frame where the
    // player disappears, the run is finished, not destroyed.
    if (!playerObject_ || (gameOver_ && gameOver_->activeSelf())) destroyed_ = !finished_;
    return !(finished_ || destroyed_);
}

}  // namespace levelplay
