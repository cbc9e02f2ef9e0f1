/*
 * Builds small scenes from JSON text and checks that the audio components come out with the right
 * fields, voices and errors. The fixture's load() stages a scene and commits it only if the build
 * succeeded, so a test sees either a live scene or an error message. From there the tests read the
 * components through the world, and run frames where a voice's gain or pitch has to be up to date.
 * The asset roots are shared by the whole process, so they are set afresh for each test.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/registerAudio.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneFile.h"

namespace {

using engine::AudioSource;
using engine::AudioSystem;

// Scenes naming the generated sounds and the generated mixer.
struct AudioScene : testing::Test {
    // Declared before audio, whose initializer calls into it.
    engine::World world;
    AudioSystem& audio = world.addSystem<AudioSystem>(true);

    void SetUp() override {
        engine::registerAudio();
        engine::Assets::instance().clearRoots();
        engine::Assets::instance().addRoot(MOONWAKE_GENERATED_DIR);
    }
    // Returns an empty string on success, otherwise the build error.
    std::string load(const std::string& text) {
        std::string error;
        if (!engine::buildSceneText(world, "sounds.json", text, error)) {
            // A failed build may leave objects staged; dropping them keeps them out of a later
            // commit.
            world.discardStaged();
            return error;
        }
        world.commitStaged();
        return {};
    }
};

TEST_F(AudioScene, SourcesReadTheirFieldsAndShareOneMixer) {
    ASSERT_EQ(load(R"({ "format": 1, "objects": [
      { "name": "Sounds", "components": [
        { "type": "AudioSource", "clip": "audio/music_menu", "volume": 0.8, "loop": true,
          "priority": 0, "mixer": "audio/Main", "group": "Master" },
        { "type": "AudioSource", "clip": "audio/explosion", "playOnAwake": false,
          "pitch": 1.25, "mute": true, "mixer": "audio/Main" } ] } ] })"),
              "");
    auto sources = world.find("Sounds")->getComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    AudioSource& music = *sources[0];
    AudioSource& boom = *sources[1];
    EXPECT_FLOAT_EQ(music.volume, 0.8f);
    EXPECT_EQ(music.priority, 0);
    EXPECT_TRUE(music.loop);
    EXPECT_FLOAT_EQ(music.pitch, 1.0f);  // the default
    EXPECT_FLOAT_EQ(boom.pitch, 1.25f);
    EXPECT_EQ(boom.priority, 128);       // the default
    EXPECT_TRUE(boom.mute);
    // The second source names no group, so this is a default too.
    EXPECT_EQ(boom.group, "Master");
    ASSERT_TRUE(music.clip);
    EXPECT_EQ(music.clip->name(), "music_menu");
    ASSERT_TRUE(music.mixer);
    // The same object, not an equal copy: a level set through one source reaches both.
    EXPECT_EQ(music.mixer.get(), boom.mixer.get());

    EXPECT_TRUE(music.isPlaying());  // playOnAwake, as the scene went live
    EXPECT_FALSE(boom.isPlaying());

    // The settings set the level through their own reference to the mixer.
    music.mixer->setFloat("mainVolume", -6.0206003f);
    // The frame brings the gain up to date: -6.0206 dB is a factor of 0.5, and 0.8 x 0.5 = 0.4.
    world.frame(0.1f);
    EXPECT_NEAR(audio.voiceOf(music)->gain, 0.4f, 1e-5f);

    // A muted source still takes a voice, at gain 0.
    boom.play();
    world.frame(0.1f);
    ASSERT_NE(audio.voiceOf(boom), nullptr);
    EXPECT_EQ(audio.voiceOf(boom)->gain, 0.0f);  // muted
    EXPECT_FLOAT_EQ(audio.voiceOf(boom)->pitch, 1.25f);
}

TEST_F(AudioScene, ButtonsReachTheRegisteredMethods) {
    ASSERT_EQ(load(R"({ "format": 1, "objects": [
      { "name": "Click", "components": [
        { "type": "AudioSource", "clip": "audio/click", "playOnAwake": false } ] } ] })"),
              "");
    auto* s = world.find("Click")->getComponent<AudioSource>();
    auto& registry = engine::ComponentRegistry::instance();
    EXPECT_EQ(registry.nameOf(*s), "AudioSource");
    struct Step {
        const char* method;
        bool playing, paused;
    };
    // Order matters: each step starts from the state the one before it left, so unPause has a
    // paused sound to resume. No frame runs in between.
    const Step steps[] = {
        {"play", true, false}, {"pause", false, true}, {"unPause", true, false},
        {"stop", false, false}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.method);
        std::string error;
        EXPECT_TRUE(engine::invoke({s, st.method, {}}, &error)) << error;
        EXPECT_EQ(s->isPlaying(), st.playing);
        EXPECT_EQ(s->isPaused(), st.paused);
    }
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioScene, AMissingSoundStopsTheScene) {
    std::string error = load(R"({ "format": 1, "objects": [
      { "name": "Broken", "components": [
        { "type": "AudioSource", "clip": "audio/no_such_sound" } ] } ] })");
    // The message must name both the scene and the sound; an empty one, meaning the load
    // succeeded, fails here too.
    EXPECT_NE(error.find("sounds.json"), std::string::npos) << error;
    EXPECT_NE(error.find("no_such_sound"), std::string::npos) << error;
}

}  // namespace
