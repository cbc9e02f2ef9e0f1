/*
 * Draws one calendar day from values the window sets beforehand. Initialize turns day and reward
 * into texts and a picture, and Refresh turns state into colours and the claimed mark, so Refresh
 * is needed again after each change of state.
 */
#include "game/shop/DailyRewardUI.h"

#include <string>

#include "engine/core/Object.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void DailyRewardUI::reflect(engine::Reflector& r) {
    engine::field(r, "showRewardName", showRewardName);
    engine::field(r, "textDay", textDay);
    engine::field(r, "textReward", textReward);
    engine::field(r, "imageRewardBackground", imageRewardBackground);
    engine::field(r, "imageReward", imageReward);
    engine::field(r, "colorClaim", colorClaim);
    engine::field(r, "claimedMark", claimedMark);
}

void DailyRewardUI::onCreate() { takeUnclaimedColor(); }

// The window fills its tiles while it is still hidden, before their
// onCreate has run, so whichever of the two comes first takes the colour.
void DailyRewardUI::takeUnclaimedColor() {
    // Taken only once, so a later change to the picture's colour can't alter the unavailable one.
    if (colorTaken) return;
    colorTaken = true;
    if (imageReward) colorUnclaimed = imageReward->color;
}

void DailyRewardUI::Initialize() {
    takeUnclaimedColor();
    if (textDay) textDay->setText("Day " + std::to_string(day));
    if (textReward) {
        // A quantity of 0 or less shows the unit alone, whatever showRewardName says.
        if (reward.reward <= 0)
            textReward->setText(reward.unit);
        else if (showRewardName)
            textReward->setText(std::to_string(reward.reward) + " " + reward.unit);
        else
            textReward->setText(std::to_string(reward.reward));
    }
    if (imageReward) imageReward->setSprite(reward.sprite);
}

void DailyRewardUI::Refresh() {
    takeUnclaimedColor();
    if (imageRewardBackground)
        imageRewardBackground->color =
            state == DailyRewardState::UNCLAIMED_UNAVAILABLE ? colorUnclaimed : colorClaim;
    const bool claimed = state == DailyRewardState::CLAIMED;
    // The mark is optional, and is switched only when its active state differs from the wanted
    // one.
    if (engine::Object* mark = claimedMark.get(); mark && mark->activeSelf() != claimed)
        mark->setActive(claimed);
}
