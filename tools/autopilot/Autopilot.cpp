/*
 * Searches for a series of drags that takes the player through every star of a level to its
 * finish, and measures how often drags sampled along a known solution end in a crash. The level is
 * first reduced to fixed shapes and points, from which maps of the shortest ways to each goal are
 * built. A beam search then lengthens its plans by one sampled drag at a time, plays each plan
 * from the level's start and keeps those with the least way left. Levels are loaded and played in
 * forked copies that answer in text, so each writer and its parser must agree field by field. The
 * order of the stars ties everything together: it gives both the goal numbers and the bits of
 * `mask`.
 */
#include "tools/autopilot/Autopilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <sstream>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Collider.h"
#include "game/flight/CameraMovement.h"
#include "game/flight/StarsManager.h"
#include "game/hazards/Fireball.h"
#include "game/hazards/LinearMovement.h"
#include "game/hazards/Missile.h"
#include "game/hazards/SphericalMovement.h"
#include "tools/levelplay/Forked.h"
#include "tools/levelplay/LevelPlay.h"

namespace autopilot {
namespace {

// The drag's screen gain: InputManager's multiplier over 100 logical
// pixels per world unit.
constexpr float kPixelsPerUnit = 100.0f / 1.4f;
constexpr float kCell = 0.2f;  // the way-finding grid, world units
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- the level

struct Circle {
    float x, y, r;
};
// Lower and upper corners. Any fixed obstacle whose collider is not a circle is reduced to the box
// of its bounds.
struct Box {
    float x0, y0, x1, y1;
};
struct Layout {
    std::vector<Circle> circles;
    std::vector<Box> boxes;
    std::vector<engine::Vec2> stars;  // in the StarsManager's order
    engine::Vec2 finish, player;
    float playerRadius = 0.3f, reach = 0.3f;  // the planet, and the planet with its moons
    // The area the grid covers; the planet's centre must also stay its own radius inside the lower
    // and upper edges.
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// Obstacles with one of these components have no fixed place, so the way-finding map leaves them
// out. Only playing an attempt shows whether they are hit.
bool moves(const engine::Object& o) {
    return o.getComponent<LinearMovement>() || o.getComponent<SphericalMovement>() ||
           o.getComponent<Fireball>() || o.getComponent<Missile>();
}

// Read in a forked copy: the level as loaded, reduced to what way-finding needs.
std::string describeLevel(engine::Game& game, int scene) {
    // Text is the only way back from the forked copy, so failures travel as a line starting with
    // "error ", which parseLayout looks for first.
    std::string error;
    if (!game.loadScene(scene, error)) return "error " + error;
    engine::World& w = game.world();
    const auto problems = levelplay::levelProblems(w);
    if (!problems.empty()) return "error " + problems.front();
    std::ostringstream out;
    for (engine::Object* o : w.findAllWithTag("Obstacle")) {
        if (moves(*o)) continue;
        auto* c = o->getComponent<engine::Collider>();
        if (!c || !c->enabled()) continue;
        const engine::Bounds b = c->bounds();
        if (dynamic_cast<engine::CircleCollider*>(c))
            out << "c " << b.centre().x << " " << b.centre().y << " " << b.size().x * 0.5f << "\n";
        else
            out << "b " << b.min.x << " " << b.min.y << " " << b.max.x << " " << b.max.y << "\n";
    }
    // Written in the manager's order, because a star's place in this list becomes its goal number
    // and its bit in an attempt's mask.
    for (const auto& s : w.findObjectOfType<StarsManager>()->stars)
        out << "s " << s->transform().position().x << " " << s->transform().position().y << "\n";
    const engine::Vec3 f = w.findWithTag("End")->transform().position();
    out << "f " << f.x << " " << f.y << "\n";
    engine::Object* p = w.findWithTag("Player");
    const engine::Bounds pb = p->getComponent<engine::Collider>()->bounds();
    // The farthest edge of any child's collider, measured from the planet's centre. A moon of
    // radius 0.1 at distance 0.5 gives a reach of 0.6, though the planet itself may be only 0.3.
    float reach = pb.size().x * 0.5f;
    for (std::size_t i = 0; i < p->childCount(); ++i)
        if (auto* mc = p->child(i)->getComponent<engine::Collider>()) {
            const engine::Bounds mb = mc->bounds();
            reach = std::max(reach, engine::distance(mb.centre(), pb.centre()) + mb.size().x * 0.5f);
        }
    out << "p " << pb.centre().x << " " << pb.centre().y << " " << pb.size().x * 0.5f << " " << reach << "\n";
    // The area is widened by half a view on each side: 9.6 by 5.4 units is half of 1920 by 1080
    // pixels at 100 pixels per unit.
    const CameraMovement* cam = CameraMovement::instance.get();
    const float y = cam->object().transform().position().y;
    out << "v " << cam->xLeftBorder - 0.8f - 9.6f << " " << cam->xRightBorder + 9.6f << " " << y - 5.4f << " "
        << y + 5.4f << "\n";
    return out.str();
}

// Reads what describeLevel wrote, one letter and its numbers at a time. On failure `l` may be
// partly filled and must not be used.
bool parseLayout(const std::string& text, Layout& l, std::string& error) {
    if (text.rfind("error ", 0) == 0) {
        error = text.substr(6);
        return false;
    }
    std::istringstream in(text);
    std::string k;
    bool sawPlayer = false;
    while (in >> k) {
        if (k == "c") {
            Circle c{};
            in >> c.x >> c.y >> c.r;
            l.circles.push_back(c);
        } else if (k == "b") {
            Box b{};
            in >> b.x0 >> b.y0 >> b.x1 >> b.y1;
            l.boxes.push_back(b);
        } else if (k == "s") {
            engine::Vec2 s;
            in >> s.x >> s.y;
            l.stars.push_back(s);
        } else if (k == "f") {
            in >> l.finish.x >> l.finish.y;
        } else if (k == "p") {
            in >> l.player.x >> l.player.y >> l.playerRadius >> l.reach;
            sawPlayer = true;
        } else if (k == "v") {
            in >> l.xMin >> l.xMax >> l.yMin >> l.yMax;
        }
    }
    // A copy that ended without an answer leaves empty text, which has no "p" entry and so counts
    // as a failure here.
    if (!sawPlayer) error = "the level could not be read";
    return sawPlayer;
}

// Shortest ways around the fixed obstacles to each star and to the finish.
class Ways {
public:
    explicit Ways(const Layout& l) : l_(l) {
        // Grid points include both ends: an area 20.5 wide gives 102 whole cells and so 103
        // points. At least two each way keep the grid from vanishing when the area is empty.
        nx_ = std::max(2, static_cast<int>((l.xMax - l.xMin) / kCell) + 1);
        ny_ = std::max(2, static_cast<int>((l.yMax - l.yMin) / kCell) + 1);
        cost_.assign(static_cast<std::size_t>(nx_ * ny_), 1.0f);
        for (int j = 0; j < ny_; ++j)
            for (int i = 0; i < nx_; ++i) {
                const engine::Vec2 p = at(i, j);
                // With a planet of radius 0.3 and a reach of 0.6, a point less than 0.35 from an
                // obstacle is closed, and one less than 0.7 costs triple. The search then takes a
                // free detour unless it is more than three times as long.
                const float clear = clearance(p);
                float& c = cost_[idx(i, j)];
                if (clear < l.playerRadius + 0.05f || p.y < l.yMin + l.playerRadius ||
                    p.y > l.yMax - l.playerRadius)
                    c = kInf;  // the planet itself does not fit
                else if (clear < l.reach + 0.1f)
                    c = 3.0f;  // the moons would touch: a way to take only when needed
            }
        std::vector<engine::Vec2> goals = l.stars;
        goals.push_back(l.finish);
        for (const engine::Vec2& g : goals) dist_.push_back(flood(g));
        // Between goals.
        between_.assign(goals.size(), std::vector<float>(goals.size(), 0));
        // From goal a to goal b, read off b's map at a's position, so every flood must be done
        // first. remaining() then needs only additions for each order it tries.
        for (std::size_t a = 0; a < goals.size(); ++a)
            for (std::size_t b = 0; b < goals.size(); ++b) between_[a][b] = distance(b, goals[a]);
    }

    // The finish follows the last star: with three stars, goals 0 to 2 are the stars and 3 is the
    // finish.
    std::size_t finishGoal() const { return l_.stars.size(); }

    // What is left of the way from p through the stars not in `mask`, in the
    // best order, to the finish.
    float remaining(engine::Vec2 p, unsigned mask, std::size_t* first = nullptr) const {
        std::vector<std::size_t> left;
        for (std::size_t i = 0; i < l_.stars.size(); ++i)
            if (!(mask & (1u << i))) left.push_back(i);
        float best = kInf;
        // next_permutation visits every order only when it starts from the sorted one. The work
        // grows with the factorial of the stars left: 3 give 6 orders, 6 give 720.
        std::sort(left.begin(), left.end());
        do {
            float d = 0;
            std::size_t from = 0;
            bool start = true;
            for (std::size_t g : left) {
                d += start ? distance(g, p) : between_[from][g];
                start = false;
                from = g;
            }
            // With no star left the loop above adds nothing, and the way is simply from p to the
            // finish.
            d += start ? distance(finishGoal(), p) : between_[from][finishGoal()];
            if (d < best) {
                best = d;
                if (first) *first = left.empty() ? finishGoal() : left.front();
            }
        } while (std::next_permutation(left.begin(), left.end()));
        return best;
    }

    // The way toward goal `g` from p: the direction to the point about
    // `ahead` world units along the shortest way.
    engine::Vec2 heading(std::size_t g, engine::Vec2 p, float ahead) const {
        int i = 0, j = 0;
        cellOf(p, i, j);
        const std::vector<float>& d = dist_[g];
        engine::Vec2 q = at(i, j);
        // Walks downhill on the goal's map, each time to the neighbour with the least way left.
        // 2.5 units ahead are 12 steps of one cell; diagonal steps reach somewhat farther.
        for (int steps = 0; steps < static_cast<int>(ahead / kCell); ++steps) {
            int bi = i, bj = j;
            float bd = d[idx(i, j)];
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    const int a = i + di, b = j + dj;
                    if (a < 0 || b < 0 || a >= nx_ || b >= ny_) continue;
                    if (d[idx(a, b)] < bd) {
                        bd = d[idx(a, b)];
                        bi = a;
                        bj = b;
                    }
                }
            // No neighbour is nearer: this is the goal's own cell, or no way leads on from here.
            if (bi == i && bj == j) break;
            i = bi;
            j = bj;
            q = at(i, j);
        }
        const engine::Vec2 goal = g == finishGoal() ? l_.finish : l_.stars[g];
        // Close to the goal, aim at its exact place and not at a grid point. The result is not
        // normalised, as sampleDrag uses its length to keep a drag from overshooting.
        if (engine::distance(p, goal) < ahead) q = goal;
        return q - p;
    }

private:
    std::size_t idx(int i, int j) const { return static_cast<std::size_t>(j * nx_ + i); }
    engine::Vec2 at(int i, int j) const { return {l_.xMin + i * kCell, l_.yMin + j * kCell}; }
    // The nearest grid point. Positions outside the area are clamped to its edge, so the index
    // stays valid wherever an attempt ended.
    void cellOf(engine::Vec2 p, int& i, int& j) const {
        i = std::clamp(static_cast<int>(std::lround((p.x - l_.xMin) / kCell)), 0, nx_ - 1);
        j = std::clamp(static_cast<int>(std::lround((p.y - l_.yMin) / kCell)), 0, ny_ - 1);
    }
    // Distance from p to the nearest fixed obstacle's edge: negative inside a circle, 0 inside a
    // box, infinite in a level without any. For a box from (0, 0) to (2, 1) and p at (5, 5), dx is
    // 3 and dy 4, giving 5.
    float clearance(engine::Vec2 p) const {
        float c = kInf;
        for (const Circle& o : l_.circles) c = std::min(c, engine::distance(p, {o.x, o.y}) - o.r);
        for (const Box& b : l_.boxes) {
            const float dx = std::max({b.x0 - p.x, 0.0f, p.x - b.x1});
            const float dy = std::max({b.y0 - p.y, 0.0f, p.y - b.y1});
            c = std::min(c, std::hypot(dx, dy));
        }
        return c;
    }
    // The way left from p to goal g, with tight cells counted at their higher cost, so it can
    // exceed the real length.
    float distance(std::size_t g, engine::Vec2 p) const {
        int i = 0, j = 0;
        cellOf(p, i, j);
        const float d = dist_[g][idx(i, j)];
        const engine::Vec2 goal = g == finishGoal() ? l_.finish : l_.stars[g];
        // Off the grid's free cells (inside an obstacle's margin): far, but
        // still better nearer the goal.
        return std::isfinite(d) ? d : 1000.0f + engine::distance(p, goal);
    }
    // Dijkstra's algorithm run outward from the goal, so one pass gives the way left from every
    // cell. Cells that cannot be reached stay infinite.
    std::vector<float> flood(engine::Vec2 goal) const {
        std::vector<float> d(cost_.size(), kInf);
        using Item = std::pair<float, std::size_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
        int gi = 0, gj = 0;
        cellOf(goal, gi, gj);
        // Set without looking at the cell's own cost, so a goal very close to an obstacle can
        // still be reached from free cells around it.
        d[idx(gi, gj)] = 0;
        q.push({0.0f, idx(gi, gj)});
        while (!q.empty()) {
            auto [dd, k] = q.top();
            q.pop();
            // A cell is queued again whenever a shorter way to it is found; the older, longer
            // entries are dropped here.
            if (dd > d[k]) continue;
            const int i = static_cast<int>(k) % nx_, j = static_cast<int>(k) / nx_;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di) {
                    const int a = i + di, b = j + dj;
                    if ((!di && !dj) || a < 0 || b < 0 || a >= nx_ || b >= ny_) continue;
                    const float c = cost_[idx(a, b)];
                    if (!std::isfinite(c)) continue;
                    // A straight step through a free cell costs 0.2, a diagonal one about 0.28,
                    // and a diagonal one into a tight cell about 0.85.
                    const float nd = dd + c * kCell * ((di && dj) ? 1.4142f : 1.0f);
                    if (nd < d[idx(a, b)]) {
                        d[idx(a, b)] = nd;
                        q.push({nd, idx(a, b)});
                    }
                }
        }
        return d;
    }

    // Held by reference, so the layout must outlive this object and stay unchanged.
    const Layout& l_;
    int nx_ = 0, ny_ = 0;
    // Each map is stored row by row as idx() counts; the outer index of `dist_` and both of
    // `between_` are goal numbers.
    std::vector<float> cost_;
    std::vector<std::vector<float>> dist_;
    std::vector<std::vector<float>> between_;
};

// ---------------------------------------------------------------- attempts

struct Outcome {
    bool finished = false, destroyed = false;
    unsigned mask = 0;  // stars collected, by their place in the StarsManager
    int stars = 0, frame = 0;
    float closest = 0;
    engine::Vec2 position;
    std::string nearest;  // the obstacle it came closest to: at a crash, the one hit
};

// A pause takes as long as a drag, so the length follows from the number of segments alone.
int planFrames(const std::vector<Segment>& plan) { return static_cast<int>(plan.size()) * kSegmentFrames; }

// Played in a forked copy: the script up to frame `frames`.
std::string attempt(engine::Game& game, int scene, const std::string& text, int frames) {
    std::string error;
    // The empty answer cannot be read by parseOutcome, which is how callers learn that nothing was
    // played.
    if (!game.loadScene(scene, error)) return "";
    auto script = engine::ScriptedInput::parse(text, "plan", error);
    levelplay::Run run(game, script);
    auto* stars = game.world().findObjectOfType<StarsManager>();
    // Copied before the first frame, so each star keeps its bit even if the manager's own list
    // changes during play.
    std::vector<engine::Ref<engine::Object>> list = stars ? stars->stars : decltype(list){};
    while (run.frame() < frames && run.step()) {
    }
    // A star counts as collected when its object is gone or no longer active. Stars 0 and 2 taken
    // give the mask 5.
    unsigned mask = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i] || !list[i]->activeInHierarchy()) mask |= 1u << i;
    std::ostringstream out;
    out.precision(9);  // a float's every digit: the outcome read back is the one played
    out << run.finished() << " " << run.destroyed() << " " << mask << " " << run.stars() << " " << run.frame()
        << " " << run.closestApproach() << " " << run.playerPosition().x << " " << run.playerPosition().y << " "
        << run.closestObstacle();
    return out.str();
}

bool parseOutcome(const std::string& s, Outcome& o) {
    std::istringstream in(s);
    if (!(in >> o.finished >> o.destroyed >> o.mask >> o.stars >> o.frame >> o.closest >> o.position.x >>
          o.position.y))
        return false;
    in >> std::ws;
    // The name comes last and takes the rest of the line, so it may contain spaces or be empty.
    std::getline(in, o.nearest);
    return true;
}

// A next drag as the search samples them from where an attempt got: most
// along the way to the next goal, some anywhere, some pauses.
Segment sampleDrag(const Ways& ways, const Outcome& from, std::mt19937_64& rng) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::normal_distribution<float> wobble(0.0f, 0.45f);
    Segment s;
    // One number picks the kind: a tenth are pauses, 55 in 100 follow the way to the next goal,
    // and the remaining 35 go in any direction, which helps past obstacles the map does not know.
    const float r = unit(rng);
    if (r < 0.1f) {
        s.pause = true;
        return s;
    }
    std::size_t first = ways.finishGoal();
    ways.remaining(from.position, from.mask, &first);
    engine::Vec2 dir = ways.heading(first, from.position, 2.5f);
    float angle = std::atan2(dir.y, dir.x);
    // Between 1 and 4 units, but not past the point aimed at, so drags get short near a goal.
    float len = std::min(dir.magnitude(), 1.0f + 3.0f * unit(rng));
    if (r < 0.65f) {
        // A spread of 0.45 radians, about 26 degrees, around the way's direction.
        angle += wobble(rng);
    } else {
        angle = unit(rng) * 6.2831853f;
        len = 0.5f + 3.0f * unit(rng);
    }
    s.dx = std::cos(angle) * len;
    s.dy = std::sin(angle) * len;
    return s;
}

// The level as way-finding sees it, read in a forked copy.
bool readLayout(engine::Game& game, int scene, Layout& layout, std::string& error) {
    const auto described = levelplay::runAll({[&] { return describeLevel(game, scene); }}, 1);
    return parseLayout(described[0], layout, error);
}

// One state of the search: a whole plan from the level's start, how playing it ended, and its
// score, where lower is better. No game state is kept, so a longer plan is played again from the
// beginning.
struct Node {
    std::vector<Segment> plan;
    Outcome outcome;
    float score = 0;
};

}  // namespace

// Pauses write no line but still move the frame on, so later drags keep their time. The search
// plays this same text, so rounding to one decimal affects search and final script alike.
std::string scriptOf(const std::vector<Segment>& plan, int start) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    int frame = start;
    for (const Segment& s : plan) {
        if (!s.pause) {
            // Each drag is centred on the middle of the screen. A dx of 1.4 units is 100 pixels,
            // so it runs from x 910 to 1010.
            const float px = s.dx * kPixelsPerUnit, py = s.dy * kPixelsPerUnit;
            out << frame << " drag " << kMoveFrames << " " << 960 - px / 2 << " " << 540 - py / 2 << " "
                << 960 + px / 2 << " " << 540 + py / 2 << "\n";
        }
        frame += kSegmentFrames;
    }
    return out.str();
}

// Without a solution the report still carries its counts and an error. The budget is tested
// between steps, not within one, so `attempts` can end somewhat above it.
Report solve(engine::Game& game, const Options& opt) {
    using clock = std::chrono::steady_clock;
    const auto began = clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - began).count(); };
    Report report;

    Layout layout;
    if (!readLayout(game, opt.scene, layout, report.error)) return report;
    const Ways ways(layout);
    // One bit per star: three stars give 7. An outcome has them all only when its mask equals
    // this.
    const unsigned all = (1u << layout.stars.size()) - 1;
    std::mt19937_64 rng(opt.seed);

    // The way left, plus a penalty for having come closer than 0.25 to an obstacle: an approach of
    // 0.15 adds 0.6, as if the way were that much longer.
    auto scoreOf = [&](const Outcome& o) {
        float s = ways.remaining(o.position, o.mask);
        // Keep off the obstacles where a choice is left.
        if (o.closest < 0.25f) s += (0.25f - o.closest) * 6.0f;
        return s;
    };
    // Drags are drawn here, before any work is handed out, so the random sequence does not depend
    // on the number of jobs.
    auto sample = [&](const Node& n) { return sampleDrag(ways, n.outcome, rng); };

    std::vector<Segment> best;
    int bestFrame = std::numeric_limits<int>::max();
    // A search that has found a solution stops: another start would only
    // cover the level's first part again, which would weigh in its figures
    // more than the rest.
    for (int restart = 0; restart < opt.restarts && best.empty() && report.attempts < opt.budget; ++restart) {
        Node root;
        root.outcome.position = layout.player;
        root.score = scoreOf(root.outcome);
        // The beams of all steps so far, starting with the empty plan, kept so that the search can
        // step back. Plans within a beam have the same length, which is why its first one can
        // stand for all.
        std::vector<std::vector<Node>> history{{root}};
        int backoffs = 0;
        while (!history.empty() && static_cast<int>(history.size()) <= opt.maxSegments &&
               report.attempts < opt.budget &&
               (best.empty() || planFrames(history.back().front().plan) + kSegmentFrames < bestFrame)) {
            const std::vector<Node>& beam = history.back();
            std::vector<Node> tries;
            for (const Node& n : beam)
                for (int k = 0; k < opt.samples; ++k) {
                    Node t;
                    t.plan = n.plan;
                    t.plan.push_back(sample(n));
                    tries.push_back(std::move(t));
                }
            std::vector<std::function<std::string()>> work;
            // Each plan is captured by value, while the game and options only need to last until
            // runAll returns. Playing one segment past the plan lets a crash that the last drag
            // leads to count against it.
            for (const Node& t : tries)
                work.push_back([&game, &opt, plan = t.plan] { return attempt(game, opt.scene, scriptOf(plan), planFrames(plan) + kSegmentFrames); });
            const auto results = levelplay::runAll(work, opt.jobs);
            std::vector<Node> kept;
            for (std::size_t i = 0; i < tries.size(); ++i) {
                Node& t = tries[i];
                ++report.attempts;
                // An attempt that gave no readable result is counted as tried but appears under no
                // kind of failure.
                if (!parseOutcome(results[i], t.outcome)) continue;
                if (t.outcome.destroyed) {
                    ++report.destroyed;
                    ++report.crashesInto[t.outcome.nearest];
                    continue;
                }
                // Scraping past is no way a solution may take.
                if (t.outcome.closest < opt.margin) {
                    ++report.grazed;
                    continue;
                }
                if (t.outcome.finished) {
                    // The finish ends the level: with a star left, a dead end.
                    if (t.outcome.mask == all && t.outcome.frame < bestFrame) {
                        bestFrame = t.outcome.frame;
                        best = t.plan;
                    }
                    continue;
                }
                t.score = scoreOf(t.outcome);
                kept.push_back(std::move(t));
            }
            // A solution found in this step is exactly as long as this step's plans, so the test
            // holds at once: with beams of 4 segments it has 5, and 5 <= 4 + 1. Longer plans are
            // not tried.
            if (!best.empty() && planFrames(best) <= planFrames(beam.front().plan) + kSegmentFrames) break;
            // Best first, so the plan that claims a place below is the best one there.
            std::sort(kept.begin(), kept.end(), [](const Node& a, const Node& b) { return a.score < b.score; });
            // One plan per place and stars collected: the beam stays spread.
            std::vector<Node> next;
            std::map<std::tuple<int, int, unsigned>, bool> seen;
            for (Node& k : kept) {
                // Places are squares half a unit wide. Rounding down keeps the two sides of zero
                // apart: x of -0.3 falls in -1 and 0.3 in 0, where a plain cast would put both in
                // 0.
                auto key = std::make_tuple(static_cast<int>(std::floor(k.outcome.position.x / 0.5f)),
                                           static_cast<int>(std::floor(k.outcome.position.y / 0.5f)), k.outcome.mask);
                if (seen[key]) continue;
                seen[key] = true;
                next.push_back(std::move(k));
                if (static_cast<int>(next.size()) >= opt.beam) break;
            }
            if (opt.verbose)
                std::fprintf(stderr, "restart %d step %zu: %zu kept, best left %.2f, %lld attempts, %.1f s\n", restart,
                             history.size(), next.size(), next.empty() ? -1.0f : next.front().score,
                             report.attempts, elapsed());
            if (next.empty()) {
                // Every try was lost: back off a step and sample again there.
                if (++backoffs > 6 || history.size() < 2) break;
                // The earlier beam is still stored and the generator has moved on, so its plans
                // now get different drags. Back-offs add up over the whole start: the seventh ends
                // it, as does losing every try from the first beam.
                history.pop_back();
                continue;
            }
            // This may move the stored beams, so `beam` must not be used after it; the next round
            // takes the reference anew.
            history.push_back(std::move(next));
        }
    }
    report.seconds = elapsed();
    if (best.empty()) {
        report.error = "no solution with every star within the budget";
        return report;
    }
    // The plan up to the drag the finish comes in.
    while (!best.empty() && planFrames(best) - kSegmentFrames >= bestFrame) best.pop_back();
    while (!best.empty() && best.back().pause) best.pop_back();
    // Played once more as the prover plays it, to measure it.
    const auto check = levelplay::runAll({[&] { return attempt(game, opt.scene, scriptOf(best), planFrames(best) + 600); }}, 1);
    // Segments were cut from the end and more frames are played here, so finish, stars and margin
    // are all tested again. The figures reported come from this replay, not from the search.
    Outcome o;
    if (!parseOutcome(check[0], o) || !o.finished || o.mask != all || o.closest < opt.margin) {
        report.error = "the solution found did not play back the same";
        return report;
    }
    report.solved = true;
    report.script = scriptOf(best);
    report.finishFrame = o.frame;
    report.closestApproach = o.closest;
    report.drags = static_cast<int>(std::count_if(best.begin(), best.end(), [](const Segment& s) { return !s.pause; }));
    return report;
}

// Adds one search's report to another, keeping the better solution and summing the effort of both,
// whether solved or not. The seconds are added too, so for searches run side by side they exceed
// the time that passed.
void pool(Report& into, const Report& other) {
    // An earlier finish wins, and fewer drags decide a tie: at frame 900 both, 6 drags replace 7.
    // While nothing is solved, the first error is kept.
    const bool better = other.solved && (!into.solved || other.finishFrame < into.finishFrame ||
                                         (other.finishFrame == into.finishFrame && other.drags < into.drags));
    if (better) {
        into.solved = true;
        into.script = other.script;
        into.finishFrame = other.finishFrame;
        into.drags = other.drags;
        into.closestApproach = other.closestApproach;
        into.error.clear();
    } else if (!into.solved && into.error.empty()) {
        into.error = other.error;
    }
    into.attempts += other.attempts;
    into.destroyed += other.destroyed;
    into.grazed += other.grazed;
    for (const auto& [name, n] : other.crashesInto) into.crashesInto[name] += n;
    into.seconds += other.seconds;
}

// Expects the solution in `r.script`. It is played whole and in parts, then drags are sampled from
// each of its steps to see how many crash. On failure `r.error` is set and `r` may be partly
// updated.
bool measure(engine::Game& game, const Options& opt, Report& r) {
    Layout layout;
    if (!readLayout(game, opt.scene, layout, r.error)) return false;
    const Ways ways(layout);
    const unsigned all = (1u << layout.stars.size()) - 1;
    // The solution's lines by the step they start in.
    std::vector<std::string> lines;
    std::vector<int> stepOf;
    int steps = 0, drags = 0;
    {
        std::istringstream in(r.script);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            // A line's leading frame number decides its step: one starting in the third segment is
            // step 2 and makes `steps` at least 3. A step with no line of its own is a pause and
            // is still sampled.
            const int frame = std::atoi(line.c_str());
            lines.push_back(line + "\n");
            stepOf.push_back(frame / kSegmentFrames);
            steps = std::max(steps, frame / kSegmentFrames + 1);
            drags += line.find(" drag ") != std::string::npos;
        }
    }
    // Only the lines before `step`, so upTo(0) is empty and a sampled drag can take the place of
    // the solution's own.
    auto upTo = [&](int step) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (stepOf[i] < step) text += lines[i];
        return text;
    };
    // The whole solution, and where it has got after each step.
    std::vector<std::function<std::string()>> work;
    // The whole solution is item 0 and the part up to a step has that step's number, so results
    // are found by step below. Parts run one segment past their last step, as in the search, so
    // sampling starts from comparable outcomes.
    work.push_back([&] { return attempt(game, opt.scene, r.script, steps * kSegmentFrames + 600); });
    for (int step = 1; step < steps; ++step)
        work.push_back([&, step] { return attempt(game, opt.scene, upTo(step), (step + 1) * kSegmentFrames); });
    const auto played = levelplay::runAll(work, opt.jobs);
    Outcome whole;
    if (!parseOutcome(played[0], whole) || !whole.finished || whole.mask != all) {
        r.error = "the solution does not reach the finish with every star";
        return false;
    }
    r.solved = true;
    r.finishFrame = whole.frame;
    r.closestApproach = whole.closest;
    r.drags = drags;
    std::vector<Outcome> at(static_cast<std::size_t>(steps));
    // Nothing has been played before step 0: the planet is at its start and the mask is still
    // empty.
    at[0].position = layout.player;
    for (int step = 1; step < steps; ++step)
        if (!parseOutcome(played[static_cast<std::size_t>(step)], at[static_cast<std::size_t>(step)])) {
            r.error = "the solution could not be played";
            return false;
        }
    // Each seed's drags from each step, played to the end of the step after.
    work.clear();
    // Each seed has its own generator: a base seed of 5 with three seeds uses 5, 6 and 7, and each
    // gives its own figures.
    for (int k = 0; k < opt.measureSeeds; ++k) {
        std::mt19937_64 rng(opt.seed + static_cast<std::uint64_t>(k));
        for (int step = 0; step < steps; ++step)
            for (int j = 0; j < opt.perStep; ++j) {
                const Segment next = sampleDrag(ways, at[static_cast<std::size_t>(step)], rng);
                // The step and drag are copied because both change before the work runs. The drag
                // starts at its step's first frame, and playing to the end of the following step
                // leaves it two segments in which to crash.
                work.push_back([&, step, next] {
                    return attempt(game, opt.scene, upTo(step) + scriptOf({next}, step * kSegmentFrames),
                                   (step + 2) * kSegmentFrames);
                });
            }
    }
    const auto results = levelplay::runAll(work, opt.jobs);
    // Figures from an earlier measurement or read from a file are replaced, not added to.
    r.sampled.clear();
    r.sampledCrashesInto.clear();
    // Runs on across the seeds, in the same order the work was queued. With 10 steps and 20 drags
    // per step, the second seed's results begin at 200.
    std::size_t i = 0;
    for (int k = 0; k < opt.measureSeeds; ++k) {
        Sampling s;
        s.seed = opt.seed + static_cast<std::uint64_t>(k);
        for (int n = 0; n < steps * opt.perStep; ++n, ++i) {
            Outcome o;
            // Counted even when the result cannot be read, so each seed has the same total.
            ++s.attempts;
            if (parseOutcome(results[i], o) && o.destroyed) {
                ++s.destroyed;
                ++r.sampledCrashesInto[o.nearest];
            }
        }
        r.sampled.push_back(s);
    }
    return true;
}

// Every line starts with '#', which measure() skips when it reads a script. The text has no
// newline at its end, and the wording must match the patterns in readReportLine.
std::string reportLines(const Report& r) {
    char line[256];
    std::snprintf(line, sizeof line, "# autopilot: finish at frame %d, %d drags, closest approach %.3f",
                  r.finishFrame, r.drags, r.closestApproach);
    std::string text = line;
    for (const Sampling& s : r.sampled) {
        std::snprintf(line, sizeof line, "\n# autopilot: drags sampled along it with seed %llu: %lld of %lld destroyed",
                      static_cast<unsigned long long>(s.seed), s.destroyed, s.attempts);
        text += line;
    }
    return text;
}

// Takes one line at a time and returns false for lines of other kinds. Sampling lines are
// appended, so `out` should start without any.
bool readReportLine(const std::string& line, Report& out) {
    Sampling s;
    unsigned long long seed = 0;
    // All three numbers must be found for the line to count. They are read into a local first, so
    // a line that does not match adds nothing to the list.
    if (std::sscanf(line.c_str(), "# autopilot: drags sampled along it with seed %llu: %lld of %lld", &seed,
                    &s.destroyed, &s.attempts) == 3) {
        s.seed = seed;
        out.sampled.push_back(s);
        return true;
    }
    if (std::sscanf(line.c_str(), "# autopilot: finish at frame %d, %d drags, closest approach %f", &out.finishFrame,
                    &out.drags, &out.closestApproach) != 3)
        return false;
    out.solved = true;
    return true;
}

}  // namespace autopilot
