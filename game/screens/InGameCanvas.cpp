#include "game/screens/InGameCanvas.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/AppState.h"
#include "engine/platform/NumberFormat.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Settings.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenRefs.h"
#include "engine/ui/Text.h"
#include "game/flight/PlayerMovement.h"
#include "game/screens/PauseManager.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"

namespace {

// The boosters are a module of their own that the HUD does not link: it
// reaches them by the names the scenes use. A level without a
// BoostersManager ignores the buttons.
void callFirstActive(engine::World& w, const std::string& type, const std::string& method) {
    auto& reg = engine::ComponentRegistry::instance();
    if (!reg.find(type)) return;
    engine::Component* target = nullptr;
    w.walk(false, [&](engine::Object& o) {
        for (std::size_t i = 0; i < o.componentCount() && !target; ++i) {
            engine::Component* c = o.component(i);
            if (c->isActiveAndEnabled() && reg.nameOf(*c) == type) target = c;
        }
        return target == nullptr;
    });
    if (!target) return;
    if (const auto* m = reg.findMethod(*target, method)) (*m)(*target, {});
}

// Levels 1, 2, 3 and the last (scenes 2, 3, 4 and 71) never offer the skip.
bool levelMayBeSkipped(int level) { return level != 2 && level != 3 && level != 4 && level != 71; }

}  // namespace

void InGameCanvas::reflect(engine::Reflector& r) {
    engine::field(r, "timeText", timeText);
    engine::field(r, "numberOfShieldsText", numberOfShieldsText);
    engine::field(r, "numberofShieldsText2", numberofShieldsText2);
    engine::field(r, "numberOfRocketsText", numberOfRocketsText);
    engine::field(r, "numberOfRocketsText2", numberOfRocketsText2);
    engine::field(r, "levelNumber", levelNumber);
    engine::field(r, "skipButtons", skipButtons);
    engine::field(r, "levelCompletedCanvas", levelCompletedCanvas);
    engine::field(r, "activateShieldButton", activateShieldButton);
    engine::field(r, "activateRocketsButton", activateRocketsButton);
    engine::field(r, "rocketIcon", rocketIcon);
    engine::field(r, "shieldIcon", shieldIcon);
    engine::field(r, "skipBanner", skipBanner);
    engine::field(r, "countTime", countTime);
}

void InGameCanvas::onAppSuspended() {
    // Time already stands still under the skip offer's banner (or an open
    // pause screen), and a completed level has nothing left to run; closing
    // a pause screen over either would start time that should stay stopped.
    if (world().time().timeScale == 0.0f) return;
    if (levelCompletedCanvas && levelCompletedCanvas->activeInHierarchy()) return;
    PauseManager::openIn(world());
}

void InGameCanvas::onCreate() {
    time = 0.0f;
    setText(timeText, "");
    completedWithAd = false;
    rewardedVideoID = engine::settings().text("adverts.placements.skipLevel");
}

void InGameCanvas::onStart() {
    // A level that starts while the app is away (a game over's restart
    // behind another window) waits under its pause screen too.
    if (engine::platform::appState().away()) onAppSuspended();
    if (levelNumber)
        if (auto* t = levelNumber->getComponent<engine::Text>())
            t->setText(std::to_string(GameManager::levelNumber(world())));
    if (GameManager* gm = GameManager::get()) {
        const int level = gm->currentIndex();
        engine::Store& s = engine::store();
        const bool used = s.getInt(FileNames::adInSector(gm->currentSectorIndexInSectorInfos)) != 0;
        const bool completed = s.getInt(FileNames::planet(level)) == 1;
        skippingIsAvailable = !used && !completed && levelMayBeSkipped(level);
        setShown(skipButtons, skippingIsAvailable);
    }
    moons.clear();
    for (engine::Object* m : world().findAllWithTag("Moon")) moons.emplace_back(m);
    engine::platform::adverts().initialize(FileNames::googlePlayID(), false);
}

void InGameCanvas::onUpdate() {
    if (countTime) time += world().time().frameDeltaTime;
    // Rounded to hundredths, written the player's way: 12.5 or 12,5.
    setText(timeText, engine::platform::formatGeneral(engine::platform::roundHalfEven(time, 2)));

    GameManager* gm = GameManager::get();
    if (skippingIsAvailable) {
        // With a video ready the offer shows, except on the game's last
        // level, where it keeps whatever it showed.
        if (!engine::platform::adverts().isReady(rewardedVideoID))
            setShown(skipButtons, false);
        else if (!gm || !gm->isThisLastLevel())
            setShown(skipButtons, true);
    }

    engine::Store& s = engine::store();
    const int shieldCount = s.getInt(FileNames::numberOfMoonShields);
    setText(numberofShieldsText2, std::to_string(shieldCount));
    if (activateShieldButton) {
        if (shieldCount == 0) {
            activateShieldButton->interactable = false;
        } else {
            // One shield per moon at most.
            shields = world().findAllWithTag("Shield");
            activateShieldButton->interactable = shields.size() < moons.size();
        }
    }
    setText(numberOfShieldsText, "You have: " + std::to_string(shieldCount));

    const int rocketCount = s.getInt(FileNames::numberOfAntiObsRockets);
    setText(numberOfRocketsText2, std::to_string(rocketCount));
    if (activateRocketsButton) activateRocketsButton->interactable = rocketCount != 0;
    setText(numberOfRocketsText, "You have: " + std::to_string(rocketCount));

    if (gm && gm->currentIndex() == 2) {
        setShown(shieldIcon, false);
        setShown(rocketIcon, false);
    }
}

void InGameCanvas::activateShield() {
    callFirstActive(world(), "BoostersManager", "activateShield");
}

void InGameCanvas::activateRocket() {
    callFirstActive(world(), "BoostersManager", "activateAntiObsRocket");
}

void InGameCanvas::setTimeScale(float scale) { world().time().timeScale = scale; }

void InGameCanvas::showAdBanner() { world().time().timeScale = 0.0f; }

void InGameCanvas::closeAdBanner() { world().time().timeScale = 1.0f; }

void InGameCanvas::watchAd() {
    world().time().timeScale = 1.0f;
    // The player's object can neither move nor be hit while the video
    // plays, and stays so if the video does not finish.
    if (engine::Object* player = world().findWithTag("Player")) {
        if (auto* pm = player->getComponent<PlayerMovement>()) world().destroy(*pm);
        for (auto* c : player->getComponents<engine::Collider>()) world().destroy(*c);
    }
    // The result comes in a later frame; the HUD may be gone by then.
    engine::Ref<InGameCanvas> self = this;
    engine::platform::adverts().show(rewardedVideoID, [self](engine::platform::Adverts::Result r) {
        if (InGameCanvas* hud = self.get()) hud->HandleShowResult(r);
    });
}

void InGameCanvas::HandleShowResult(engine::platform::Adverts::Result result) {
    // Skipped and failed videos change nothing.
    if (result != engine::platform::Adverts::Result::Finished) return;
    completedWithAd = true;
    if (GameManager* gm = GameManager::get()) {
        gm->levelWasSkipped = true;
        engine::store().setInt(FileNames::adInSector(gm->currentSectorIndexInSectorInfos), 1);
        gm->saveLevelCompletion();
    }
    setShown(levelCompletedCanvas, true);
    setShown(skipBanner, false);
}

InGameCanvas* InGameCanvas::firstActive() {
    engine::World* w = engine::World::tryCurrent();
    if (!w) return nullptr;
    for (InGameCanvas* c : w->findObjectsOfType<InGameCanvas>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}
