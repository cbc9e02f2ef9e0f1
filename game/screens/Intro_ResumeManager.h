#pragma once
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Reflect.h"

namespace engine {
class Button;
class Object;
}  // namespace engine

// Scene 0's screen: applies the stored master volume, removes the daily
// reward calendar the menu left behind, and then either goes on into the
// menu (at once, or from the resume button) or starts a new game, which
// erases everything but the volume and plays the intro.
class Intro_ResumeManager : public engine::Component {
public:
    engine::Ref<engine::Object> introPlayer;       // carries IntroPlayer; off until a new game starts
    engine::Ref<engine::Button> resumeButton;      // its object is shown only once a game has been started
    engine::Asset<engine::AudioMixer> audioMixer;  // gets the stored volume as "mainVolume" (dB)
    bool doNotAutoResume = false;                  // true: a started game waits for the resume button

    void reflect(engine::Reflector& r) override;
    // Resumes by itself into the menu when a game has been started. The
    // scene's SceneLoadingManager is asked at once when it comes before this
    // object in the file, else on the first frame, once it exists.
    void onCreate() override;
    void onStart() override;

    void resume();        // the menu
    void startNewGame();  // erases all but the volume, then the intro

private:
    bool resumeWhenStarted = false;  // the loader was not there yet at creation
};
