#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Reflect.h"

namespace engine {
class Object;
class VideoPlayer;
}  // namespace engine

// The new game's intro: enabling its object takes the new-game canvas away
// after a second, starts the intro video 1.8 s after the press and loads the
// menu when the video ends. A tap (the skip button, bound to skip()) goes
// to the menu at once, and a video not yet started never starts.
class IntroPlayer : public engine::Component {
public:
    engine::Ref<engine::VideoPlayer> vPlayer;  // plays the intro; should not play by itself
    engine::Ref<engine::Object> newGameCanvas;  // scene 0's new-game canvas, destroyed 1 s in

    void reflect(engine::Reflector& r) override;
    void onEnable() override;   // starts the sequence
    void onDestroy() override;  // leaves the video player without a handler into this one

    // The video player's end handler: stops it and loads the menu.
    void afterVideoEnd(engine::VideoPlayer& vp);
    void skip();

private:
    engine::Routine waitDuringInro();
    void forgetEndHandler();

    int endHandler = 0;  // the id from the video player, 0 when none
};
