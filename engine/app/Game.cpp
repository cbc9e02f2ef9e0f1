#include "engine/app/Game.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/app/AppLifecycle.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/registerAudio.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/registerPhysics.h"
#include "engine/platform/GameFolders.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/SdlAppEvents.h"
#include "engine/platform/SdlLibrary.h"
#include "engine/render/Animator.h"
#include "engine/render/DriverTime.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/registerRender.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Settings.h"
#include "engine/store/Store.h"
#include "engine/ui/UiAdPresenter.h"
#include "engine/ui/registerUi.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoSystem.h"
#include "engine/video/registerVideo.h"

#ifndef MOONWAKE_VERSION
#define MOONWAKE_VERSION "0"
#endif

namespace engine {

using platform::sdl;

namespace {

// Taken while the program's statics are set up, before main: the start the
// log's first-frame line counts from.
const std::chrono::steady_clock::time_point processStarted = std::chrono::steady_clock::now();

std::function<void()>& gameRegistration() {
    static std::function<void()> f;
    return f;
}

// Component types and asset kinds are process-wide: register them once.
void registerEverything() {
    static bool done = false;
    if (done) return;
    done = true;
    registerTemplateAssets();
    registerPhysics();
    registerRender();
    registerAnimation();
    registerUi();
    registerAudio();
    registerVideo();
    if (gameRegistration()) gameRegistration()();
}

// Carries the playing video's picture to the screen, and a tap or click to
// the video (to skip it). Sits between the video and render systems.
class VideoToScreen : public System {
public:
    VideoToScreen(VideoSystem& video, RenderSystem& render, Input& input)
        : video_(video), render_(render), input_(input) {}
    void beginFrame() override {
        if (input_.mouseButtonDown(0)) video_.tap();
    }
    void render() override {
        VideoPlayer* p = video_.showing();
        const VideoFrame* f = p ? p->currentFrame() : nullptr;
        if (f && f->width > 0 && f->height > 0) {
            render_.submitFullscreenFrame(f->rgba.data(), f->width, f->height);
        } else if (render_.hasFullscreenFrame()) {
            render_.clearFullscreenFrame();
        }
    }

private:
    VideoSystem& video_;
    RenderSystem& render_;
    Input& input_;
};

// One line in the log for each scene that loads: what a bug report needs to
// tell where the player was and whether loading was slow.
class SceneLoadLog : public System {
public:
    explicit SceneLoadLog(World& world) : world_(world) {}
    void sceneLoaded(int index, double milliseconds) override {
        log::info("scene %d \"%s\" loaded in %.1f ms", index, world_.sceneName().c_str(),
                  milliseconds);
    }

private:
    World& world_;
};

}  // namespace

struct Game::Services {
    std::shared_ptr<ScriptedInput> script;
    platform::PlatformServices platform;
    std::optional<Texture::DecodingAhead> decodingAhead;  // windowed runs only
    std::optional<AudioClip::DecodingAhead> musicAhead;   // windowed runs only
};

void Game::setRegistration(std::function<void()> registerGame) {
    gameRegistration() = std::move(registerGame);
}

Game::Game(GameOptions options)
    : options_(std::move(options)), services_(std::make_unique<Services>()) {}

Game::~Game() {
    // The world goes first: its components still talk to the services.
    world_.reset();
    services_.reset();
    if (input_ && &Input::current() == input_) Input::setCurrent(nullptr);
    if (store_ && &engine::store() == store_.get()) setStore(nullptr);
    if (videoStarted_) RenderSystem::stopVideo();
}

const char* Game::version() { return MOONWAKE_VERSION; }

bool Game::init(std::string& error) {
    // The game's files are found from the executable, so the binary runs
    // wherever it is put: its build folder, an install prefix, a Flatpak.
    if (options_.contentDir.empty() || options_.generatedDir.empty()) {
        platform::GameFolders found;
        const std::filesystem::path from = platform::executableFolder();
        if (!platform::findGameFolders(from, found)) {
            error =
                "moonwake: cannot find the game's files: neither content/ with generated/ "
                "nor share/moonwake/ holding them is in " +
                from.string() + " or the folders above it";
            return false;
        }
        if (options_.contentDir.empty()) options_.contentDir = found.content.string();
        if (options_.generatedDir.empty()) options_.generatedDir = found.generated.string();
    }
    // A windowed start with no display fails before anything else is set up
    // (and before the sound device prints its own complaints).
    if (!options_.headless && !videoStarted_) {
        std::string why;
        if (!RenderSystem::startVideo(why)) {
            error =
                "moonwake: cannot open a window: " + why + "; --headless runs without a display";
            return false;
        }
        videoStarted_ = true;
        platform::trapBackButton();
    }

    Assets& assets = Assets::instance();
    assets.clearRoots();
    assets.addRoot(options_.contentDir);
    assets.addRoot(options_.generatedDir);

    world_ = std::make_unique<World>();
    world_->random().seed(options_.seed);
    registerEverything();
    assets.clearCache();
    // After the registration, which declares the values the game reads.
    if (!settings().load(options_.contentDir + "/settings.json", error)) return false;

    const std::string dataDir = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    platform::PlatformOptions po;
    po.clock = options_.clock;
    po.ads = options_.ads;
    po.dataDir = options_.dataDir;
    po.logFile = !options_.memoryStore;
    po.quiet = options_.quiet;
    // Headless runs are measured in frames, not seconds of wall time: the
    // local clock follows them so a run is the same on every machine.
    po.clockFollowsFrames = options_.headless;
    if (!services_->platform.start(po, error)) return false;

    // A player sees a stand-in advert with its countdown; headless runs
    // keep the provider's instant one so tests stay quick.
    if (!options_.headless) installUiAdPresenter(services_->platform.adverts());
    // A window draws every frame, the first one included: its pictures are
    // read while the scene that names them loads.
    if (!options_.headless && !services_->decodingAhead) services_->decodingAhead.emplace();
    // The music, too, is decoded beside the start rather than before the
    // first frame; it is heard once it is (the audio system keeps records
    // started together in step).
    if (!options_.headless && !services_->musicAhead) services_->musicAhead.emplace();

    scenes_ = std::make_unique<SceneManager>();
    std::string manifest = options_.contentDir + "/scenes/manifest.json";
    if (!scenes_->loadManifest(manifest, error)) return false;
    world_->setSceneSource(scenes_.get());
    // Opening the window is mostly the graphics driver's own start (loading
    // and setting up its libraries, a few hundred milliseconds with a
    // software rasterizer) on this thread: the first scene's pictures decode
    // on the other cores meanwhile instead of after it.
    if (!options_.headless) scenes_->prepare(options_.firstScene);

    // Systems in frame order: input first, the store's flush last.
    input_ = &world_->addSystem<Input>();
    Input::setCurrent(input_);
    if (!options_.inputFile.empty()) {
        services_->script = ScriptedInput::load(options_.inputFile, error);
        if (!services_->script) return false;
        input_->setScript(services_->script);
    }
    if (!options_.recordFile.empty()) {
        auto out = std::make_shared<std::ofstream>(options_.recordFile, std::ios::trunc);
        if (!*out) {
            error = "moonwake: cannot write " + options_.recordFile;
            return false;
        }
        *out << "# Input recorded by moonwake --record; play it back with --input.\n";
        // Each line goes out as it happens, so a run that ends abruptly
        // keeps what was played.
        input_->setRecorder([out](long long frame, const Input::RecordedEvent& e) {
            *out << ScriptedInput::line(frame, e) << "\n";
            out->flush();
        });
    }

    services_->platform.join(*world_);
    AudioSystem& audio = world_->addSystem<AudioSystem>(options_.headless);
    VideoSystem& video = world_->addSystem<VideoSystem>(options_.headless);

    RenderSystem::Options ro;
    ro.mode = options_.headless ? RenderSystem::Mode::Headless : RenderSystem::Mode::Window;
    if (!options_.headless) {
        ro.width = ro.height = 0;  // fit the display
        ro.fullscreen = options_.fullscreen;
        ro.icon = options_.generatedDir + "/art/app/icon.png";
    }
    render_ = &world_->addSystem<RenderSystem>(ro);
    if (!render_->ok()) {
        error = "moonwake: cannot open a window: " + render_->error();
        if (!options_.headless) error += "; --headless runs without a display";
        return false;
    }
    world_->addSystem<SceneLoadLog>(*world_);

    // What a bug report needs first, as the run's first line of the log.
    std::error_code ec;
    const std::filesystem::path content = std::filesystem::absolute(options_.contentDir, ec);
    log::info("moonwake %s; video %s, window %s, renderer %s; audio %s; data %s; content %s",
              version(), options_.headless ? "none (headless)" : render_->videoDriver().c_str(),
              render_->windowPlace().c_str(), render_->rendererName().c_str(),
              audio.deviceDescription().c_str(),
              options_.memoryStore ? "in memory" : dataDir.c_str(),
              (ec ? options_.contentDir : content.string()).c_str());
    if (!options_.headless && audio.nullDevice())
        log::warn("audio %s; sounds are tracked but not heard", audio.deviceDescription().c_str());
    if (!options_.headless && !std::filesystem::exists(ro.icon, ec))
        log::warn("no window icon: %s is missing", ro.icon.c_str());

    // After the start line, so that what the store has to say (a save that
    // cannot be written, a file moved aside) follows it in the log.
    if (options_.memoryStore) {
        store_ = Store::openInMemory();
    } else {
        store_ = Store::open(dataDir, nullptr, Store::Access::Game);
    }
    setStore(store_.get());

    world_->addSystem<VideoToScreen>(video, *render_, *input_);
    lifecycle_ = &world_->addSystem<AppLifecycle>(*world_, store_.get(), &audio, input_);
    input_->setAppEventSink([this](platform::AppEvent e) { post(e); });
    world_->addSystem<StoreFlushSystem>(store_.get());
    return true;
}

bool Game::loadScene(int index, std::string& error) { return world_->loadSceneNow(index, &error); }

int Game::addSceneText(const std::string& name, const std::string& text) {
    return scenes_->addSceneText(name, text);
}

void Game::frame() { world_->frame(options_.frameDt); }
void Game::frame(float dt) { world_->frame(dt); }
void Game::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

void Game::post(platform::AppEvent e) {
    if (lifecycle_) lifecycle_->post(e);
}

void Game::drawNextFrame() {
    if (render_) render_->requestFrame();
}

bool Game::screenshot(const std::string& path, std::string& error) {
    if (!render_) {
        error = "moonwake: nothing is drawn, so there is no screenshot";
        return false;
    }
    return render_->saveScreenshot(path, &error);
}

void Game::startPads() {
    // Pads present at the start and plugged in later both arrive as device
    // events, so the subsystem (which looks through every input device of
    // the machine, slow on some) waits until the first frame is shown. A
    // machine without it plays without pads.
    if (sdl().SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log::warn("no game controllers: %s", sdl().SDL_GetError());
}

int Game::runWindowed(long long maxFrames, const std::string& screenshot) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    auto handle = [this](const SDL_Event& ev) {
        if (ev.type == SDL_QUIT) quit_ = true;
        // Through the input, which records it and hands it to the lifecycle.
        platform::AppEvent app;
        if (input_ && platform::appEventFromSdl(&ev, app)) input_->pushAppEvent(app);
        if (render_) render_->handleEvent(&ev);
        if (input_ && render_) {
            // SDL reports the mouse in window points, not drawable
            // pixels (they differ on HiDPI screens), and touches as
            // fractions of the window: map both through a letterbox
            // measured in points.
            Letterbox points = render_->letterbox();
            if (SDL_Window* win = render_->sdlWindow())
                sdl().SDL_GetWindowSize(win, &points.windowWidth, &points.windowHeight);
            input_->handleSdlEvent(&ev, points);
        }
    };
    while (!quit_) {
        SDL_Event ev;
        while (sdl().SDL_PollEvent(&ev)) handle(ev);
        if (lifecycle_ && lifecycle_->state().asleep()) {
            // Nobody sees a frame: sleep until SDL has something to say (the
            // timeout only bounds how long a missed wake-up could last).
            if (sdl().SDL_WaitEventTimeout(&ev, 1000)) handle(ev);
            // The time asleep is not game time.
            last = clock::now();
            continue;
        }
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A long stall (a dragged window, a breakpoint) counts as one short
        // frame rather than a jump of the whole level.
        if (dt > 0.1f) dt = 0.1f;
        if (options_.fixedFrames) dt = options_.frameDt;
        world_->frame(dt);
        ++windowedFrames_;
        // How long a player waited for the first picture, and how much of
        // that the graphics driver took: what a report of a slow start needs.
        if (windowedFrames_ == 1) {
            log::info(
                "first frame shown %.0f ms after the start, %.0f ms of it in the graphics "
                "driver",
                std::chrono::duration<double, std::milli>(clock::now() - processStarted).count(),
                driver_time::milliseconds());
            startPads();
        }
        if (maxFrames > 0 && windowedFrames_ >= maxFrames) {
            if (!screenshot.empty()) {
                std::string err;
                if (!this->screenshot(screenshot, err)) {
                    std::fprintf(stderr, "%s\n", err.c_str());
                    return 1;
                }
            }
            break;
        }
    }
    return 0;
}

}  // namespace engine
