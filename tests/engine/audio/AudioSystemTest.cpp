#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;

// A world with the null device and a few one-second clips.
struct AudioWorld : testing::Test {
    engine::World world;
    AudioSystem& audio = world.addSystem<AudioSystem>(true);

    static std::shared_ptr<AudioClip> clip(const std::string& name, float seconds) {
        return std::make_shared<AudioClip>(
            name, engine::Pcm(static_cast<std::size_t>(seconds * AudioClip::sampleRate) * 2, 100));
    }
    AudioSource& source(const std::string& clipName, float seconds, int priority = 128) {
        auto& o = world.createObject(clipName);
        auto* s = o.addComponent<AudioSource>();
        s->playOnAwake = false;
        s->priority = priority;
        s->clip.path = "audio/" + clipName;
        s->clip.data = clip(clipName, seconds);
        return *s;
    }
    void step(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) world.frame(dt);
    }
};

TEST_F(AudioWorld, ForeverBusyVoicesGoToTheMoreImportantNewcomers) {
    // 40 requests on 32 voices. Voices that are busy with less important
    // sounds (a larger priority number) are taken first, the oldest among
    // equals; a newcomer never takes a more important voice.
    std::vector<AudioSource*> low;
    for (int i = 0; i < 32; ++i) {
        low.push_back(&source("ambient" + std::to_string(i), 5.0f, i < 16 ? 200 : 128));
        low.back()->play();
    }
    EXPECT_EQ(audio.busyVoices(), 32);

    std::vector<AudioSource*> high;
    for (int i = 0; i < 4; ++i) {
        high.push_back(&source("alarm" + std::to_string(i), 5.0f, 0));
        high.back()->play();
    }
    // The four oldest priority-200 sounds made room.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(low[i]->isPlaying(), i >= 4) << i;
    for (auto* h : high) EXPECT_TRUE(h->isPlaying());

    // Among the rest, the least important goes first, even for a newcomer
    // less important than some of what plays.
    auto& mid = source("mid", 5.0f, 128);
    mid.play();
    EXPECT_TRUE(mid.isPlaying());
    EXPECT_FALSE(low[4]->isPlaying());
    EXPECT_TRUE(low[16]->isPlaying());

    // Fill up again without any 200s left: 4 x 0, 1 + 16 x 128, 11 x 50.
    for (int i = 5; i < 16; ++i) low[i]->stop();
    for (int i = 0; i < 11; ++i) source("filler" + std::to_string(i), 5.0f, 50).play();
    ASSERT_EQ(audio.busyVoices(), 32);

    // Less important than anything playing: not heard at all.
    auto& faint = source("faint", 5.0f, 255);
    faint.play();
    EXPECT_FALSE(faint.isPlaying());
    EXPECT_EQ(audio.find("faint"), nullptr);

    // Equally important: the oldest of its rank makes way.
    auto& peer = source("peer", 5.0f, 128);
    peer.play();
    EXPECT_TRUE(peer.isPlaying());
    EXPECT_FALSE(low[16]->isPlaying());
    EXPECT_TRUE(low[17]->isPlaying());
    EXPECT_TRUE(mid.isPlaying());
    EXPECT_EQ(audio.busyVoices(), 32);
}

TEST_F(AudioWorld, NullDeviceTracksWhatPlaysAndForHowLong) {
    EXPECT_TRUE(audio.nullDevice());
    auto& boom = source("explosion", 1.5f);
    boom.play();
    step(1);  // started between frames: the next one counts
    ASSERT_NE(audio.find("explosion"), nullptr);
    EXPECT_FLOAT_EQ(audio.find("explosion")->playedFor, 0.1f);

    step(9);
    EXPECT_TRUE(boom.isPlaying());
    EXPECT_NEAR(boom.playedFor(), 1.0f, 1e-5f);
    EXPECT_NEAR(boom.time(), 1.0f, 1e-5f);

    boom.pause();
    step(10);
    EXPECT_FALSE(boom.isPlaying());
    EXPECT_TRUE(boom.isPaused());
    EXPECT_NEAR(boom.playedFor(), 1.0f, 1e-5f);  // pauses are not counted
    EXPECT_EQ(audio.find("explosion"), nullptr);

    boom.unPause();
    step(4);
    EXPECT_NEAR(boom.playedFor(), 1.4f, 1e-5f);
    step(2);  // 1.6 s heard: the 1.5 s clip has ended
    EXPECT_FALSE(boom.isPlaying());
    EXPECT_EQ(audio.busyVoices(), 0);
}

TEST_F(AudioWorld, TimeRunsUnscaledAndPitchShortensTheClip) {
    world.time().timeScale = 0.0f;  // the pause screen: music keeps going
    auto& s = source("star", 1.0f);
    s.pitch = 2.0f;
    s.play();
    step(2);
    EXPECT_NEAR(s.playedFor(), 0.2f, 1e-5f);
    EXPECT_NEAR(s.time(), 0.4f, 1e-5f);
    EXPECT_TRUE(s.isPlaying());
    step(4);  // 0.6 s of real time: more than the whole clip at double speed
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioWorld, LoopsWrapAndRestartsBeginAgain) {
    auto& music = source("music_menu", 1.0f);
    music.loop = true;
    music.play();
    step(25);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_NEAR(music.playedFor(), 2.5f, 1e-4f);
    EXPECT_NEAR(music.time(), 0.5f, 1e-4f);

    music.play();  // from the start again, on one voice
    EXPECT_EQ(music.playedFor(), 0.0f);
    step(1);
    EXPECT_NEAR(music.playedFor(), 0.1f, 1e-6f);
    EXPECT_EQ(audio.busyVoices(), 1);
}

TEST_F(AudioWorld, GainFollowsVolumeMuteAndTheMixer) {
    auto mixer = std::make_shared<engine::AudioMixer>();
    auto& s = source("click", 2.0f);
    s.volume = 0.5f;
    s.mixer.path = "audio/Main";
    s.mixer.data = mixer;
    s.play();
    step(1);
    EXPECT_FLOAT_EQ(audio.voiceOf(s)->gain, 0.5f);

    mixer->setFloat("mainVolume", -20.0f);
    step(1);
    EXPECT_NEAR(audio.voiceOf(s)->gain, 0.05f, 1e-6f);

    mixer->setFloat("mainVolume", -std::numeric_limits<float>::infinity());
    step(1);
    EXPECT_EQ(audio.voiceOf(s)->gain, 0.0f);
    EXPECT_TRUE(s.isPlaying());  // silent, not stopped

    mixer->setFloat("mainVolume", 0.0f);
    s.mute = true;
    step(1);
    EXPECT_EQ(audio.voiceOf(s)->gain, 0.0f);
    s.mute = false;
    step(1);
    EXPECT_FLOAT_EQ(audio.voiceOf(s)->gain, 0.5f);
}

TEST_F(AudioWorld, SourcesThatGoAwayFallSilent) {
    auto& a = source("a", 5.0f);
    auto& b = source("b", 5.0f);
    auto& c = source("c", 5.0f);
    a.play();
    b.play();
    c.play();
    a.setEnabled(false);
    b.object().setActive(false);
    world.destroy(c.object());
    step(1);
    EXPECT_EQ(audio.busyVoices(), 0);
}

TEST_F(AudioWorld, PlayOnAwakeStartsWhenEnabledWithAClip) {
    auto& o = world.createObject("music");
    auto* s = o.addComponent<AudioSource>();  // enabled here, with no clip yet
    s->clip.data = clip("music_level", 20.0f);
    s->loop = true;
    step(1);
    EXPECT_FALSE(s->isPlaying());  // as for the game manager's sources

    o.setActive(false);
    o.setActive(true);
    EXPECT_TRUE(s->isPlaying());
    ASSERT_NE(audio.find("music_level"), nullptr);
    EXPECT_TRUE(audio.find("music_level")->loop);
    step(1);
    EXPECT_FLOAT_EQ(s->playedFor(), 0.1f);
    s->setEnabled(false);  // disabling stops at once
    EXPECT_FALSE(s->isPlaying());

    auto& quiet = world.createObject("no clip");
    quiet.addComponent<AudioSource>();
    quiet.setActive(false);
    quiet.setActive(true);
    step(1);
    EXPECT_EQ(audio.busyVoices(), 0);
}

// Two records started together, one clip still decoding: neither is heard
// (their time stands still) until both can be, and then both start in the
// same frame and keep in step; a sound started in a later frame while they
// wait plays at once.
TEST_F(AudioWorld, RecordsStartedTogetherWaitForTheOneStillDecoding) {
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    AudioSource& menuMusic = source("menu", 3.0f);
    AudioSource& levelMusic = source("level", 3.0f);
    levelMusic.clip.data = AudioClip::decodedBy("level", [&](engine::Pcm& out, std::string&) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        out.assign(3 * AudioClip::sampleRate * 2, 100);
        return true;
    });
    menuMusic.play();
    levelMusic.play();
    step(5);
    EXPECT_TRUE(menuMusic.isPlaying());
    EXPECT_TRUE(levelMusic.isPlaying());
    EXPECT_EQ(menuMusic.playedFor(), 0.0f);
    EXPECT_EQ(levelMusic.playedFor(), 0.0f);
    AudioSource& click = source("click", 1.0f);
    click.play();
    step(2);
    EXPECT_NEAR(click.playedFor(), 0.2f, 1e-5f) << "not held back by the others";
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    while (!std::static_pointer_cast<AudioClip>(levelMusic.clip.data)->ready())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    step(1);  // they start at this frame's end
    EXPECT_EQ(menuMusic.playedFor(), 0.0f);
    step(3);
    EXPECT_NEAR(menuMusic.playedFor(), 0.3f, 1e-5f);
    EXPECT_EQ(levelMusic.playedFor(), menuMusic.playedFor());
    EXPECT_EQ(levelMusic.time(), menuMusic.time());
}

TEST(AudioSystem, AWorldWithoutOneGetsTheNullDevice) {
    engine::World world;
    auto& o = world.createObject("x");
    auto* s = o.addComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip.data = std::make_shared<AudioClip>("x", engine::Pcm(44100 * 2));
    s->play();
    ASSERT_NE(world.system<AudioSystem>(), nullptr);
    EXPECT_TRUE(world.system<AudioSystem>()->nullDevice());
    EXPECT_TRUE(s->isPlaying());
}

TEST(AudioSystem, TheDummyDriverPlaysThroughSdlMixer) {
    // The real device path, on SDL's silent driver: voices start and end on
    // SDL_mixer channels as they do on a phone.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::World world;
    auto& audio = world.addSystem<AudioSystem>(false);
    if (audio.nullDevice()) GTEST_SKIP() << "SDL could not open its dummy audio driver";
    auto& o = world.createObject("x");
    auto* s = o.addComponent<AudioSource>();
    s->playOnAwake = false;
    s->pitch = 1.5f;
    s->clip.data = std::make_shared<AudioClip>("x", engine::Pcm(44100 * 2, 1000));
    s->play();
    world.frame(0.1f);
    EXPECT_TRUE(s->isPlaying());
    s->pause();
    world.frame(0.1f);
    EXPECT_TRUE(s->isPaused());
    s->stop();
    EXPECT_EQ(audio.busyVoices(), 0);
}

TEST(AudioSystem, TheGainReachesTheSamplesThatAreHeard) {
    // SDL's disk driver writes what would be heard to a file: a constant
    // 10000 at volume 0.5 behind a mixer at -6.02 dB must come out at 2500.
    // A file of this run's own: the suites of other checkouts run at the
    // same time on a busy machine, and one run truncating another's file
    // left it a single buffer long.
    const testsupport::TempFolder folder("moonwake-audio-out");
    const std::string out = folder.file("heard.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        engine::World world;
        auto& audio = world.addSystem<AudioSystem>(false);
        if (audio.nullDevice()) GTEST_SKIP() << "SDL could not open its disk audio driver";
        auto mixer = std::make_shared<engine::AudioMixer>();
        mixer->setFloat("mainVolume", -6.0206003f);
        auto& o = world.createObject("x");
        auto* s = o.addComponent<AudioSource>();
        s->volume = 0.5f;
        s->mixer.data = mixer;
        s->clip.data = std::make_shared<AudioClip>("x", engine::Pcm(4410 * 2, 10000));
        s->play();
        // The driver takes a buffer every 23 ms of real time, so the clip is
        // through in a few buffers; the bound is only for a driver
        // that stops taking them, and a loaded machine may starve its thread
        // for a long while.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (s->isPlaying() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            world.frame(0.0f);
        }
        EXPECT_FALSE(s->isPlaying());  // the channel ran out
    }  // closes the device, which flushes the file
    std::ifstream in(out, std::ios::binary);
    std::vector<std::int16_t> heard;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) heard.push_back(v);
    std::size_t loud = 0;
    int peak = 0;
    for (auto x : heard) {
        peak = std::max(peak, std::abs(static_cast<int>(x)));
        if (x == 2500) ++loud;
    }
    EXPECT_EQ(peak, 2500);
    EXPECT_EQ(loud, 4410u * 2);  // every sample of the clip, once
    unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
