/*
 * Connects the daily calendar to its window. Button presses and the per-frame clock change the
 * calendar's state; UpdateUI then has it work out its days again and repaints the tiles from the
 * result. A claim goes through the calendar and comes back as OnClaimPrize, which gives items at
 * once but leaves EP to addPrize. While readyToClaim is set the countdown rests; once it is
 * cleared, CheckTimeDifference runs again and calls UpdateUI when the wait is over. onCreate has
 * to find the calendar on this object before onEnable can subscribe to it.
 */
#include "game/shop/DailyRewardsInterface.h"

#include <algorithm>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenRefs.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/shop/DailyRewardUI.h"
#include "game/shop/DailyRewards.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"

using engine::platform::TimeSpan;

namespace {

engine::Object* objectOf(const engine::Component* c) { return c ? &c->object() : nullptr; }

// An unset button is passed over, so a scene can leave out the optional ones.
void onClick(const engine::Ref<engine::Button>& b, std::function<void()> fn) {
    if (b) b->addListener(std::move(fn));
}

void addToInt(const std::string& key, int amount) {
    engine::Store& s = engine::store();
    s.setInt(key, s.getInt(key) + amount);
}

// The tile's place among its siblings (the tiles, unless the group holds
// other children as well).
int siblingIndex(const engine::Object& o) {
    const engine::Object* parent = o.parent();
    if (!parent) return 0;
    for (std::size_t i = 0; i < parent->childCount(); ++i)
        if (parent->child(i) == &o) return static_cast<int>(i);
    return 0;
}

}  // namespace

void DailyRewardsInterface::reflect(engine::Reflector& r) {
    engine::field(r, "canvas", canvas);
    engine::field(r, "dailyRewardPrefab", dailyRewardPrefab);
    engine::field(r, "isDebug", isDebug);
    engine::field(r, "panelDebug", panelDebug);
    engine::field(r, "buttonAdvanceDay", buttonAdvanceDay);
    engine::field(r, "buttonAdvanceHour", buttonAdvanceHour);
    engine::field(r, "buttonReset", buttonReset);
    engine::field(r, "buttonReloadScene", buttonReloadScene);
    engine::field(r, "panelReward", panelReward);
    engine::field(r, "textReward", textReward);
    engine::field(r, "buttonCloseReward", buttonCloseReward);
    engine::field(r, "imageReward", imageReward);
    engine::field(r, "buttonClaim", buttonClaim);
    engine::field(r, "buttonClose", buttonClose);
    engine::field(r, "buttonCloseWindow", buttonCloseWindow);
    engine::field(r, "textTimeDue", textTimeDue);
    engine::field(r, "dailyRewardsGroup", dailyRewardsGroup);
    engine::field(r, "scrollRect", scrollRect);
}

void DailyRewardsInterface::onCreate() {
    showWindow(false);
    dailyRewards = object().getComponent<DailyRewards>();
}

void DailyRewardsInterface::onEnable() {
    if (!dailyRewards) return;
    claimListener = dailyRewards->onClaimPrize.add([this](int day) { OnClaimPrize(day); });
    initializeListener = dailyRewards->onInitialize.add(
        [this](bool error, const std::string& message) { OnInitialize(error, message); });
}

void DailyRewardsInterface::onDisable() {
    // Released before the calendar check, so the hold ends even when the calendar is already gone.
    pressesBehind.set(false);
    if (!dailyRewards) return;
    dailyRewards->onClaimPrize.remove(claimListener);
    dailyRewards->onInitialize.remove(initializeListener);
}

void DailyRewardsInterface::onStart() {
    InitializeDailyRewardsUI();
    setShown(panelDebug.get(), isDebug);
    setShown(objectOf(buttonClose.get()), false);
    bindButtons();
    UpdateUI();
}

void DailyRewardsInterface::bindButtons() {
    // The claim comes first, so that the CheckRewards inside UpdateUI already sees it; UpdateUI
    // then sets readyToClaim afresh.
    onClick(buttonClaim, [this] {
        if (dailyRewards) dailyRewards->ClaimPrize();
        readyToClaim = false;
        UpdateUI();
    });
    onClick(buttonCloseReward, [this] {
        setShown(panelReward.get(), false);
        if (!dailyRewards || !dailyRewards->keepOpen) showWindow(false);
    });
    onClick(buttonClose, [this] { showWindow(false); });
    onClick(buttonCloseWindow, [this] { showWindow(false); });
    // Moves only the offset, not the stored claim. With day 3 just claimed, one press (24 h) makes
    // day 4 available; a second press without a claim (48 h) brings the calendar back to day 1.
    onClick(buttonAdvanceDay, [this] {
        if (dailyRewards) dailyRewards->debugTime += TimeSpan::fromDays(1);
        UpdateUI();
    });
    onClick(buttonAdvanceHour, [this] {
        if (dailyRewards) dailyRewards->debugTime += TimeSpan::fromHours(1);
        UpdateUI();
    });
    // Does not repaint by itself: with readyToClaim cleared, the next frame's CheckTimeDifference
    // measures from the emptied lastRewardTime and calls UpdateUI if that is due.
    onClick(buttonReset, [this] {
        if (!dailyRewards) return;
        dailyRewards->Reset();
        dailyRewards->debugTime = {};
        dailyRewards->lastRewardTime = {};
        readyToClaim = false;
    });
    onClick(buttonReloadScene, [this] { world().loadScene(world().sceneName()); });
}

void DailyRewardsInterface::onUpdate() {
    // The clock moves before the countdown is read, so the text shows this frame's time.
    if (dailyRewards) dailyRewards->TickTime();
    CheckTimeDifference();
    const bool open = windowOpen();
    pressesBehind.set(open);
    // Snaps only in the first frame the window is seen open; doing it every frame would undo the
    // player's own scrolling.
    if (open && b) {
        SnapToReward();
        b = false;
    }
    if (!open) b = true;
}

void DailyRewardsInterface::onSceneLoaded(int sceneIndex) {
    if (sceneIndex != 1) return;
    engine::Object* o = world().find("timeToReward");
    timeText = o ? o->getComponent<engine::Text>() : nullptr;
    // Must be read before CheckTimeDifference writes a countdown over it, as UpdateUI puts this
    // wording back when a day can be claimed.
    timeTextWaiting = timeText ? timeText->getText() : "";
    // A calendar that outlived the last menu shows its countdown at once; a
    // new one does when it starts.
    if (dailyRewards && dailyRewards->isInitialized) CheckTimeDifference();
}

void DailyRewardsInterface::InitializeDailyRewardsUI() {
    if (!dailyRewards || !dailyRewardsGroup) return;
    const int days = static_cast<int>(dailyRewards->rewards.size());
    for (int day = 1; day <= days; ++day) {
        engine::Object* copy =
            engine::instantiate(dailyRewardPrefab, {0, 0, 0}, 0.0f, &dailyRewardsGroup->object());
        DailyRewardUI* tile = copy ? copy->getComponent<DailyRewardUI>() : nullptr;
        if (!tile) continue;
        copy->transform().setLocalScale({1, 1, 1});
        // UpdateUI finds a tile's state by this number, counted from 1, so an availableReward of 0
        // matches no tile. Day and reward are in place before Initialize runs.
        tile->day = day;
        tile->reward = dailyRewards->GetReward(day);
        tile->Initialize();
        dailyRewardsUI.emplace_back(tile);
    }
}

void DailyRewardsInterface::UpdateUI() {
    if (!dailyRewards) return;
    dailyRewards->CheckRewards();
    bool claimable = false;
    for (const auto& ref : dailyRewardsUI) {
        DailyRewardUI* tile = ref.get();
        if (!tile) continue;
        using State = DailyRewardUI::DailyRewardState;
        // Tested before the claimed range. With lastReward 4 and availableReward 5, tiles 1 to 4
        // are claimed, 5 is available and 6 onwards are locked.
        if (tile->day == dailyRewards->availableReward) {
            tile->state = State::UNCLAIMED_AVAILABLE;
            claimable = true;
        } else if (tile->day <= dailyRewards->lastReward) {
            tile->state = State::CLAIMED;
        } else {
            tile->state = State::UNCLAIMED_UNAVAILABLE;
        }
        tile->Refresh();
    }
    // Exactly one of the two states holds: claim is offered, or close is. The countdown texts are
    // left to CheckTimeDifference when nothing can be claimed.
    setShown(objectOf(buttonClaim.get()), claimable);
    setShown(objectOf(buttonClose.get()), !claimable);
    if (claimable) {
        SnapToReward();
        setText(textTimeDue, "You can claim your reward!");
        setText(timeText, timeTextWaiting);
    }
    // Set from the tiles, not from availableReward: without a tile for that day the countdown
    // check keeps running.
    readyToClaim = claimable;
}

void DailyRewardsInterface::SnapToReward() {
    // Brings the layout up to date first, since the scroll position depends on where the tiles
    // lie.
    engine::Canvas::forceUpdateCanvases();
    const int count = static_cast<int>(dailyRewardsUI.size());
    if (count > 0 && dailyRewards && scrollRect) {
        // The tile after the last claimed day, or the last tile.
        const int i = std::clamp(dailyRewards->lastReward, 0, count - 1);
        if (DailyRewardUI* tile = dailyRewardsUI[static_cast<std::size_t>(i)].get()) {
            // Eight tiles a row, two rows a page: sixteen always sit at the top.
            const int j = siblingIndex(tile->object());
            // 1 is the top and 0 the bottom. Integer division gives the page: tile index 15 is row
            // 1, page 0, position 1; index 16 is row 2, page 1, position 0.
            scrollRect->setVerticalNormalizedPosition(static_cast<float>(1 - (j / 8) / 2));
        }
    }
    engine::Store& s = engine::store();
    // On the very first start the top wins over the position chosen above, and the flag is stored
    // so this happens once.
    if (s.getInt(FileNames::gameHasBeenStarted) == 0) {
        if (scrollRect) scrollRect->setVerticalNormalizedPosition(1.0f);
        // The intro offers to resume from now on.
        s.setInt(FileNames::gameHasBeenStarted, 1);
    }
}

// Does nothing while a day waits to be claimed, which keeps the claim text in place. For a last
// claim at 10:00 and a calendar clock at 15:30 the same day, both texts show 18:30:00.
void DailyRewardsInterface::CheckTimeDifference() {
    if (readyToClaim || !dailyRewards) return;
    const TimeSpan left = dailyRewards->GetTimeDifference();
    // Zero counts as due. UpdateUI normally sets readyToClaim here, so this branch is not taken
    // again on the next frame.
    if (left.ticks() <= 0) {
        UpdateUI();
        SnapToReward();
        return;
    }
    const std::string t = DailyRewards::GetFormattedTime(left);
    setText(textTimeDue, "Come back in " + t + " for your next reward");
    setText(timeText, "New daily reward in: " + t);
}

void DailyRewardsInterface::OnInitialize(bool error, const std::string&) {
    if (error || !dailyRewards) return;
    // Taken before UpdateUI, whose CheckRewards recomputes availableReward; the window opens by
    // what the calendar found at its start. After an error it is not opened at all.
    const int waiting = dailyRewards->availableReward;
    UpdateUI();
    showWindow(waiting > 0 || dailyRewards->keepOpen);
    CheckTimeDifference();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
    if (!dailyRewards) return;
    setShown(panelReward.get(), true);
    const Reward& r = dailyRewards->GetReward(day);
    // Kept for addPrize, which runs later from the reward panel. For an item with quantity 0 it
    // then adds nothing, as the item itself is given below.
    reward = r.reward;
    if (imageReward) imageReward->setSprite(r.sprite);
    if (r.reward >= 1) {
        setText(textReward, "You got " + std::to_string(r.reward) + " " + r.unit + "!");
    } else if (r.unit == "Planet") {
        GameManager* gm = GameManager::get();
        const engine::Asset<engine::Sprite> planet =
            gm ? gm->giveRandomPlanet() : engine::Asset<engine::Sprite>{};
        if (planet) {
            // The planet actually drawn replaces the calendar's general picture set above.
            if (imageReward) imageReward->setSprite(planet);
            setText(textReward, "Your new planet is in the shop!");
        } else {
            setText(textReward, "You have already unlocked all planets.");
        }
    } else if (r.unit == "Shield") {
        addToInt(FileNames::numberOfMoonShields, 1);
        setText(textReward, "You got moon shield!");
    } else if (r.unit == "Rocket") {
        addToInt(FileNames::numberOfAntiObsRockets, 1);
        setText(textReward, "You got anti-obstacles rocket!");
    }
}

void DailyRewardsInterface::addPrize() { addToInt(FileNames::currentEP, reward); }

bool DailyRewardsInterface::windowOpen() const {
    return canvas && canvas->object().activeInHierarchy();
}

void DailyRewardsInterface::showWindow(bool shown) {
    if (canvas) setShown(&canvas->object(), shown);
    // Asks windowOpen instead of using the argument: with no canvas, or one under an inactive
    // parent, nothing is visible and presses must not be held back.
    pressesBehind.set(windowOpen());
}
