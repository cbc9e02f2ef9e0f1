#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/AppState.h"

namespace engine {

class AppLifecycle;
class Input;
class RenderSystem;
class SceneManager;
class Store;

// Everything the executable sets up around a World: content roots, the
// component registry, the scene list, the save store and the platform
// services. Tests use it in-process exactly as `moonwake --headless` does.
struct GameOptions {
    bool headless = true;
    std::string contentDir;     // default: found from the executable (platform/GameFolders.h)
    std::string generatedDir;   // default: likewise
    std::string dataDir;        // save data and log; "" = the user's data directory
    bool memoryStore = false;   // tests: a store that never touches disk
    std::uint64_t seed = 1;
    float frameDt = 1.0f / 60.0f;  // headless frames are exactly this long
    // Windowed frames too (--dt given): a scripted play-through then plays
    // in a window the way it plays headless, however fast the machine draws.
    bool fixedFrames = false;
    std::string inputFile;      // scripted pointer input
    std::string recordFile;     // write the run's input here, as a script --input plays
    std::string clock;          // start the local clock at this moment
    std::string ads;            // finished | skipped | failed | unavailable
    bool quiet = false;         // tests: keep the log off stderr
    bool fullscreen = false;    // windowed runs: start fullscreen (F11 toggles)
    // Windowed runs: the scene loaded first. Its templates are read, and
    // their pictures decoded, while the graphics driver starts the window.
    int firstScene = -1;
};

class Game {
public:
    // The game's own component registration (game/registerGame.cpp); set
    // once by main() or a test before a Game is made.
    static void setRegistration(std::function<void()> registerGame);
    // The game's version, "major.minor.patch" (the build's project version).
    static const char* version();

    explicit Game(GameOptions options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Reads the scene list and opens the store and services. False with a
    // message naming what failed.
    bool init(std::string& error);

    bool loadScene(int index, std::string& error);
    // Adds a scene from JSON text to the list (for tests) and returns its index.
    int addSceneText(const std::string& name, const std::string& text);

    // One frame: headless frames are `frameDt` long; windowed ones pass the
    // real time since the last frame.
    void frame();
    void frame(float dt);
    void frames(int n);

    // Runs the windowed loop until the window closes; returns the exit code.
    // While the window is minimised or hidden, or the app is in the
    // background, it waits for events instead of running frames.
    int runWindowed(long long maxFrames = -1, const std::string& screenshot = {});
    // Frames the windowed loop has run (and drawn).
    long long windowedFrames() const { return windowedFrames_.load(std::memory_order_relaxed); }

    // What the platform says about the app: focus, minimising, background,
    // the back key (see AppLifecycle). The windowed loop posts SDL's; tests
    // and scripted input post their own.
    void post(platform::AppEvent e);
    AppLifecycle& lifecycle() { return *lifecycle_; }

    World& world() { return *world_; }
    SceneManager& scenes() { return *scenes_; }
    Store& store() { return *store_; }
    RenderSystem* renderer() const { return render_; }
    Input* input() const { return input_; }
    const GameOptions& options() const { return options_; }
    bool quitRequested() const { return quit_; }

    // Headless frames are drawn only when asked for: this asks for the
    // coming one, for a screenshot of it or a look at its pixels. A window
    // draws every frame.
    void drawNextFrame();
    // Writes the last frame as a PNG; fails when it was not drawn.
    bool screenshot(const std::string& path, std::string& error);

private:
    void startPads();
    GameOptions options_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<World> world_;
    RenderSystem* render_ = nullptr;
    Input* input_ = nullptr;
    AppLifecycle* lifecycle_ = nullptr;
    std::atomic<long long> windowedFrames_{0};  // read by tests from other threads
    struct Services;
    std::unique_ptr<Services> services_;
    bool quit_ = false;
    bool videoStarted_ = false;  // windowed: the video subsystem is ours to stop
};

}  // namespace engine
