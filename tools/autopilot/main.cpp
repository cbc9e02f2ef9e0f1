// moonwake-autopilot --scene N [--write | --out FILE] [--measure] [--seed S] [--seeds K]
//                    [--measure-seeds M] [--per-step P] [--jobs J] [--budget ATTEMPTS]
//                    [--beam B] [--samples K] [--restarts R] [--margin M] [--content DIR] [--verbose]
//   searches for a solution of level scene N with every star (Autopilot.h),
//   once with each of the K seeds S, S + 1, ... (default 4), keeps the
//   quickest, samples drags along it (P from each step with each of the M
//   seeds S, S + 1, ..., default 24 and 8) and prints it as a pointer script
//   after comment lines giving the finish frame, the drags, the closest
//   approach to an obstacle, and for each seed how many of the drags sampled
//   along it ended in destruction. Attempts that come nearer than M (default
//   levelplay::kMarginFloor) to an obstacle are dropped. --write keeps it
//   beside the scene (level_02.json -> level_02.input), where moonwake-prove
//   plays it. --measure searches nothing: it samples along the kept solution.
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
    bool measureOnly = false;
    levelplay::CommandLine args;
    args.flag("--write", write);
    args.flag("--check", check);
    args.flag("--verbose", opt.verbose);
    args.flag("--measure", measureOnly);
    args.option("--measure-seeds", opt.measureSeeds);
    args.option("--per-step", opt.perStep);
    args.option("--scene", opt.scene, &haveScene);
    args.option("--out", out);
    args.option("--plot", plot);
    args.option("--seed", opt.seed);
    args.option("--seeds", seeds);
    args.option("--jobs", opt.jobs);
    args.option("--budget", opt.budget);
    args.option("--beam", opt.beam);
    args.option("--samples", opt.samples);
    args.option("--margin", opt.margin);
    args.option("--restarts", opt.restarts);
    args.option("--content", contentDir);
    if (!args.read(argc, argv)) {
        std::cerr << "usage: moonwake-autopilot --scene N [--write | --out FILE] [--measure] [--seed S] [--seeds K] "
                     "[--measure-seeds M] [--per-step P] [--jobs J] [--budget ATTEMPTS] [--beam B] [--samples K] [--restarts R] [--margin M] [--content DIR] [--verbose]\n"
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
            // The figures are the comment lines before the script.
            while (std::getline(in, line) && line.rfind('#', 0) == 0)
                f.known = autopilot::readReportLine(line, f.report) || f.known;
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
    opt.measureSeeds = std::max(1, opt.measureSeeds);
    opt.perStep = std::max(1, opt.perStep);
    autopilot::Report r;
    std::string title;  // the first line, naming how the solution was found
    if (measureOnly) {
        std::ifstream in(levelplay::solutionFile(entry->file));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("# autopilot", 0) == 0) continue;
            if (line.rfind('#', 0) == 0)
                title += line + "\n";
            else
                r.script += line + "\n";
        }
        if (r.script.empty()) {
            std::cerr << levelplay::solutionFile(entry->file) << ": error: no kept solution to measure\n";
            return 1;
        }
    } else {
        // Several searches, each with its own seed: the quickest solution
        // any found.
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
        title = "# " + entry->name + " (scene " + std::to_string(opt.scene) + "): found by moonwake-autopilot --scene " +
                std::to_string(opt.scene) + " --seed " + std::to_string(opt.seed) + " --seeds " + std::to_string(seeds) +
                "\n";
    }
    if (!autopilot::measure(game, opt, r)) {
        std::cerr << entry->file << ": error: " << r.error << "\n";
        return 1;
    }
    const std::string text = title + autopilot::reportLines(r) + "\n" + r.script;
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
    std::fprintf(stderr,
                 "%s: finish at %.2f s with every star, %d drags, closest approach %.2f; difficulty %.3f (seeds' "
                 "middle half %.3f to %.3f), %.1f%% of the drags sampled along it destroyed",
                 entry->name.c_str(), r.finishFrame / 60.0, r.drags, r.closestApproach, autopilot::difficulty(r),
                 autopilot::seedQuantile(r, 0.25), autopilot::seedQuantile(r, 0.75), 100.0 * autopilot::sampledShare(r));
    if (!measureOnly) std::fprintf(stderr, "; search: %lld attempts, %.1f s", r.attempts, r.seconds);
    std::fprintf(stderr, "\n");
    // What the sampled drags crashed into, most first: where to look to make
    // the level easier or harder.
    std::vector<std::pair<long long, std::string>> hits;
    for (const auto& [name, n] : r.sampledCrashesInto) hits.emplace_back(n, name);
    std::sort(hits.rbegin(), hits.rend());
    std::string into;
    for (std::size_t i = 0; i < hits.size() && i < 5; ++i)
        into += (i ? ", " : "") + std::to_string(hits[i].first) + " \"" + hits[i].second + "\"";
    if (!into.empty()) std::fprintf(stderr, "  crashes into: %s\n", into.c_str());
    return 0;
}
