// moonwake-soak [--frames N] [--seed S] [--scene K | --share J/N]
//               [--margin-mb M] [--content DIR] [--generated DIR]
// moonwake-soak --seed S --frames N --print-script K
//
// Plays every scene of the scene list (or scene K, or every Nth from the
// Jth: --share 0/2 plays scenes 0, 2, 4...) for N frames each
// (default 10000) under seeded random input, fed as a script through the
// reader `moonwake --input` uses: taps, double taps, drags, long presses and
// two-finger touches anywhere on the screen; every key the game listens to;
// two game controllers plugged in and out, their buttons and sticks; and
// the app losing the player (focus, minimising, hiding, the background, the
// back key) and getting them back. Wherever the input takes the game (a
// level won, the menu, a panel, the pause screen) it plays on. The
// seed is printed first and again on any failure, so a failing run is
// replayed with --seed. A scene's script follows from the seed and the
// scene alone; --print-script K prints scene K's, which
// `moonwake --headless --scene K --input FILE` plays (with a fresh save
// rather than the one the run before it left).
//
// Memory must stay flat: the live heap is measured with the first scene
// loaded after one warming round over every scene, and again after the run
// with the same scene loaded afresh; growth beyond the margin (default 16
// MB) fails. Under the address sanitizer the heap is the sanitizer's count
// of live bytes (not its quarantine); otherwise malloc's.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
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
#include <utility>
#include <vector>

#include "engine/app/Game.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/Store.h"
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

// A key or a pad's button held until `until`.
struct Held {
    std::string name;
    int pad = -1;  // -1: a key
    long long until = 0;
};

// The app taken from the player by a run of platform events, and given
// back by another.
struct Away {
    std::vector<const char*> leave, back;
};
const Away kAways[] = {
    {{"focus-lost"}, {"focus-gained"}},                           // alt-tab
    {{"focus-lost", "minimized"}, {"restored", "focus-gained"}},  // minimised
    {{"hidden"}, {"shown"}},
    {{"background"}, {"foreground"}},  // a phone's home button, a call
};

// Random input for one scene's run, written as a script in the format of
// `moonwake --input`, so it reaches the game through the same reader and
// the same queue as a scripted or recorded run: fingers (taps, drags, long
// presses, a second finger now and then), keys held for a moment, game
// controllers plugged in and out with their buttons pressed and sticks
// pushed about, and the app losing the player (the focus, minimising, the
// background, the back key) and getting them back. A few events a frame at
// most; at the end every finger, key and button is let go, every pad
// unplugged and the app in front again.
class RandomScript {
public:
    explicit RandomScript(std::uint64_t seed) : seed_(seed) {}

    // What the scripts so far have done, for the report.
    struct Counts {
        long long gestures = 0, keys = 0, buttons = 0, sticks = 0, plugs = 0, aways = 0, backs = 0;
    };
    const Counts& counts() const { return counts_; }

    // The script of scene `index`, which follows from the seed and the
    // index alone (not from the scenes played before it).
    std::string scene(int index, long long frames) {
        engine::SplitMix64 mix(seed_ ^ (static_cast<std::uint64_t>(index) << 40));
        rng_.seed(mix());
        out_.clear();
        for (long long f = 0; f < frames; ++f) {
            fingers(f);
            keys(f);
            pads(f);
            app(f);
        }
        for (const Gesture& g : live_) pointer(frames, engine::PointerEvent::Kind::Up, g.to, g.id);
        live_.clear();
        for (const Held& h : held_) {
            if (h.pad < 0) line(frames, "keyup " + h.name);
        }
        held_.clear();
        for (int p = 0; p < kPads; ++p) {
            if (plugged_[p]) line(frames, "disconnect " + std::to_string(p));
            plugged_[p] = false;
        }
        if (away_) {
            for (const char* e : away_->back) line(frames, std::string("app ") + e);
            away_ = nullptr;
        }
        return std::exchange(out_, {});
    }

private:
    static constexpr int kPads = 2;

    void fingers(long long f) {
        for (std::size_t i = 0; i < live_.size();) {
            Gesture& g = live_[i];
            if (g.done < g.frames) {
                ++g.done;
                float t = static_cast<float>(g.done) / static_cast<float>(g.frames);
                pointer(f, engine::PointerEvent::Kind::Move, g.from + (g.to - g.from) * t, g.id);
                ++i;
            } else {
                pointer(f, engine::PointerEvent::Kind::Up, g.to, g.id);
                live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // A new gesture every few frames: mostly taps and drags, some long
        // presses, a second finger now and then.
        if (live_.size() >= 2 || rng_.range(0, 100) >= 12) return;
        Gesture g;
        g.id = !live_.empty() && live_.front().id == 0 ? 1 : 0;  // the finger not down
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
        pointer(f, engine::PointerEvent::Kind::Down, g.from, g.id);
        live_.push_back(g);
        ++counts_.gestures;
    }

    // Every key the game listens to, held for up to two thirds of a second,
    // up to three at once.
    void keys(long long f) {
        letGo(f, -1);
        if (rng_.range(0, 100) >= 4) return;
        const auto names = enumNames(engine::Key{});
        press(f, -1, names[static_cast<std::size_t>(rng_.range(0, static_cast<int>(names.size())))],
              3, 40);
    }

    // Two pads, each plugged in and pulled out now and then (with whatever
    // it holds still held), its buttons pressed and its stick pushed.
    void pads(long long f) {
        for (int p = 0; p < kPads; ++p) {
            letGo(f, p);
            const std::string pad = " " + std::to_string(p);
            if (rng_.range(0, 1000) < 2) {
                plugged_[p] = !plugged_[p];
                line(f, (plugged_[p] ? "connect" : "disconnect") + pad);
                ++counts_.plugs;
                if (!plugged_[p]) std::erase_if(held_, [p](const Held& h) { return h.pad == p; });
                continue;
            }
            if (!plugged_[p]) continue;
            int roll = rng_.range(0, 100);
            if (roll < 3) {
                // Mostly pushed somewhere, sometimes let go.
                engine::Vec2 at = rng_.range(0, 5) == 0 ? engine::Vec2{}
                                                        : engine::Vec2{rng_.range(-1.0f, 1.0f),
                                                                       rng_.range(-1.0f, 1.0f)};
                line(f, "stick " + number(at.x) + " " + number(at.y) + pad);
                ++counts_.sticks;
            } else if (roll < 5) {
                const auto names = enumNames(engine::PadButton{});
                press(
                    f, p,
                    names[static_cast<std::size_t>(rng_.range(0, static_cast<int>(names.size())))],
                    2, 30);
            }
        }
    }

    // Now and then the app loses the player and gets them back up to two
    // seconds later; sometimes the back key instead.
    void app(long long f) {
        if (away_) {
            if (f < awayUntil_) return;
            for (const char* e : away_->back) line(f, std::string("app ") + e);
            away_ = nullptr;
            return;
        }
        if (rng_.range(0, 1000) >= 3) return;
        if (rng_.range(0, 5) == 0) {
            line(f, "app back");
            ++counts_.backs;
            return;
        }
        away_ = &kAways[rng_.range(0, static_cast<int>(std::size(kAways)))];
        for (const char* e : away_->leave) line(f, std::string("app ") + e);
        awayUntil_ = f + 1 + rng_.range(0, 120);
        ++counts_.aways;
    }

    void press(long long f, int pad, const char* name, std::size_t most, int longest) {
        std::size_t count = 0;
        for (const Held& h : held_) {
            if (h.pad != pad) continue;
            if (h.name == name) return;
            ++count;
        }
        if (count >= most) return;
        const std::string on = pad < 0 ? "" : " " + std::to_string(pad);
        line(f, (pad < 0 ? "keydown " : "buttondown ") + std::string(name) + on);
        held_.push_back({name, pad, f + 1 + rng_.range(0, longest)});
        ++(pad < 0 ? counts_.keys : counts_.buttons);
    }

    void letGo(long long f, int pad) {
        std::erase_if(held_, [&](const Held& h) {
            if (h.pad != pad || h.until > f) return false;
            line(f, pad < 0 ? "keyup " + h.name : "buttonup " + h.name + " " + std::to_string(pad));
            return true;
        });
    }

    engine::Vec2 point() {
        // Mostly on the screen, sometimes just off it.
        return {rng_.range(-40.0f, 1960.0f), rng_.range(-40.0f, 1120.0f)};
    }
    static std::string number(float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
        return b;
    }
    void pointer(long long f, engine::PointerEvent::Kind kind, engine::Vec2 at, int id) {
        engine::PointerEvent e;
        e.kind = kind;
        e.position = at;
        e.id = id;
        out_ += engine::ScriptedInput::line(f, e);
        out_ += '\n';
    }
    void line(long long f, const std::string& text) {
        out_ += std::to_string(f);
        out_ += ' ';
        out_ += text;
        out_ += '\n';
    }

    std::uint64_t seed_;
    engine::SmallRandom rng_;
    std::string out_;
    std::vector<Gesture> live_;
    std::vector<Held> held_;
    bool plugged_[kPads]{};
    const Away* away_ = nullptr;
    long long awayUntil_ = 0;
    Counts counts_;
};

int usage() {
    std::cerr
        << "usage: moonwake-soak [--frames N] [--seed S] [--scene K | --share J/N] [--margin-mb M] "
           "[--content DIR] [--generated DIR]\n"
           "       moonwake-soak --seed S --frames N --print-script K\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = 10000;
    int only = -1, shareOf = 1, share = 0, print = -1;
    double marginMb = 16;
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) %
        1000000007ull;
    std::string content = MOONWAKE_CONTENT_DIR, generated = MOONWAKE_GENERATED_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        try {
            if (a == "--frames")
                frames = std::stoll(v);
            else if (a == "--seed")
                seed = std::stoull(v);
            else if (a == "--scene")
                only = std::stoi(v);
            else if (a == "--share") {
                std::size_t slash = v.find('/');
                if (slash == std::string::npos) return usage();
                share = std::stoi(v.substr(0, slash));
                shareOf = std::stoi(v.substr(slash + 1));
                if (shareOf < 1 || share < 0 || share >= shareOf) return usage();
            } else if (a == "--margin-mb")
                marginMb = std::stod(v);
            else if (a == "--print-script")
                print = std::stoi(v);
            else if (a == "--content")
                content = v;
            else if (a == "--generated")
                generated = v;
            else
                return usage();
        } catch (const std::exception&) {
            return usage();
        }
    }
    if (print >= 0) {
        std::fputs(RandomScript(seed).scene(print, frames).c_str(), stdout);
        return 0;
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

    // The game saves as it does for a player (every lifecycle event flushes
    // and checkpoints the file), in memory-backed files where there are
    // some, so the syncs cost nothing.
    fs::path base =
        ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path data = base / ("moonwake-soak-" + std::to_string(::getpid()));
    engine::GameOptions options;
    options.contentDir = content;
    options.generatedDir = generated;
    options.dataDir = data.string();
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
        std::size_t peak = before;

        RandomScript input(seed);
        std::set<int> reached;  // scenes the input took the game to
        for (int s : scenes) {
            load(s);
            const std::string name = "soak scene " + std::to_string(s);
            auto script = engine::ScriptedInput::parse(input.scene(s, frames), name, error);
            if (!script) {
                std::cerr << "moonwake-soak: the random script is refused (seed " << seed << "):\n"
                          << error;
                return 1;
            }
            game.input()->setScript(script);
            // The script's last frame lets go of everything it holds.
            for (long long f = 0; f <= frames; ++f) {
                std::snprintf(where, sizeof where,
                              "scene %d, frame %lld (now in scene %d), seed %llu, share %d/%d", s,
                              f, game.world().sceneIndex(), static_cast<unsigned long long>(seed),
                              share, shareOf);
                game.frame();
                if (game.world().sceneIndex() != s) reached.insert(game.world().sceneIndex());
            }
            game.input()->setScript(nullptr);
            script.reset();
            peak = std::max(peak, liveHeap());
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
        const RandomScript::Counts& n = input.counts();
        std::printf(
            "moonwake-soak: input: %lld touches, %lld key presses, %lld pad button presses, %lld "
            "stick "
            "moves, %lld pads plugged in or pulled out, %lld times the app lost the player, %lld "
            "back "
            "keys\n",
            n.gestures, n.keys, n.buttons, n.sticks, n.plugs, n.aways, n.backs);
        std::printf(
            "moonwake-soak: live heap %.1f MB before, %.1f MB after, at most %.1f MB at a scene's "
            "end "
            "(margin %.0f MB)\n",
            mb(before), mb(after), mb(peak), marginMb);
        if (after > before && mb(after - before) > marginMb) {
            std::printf("moonwake-soak: the heap grew by %.1f MB over the run (seed %llu)\n",
                        mb(after - before), static_cast<unsigned long long>(seed));
            status = 1;
        }
        // Every change of the run reached the file.
        engine::Store& save = engine::store();
        if (!save.saving() || !save.checkpoint()) {
            std::printf("moonwake-soak: the save %s stopped taking writes: %s (seed %llu)\n",
                        save.path().c_str(), save.lastError().c_str(),
                        static_cast<unsigned long long>(seed));
            status = 1;
        }
    }
    // The leak check runs after this returns, and names the seed too.
    std::snprintf(where, sizeof where, "the end of the run (seed %llu)",
                  static_cast<unsigned long long>(seed));
    std::error_code ec;
    fs::remove_all(data, ec);
    return status;
}
