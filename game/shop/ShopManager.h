#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "engine/input/Input.h"
#include "engine/platform/Adverts.h"
#include "engine/platform/DateTime.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

// The shop panel's controller: drags the row of offers sideways, shows the
// EP balance and, when the level-completed screen asked for it, the
// new-skins banner, and runs the more-coins button: a rewarded video that
// pays `reward` EP, then a 59:59 cool-down that goes on across scene loads,
// restarts and midnight. It sits on an object that stays active while the
// menu is shown; the panel it drives is shown and hidden by the menu.
class ShopManager : public engine::Component {
public:
    // The cool-down as minutes and seconds; a running one keeps seconds in 0..59.
    struct Timer {
        int minutes = 0;
        int seconds = 0;

        void setTime(int m, int s) {
            minutes = m;
            seconds = s;
        }
        // Counts `s` seconds down, never below 0:00; the shop passes 1.
        void countTime(int s);
        bool isZero() const { return minutes == 0 && seconds == 0; }
        friend bool operator==(const Timer&, const Timer&) = default;
    };

    // The store keys of the last paid video: "cD" is its day of the month as
    // text, "cS" its second of the day. The day of the month alone cannot
    // tell a video of yesterday from one of a month ago, so the whole moment
    // is kept beside them under "cT" (round-trip text) and read first.
    static const char* const dayKey;              // "cD"
    static const char* const secondKey;           // "cS"
    static const char* const momentKey;           // "cT"
    static constexpr int cooldownSeconds = 3599;  // 59:59

    // Set by a skin offer the player could buy; nothing reads it.
    static bool newPlanetsAreAvailable;
    // Raised by the level-completed screen: the new-skins banner shows until
    // this component's object is disabled (the menu is left).
    static bool IsShopActive;

    // Scene fields.
    engine::Ref<engine::Object> shopPanel;        // the row of offers, moved by the drag
    engine::Ref<engine::Object> shopPanelParent;  // the panel holding the row; not read
    engine::Ref<engine::Object> menuCanvas;       // gets the animation trigger "newSkinsBanner"
    engine::Ref<engine::Object> newSkinsBanner;   // shown while IsShopActive
    engine::Ref<engine::Object> helpPanel;        // while shown, the row does not move
    engine::Ref<engine::Object> helpPanel2;       // the same, a second help panel
    engine::Ref<engine::Button>
        moreCoinsButton;         // the rewarded video; usable when ready and cooled down
    float offset = 1300.0f;      // not read
    float speed = 0.0f;          // not read
    float movementSpeed = 0.1f;  // seconds: smooth time of the row's approach to its target
    float speedMultiplier =
        -1.0f;                  // row units per screen pixel dragged; negative follows the finger
    float xLeftBorder = 0.0f;   // the row's smallest local x
    float xRightBorder = 0.0f;  // the row's largest local x
    engine::Ref<engine::Text> epText;      // the EP balance
    engine::Ref<engine::Text> timeText;    // the cool-down as mm:ss, empty when over
    int reward = 0;                        // EP paid for one finished video
    engine::Ref<engine::Text> rewardText;  // the more-coins label: "+" and reward

    // Not a scene field: the video's placement, a setting of the build
    // ("adverts.placements.shopReward"), read on creation.
    std::string rewardedVideoID;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;   // adverts, the cool-down restored, the reward's label
    void onUpdate() override;   // button, countdown, banner, the row's drag, EP text
    void onDisable() override;  // clears IsShopActive

    // The more-coins button.
    void showRewardedVideo();
    void HandleShowResult(engine::platform::Adverts::Result result);

    const Timer& cooldown() const { return timeToRewardVideo; }

private:
    void enableMoreCoinsButton();
    void moveRow();
    void followFocus();

    bool registerPointerMovement = false;
    engine::Vec2 dir, startingPos, currentPos;
    engine::Vec3 target, newPos, vel;
    bool setValues = true;
    engine::Ref<engine::Button> followed;  // the focused button the row last moved for
    Timer timeToRewardVideo;
    float t = 0.0f;
    // While the shop is shown, taps on it reach no collider behind it (a
    // planet of the map under a BUY button).
    engine::UiPressBlockHold pressesBehind;
};

// The cool-down left at `now` after the video stored under "cD" = `day`,
// "cS" = `second` and "cT" = `moment` (any may be missing: "" and 0).
// With a readable moment that agrees with the day and second, the time
// since it counts; without, the same day gives the gap within the day and
// the day before gives the gap across midnight. Anything else, a clock set
// back by an hour or more, or an hour passed gives 0:00; the result is at
// most 59:59.
ShopManager::Timer restoredCooldown(const std::string& day, int second, const std::string& moment,
                                    const engine::platform::DateTime& now);

// "07:05", or "" at 0:00.
std::string cooldownText(const ShopManager::Timer& timer);
