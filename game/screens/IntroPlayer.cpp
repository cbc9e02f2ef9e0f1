/*
 * Plays the intro video and then asks for the menu scene. Enabling starts a routine that waits,
 * plays the video and hooks its end; both that end and skip() lead to the same scene request.
 */
#include "game/screens/IntroPlayer.h"

#include "engine/core/World.h"
#include "engine/video/VideoPlayer.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/state/Scenes.h"

namespace {

// Game seconds after the press: the new-game canvas goes, then the video
// starts (the canvas's fade has ended by then).
constexpr float kCanvasLife = 1.0f;
// Both delays count from enabling, so the video starts 0.8 s after the canvas goes.
constexpr float kVideoDelay = 1.8f;

}  // namespace

void IntroPlayer::reflect(engine::Reflector& r) {
    engine::field(r, "vPlayer", vPlayer, engine::required);
    engine::field(r, "newGameCanvas", newGameCanvas);
}

void IntroPlayer::onEnable() { startRoutine(waitDuringInro()); }

void IntroPlayer::onDestroy() { forgetEndHandler(); }

engine::Routine IntroPlayer::waitDuringInro() {
    if (newGameCanvas) world().destroy(*newGameCanvas, kCanvasLife);
    co_await engine::seconds(kVideoDelay);
    if (!vPlayer) co_return;
    vPlayer->play();
    // Drops a handler left by an earlier enabling, so one video end makes one call.
    forgetEndHandler();
    endHandler = vPlayer->addEndHandler([this](engine::VideoPlayer& vp) { afterVideoEnd(vp); });
}

void IntroPlayer::afterVideoEnd(engine::VideoPlayer& vp) {
    vp.stop();
    requestScene(kMenuScene);
}

void IntroPlayer::skip() {
    // Ends a wait still running, which would otherwise start the video after the skip.
    stopAllRoutines();
    if (vPlayer) vPlayer->stop();
    requestScene(kMenuScene);
}

void IntroPlayer::forgetEndHandler() {
    // The handler captures this, so it must not outlive the component.
    if (endHandler && vPlayer) vPlayer->removeEndHandler(endHandler);
    endHandler = 0;
}
