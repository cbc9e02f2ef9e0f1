// content_mutations [--cases N] [--from K] [--seed S] [--case K [--write FILE]]
//                   [--content DIR] [--generated DIR]
//
// Loads mutated copies of every shipped scene, template, animation, the
// scene list and the settings, the way the game loads them, and runs a few
// frames of whatever loads. A mutation replaces a value with a hostile one
// (1e308, -1e20, 2^63 - 1, "", deep arrays, a value of another type), drops
// or duplicates an entry, adds an unknown key, or damages the text itself.
// Every case must end in a loaded file or a content error: an exception, an
// assertion or a sanitizer report fails the run. Built with the sanitizers
// (scripts/mutate-content) this is the loader's crash test.
//
// Case K of seed S is the same on every machine, so a failure is replayed
// alone with --case K (and --write saves the mutated file to look at).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Game.h"
#include "engine/core/World.h"
#include "engine/render/AnimatorController.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/registerGame.h"
#include "tests/support/TempFolder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// ------------------------------------------------------------- randomness

// SplitMix64: each case seeds its own generator from (seed, case), so a case
// replays without running the ones before it.
struct Rng {
    std::uint64_t s;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
};

// ------------------------------------------------------------- the files

enum class Kind { Scene, SceneList, Template, Animation, Settings };

struct Target {
    Kind kind;
    std::string rel;        // under the content folder: "scenes/level_01.json"
    std::string assetPath;  // "templates/Moon", "animations/LevelFade"; "" for others
    int sceneIndex = -1;    // scenes: the index; templates, animations: a scene that uses it
    std::string text;       // as shipped
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Scene: return "scene";
        case Kind::SceneList: return "scene list";
        case Kind::Template: return "template";
        case Kind::Animation: return "animation";
        case Kind::Settings: return "settings";
    }
    return "?";
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// ------------------------------------------------------------- mutations

json deepArray(int levels) {
    json v = json::array();
    for (int i = 0; i < levels; ++i) v = json::array({v});
    return v;
}

json hostileValue(Rng& r) {
    switch (r.below(30)) {
        case 0: return -1e308;
        case 1: return 1e308;
        case 2: return 1e20;
        case 3: return -1e20;
        case 4: return 1e39;
        case 5: return 3.4e38;
        case 6: return 1e-45;
        case 7: return 0;
        case 8: return -1;
        case 9: return 2147483648LL;
        case 10: return -2147483649LL;
        case 11: return 4294967298LL;
        case 12: return INT64_MAX;
        case 13: return UINT64_MAX;
        case 14: return "";
        case 15: return "x";
        case 16: return std::string(5000, 'w');
        case 17: return "inf";
        case 18: return "#zz00zz";
        case 19: return true;
        case 20: return nullptr;
        case 21: return json::array();
        case 22: return json::object();
        case 23: return json::array({1e308, -1e308, 1e308});
        case 24: return deepArray(40);
        case 25: return json{{"$handle", json::array({1, 2})}};
        case 26: return json{{"$internal", json::array({99, 0})}};
        case 27: return json{{"$handle", json::array({"a", -1})}};
        case 28: return 0.5;
        default: return 1e6;
    }
}

// One value in the tree and where it hangs.
struct Node {
    json* value;
    json* parent;  // null for the root
    std::string key;
    std::size_t index = 0;
};

std::vector<Node> collect(json& root) {
    std::vector<Node> out;
    std::vector<Node> stack{{&root, nullptr, {}, 0}};
    while (!stack.empty()) {
        Node n = stack.back();
        stack.pop_back();
        out.push_back(n);
        if (n.value->is_object()) {
            for (auto it = n.value->begin(); it != n.value->end(); ++it)
                stack.push_back({&it.value(), n.value, it.key(), 0});
        } else if (n.value->is_array()) {
            for (std::size_t i = 0; i < n.value->size(); ++i)
                stack.push_back({&(*n.value)[i], n.value, {}, i});
        }
    }
    return out;
}

std::string where(const Node& n) {
    if (!n.parent) return "the root";
    return n.parent->is_object() ? "\"" + n.key + "\"" : "[" + std::to_string(n.index) + "]";
}

// One change to the parsed file; `said` tells what, for the report.
void mutateOnce(json& doc, Rng& r, std::string& said) {
    std::vector<Node> nodes = collect(doc);
    // The values most likely to matter are the leaves: numbers, names, paths.
    const Node& n = nodes[r.below(nodes.size())];
    switch (r.below(8)) {
        case 0:
        case 1:
        case 2: {
            json v = hostileValue(r);
            said += "set " + where(n) + " to " + v.dump().substr(0, 40) + "; ";
            *n.value = std::move(v);
            return;
        }
        case 3:
            if (n.parent && n.parent->is_object()) {
                said += "drop " + where(n) + "; ";
                n.parent->erase(n.key);
            } else if (n.parent) {
                said += "drop " + where(n) + "; ";
                n.parent->erase(n.index);
            }
            return;
        case 4:
            if (n.parent && n.parent->is_array()) {
                said += "repeat " + where(n) + "; ";
                json copy = *n.value;
                n.parent->push_back(std::move(copy));
            }
            return;
        case 5:
            if (n.value->is_object()) {
                said += "add a key \"zz\" beside " + where(n) + "; ";
                (*n.value)["zz"] = hostileValue(r);
            }
            return;
        case 6: {
            // A value from elsewhere in the file: a name where a number goes,
            // an object where a text goes.
            const Node& other = nodes[r.below(nodes.size())];
            if (other.value == n.value || !n.parent) return;
            json copy = *other.value;
            said += "set " + where(n) + " to the value of " + where(other) + "; ";
            *n.value = std::move(copy);
            return;
        }
        default:
            if (n.value->is_number()) {
                double scale[] = {-1.0, 0.0, 1e6, 1e-6, 1e30};
                double f = scale[r.below(5)];
                said += "scale " + where(n) + " by " + std::to_string(f) + "; ";
                *n.value = n.value->get<double>() * f;
            } else if (n.value->is_string()) {
                said += "empty " + where(n) + "; ";
                *n.value = "";
            }
            return;
    }
}

// Damage to the text: a cut, a flipped byte, a number no double holds, a
// run of brackets.
std::string damageText(std::string text, Rng& r, std::string& said) {
    if (text.empty()) return text;
    std::size_t at = r.below(text.size());
    switch (r.below(4)) {
        case 0:
            said += "cut at byte " + std::to_string(at) + "; ";
            text.resize(at);
            break;
        case 1:
            said += "flip byte " + std::to_string(at) + "; ";
            text[at] = static_cast<char>(text[at] ^ (1 << r.below(8)));
            break;
        case 2: {
            const char* huge[] = {"1e400", "-1e400", "1E999", "99999999999999999999999", "-0"};
            std::size_t p = text.find_first_of("0123456789", at);
            if (p == std::string::npos) break;
            std::size_t e = text.find_first_not_of("0123456789.eE+-", p);
            const char* h = huge[r.below(5)];
            said += "number at byte " + std::to_string(p) + " to " + h + "; ";
            text.replace(p, e == std::string::npos ? std::string::npos : e - p, h);
            break;
        }
        default: {
            std::size_t depth = 50 + r.below(100000);
            said += std::to_string(depth) + " brackets at byte " + std::to_string(at) + "; ";
            text.insert(at, std::string(depth, '['));
            break;
        }
    }
    return text;
}

std::string mutate(const std::string& original, Rng& r, std::string& said) {
    json doc = json::parse(original);
    int changes = 1 + static_cast<int>(r.below(3));
    for (int i = 0; i < changes; ++i) mutateOnce(doc, r, said);
    std::string text = doc.dump(1);
    if (r.chance(15)) text = damageText(std::move(text), r, said);
    return text;
}

// ------------------------------------------------------------- reporting

// What the case being run is, for a crash report: written from a signal
// handler or the sanitizers' death callback, so kept in a fixed buffer.
char currentCase[512] = "no case yet";

void sayCurrentCase() {
    const char head[] = "\ncontent_mutations: crashed in ";
    ssize_t w1 = write(2, head, sizeof head - 1);
    ssize_t w2 = write(2, currentCase, std::strlen(currentCase));
    ssize_t w3 = write(2, "\n", 1);
    (void)w1, (void)w2, (void)w3;
}

// A case that asks for gigabytes or runs for ages is a failure too (a count
// in a file that makes unbounded work), and must not take the machine down
// with it: a watchdog ends the run, naming the case.
constexpr long kMaxRssMb = 2048;
constexpr int kMaxCaseSeconds = 60;
std::atomic<long long> caseStarted{0};  // steady seconds; 0 between cases

long rssMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void watch() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        long long started = caseStarted.load();
        bool tooBig = rssMb() > kMaxRssMb;
        bool tooLong = started && nowSeconds() - started > kMaxCaseSeconds;
        if (tooBig || tooLong) {
            std::fprintf(stderr, "\ncontent_mutations: %s\n",
                         tooBig ? "more than 2 GB of memory" : "a case ran for more than a minute");
            sayCurrentCase();
            std::_Exit(1);
        }
    }
}

void onSignal(int sig) {
    sayCurrentCase();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
    long long cases = 3000, from = 0, only = -1;
    std::uint64_t seed = 1;
    std::string content = MOONWAKE_CONTENT_DIR, generated = MOONWAKE_GENERATED_DIR, writeTo;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--cases") cases = std::stoll(next());
        else if (a == "--from") from = std::stoll(next());
        else if (a == "--seed") seed = std::stoull(next());
        else if (a == "--case") only = std::stoll(next());
        else if (a == "--write") writeTo = next();
        else if (a == "--content") content = next();
        else if (a == "--generated") generated = next();
        else {
            std::cerr << "usage: content_mutations [--cases N] [--from K] [--seed S] [--case K [--write FILE]] "
                         "[--content DIR] [--generated DIR]\n";
            return 2;
        }
    }
    std::signal(SIGABRT, onSignal);
    std::signal(SIGSEGV, onSignal);
    std::signal(SIGFPE, onSignal);
    std::set_terminate([] {
        sayCurrentCase();
        std::abort();
    });
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(sayCurrentCase);
#endif

    std::thread(watch).detach();

    // A copy of the content to damage, so the source tree is never touched.
    const testsupport::TempFolder scratch("moonwake-mutations");
    const fs::path work = scratch.path() / "content";
    fs::copy(content, work, fs::copy_options::recursive);

    engine::GameOptions options;
    options.contentDir = work.string();
    options.generatedDir = generated;
    options.memoryStore = true;
    options.quiet = true;
    engine::Game::setRegistration(registerGame);
    engine::Game game(options);
    std::string error;
    if (!game.init(error)) {
        std::cerr << error << "\n";
        return 1;
    }

    // Every file, and for a template or an animation the first scene that
    // names it (directly, or through a template that does).
    std::vector<Target> targets;
    std::vector<std::string> sceneTexts;
    const auto& entries = game.scenes().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Target t{Kind::Scene, fs::relative(entries[i].file, work).string(), "", static_cast<int>(i),
                 readAll(entries[i].file)};
        sceneTexts.push_back(t.text);
        targets.push_back(std::move(t));
    }
    targets.push_back({Kind::SceneList, "scenes/manifest.json", "", -1, readAll(work / "scenes/manifest.json")});
    if (fs::exists(work / "settings.json"))
        targets.push_back({Kind::Settings, "settings.json", "", -1, readAll(work / "settings.json")});
    std::vector<std::pair<std::string, std::string>> templates;  // asset path, text
    for (const char* folder : {"templates", "animations"}) {
        if (!fs::is_directory(work / folder)) continue;
        for (const auto& f : fs::recursive_directory_iterator(work / folder)) {
            if (f.path().extension() != ".json") continue;
            std::string rel = fs::relative(f.path(), work).string();
            std::string asset = rel.substr(0, rel.find('.'));
            Kind k = std::string(folder) == "templates" ? Kind::Template : Kind::Animation;
            targets.push_back({k, rel, asset, -1, readAll(f.path())});
            if (k == Kind::Template) templates.emplace_back(asset, targets.back().text);
        }
    }
    for (Target& t : targets) {
        if (t.assetPath.empty()) continue;
        std::string quoted = "\"" + t.assetPath + "\"";
        std::vector<std::string> names{quoted};
        for (const auto& [asset, text] : templates)
            if (text.find(quoted) != std::string::npos) names.push_back("\"" + asset + "\"");
        for (std::size_t s = 0; s < sceneTexts.size() && t.sceneIndex < 0; ++s)
            for (const auto& n : names)
                if (sceneTexts[s].find(n) != std::string::npos) t.sceneIndex = static_cast<int>(s);
    }

    long long loaded = 0, refused = 0, first = only >= 0 ? only : from,
              last = only >= 0 ? only + 1 : from + cases;
    for (long long k = first; k < last; ++k) {
        Rng rng{seed * 0x100000001B3ull + static_cast<std::uint64_t>(k)};
        Target& t = targets[rng.below(targets.size())];
        std::string said;
        std::string text = mutate(t.text, rng, said);
        std::snprintf(currentCase, sizeof currentCase, "case %lld of seed %llu: %s %s: %s", k,
                      static_cast<unsigned long long>(seed), kindName(t.kind), t.rel.c_str(),
                      said.substr(0, 400).c_str());
        if (only >= 0) {
            std::cout << currentCase << "\n";
            if (!writeTo.empty()) writeAll(writeTo, text);
        }

        fs::path file = work / t.rel;
        writeAll(file, text);
        caseStarted = nowSeconds();
        engine::Assets::instance().clearCache("template");
        engine::Assets::instance().clearCache("animation");
        bool ok = false;
        error.clear();
        switch (t.kind) {
            case Kind::Scene:
                ok = game.loadScene(t.sceneIndex, error);
                if (ok) game.frames(3);
                break;
            case Kind::SceneList: {
                engine::SceneManager list;
                ok = list.loadManifest(file.string(), error);
                break;
            }
            case Kind::Settings:
                ok = engine::settings().loadText(file.string(), text, error);
                if (ok) {
                    // Play the last level with what was read, then put the
                    // shipped settings back.
                    std::string sceneError;
                    if (game.loadScene(static_cast<int>(entries.size()) - 1, sceneError)) game.frames(3);
                    engine::settings().loadText(file.string(), t.text, sceneError);
                }
                break;
            case Kind::Template:
            case Kind::Animation: {
                std::shared_ptr<void> data =
                    engine::Assets::instance().load(kindName(t.kind), t.assetPath, error);
                ok = data != nullptr;
                if (ok && t.kind == Kind::Template) {
                    engine::Asset<engine::Template> a;
                    a.path = t.assetPath;
                    a.data = data;
                    if (t.sceneIndex >= 0) game.loadScene(t.sceneIndex, error);
                    engine::instantiate(a, {0, 0, 0});
                    game.frames(3);
                } else if (ok && t.sceneIndex >= 0 && game.loadScene(t.sceneIndex, error)) {
                    game.frames(3);
                }
                break;
            }
        }
        caseStarted = 0;
        ok ? ++loaded : ++refused;
        if (only >= 0) std::cout << (ok ? "loaded" : error) << "\n";
        writeAll(file, t.text);
    }
    std::snprintf(currentCase, sizeof currentCase, "the end of the run");
    std::cout << (last - first) << " mutated files (seed " << seed << ", cases " << first << " to "
              << last - 1 << "): " << loaded
              << " loaded and ran, " << refused << " refused with a content error\n";
    return 0;
}
