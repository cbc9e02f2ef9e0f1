// The app losing the player: focus lost, minimised, sent to the background,
// the back key. In a level each opens the pause screen, silences the sound
// and saves the store into save.db itself; in the menu each silences and
// saves. Only the player resumes the level; the sound comes back once the
// app is in front again.
#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include "engine/app/AppLifecycle.h"
#include "engine/audio/AudioSystem.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/SceneLoadingManager.h"
#include "tests/game/screens/ScreenScenes.h"
#include "tests/support/TempFolder.h"

using namespace screentest;
using engine::platform::AppEvent;
namespace fs = std::filesystem;

namespace {

// A save folder of its own, removed at the end.
struct SaveFolder {
    testsupport::TempFolder folder{"moonwake-lifecycle"};
    const fs::path& path = folder.path();
};

// The game on a real save file, from the intro into `scene`.
std::unique_ptr<engine::Game> onDisk(const SaveFolder& folder, int scene) {
    engine::GameOptions o;
    o.dataDir = folder.path.string();
    auto g = openFromIntro(scene, o);
    g->frames(2);
    return g;
}

// What save.db alone holds, without its write-ahead log: what a copy of the
// file, or the file after the log was lost, would give back.
int savedWithoutTheLog(const SaveFolder& folder, const std::string& key) {
    const fs::path copy = folder.path / "copy";
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy_file(folder.path / "save.db", copy / "save.db");
    std::string message;
    auto s = engine::Store::open(copy.string(), &message, engine::Store::Access::Read);
    EXPECT_TRUE(s) << message;
    return s ? s->getInt(key) : -1;
}

engine::AudioSystem& audio(engine::Game& g) { return *g.world().system<engine::AudioSystem>(); }

// Real seconds the music has been heard.
float musicHeard(engine::Game& g) {
    float heard = 0;
    for (const auto& v : audio(g).playing()) heard += v.playedFor;
    return heard;
}

}  // namespace

TEST(AppLifecycle, EachEventInALevelPausesSilencesAndSavesTheStoreIntoItsFile) {
    for (AppEvent e : {AppEvent::FocusLost, AppEvent::Minimized, AppEvent::WillEnterBackground,
                       AppEvent::Back}) {
        SCOPED_TRACE(engine::platform::enumNames(e)[static_cast<int>(e)]);
        SaveFolder folder;
        auto g = onDisk(folder, kLevel);
        engine::World& w = g->world();
        engine::Object* pause = named(w, "pauseCanvas");
        ASSERT_NE(pause, nullptr);
        ASSERT_FALSE(audio(*g).playing().empty()) << "the game manager's music plays";

        engine::store().setInt("probe", 7);
        g->frame();  // committed to the log at the end of the frame
        ASSERT_EQ(savedWithoutTheLog(folder, "probe"), 0) << "the log holds it, not the file";
        const float heard = musicHeard(*g);

        // As a script line, the way a headless run or the soak sends it.
        script(*g, std::string("0 app ") + engine::platform::enumNames(e)[static_cast<int>(e)]);
        g->frame();
        EXPECT_TRUE(pause->activeSelf());
        EXPECT_EQ(w.time().timeScale, 0.0f);
        EXPECT_TRUE(audio(*g).silenced());
        EXPECT_EQ(savedWithoutTheLog(folder, "probe"), 7);
        EXPECT_EQ(fs::file_size(folder.path / "save.db-wal"), 0u);
        g->frames(30);
        EXPECT_EQ(musicHeard(*g), heard) << "silenced, the music stands still";

        // In front again: the sound comes back, the level waits for the player.
        for (AppEvent back :
             {AppEvent::FocusGained, AppEvent::Restored, AppEvent::DidEnterForeground})
            g->post(back);
        if (e == AppEvent::Back) {
            g->frames(2);
            EXPECT_TRUE(audio(*g).silenced()) << "the back key: silent until the player acts";
        }
        click(*g, kResume);
        EXPECT_FALSE(audio(*g).silenced());
        EXPECT_FALSE(pause->activeSelf());
        EXPECT_EQ(w.time().timeScale, 1.0f);
        g->frames(10);
        EXPECT_GT(musicHeard(*g), heard);
    }
}

// Coming back to the window resumes nothing: the pause screen stays until
// the player closes it. A second event while paused changes nothing.
TEST(AppLifecycle, OnlyThePlayerResumesTheLevel) {
    auto g = playFromTitle();
    engine::World& w = g->world();
    g->post(AppEvent::FocusLost);
    g->post(AppEvent::Minimized);
    g->post(AppEvent::Restored);
    g->post(AppEvent::FocusGained);
    EXPECT_FALSE(audio(*g).silenced());
    g->frames(120);
    EXPECT_TRUE(named(w, "pauseCanvas")->activeSelf());
    EXPECT_EQ(w.time().timeScale, 0.0f);
    EXPECT_EQ(g->lifecycle().suspensions(), 2);
}

// The menu has no pause screen: it is silenced and saved, and time runs on.
TEST(AppLifecycle, TheMenuIsSilencedAndSavedAndKeepsRunning) {
    SaveFolder folder;
    auto g = onDisk(folder, kMenu);
    engine::store().setInt("probe", 3);
    g->frame();
    ASSERT_EQ(savedWithoutTheLog(folder, "probe"), 0);
    g->post(AppEvent::FocusLost);
    EXPECT_TRUE(audio(*g).silenced());
    EXPECT_EQ(savedWithoutTheLog(folder, "probe"), 3);
    EXPECT_EQ(g->world().time().timeScale, 1.0f);
    g->post(AppEvent::FocusGained);
    EXPECT_FALSE(audio(*g).silenced());

    // The back key leaves the app in front; a key brings the sound back.
    g->post(AppEvent::Back);
    g->frames(5);
    EXPECT_TRUE(audio(*g).silenced());
    script(*g, "0 key space\n");
    g->frame();
    EXPECT_FALSE(audio(*g).silenced());
}

// A level that loads while the app is away (a game over restarting behind
// another window) starts under its pause screen.
TEST(AppLifecycle, ALevelLoadedWhileAwayStartsPaused) {
    auto g = openFromIntro(kMenu);
    g->post(AppEvent::FocusLost);
    load(*g, kLevel);
    g->frame();
    EXPECT_TRUE(named(g->world(), "pauseCanvas")->activeSelf());
    EXPECT_EQ(g->world().time().timeScale, 0.0f);
}

// A level being left (a crash's restart, the next level, the menu) is
// under its loader's cover, which waits a second of game time. The app
// lost then, or a pause asked for as the change starts, must not stop that
// second for good under a pause screen the cover hides: the change goes
// on, and a level that arrives while the app is away starts paused.
TEST(AppLifecycle, ALevelBeingLeftIsLeftWhateverPausesIt) {
    struct Case {
        const char* name;
        bool fromPause;     // the pause screen's RETRY asks, rather than the game over
        const char* input;  // from the frame after the request
        bool awayAfter;
    };
    const Case cases[] = {
        {"the focus lost under the cover", false, "1 app focus-lost\n", true},
        {"minimised under the cover", false, "1 app minimized\n", true},
        {"sent to the background under the cover", false, "1 app background\n", true},
        {"the back key under the cover", false, "1 app back\n", false},
        {"P as the change is asked for", false, "0 key p\n", false},
        {"the focus lost after the pause screen's retry", true, "1 app focus-lost\n", true},
        {"P after the pause screen's retry", true, "0 key p\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = playFromTitle();
        engine::World& w = g->world();
        engine::Ref<InGameCanvas> leaving = InGameCanvas::firstActive();
        if (c.fromPause) {
            click(*g, kPauseButton);
            ASSERT_TRUE(named(w, "pauseCanvas")->activeSelf());
            click(*g, kPauseRetry);
            ASSERT_FALSE(named(w, "pauseCanvas")->activeSelf());
        } else {
            ASSERT_TRUE(requestScene(kLevel));  // as the game over's retry asks
        }
        script(*g, c.input);
        EXPECT_GT(framesUntil(*g, 120, [&] { return !leaving && InGameCanvas::firstActive(); }), 0)
            << "the level was never left";
        g->frame();
        EXPECT_EQ(named(w, "pauseCanvas")->activeSelf(), c.awayAfter);
        EXPECT_EQ(w.time().timeScale, c.awayAfter ? 0.0f : 1.0f);
    }
}

// Minimised, the window runs no frames and spends (nearly) no time until
// it is restored. A real windowed loop on SDL's dummy video driver, with
// the window events pushed as the desktop would send them.
TEST(AppLifecycle, AMinimisedWindowSleepsInsteadOfDrawing) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Game::setRegistration(registerAll);
    engine::GameOptions o;
    o.headless = false;
    o.memoryStore = true;
    o.quiet = true;
    engine::Game g(o);
    std::string err;
    ASSERT_TRUE(g.init(err)) << err;
    load(g, kLevel);

    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_MINIMIZED;
    ASSERT_EQ(SDL_PushEvent(&ev), 1);

    clockid_t mainClock;
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &mainClock), 0);
    auto cpu = [&] {
        timespec t{};
        clock_gettime(mainClock, &t);
        return t.tv_sec + t.tv_nsec * 1e-9;
    };
    std::atomic<long long> framesAsleep{-1};
    std::atomic<double> cpuAsleep{-1};
    std::thread desktop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double before = cpu();
        const long long frames = g.windowedFrames();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        cpuAsleep = cpu() - before;
        framesAsleep = g.windowedFrames() - frames;
        SDL_Event restore{};
        restore.type = SDL_WINDOWEVENT;
        restore.window.event = SDL_WINDOWEVENT_RESTORED;
        SDL_PushEvent(&restore);
    });
    EXPECT_EQ(g.runWindowed(5), 0);
    desktop.join();
    EXPECT_EQ(framesAsleep.load(), 0);
    EXPECT_LT(cpuAsleep.load(), 0.05) << "seconds of CPU in 0.4 s asleep";
    EXPECT_EQ(g.windowedFrames(), 5) << "restored, it runs on";
    EXPECT_TRUE(named(g.world(), "pauseCanvas")->activeSelf()) << "minimising paused the level";
}

// While the desktop places a new window it shows it, hides it and shows it
// again, then gives it the focus, all before the first frame (Xvfb does so;
// --record writes them as frame-0 app lines). That is no player leaving: the
// level opens playing, not under its pause screen, the menu's music plays
// and is heard, and nothing was suspended. Both ways the events come: a real
// windowed loop on SDL's dummy video driver, and a recorded start played
// back headless.
TEST(AppLifecycle, AWindowPlacedAtTheStartIsNoPlayerLeaving) {
    for (const bool windowed : {true, false}) {
        for (const int scene : {kLevel, kMenu}) {
            SCOPED_TRACE(std::string(windowed ? "windowed " : "script ") +
                         (scene == kLevel ? "level" : "menu"));
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            engine::Game::setRegistration(registerAll);
            engine::GameOptions o;
            o.headless = !windowed;
            o.fixedFrames = true;
            o.memoryStore = true;
            o.quiet = true;
            engine::Game g(o);
            std::string err;
            ASSERT_TRUE(g.init(err)) << err;
            load(g, kIntro);
            g.frame();
            load(g, scene);
            const float heard = musicHeard(g);
            if (windowed) {
                for (auto e : {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN,
                               SDL_WINDOWEVENT_FOCUS_GAINED}) {
                    SDL_Event ev{};
                    ev.type = SDL_WINDOWEVENT;
                    ev.window.event = static_cast<Uint8>(e);
                    ASSERT_EQ(SDL_PushEvent(&ev), 1);
                }
                // Software-drawn frames are slow: a few show it.
                EXPECT_EQ(g.runWindowed(3), 0);
            } else {
                script(g, "0 app shown\n0 app hidden\n0 app shown\n0 app focus-gained\n");
                g.frames(3);
            }
            engine::World& w = g.world();
            EXPECT_EQ(g.lifecycle().suspensions(), 0);
            EXPECT_FALSE(g.lifecycle().state().away());
            EXPECT_FALSE(g.lifecycle().state().asleep());
            EXPECT_FALSE(audio(g).silenced());
            EXPECT_EQ(w.time().timeScale, 1.0f);
            if (scene == kLevel) {
                EXPECT_FALSE(named(w, "pauseCanvas")->activeSelf());
            }
            EXPECT_GT(musicHeard(g), heard) << "the music is heard from the start";
        }
    }
}
