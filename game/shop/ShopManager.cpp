#include "game/shop/ShopManager.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DateFormat.h"
#include "engine/render/Animator.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Settings.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/state/FileNames.h"

using engine::platform::DateTime;
using engine::platform::TimeSpan;

const char* const ShopManager::dayKey = "cD";
const char* const ShopManager::secondKey = "cS";
const char* const ShopManager::momentKey = "cT";
bool ShopManager::newPlanetsAreAvailable = false;
bool ShopManager::IsShopActive = false;

namespace {

int secondOfDay(const DateTime& t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); }

// Whole seconds on the UTC time line: two readings of the same clock differ
// by exactly the difference of their seconds of the day.
std::int64_t wholeSeconds(const DateTime& t) {
    const std::int64_t ticks = t.utcTicks();
    const std::int64_t s = ticks / TimeSpan::ticksPerSecond;
    return ticks % TimeSpan::ticksPerSecond < 0 ? s - 1 : s;
}

// "cD" holds the day in plain decimal; anything else reads as no day.
std::optional<int> parseDay(const std::string& text) {
    int day = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, day);
    if (ec != std::errc() || p != end || day < 1 || day > 31) return std::nullopt;
    return day;
}

// The countdown that started at 59:59 and has run for `elapsed` seconds; a
// clock set back counts as far as it went back, as the same-day rule does.
ShopManager::Timer afterElapsed(std::int64_t elapsed) {
    ShopManager::Timer timer;
    const std::int64_t e = std::llabs(elapsed);
    if (e >= ShopManager::cooldownSeconds + 1) return timer;
    const int r = ShopManager::cooldownSeconds - static_cast<int>(e);
    timer.setTime(r / 60, r % 60);
    return timer;
}

bool shownInScene(const engine::Ref<engine::Object>& o) { return o && o->activeInHierarchy(); }

}  // namespace

void ShopManager::Timer::countTime(int s) {
    seconds -= s;
    if (seconds >= 0) return;
    if (minutes <= 0) {
        minutes = 0;
        seconds = 0;
    } else {
        seconds = 60 - std::abs(s);
        --minutes;
    }
}

ShopManager::Timer restoredCooldown(const std::string& day, int second, const std::string& moment,
                                    const DateTime& now) {
    const std::optional<int> storedDay = parseDay(day);
    if (!storedDay) return {};
    // The whole moment, when it is the one "cD" and "cS" describe: an
    // older build, or a hand edit of the save, may have left it behind.
    if (auto at = engine::platform::parseRoundTrip(moment))
        if (at->day() == *storedDay && secondOfDay(*at) == second)
            return afterElapsed(wholeSeconds(now) - wholeSeconds(*at));
    const int n = secondOfDay(now);
    if (*storedDay == now.day()) return afterElapsed(n - second);
    // Without it, a video of the evening before still counts after midnight;
    // any other day is more than an hour ago.
    if (*storedDay == (now - TimeSpan::fromDays(1)).day()) return afterElapsed(n + 86400 - second);
    return {};
}

std::string cooldownText(const ShopManager::Timer& timer) {
    if (timer.isZero()) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", timer.minutes, timer.seconds);
    return buf;
}

void ShopManager::reflect(engine::Reflector& r) {
    engine::field(r, "shopPanel", shopPanel);
    engine::field(r, "shopPanelParent", shopPanelParent);
    engine::field(r, "menuCanvas", menuCanvas);
    engine::field(r, "newSkinsBanner", newSkinsBanner);
    engine::field(r, "helpPanel", helpPanel);
    engine::field(r, "helpPanel2", helpPanel2);
    engine::field(r, "moreCoinsButton", moreCoinsButton);
    engine::field(r, "offset", offset);
    engine::field(r, "speed", speed);
    engine::field(r, "movementSpeed", movementSpeed, engine::optional.within(0, 10));
    engine::field(r, "speedMultiplier", speedMultiplier, engine::optional.within(-100, 100));
    engine::field(r, "xLeftBorder", xLeftBorder);
    engine::field(r, "xRightBorder", xRightBorder);
    engine::field(r, "epText", epText);
    engine::field(r, "timeText", timeText);
    engine::field(r, "reward", reward, engine::required.within(0, 1000000));
    engine::field(r, "rewardText", rewardText);
}

void ShopManager::onCreate() {
    newPlanetsAreAvailable = false;
    rewardedVideoID = engine::settings().text("adverts.placements.shopReward");
    engine::platform::adverts().initialize(FileNames::googlePlayID(), false);
    engine::Store& s = engine::store();
    timeToRewardVideo = restoredCooldown(s.getString(dayKey), s.getInt(secondKey),
                                         s.getString(momentKey), engine::platform::clock().now());
    // The label says what a video pays, from the value that pays it.
    if (rewardText) rewardText->setText("+" + std::to_string(reward));
}

void ShopManager::onUpdate() {
    enableMoreCoinsButton();
    if (IsShopActive) {
        if (newSkinsBanner && !newSkinsBanner->activeSelf()) newSkinsBanner->setActive(true);
        if (menuCanvas)
            if (auto* a = menuCanvas->getComponent<engine::Animator>())
                a->setTrigger("newSkinsBanner");
    }
    const bool shown = shownInScene(shopPanel);
    pressesBehind.set(shown);
    if (shown)
        moveRow();
    else
        setValues = true;
}

void ShopManager::onDisable() {
    IsShopActive = false;
    setValues = true;
    pressesBehind.set(false);
}

void ShopManager::enableMoreCoinsButton() {
    if (moreCoinsButton)
        moreCoinsButton->interactable =
            engine::platform::adverts().isReady(rewardedVideoID) && timeToRewardVideo.isZero();
    t += world().time().frameDeltaTime;
    if (t >= 1.0f) {
        // What passed beyond the second is dropped, as the countdown has
        // always done: each tick takes at least a second.
        timeToRewardVideo.countTime(1);
        t = 0.0f;
    }
    if (timeText) timeText->setText(cooldownText(timeToRewardVideo));
}

void ShopManager::moveRow() {
    // A help panel over the shop holds the row, and its balance, still.
    if (shownInScene(helpPanel) || shownInScene(helpPanel2)) return;
    engine::Transform& row = shopPanel->transform();
    row.setLocalPosition(engine::smoothDamp(row.localPosition(), newPos, vel, movementSpeed,
                                            std::numeric_limits<float>::infinity(),
                                            world().time().frameDeltaTime));

    const engine::Input& in = engine::Input::current();
    if (in.mouseButtonDown(0)) {
        startingPos = in.pointerPosition();
        registerPointerMovement = true;
        newPos = row.localPosition();
        vel = {};
    }
    followFocus();
    if (registerPointerMovement) {
        currentPos = in.pointerPosition();
        dir = currentPos - startingPos;
        startingPos = currentPos;
        newPos = {row.localPosition().x - dir.x * speedMultiplier, newPos.y, newPos.z};
    } else {
        dir = {};
    }
    if (in.mouseButtonUp(0)) {
        registerPointerMovement = false;
        currentPos = startingPos = dir = {};
    }
    if (setValues) {
        newPos = row.localPosition();
        vel = {};
        setValues = false;
    }
    engine::Vec3 p = row.localPosition();
    if (p.x < xLeftBorder) {
        p.x = xLeftBorder;
        row.setLocalPosition(p);
    } else if (p.x > xRightBorder) {
        p.x = xRightBorder;
        row.setLocalPosition(p);
    }
    if (epText) epText->setText(std::to_string(engine::store().getInt(FileNames::currentEP)));
}

// Keys and pads move the focus along the row onto offers it has carried
// out of its window; the row then glides round to show the one focused,
// with a little room beside it.
void ShopManager::followFocus() {
    auto* ui = world().system<engine::UiSystem>();
    engine::Button* b = ui && ui->focus().highlightShown() ? ui->focus().focusedButton() : nullptr;
    if (!b || b == followed.get()) return;
    followed = b;
    const engine::Object* o = &b->object();
    while (o && o != shopPanel.get()) o = o->parent();
    engine::Object* window = shopPanel->parent();
    const auto* view = window ? window->getComponent<engine::RectLayout>() : nullptr;
    const engine::Graphic* g = b->targetGraphic.get();
    if (!o || !view || !g) return;
    constexpr float kRoom = 60.0f;
    const engine::Rect v = view->screenRect(), r = g->screenRect();
    float shift = 0.0f;
    if (r.x < v.x + kRoom)
        shift = v.x + kRoom - r.x;
    else if (r.x + r.w > v.x + v.w - kRoom)
        shift = v.x + v.w - kRoom - (r.x + r.w);
    const float scale = window->transform().lossyScale().x;
    if (shift == 0.0f || scale == 0.0f) return;
    newPos.x = shopPanel->transform().localPosition().x + shift / scale;
    vel = {};
}

void ShopManager::showRewardedVideo() {
    // The result comes in a later frame; the shop may be gone by then.
    engine::Ref<ShopManager> self = this;
    engine::platform::adverts().show(rewardedVideoID,
                                     [self](engine::platform::Adverts::Result result) {
                                         if (ShopManager* shop = self.get())
                                             shop->HandleShowResult(result);
                                     });
}

void ShopManager::HandleShowResult(engine::platform::Adverts::Result result) {
    // Skipped and failed videos pay nothing and leave the cool-down alone.
    if (result != engine::platform::Adverts::Result::Finished) return;
    engine::Store& s = engine::store();
    s.setInt(FileNames::currentEP, s.getInt(FileNames::currentEP) + reward);
    const DateTime now = engine::platform::clock().now();
    s.setString(dayKey, std::to_string(now.day()));
    s.setInt(secondKey, secondOfDay(now));
    s.setString(momentKey, engine::platform::formatRoundTrip(now));
    timeToRewardVideo.setTime(59, 59);
}
