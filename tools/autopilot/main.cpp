// moonwake-autopilot --scene N [--write | --out FILE] [--seed S] [--seeds K] [--jobs J]
//                    [--budget SECONDS] [--beam B] [--samples K] [--restarts R]
//                    [--margin M] [--content DIR] [--verbose]
//   searches for a solution of level scene N with every star (Autopilot.h),
//   once with each of the K seeds S, S + 1, ... (default 4), and prints the
//   quickest as a pointer script, with a first comment line giving the
//   finish frame, the drags, the closest approach to an obstacle and the
//   share of all the searches' attempts that ended in destruction. Attempts that come nearer
//   than M (default levelplay::kMarginFloor) to an obstacle are dropped. --write keeps it beside the
//   scene (level_02.json -> level_02.input), where moonwake-prove plays it.
// moonwake-autopilot --plot FILE [--check] [--content DIR]
//   draws those figures over every level's kept solution as an SVG plot;
//   with --check, writes nothing and fails when FILE is not that plot.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/Game.h"
#include "engine/scene/SceneManager.h"
#include "tools/autopilot/Autopilot.h"
#include "tools/autopilot/DifficultyPlot.h"
#include "tools/levelplay/CommandLine.h"
#include "tools/levelplay/LevelPlay.h"

int main(int argc, char** argv) {
    std::string contentDir;
    autopilot::Options opt;
    bool write = false, check = false;
    std::string out, plot;
    bool haveScene = false;
    int seeds = 4;
    levelplay::CommandLine args;
    args.flag("--write", write);
    args.flag("--check", check);
    args.flag("--verbose", opt.verbose);
    args.option("--scene", opt.scene, &haveScene);
    args.option("--out", out);
    args.option("--plot", plot);
    args.option("--seed", opt.seed);
    args.option("--seeds", seeds);
    args.option("--jobs", opt.jobs);
    args.option("--budget", opt.budgetSeconds);
    args.option("--beam", opt.beam);
    args.option("--samples", opt.samples);
    args.option("--margin", opt.margin);
    args.option("--restarts", opt.restarts);
    args.option("--content", contentDir);
    if (!args.read(argc, argv)) {
        std::cerr << "usage: moonwake-autopilot --scene N [--write | --out FILE] [--seed S] [--seeds K] [--jobs J] "
                     "[--budget SECONDS] [--beam B] [--samples K] [--restarts R] [--margin M] [--content DIR] [--verbose]\n"
                     "       moonwake-autopilot --plot FILE [--check] [--content DIR]\n";
        return 2;
    }
    seeds = std::max(1, seeds);
    auto opened = levelplay::openGameOrSay(contentDir);
    if (!opened) return 1;
    engine::Game& game = *opened;
    if (!plot.empty()) {
        std::vector<autopilot::LevelFigures> levels;
        for (const auto& e : game.scenes().entries()) {
            if (e.index < 2) continue;
            autopilot::LevelFigures f;
            f.scene = e.index;
            std::ifstream in(levelplay::solutionFile(e.file));
            std::string line;
            while (std::getline(in, line))
                if (autopilot::readReportLine(line, f.report)) {
                    f.known = true;
                    break;
                }
            levels.push_back(f);
        }
        const std::string drawn = autopilot::difficultySvg(levels);
        if (check) {
            std::ifstream in(plot);
            const std::string kept((std::istreambuf_iterator<char>(in)), {});
            if (kept == drawn) return 0;
            std::cerr << plot << ": error: not the plot of the kept solutions; "
                      << "`cmake --build --preset dev --target difficulty-plot` remakes it\n";
            return 1;
        }
        std::ofstream svg(plot);
        svg << drawn;
        if (!svg) {
            std::cerr << "moonwake-autopilot: cannot write " << plot << "\n";
            return 1;
        }
        return 0;
    }
    const engine::SceneManager::Entry* entry = nullptr;
    for (const auto& e : game.scenes().entries())
        if (e.index == opt.scene) entry = &e;
    if (!haveScene || !entry || opt.scene < 2) {
        std::cerr << "moonwake-autopilot: --scene names no level of the scene list\n";
        return 2;
    }
    // Several searches, each with its own seed: the share of crashed
    // attempts over all of them, and the quickest solution any found.
    autopilot::Report r;
    const std::uint64_t firstSeed = opt.seed;
    for (int k = 0; k < seeds; ++k) {
        opt.seed = firstSeed + static_cast<std::uint64_t>(k);
        autopilot::pool(r, autopilot::solve(game, opt));
    }
    opt.seed = firstSeed;
    if (!r.solved) {
        std::cerr << entry->file << ": error: " << r.error << " (" << r.attempts << " attempts, " << r.seconds
                  << " s)\n";
        return 1;
    }
    std::string text = "# " + entry->name + " (scene " + std::to_string(opt.scene) +
                       "): found by moonwake-autopilot --scene " + std::to_string(opt.scene) + " --seed " +
                       std::to_string(opt.seed) + " --seeds " + std::to_string(seeds) + "\n" + autopilot::reportLine(r) + "\n" + r.script;
    if (write) out = levelplay::solutionFile(entry->file);
    if (out.empty()) {
        std::cout << text;
    } else {
        std::ofstream f(out);
        f << text;
        if (!f) {
            std::cerr << "moonwake-autopilot: cannot write " << out << "\n";
            return 1;
        }
    }
    std::fprintf(stderr, "%s: finish at %.2f s with every star, %d drags, closest approach %.2f, %.0f%% of %lld attempts destroyed, %.1f s of search\n",
                 entry->name.c_str(), r.finishFrame / 60.0, r.drags, r.closestApproach,
                 r.attempts ? 100.0 * static_cast<double>(r.destroyed) / static_cast<double>(r.attempts) : 0.0,
                 r.attempts, r.seconds);
    // What the crashes were into, most first: where to look to make the
    // level easier or harder.
    std::vector<std::pair<long long, std::string>> hits;
    for (const auto& [name, n] : r.crashesInto) hits.emplace_back(n, name);
    std::sort(hits.rbegin(), hits.rend());
    std::string into;
    for (std::size_t i = 0; i < hits.size() && i < 5; ++i)
        into += (i ? ", " : "") + std::to_string(hits[i].first) + " \"" + hits[i].second + "\"";
    if (!into.empty()) std::fprintf(stderr, "  crashes into: %s\n", into.c_str());
    return 0;
}
