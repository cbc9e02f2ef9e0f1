#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Template.h"

namespace engine {
class Button;
class Canvas;
class GridLayout;
class Image;
class Object;
class ScrollView;
class Text;
}  // namespace engine

class DailyRewardUI;
class DailyRewards;

// The daily-reward window beside the calendar on "Daily Rewards Landscape":
// a tile per day, the claim button, the panel that announces a claimed
// reward (its button credits EP through addPrize), the status line with the
// countdown and the menu's "timeToReward" text. It opens by itself when the
// calendar starts with a reward waiting.
class DailyRewardsInterface : public engine::Component {
public:
    // Scene fields.
    engine::Ref<engine::Canvas> canvas;  // the window; its object is shown and hidden
    engine::Asset<engine::Template>
        dailyRewardPrefab;                   // a tile with a DailyRewardUI, copied once per day
    bool isDebug = false;                    // shows panelDebug
    engine::Ref<engine::Object> panelDebug;  // the debug panel
    engine::Ref<engine::Button> buttonAdvanceDay;   // optional debug: the calendar a day on
    engine::Ref<engine::Button> buttonAdvanceHour;  // optional debug: the calendar an hour on
    engine::Ref<engine::Button> buttonReset;        // optional debug: forgets every claim
    engine::Ref<engine::Button> buttonReloadScene;  // optional debug: loads the scene again
    engine::Ref<engine::Object> panelReward;        // announces a claimed reward
    engine::Ref<engine::Text> textReward;           // the announcement
    engine::Ref<engine::Button> buttonCloseReward;  // closes the announcement
    engine::Ref<engine::Image> imageReward;         // the announced reward's picture
    engine::Ref<engine::Button> buttonClaim;        // claims the available day
    engine::Ref<engine::Button> buttonClose;        // closes the window when nothing can be claimed
    engine::Ref<engine::Button> buttonCloseWindow;  // closes the window
    engine::Ref<engine::Text> textTimeDue;          // the window's status line
    engine::Ref<engine::GridLayout> dailyRewardsGroup;  // the tiles' parent
    engine::Ref<engine::ScrollView> scrollRect;         // scrolls the tiles

    // Not a scene field: the galaxy menu's "timeToReward" text, found after
    // each load of the menu.
    engine::Ref<engine::Text> timeText;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;  // hides the window
    void onEnable() override;  // listens to the calendar
    void onDisable() override;
    void onStart() override;   // the tiles and the buttons
    void onUpdate() override;  // the clock and the countdown
    void onSceneLoaded(int sceneIndex) override;

    void UpdateUI();
    void SnapToReward();
    void CheckTimeDifference();
    void InitializeDailyRewardsUI();
    // Bound to a control of the reward panel: credits the last claimed
    // day's EP. Each call credits again, so one control calls it once per claim.
    void addPrize();

    void OnClaimPrize(int day);
    void OnInitialize(bool error, const std::string& errorMessage);

    bool windowOpen() const;
    const std::vector<engine::Ref<DailyRewardUI>>& tiles() const { return dailyRewardsUI; }
    bool isReadyToClaim() const { return readyToClaim; }

private:
    void showWindow(bool shown);
    void bindButtons();

    bool readyToClaim = false;
    std::vector<engine::Ref<DailyRewardUI>> dailyRewardsUI;
    engine::Ref<DailyRewards> dailyRewards;
    bool b = false;  // set while the window is closed: it snaps once when it opens
    // What the menu's text said in its scene, shown again while a day can
    // be claimed (rather than a countdown stopped at 00:00:00).
    std::string timeTextWaiting;
    int reward = 0;  // the last claimed day's quantity
    // While the window is shown, a tap on it reaches no planet behind it.
    engine::UiPressBlockHold pressesBehind;
    int claimListener = 0;
    int initializeListener = 0;
};
