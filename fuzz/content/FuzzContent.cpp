// The content loader as the game runs it: the first byte chooses what the
// rest is - a scene, a template, an animation controller or the settings -
// and the text is loaded into a game set up as moonwake's (its components,
// the shipped templates, animations and art); whatever loads then plays a
// few frames. Any text must end in a loaded file or a content error.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/Require.h"
#include "engine/app/Game.h"
#include "engine/render/AnimatorController.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/registerGame.h"

namespace fs = std::filesystem;

using fuzz::require;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, std::string_view text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A copy of the shipped content (templates the input names are the shipped
// ones) and one game kept for the whole run.
struct Fixture {
    fs::path work;
    std::unique_ptr<engine::Game> game;
    int fuzzScene = -1;   // reads work/scenes/fuzz_scene.json
    int emptyScene = -1;  // where templates are copied
    std::string settingsText;

    Fixture() {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        work = base / ("moonwake-fuzz-content-" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::copy(MOONWAKE_CONTENT_DIR, work, fs::copy_options::recursive);
        settingsText = readAll(work / "settings.json");
        engine::GameOptions options;
        options.contentDir = work.string();
        options.generatedDir = MOONWAKE_GENERATED_DIR;
        if (const char* g = std::getenv("MOONWAKE_GENERATED_DIR")) options.generatedDir = g;
        options.memoryStore = true;
        options.quiet = true;
        engine::Game::setRegistration(registerGame);
        game = std::make_unique<engine::Game>(options);
        std::string error;
        if (!game->init(error)) {
            std::fprintf(stderr, "fuzz_content: %s\n", error.c_str());
            std::exit(1);
        }
        fuzzScene = game->addSceneText((work / "scenes" / "fuzz_scene").string(), "");
        emptyScene = game->addSceneText("empty", "{ \"format\": 1, \"objects\": [] }");
        require(game->loadScene(emptyScene, error), "the empty scene does not load");
    }
};

// Made once and never destroyed: the engine's own statics (the object
// handles' table among them) may be gone by the time a static game would be
// torn down at exit. Only the copied content is removed then.
Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fixture().work, ec);
        });
        return made;
    }();
    return *f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Fixture& f = fixture();
    engine::Game& game = *f.game;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    bool ok = false;
    engine::Assets::instance().clearCache("template");
    engine::Assets::instance().clearCache("animation");
    switch (data[0] % 4) {
        case 0:
            writeAll(f.work / "scenes" / "fuzz_scene.json", text);
            ok = game.loadScene(f.fuzzScene, error);
            if (ok) game.frames(3);
            break;
        case 1: {
            writeAll(f.work / "templates" / "FuzzTemplate.json", text);
            std::shared_ptr<void> loaded =
                engine::Assets::instance().load("template", "templates/FuzzTemplate", error);
            ok = loaded != nullptr;
            if (ok) {
                std::string sceneError;
                require(game.loadScene(f.emptyScene, sceneError), "the empty scene does not load");
                engine::Asset<engine::Template> a;
                a.path = "templates/FuzzTemplate";
                a.data = loaded;
                engine::instantiate(a, {0, 0, 0});
                game.frames(3);
            }
            break;
        }
        case 2:
            ok = engine::AnimatorController::fromJson(std::string(text), "fuzz.json", error) != nullptr;
            break;
        default: {
            const std::string settingsFile = (f.work / "settings.json").string();
            // Under the copy's own name: a page the settings name is found
            // beside the file.
            ok = engine::settings().loadText(settingsFile, std::string(text), error);
            if (ok) {
                std::string sceneError;
                if (game.loadScene(2, sceneError)) game.frames(3);
            }
            engine::settings().loadText(settingsFile, f.settingsText, error);
            error.clear();
            break;
        }
    }
    require(ok || !error.empty() || data[0] % 4 == 3, "a refused file without a message");
    return 0;
}
