/*
 * Stores and shows the result of a finished level, then leads out of it. onEnable drives it all:
 * it records the completion, asks the level model for the next scene index, starts the glide into
 * the finish and calls giveReward for the time, the stars and the banners. The button methods run
 * later and leave through requestScene, using the index stored by onEnable. GameManager, the store
 * and the HUD hold the shared state, so the steps depend on their order.
 */
#include "game/screens/LevelCompletedManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/World.h"
#include "engine/platform/Adverts.h"
#include "engine/platform/NumberFormat.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Animator.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Settings.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenRefs.h"
#include "engine/ui/Text.h"
#include "game/flight/PlayerMovement.h"
#include "game/flight/StarsManager.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/shop/ShopManager.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"
#include "game/state/Scenes.h"

namespace {

engine::Object* objectOf(const engine::Ref<engine::Button>& b) {
    return b ? &b->object() : nullptr;
}

StarsManager* firstActiveStars(engine::World& w) {
    for (StarsManager* s : w.findObjectsOfType<StarsManager>())
        if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

// The new-skins banner shows at most twice: at 8 EP or more, then at 15
// or more; never in a new game plus.
bool newSkinsBannerDue(int shown, int ep, bool newGamePlus) {
    // With 8 to 14 EP only the first clause can hold, so the banner comes once and then waits for
    // 15. A player who first arrives with 15 or more gets it on two completions in a row, as shown
    // goes from 0 to 1 to 2.
    return ((shown == 0 && ep >= 8) || (shown <= 1 && ep >= 15)) && !newGamePlus;
}

// The level whose completion invites a rating (level 31 for the player).
constexpr int kRateUsLevel = 32;

}  // namespace

void LevelCompletedManager::reflect(engine::Reflector& r) {
    engine::field(r, "timeText", timeText);
    engine::field(r, "infoText", infoText);
    engine::field(r, "inGameCanvas", inGameCanvas);
    engine::field(r, "newBestScoreImage", newBestScoreImage);
    engine::field(r, "nextLevelButton", nextLevelButton);
    engine::field(r, "stars", stars);
    engine::field(r, "newSkinsBanner", newSkinsBanner);
    engine::field(r, "rateUsBanner", rateUsBanner);
}

void LevelCompletedManager::onCreate() {
    adID = engine::settings().text("adverts.placements.afterLevel");
}

// The order matters. getNextLevelIndex may clear nextLevelIsAvailable, so the flag is set to true
// before that call and read only after it, by the button and by giveReward. The HUD is hidden last
// because giveReward looks for an active InGameCanvas to get the completion time.
void LevelCompletedManager::onEnable() {
    GameManager* gm = GameManager::get();
    if (gm) gm->saveLevelCompletion();
    if (InGameCanvas* hud = InGameCanvas::firstActive()) hud->countTime = false;
    nextLevelIsAvailable = true;
    // The current level already counts as completed here; the level model
    // may clear nextLevelIsAvailable on this screen.
    if (gm) nextLevelIndex = gm->getNextLevelIndex();
    setShown(objectOf(nextLevelButton), nextLevelIsAvailable);
    if (gm && gm->isThisLastLevel()) setShown(objectOf(nextLevelButton), false);
    // The first two levels always lead on.
    if (gm && (gm->currentIndex() == 2 || gm->currentIndex() == 3))
        setShown(objectOf(nextLevelButton), true);
    startRoutine(pullIntoTheGalaxy());
    giveReward();
    setShown(inGameCanvas.get(), false);
    engine::platform::adverts().initialize(FileNames::googlePlayID(), false);
}

void LevelCompletedManager::giveReward() {
    GameManager* gm = GameManager::get();
    engine::Store& s = engine::store();
    InGameCanvas* hud = InGameCanvas::firstActive();
    // Times are compared as they are shown, to hundredths.
    const double t = engine::platform::roundHalfEven(hud ? hud->levelCompletionTime() : 0.0f, 2);
    if (timeText) timeText->setText(engine::platform::formatGeneral(t) + "s");

    const int level = GameManager::levelPlayed(world());
    if (gm) {
        const double best =
            engine::platform::roundHalfEven(s.getFloat(FileNames::levelTime(level)), 2);
        // 0 is no best time yet; an equal time is not a better one.
        const bool better = t < best || best == 0.0;
        // The stored float is rounded again on reading, so a best of 12.34 compares as 12.34 and
        // not as the nearest float. A run of 12.34 is then no new best, while 12.33 is.
        setShown(newBestScoreImage.get(), better);
        if (better) s.setFloat(FileNames::levelTime(level), static_cast<float>(t));
        gm->saveStars();
    }

    if (infoText) {
        infoText->setText("SECTOR COMPLETED!");
        setShown(&infoText->object(), !nextLevelIsAvailable);
    }

    // A skipped level has no time, and leaves none behind: its next real
    // completion is always a new best.
    if (hud && hud->completedWithAd) {
        if (timeText) timeText->setText("--,--");
        setShown(newBestScoreImage.get(), false);
        // This has to stay after the best-time step above, which may just have stored the skipped
        // run's time; 0 puts the level back to having no best.
        s.setFloat(FileNames::levelTime(level), 0.0f);
    }

    const int left = [&] {
        StarsManager* sm = firstActiveStars(world());
        return sm ? sm->getNumberOfActiveStars() : 0;
    }();
    // What is counted is the stars still active in the scene, so one left over means two
    // collected. The upper bound keeps the loop inside the list when the template has fewer than
    // three images.
    const int collected = std::clamp(3 - left, 0, static_cast<int>(stars.size()));
    for (int i = 0; i < collected; ++i) setShown(stars[static_cast<std::size_t>(i)].get(), true);

    if (engine::Object* tutorial = world().find("Tutorial")) world().destroy(*tutorial);

    const int shown = s.getInt(FileNames::skinsBannerHasBeenShown);
    const int ep = s.getInt(FileNames::currentEP);
    if (newSkinsBannerDue(shown, ep, s.getInt(FileNames::newGamePlus) != 0)) {
        s.setInt(FileNames::skinsBannerHasBeenShown, shown + 1);
        setShown(newSkinsBanner.get(), true);
        if (auto* a = object().getComponent<engine::Animator>()) a->setTrigger("showBanner");
        ShopManager::IsShopActive = true;
        // Returning here keeps the two banners off the same screen. The rating flag stays unset,
        // so a later completion of that level can still bring the invitation.
        return;
    }
    if (level == kRateUsLevel && s.getInt(FileNames::HasRateUsPanelBeenShown) == 0) {
        setShown(rateUsBanner.get(), true);
        s.setInt(FileNames::HasRateUsPanelBeenShown, 1);
    }
}

engine::Routine LevelCompletedManager::pullIntoTheGalaxy() {
    engine::Ref<engine::Object> player = world().findWithTag("Player");
    if (player)
        if (auto* pm = player->getComponent<PlayerMovement>()) world().destroy(*pm);
    engine::Ref<engine::Object> finish = world().findWithTag("End");
    float m = 0.0f;
    // Slow at first and faster each frame: on the k-th frame the object
    // covers 0.3 k x the frame's duration of what is left.
    while (true) {
        if (player && finish) {
            // m is still 0 on the first pass, so nothing moves until the second. At a steady 60
            // frames a second t reaches 1 after about 200 frames, when m is 60; the clamp then
            // puts the object exactly on the finish at zero width and height, and stops longer
            // frames from overshooting. Depth and z scale are left alone.
            const float t = std::clamp(m * world().time().frameDeltaTime, 0.0f, 1.0f);
            engine::Transform& tr = player->transform();
            const engine::Vec3 at = tr.position();
            const engine::Vec2 to = finish->transform().position().xy();
            tr.setPosition({at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t, at.z});
            const engine::Vec3 sc = tr.localScale();
            tr.setLocalScale({sc.x - sc.x * t, sc.y - sc.y * t, sc.z});
        }
        co_await engine::nextFrame();
        m += 0.3f;
    }
}

void LevelCompletedManager::loadNextLevel() {
    if (!GameManager::get()) return;
    const engine::SceneSource* scenes = world().sceneSource();
    // Scene indices start at 0, so with 10 scenes the last valid one is 9 and a next index of 10
    // is ignored.
    if (!scenes || nextLevelIndex > scenes->sceneCount() - 1) return;
    requestScene(nextLevelIndex);
}

void LevelCompletedManager::retry() {
    if (GameManager* gm = GameManager::get()) requestScene(gm->currentIndex());
}

void LevelCompletedManager::menu() { requestScene(kMenuScene); }

void LevelCompletedManager::tryOutNewSkins() {
    // The flag is static, so it outlives this scene and is still set once the menu has loaded.
    ShopManager::IsShopActive = true;
    requestScene(kMenuScene);
}

void LevelCompletedManager::rateUs() {
    engine::platform::openUrl("market://details?id=" + engine::settings().text("store.packageId"));
}

void LevelCompletedManager::showAdd() {
    GameManager* gm = GameManager::get();
    if (gm && gm->levelWasSkipped) return;
    // A chance of 2 in 9.
    if (world().random().range(0, 9) >= 2) return;
    auto& ads = engine::platform::adverts();
    if (ads.isShowing()) return;
    // The result is ignored: nothing on this screen waits for the advert or depends on how it
    // ended.
    ads.show(adID, [](engine::platform::Adverts::Result) {});
}
