/*
 * Turns the command line into one of two jobs: a store command run on the save data alone, or a
 * game run from a start scene. Options are read in full before the game object is made, so a
 * refused option ends the call with status 2 before anything of the game exists. After that come
 * init, the scene load, the frames, the screenshot and the dump, in that order. Errors go to
 * standard error, and the returned number tells the caller which stage failed.
 */
#include "engine/app/App.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/app/Game.h"
#include "engine/scene/Dump.h"
#include "engine/store/Store.h"
#include "engine/store/StoreCommand.h"

namespace engine {
namespace {

// The figures here are plain text, not taken from the code. The headless default of 600 frames is
// set again in runMoonwake, and the advert outcomes are listed again in its check, so a change to
// either has to be made in both places.
const char* kHelp =
    "usage: moonwake [options]\n"
    "       moonwake store list|get KEY|set KEY TYPE VALUE|delete KEY|erase-all [--data-dir D]\n"
    "\n"
    "options:\n"
    "  --headless          no window and no audio device; fixed-length frames\n"
    "  --scene N           start at scene N (default 0, the intro)\n"
    "  --frames K          stop after K frames (headless default 600; windowed: run\n"
    "                      until the window closes)\n"
    "  --dt SECONDS        length of a headless frame (default 0.0166667); given\n"
    "                      in a window, every windowed frame counts that long\n"
    "  --data-dir D        keep the save data and the log in D\n"
    "                      (default $MOONWAKE_DATA_DIR, else $XDG_DATA_HOME/moonwake,\n"
    "                      else ~/.local/share/moonwake)\n"
    "  --input FILE        replay scripted input (see docs/input-script.md)\n"
    "  --record FILE       write the run's input (pointer, keys, pads, app events) to FILE,\n"
    "                      as a script --input plays\n"
    "  --seed S            seed the game's random numbers (default 1)\n"
    "  --screenshot PNG    write the last frame as a 1920x1080 PNG\n"
    "  --dump FILE         write the live scene tree as JSON after the last frame\n"
    "  --clock TIME        start the local clock at TIME (2027-01-01T23:59:30)\n"
    "  --ads OUTCOME       adverts end as finished, skipped, failed or unavailable\n"
    "  --content DIR       read scenes and assets from DIR\n"
    "  --fullscreen        start fullscreen (F11 switches at any time)\n"
    "  --windowed          start in a window fitted to the screen (the default)\n"
    "  --version           print the version\n"
    "  --help              this text\n";

// A whole number written plainly (digits, a leading minus at most: no "+",
// spaces, "0x" or anything after it) that lies in [min, max]. A number too
// large for the type is refused, never wrapped.
template <class T>
bool parseWhole(const std::string& s, T min, T max, T& out) {
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 but leaves
    // the end pointer on the x and is refused. Empty text gives an error code, and so does "-1"
    // for an unsigned type. out is written only on success, so a refused value leaves the caller's
    // default alone.
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

int runMoonwake(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);

    // Only the first argument selects the store: after any option, "store" is read as an unknown
    // option.
    if (!args.empty() && args[0] == "store") {
        std::vector<std::string> rest;
        std::string dataDir;
        // --data-dir may stand anywhere after "store", and the last one given wins. Everything
        // else is passed on in its order, so unknown words are left to runStoreCommand to judge.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--data-dir") {
                if (i + 1 >= args.size() || args[i + 1].empty()) {
                    std::cerr << "moonwake: --data-dir needs a directory\n";
                    return 2;
                }
                dataDir = args[++i];
            } else {
                rest.push_back(args[i]);
            }
        }
        // An empty directory was refused above, so empty here can only mean that the option was
        // not given.
        if (dataDir.empty()) dataDir = defaultDataDir();
        return runStoreCommand(rest, dataDir, std::cout, std::cerr);
    }

    GameOptions opt;
    opt.headless = false;
    int scene = 0;
    // -1 stands for "not given"; --frames accepts nothing below 0, so the two cannot be confused.
    long long frames = -1;
    std::string screenshot, dump;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every flag's value is needed and none may be empty: an empty
        // --content or --clock would silently mean the default.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                std::cerr << "moonwake: " << a << " needs " << what << "\n";
                return nullptr;
            }
            if (args[i + 1].empty()) {
                std::cerr << "moonwake: " << a << " needs " << what << ", got an empty text\n";
                return nullptr;
            }
            // Moves i onto the value, so that the loop's own step goes past it. a was bound before
            // the move and still names the flag in later messages. The next argument is taken
            // whatever it looks like: "--dump --headless" writes to a file called "--headless".
            return &args[++i];
        };
        // T is deduced from min, max and out together, so all three must have the same type; hence
        // 0LL and std::uint64_t{0} at the calls.
        auto number = [&]<class T>(const char* what, T min, T max, T& out) -> bool {
            const std::string* v = value(what);
            if (!v) return false;
            if (!parseWhole(*v, min, max, out)) {
                std::cerr << "moonwake: " << a << " needs " << what << " from " << min << " to "
                          << max << ", got \"" << *v << "\"\n";
                return false;
            }
            return true;
        };
        const std::string* v = nullptr;
        // Takes effect as soon as it is reached: options after it are not looked at, while a bad
        // one before it has already returned 2.
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (a == "--version") {
            std::cout << "moonwake " << Game::version() << "\n";
            return 0;
        } else if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--fullscreen" || a == "--windowed") {
            opt.fullscreen = a == "--fullscreen";
        } else if (a == "--scene") {
            if (!number("a scene index", 0, INT_MAX, scene)) return 2;
        } else if (a == "--frames") {
            if (!number("a number of frames", 0LL, LLONG_MAX, frames)) return 2;
        } else if (a == "--seed") {
            if (!number("a number", std::uint64_t{0}, UINT64_MAX, opt.seed)) return 2;
        } else if (a == "--dt") {
            if (!(v = value("a number of seconds"))) return 2;
            float dt = 0;
            auto r = std::from_chars(v->data(), v->data() + v->size(), dt);
            // from_chars also reads "nan" and "inf". Writing the test as !(dt > 0) refuses NaN,
            // which dt <= 0 would let through, and the upper bound refuses infinity. Exactly 1 is
            // accepted.
            if (r.ec != std::errc() || r.ptr != v->data() + v->size() || !(dt > 0.0f) || dt > 1.0f) {
                std::cerr << "moonwake: --dt needs seconds between 0 and 1, got \"" << *v << "\"\n";
                return 2;
            }
            opt.frameDt = dt;
            opt.fixedFrames = true;
        } else if (a == "--data-dir") {
            if (!(v = value("a directory"))) return 2;
            opt.dataDir = *v;
        } else if (a == "--input") {
            if (!(v = value("a file"))) return 2;
            opt.inputFile = *v;
        } else if (a == "--record") {
            if (!(v = value("a file"))) return 2;
            opt.recordFile = *v;
        } else if (a == "--screenshot") {
            if (!(v = value("a PNG file name"))) return 2;
            screenshot = *v;
        } else if (a == "--dump") {
            if (!(v = value("a file name"))) return 2;
            dump = *v;
        } else if (a == "--clock") {
            if (!(v = value("a date and time"))) return 2;
            opt.clock = *v;
        } else if (a == "--ads") {
            if (!(v = value("finished, skipped, failed or unavailable"))) return 2;
            if (*v != "finished" && *v != "skipped" && *v != "failed" && *v != "unavailable") {
                std::cerr << "moonwake: --ads needs finished, skipped, failed or unavailable, got \""
                          << *v << "\"\n";
                return 2;
            }
            opt.ads = *v;
        } else if (a == "--content") {
            if (!(v = value("a directory"))) return 2;
            opt.contentDir = *v;
        } else {
            std::cerr << "moonwake: unknown option \"" << a << "\" (try --help)\n";
            return 2;
        }
    }

    opt.firstScene = scene;
    Game game(opt);
    std::string error;
    if (!game.init(error)) {
        std::cerr << error << "\n";
        return 2;
    }
    if (!game.loadScene(scene, error)) {
        std::cerr << error << "\n";
        return 2;
    }

    // The first failure decides the status: a later one sets its own number only while this is
    // still 0. 1 means an output could not be written, 3 a scene that failed during the run.
    int status = 0;
    if (opt.headless) {
        if (frames < 0) frames = 600;
        for (long long f = 0; f < frames; ++f) {
            // Only the frame the screenshot shows is drawn.
            if (f == frames - 1 && !screenshot.empty()) game.drawNextFrame();
            game.frame();
        }
        if (!screenshot.empty() && !game.screenshot(screenshot, error)) {
            std::cerr << error << "\n";
            status = 1;
        }
    } else {
        // frames goes on as -1 when it was not given; the 600 applies to headless runs only.
        status = game.runWindowed(frames, screenshot);
    }
    // A scene that failed to load during the run is an error for the caller.
    if (!game.world().lastSceneError().empty()) status = status ? status : 3;

    // Written even when the run has failed, so the tree can still be looked at. A file that cannot
    // be opened leaves the stream in a failed state, which the check after the write reports.
    if (!dump.empty()) {
        std::ofstream out(dump);
        out << dumpWorld(game.world()) << "\n";
        if (!out) {
            std::cerr << "moonwake: cannot write " << dump << "\n";
            status = status ? status : 1;
        }
    }
    return status;
}

}  // namespace engine
