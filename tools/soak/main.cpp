// moonwake-soak [--frames N] [--seed S] [--scene K | --share J/N]
//               [--margin-mb M] [--content DIR] [--generated DIR]
//
// Plays every scene of the scene list (or scene K, or every Nth from the
// Jth: --share 0/2 plays scenes 0, 2, 4...) for N frames each
// (default 10000) under seeded random input: taps, double taps, drags,
// long presses and two-finger touches anywhere on the screen. Wherever the
// input takes the game (a level won, the menu, a panel) it plays on. The
// seed is printed first and again on any failure, so a failing run is
// replayed with --seed.
//
// Memory must stay flat: the live heap is measured with the first scene
// loaded after one warming round over every scene, and again after the run
// with the same scene loaded afresh; growth beyond the margin (default 16
// MB) fails. Under the address sanitizer the heap is the sanitizer's count
// of live bytes (not its quarantine); otherwise malloc's.
#include <malloc.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/app/Game.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/registerGame.h"

#if defined(__SANITIZE_ADDRESS__)
#define MOONWAKE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOONWAKE_ASAN 1
#endif
#endif
#if defined(MOONWAKE_ASAN)
#include <sanitizer/common_interface_defs.h>
// The sanitizer runtime's count of live heap bytes (GCC ships no header
// declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace {

// Where the run is, for a crash report from a signal handler or the
// sanitizer's death callback: a fixed buffer.
char where[256] = "setting up";

void sayWhere() {
    const char head[] = "\nmoonwake-soak: failed in ";
    ssize_t a = write(2, head, sizeof head - 1);
    ssize_t b = write(2, where, std::strlen(where));
    ssize_t c = write(2, "\n", 1);
    (void)a, (void)b, (void)c;
}

void onSignal(int sig) {
    sayWhere();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::size_t liveHeap() {
#if defined(MOONWAKE_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

double mb(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// One finger's gesture in progress: a path from `from` to `to` over `frames`
// frames, lifted at the end (a tap is a path of no frames).
struct Gesture {
    int id = 0;
    engine::Vec2 from, to;
    int frames = 0;
    int done = 0;
};

// Random pointer input, a few events a frame at most.
class RandomInput {
public:
    explicit RandomInput(std::uint64_t seed) : rng_{seed} {}

    void frame(engine::Input& input) {
        for (std::size_t i = 0; i < live_.size();) {
            Gesture& g = live_[i];
            if (g.done < g.frames) {
                ++g.done;
                float t = static_cast<float>(g.done) / static_cast<float>(g.frames);
                push(input, engine::PointerEvent::Kind::Move, g.from + (g.to - g.from) * t, g.id);
                ++i;
            } else {
                push(input, engine::PointerEvent::Kind::Up, g.to, g.id);
                live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // A new gesture every few frames: mostly taps and drags, some long
        // presses, a second finger now and then.
        if (live_.size() >= 2 || rng_.range(0, 100) >= 12) return;
        Gesture g;
        g.id = live_.empty() ? 0 : 1;
        g.from = point();
        int kind = rng_.range(0, 10);
        if (kind < 4) {  // tap (and sometimes a second one at once after it)
            g.to = g.from;
            g.frames = 0;
        } else if (kind < 8) {  // drag
            g.to = point();
            g.frames = 1 + rng_.range(0, 60);
        } else {  // long press, barely moving
            g.to = g.from + engine::Vec2{rng_.range(-4.0f, 4.0f), rng_.range(-4.0f, 4.0f)};
            g.frames = 30 + rng_.range(0, 90);
        }
        push(input, engine::PointerEvent::Kind::Down, g.from, g.id);
        live_.push_back(g);
    }

    // Lifts every finger (before a scene is loaded by the run itself).
    void release(engine::Input& input) {
        for (const Gesture& g : live_) push(input, engine::PointerEvent::Kind::Up, g.to, g.id);
        live_.clear();
    }

private:
    engine::Vec2 point() {
        // Mostly on the screen, sometimes just off it.
        return {rng_.range(-40.0f, 1960.0f), rng_.range(-40.0f, 1120.0f)};
    }
    static void push(engine::Input& input, engine::PointerEvent::Kind kind, engine::Vec2 at, int id) {
        engine::PointerEvent e;
        e.kind = kind;
        e.position = at;
        e.id = id;
        e.source = engine::PointerEvent::Source::Touch;
        input.pushPointer(e);
    }

    engine::SmallRandom rng_;  // the whole run follows from the seed
    std::vector<Gesture> live_;
};

int usage() {
    std::cerr << "usage: moonwake-soak [--frames N] [--seed S] [--scene K | --share J/N] [--margin-mb M] "
                 "[--content DIR] [--generated DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = 10000;
    int only = -1, shareOf = 1, share = 0;
    double marginMb = 16;
    std::uint64_t seed = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000007ull;
    std::string content = MOONWAKE_CONTENT_DIR, generated = MOONWAKE_GENERATED_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        try {
            if (a == "--frames") frames = std::stoll(v);
            else if (a == "--seed") seed = std::stoull(v);
            else if (a == "--scene") only = std::stoi(v);
            else if (a == "--share") {
                std::size_t slash = v.find('/');
                if (slash == std::string::npos) return usage();
                share = std::stoi(v.substr(0, slash));
                shareOf = std::stoi(v.substr(slash + 1));
                if (shareOf < 1 || share < 0 || share >= shareOf) return usage();
            }
            else if (a == "--margin-mb") marginMb = std::stod(v);
            else if (a == "--content") content = v;
            else if (a == "--generated") generated = v;
            else return usage();
        } catch (const std::exception&) {
            return usage();
        }
    }
    std::printf("moonwake-soak: seed %llu, share %d/%d, %lld frames a scene\n",
                static_cast<unsigned long long>(seed), share, shareOf, frames);
    std::fflush(stdout);
    std::signal(SIGABRT, onSignal);
    std::signal(SIGSEGV, onSignal);
    std::signal(SIGFPE, onSignal);
    std::set_terminate([] {
        sayWhere();
        std::abort();
    });
#if defined(MOONWAKE_ASAN)
    __sanitizer_set_death_callback(sayWhere);
#endif

    fs::path data = fs::temp_directory_path() / ("moonwake-soak-" + std::to_string(::getpid()));
    engine::GameOptions options;
    options.contentDir = content;
    options.generatedDir = generated;
    options.dataDir = data.string();
    options.memoryStore = true;
    options.quiet = true;
    options.seed = seed;
    engine::Game::setRegistration(registerGame);
    int status = 0;
    {
        engine::Game game(options);
        std::string error;
        if (!game.init(error)) {
            std::cerr << "moonwake-soak: " << error << "\n";
            return 1;
        }
        const int count = game.scenes().sceneCount();
        std::vector<int> scenes;
        for (int i = 0; i < count; ++i)
            if ((only < 0 || i == only) && i % shareOf == share) scenes.push_back(i);
        if (scenes.empty()) {
            std::cerr << "moonwake-soak: no scene " << only << "\n";
            return 2;
        }
        auto load = [&](int index) {
            if (!game.loadScene(index, error)) {
                std::cerr << "moonwake-soak: scene " << index << ": " << error << "\n";
                std::exit(1);
            }
        };
        // Warming round: every scene of the list once (the input may lead
        // from the scene played to any other), so what the run caches (art,
        // templates, sounds) is cached before the first measurement.
        std::snprintf(where, sizeof where, "the warming round (seed %llu)",
                      static_cast<unsigned long long>(seed));
        for (int s = 0; s < count; ++s) {
            load(s);
            game.frames(30);
        }
        load(scenes.front());
        game.frames(30);
        const std::size_t before = liveHeap();

        RandomInput input(seed);
        std::set<int> reached;  // scenes the input took the game to
        for (int s : scenes) {
            load(s);
            for (long long f = 0; f < frames; ++f) {
                std::snprintf(where, sizeof where, "scene %d, frame %lld (now in scene %d), seed %llu, share %d/%d", s, f,
                              game.world().sceneIndex(), static_cast<unsigned long long>(seed), share, shareOf);
                input.frame(*game.input());
                game.frame();
                if (game.world().sceneIndex() != s) reached.insert(game.world().sceneIndex());
            }
            input.release(*game.input());
            game.frame();
        }

        std::snprintf(where, sizeof where, "the last measurement (seed %llu)",
                      static_cast<unsigned long long>(seed));
        load(scenes.front());
        game.frames(30);
        const std::size_t after = liveHeap();
        std::string started, names;
        for (int s : scenes) started += " " + std::to_string(s);
        for (int r : reached) names += " " + std::to_string(r);
        std::printf("moonwake-soak: scenes played:%s; reached by the input:%s\n", started.c_str(),
                    names.empty() ? " none" : names.c_str());
        std::printf("moonwake-soak: live heap %.1f MB before, %.1f MB after (margin %.0f MB)\n", mb(before),
                    mb(after), marginMb);
        if (after > before && mb(after - before) > marginMb) {
            std::printf("moonwake-soak: the heap grew by %.1f MB over the run (seed %llu)\n",
                        mb(after - before), static_cast<unsigned long long>(seed));
            status = 1;
        }
    }
    // The leak check runs after this returns, and names the seed too.
    std::snprintf(where, sizeof where, "the end of the run (seed %llu)", static_cast<unsigned long long>(seed));
    std::error_code ec;
    fs::remove_all(data, ec);
    return status;
}
