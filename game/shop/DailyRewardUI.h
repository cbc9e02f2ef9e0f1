#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"
#include "game/shop/Reward.h"

namespace engine {
class Image;
class Object;
class Text;
}  // namespace engine

// One day's tile in the daily-reward window: the day, the reward's quantity
// and picture, and a background coloured by the tile's state. The window
// copies one per day and fills `day` and `reward`.
class DailyRewardUI : public engine::Component {
public:
    enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

    // Scene fields.
    bool showRewardName = false;                       // the unit after the quantity ("10 EP")
    engine::Ref<engine::Text> textDay;                 // "Day 3"
    engine::Ref<engine::Text> textReward;              // the quantity and/or the unit
    engine::Ref<engine::Image> imageRewardBackground;  // coloured by the state
    engine::Ref<engine::Image> imageReward;   // the picture; its colour is the unavailable one
    engine::Color colorClaim{1, 1, 1, 1};     // background while available and once claimed
    engine::Ref<engine::Object> claimedMark;  // optional: shown only once the day is claimed

    // Set by the window.
    int day = 0;    // from 1
    Reward reward;  // the day's reward
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;  // takes the unavailable colour

    void Initialize();  // the texts and the picture, from day and reward
    void Refresh();     // the background (and mark), from state

    engine::Color unclaimedColor() const { return colorUnclaimed; }

private:
    void takeUnclaimedColor();

    engine::Color colorUnclaimed{};
    bool colorTaken = false;
};
