#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/platform/Adverts.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

// The in-level HUD: the level timer, the level number, the stock of both
// boosters with the buttons that use them, and the offer to skip the level
// by watching a rewarded video, once per sector. Texts and button states
// are worked out again every frame from the store.
//
// The player's object starts the timer (countTime) once it may move; the
// level-completed and game-over screens stop it and read it.
class InGameCanvas : public engine::Component {
public:
    // Scene fields, set by the HUD template.
    engine::Ref<engine::Text> timeText;              // the running time, no unit
    engine::Ref<engine::Text> numberOfShieldsText;   // "You have: " and the count
    engine::Ref<engine::Text> numberofShieldsText2;  // the count alone
    engine::Ref<engine::Text> numberOfRocketsText;   // "You have: " and the rocket count
    engine::Ref<engine::Text> numberOfRocketsText2;  // the rocket count alone
    engine::Ref<engine::Object> levelNumber;           // carries a Text
    engine::Ref<engine::Object> skipButtons;           // the skip offer's controls
    engine::Ref<engine::Object> levelCompletedCanvas;  // enabled by a finished skip video
    engine::Ref<engine::Button>
        activateShieldButton;  // usable while shields are left, one per moon
    engine::Ref<engine::Button> activateRocketsButton;  // usable while a rocket is left
    engine::Ref<engine::Object> rocketIcon;  // both hidden on the first level
    engine::Ref<engine::Object> shieldIcon;  // hidden with rocketIcon on the first level
    engine::Ref<engine::Object> skipBanner;  // the offer's banner
    bool countTime = true;                   // the level template starts it false

    // Not a scene field: the skip video's placement, a setting of the build
    // ("adverts.placements.skipLevel"), read on creation.
    std::string rewardedVideoID;
    bool completedWithAd = false;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onStart() override;   // level number, whether the skip may be offered
    // The app lost the player (focus, minimised, background, the back key):
    // the level stops under its pause screen until the player resumes.
    void onAppSuspended() override;
    void onUpdate() override;  // timer, skip offer, booster texts and buttons

    float levelCompletionTime() const { return time; }
    bool skipOffered() const { return skippingIsAvailable; }

    // Buttons.
    void activateShield();  // through the level's BoostersManager, if it has one
    void activateRocket();
    void setTimeScale(float scale);
    void watchAd();
    void showAdBanner();   // time stops while the offer is read
    void closeAdBanner();  // and runs again
    void HandleShowResult(engine::platform::Adverts::Result result);

    // The first active HUD of the scene, or null.
    static InGameCanvas* firstActive();

private:
    float time = 0.0f;  // seconds of game time
    bool skippingIsAvailable = false;
    std::vector<engine::Ref<engine::Object>> moons;
    std::vector<engine::Object*> shields;  // found each frame while the player has any
};
