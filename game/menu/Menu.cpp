#include "game/menu/Menu.h"

#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/menu/CameraSwipeMovement.h"
#include "game/menu/MenuLookup.h"
#include "game/menu/PlanetInMenu.h"
#include "game/menu/SectorManagerBaseClass.h"
#include "game/screens/SceneLoadingManager.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"
#include "game/state/Scenes.h"

engine::Ref<Menu> Menu::instance;

void Menu::reflect(engine::Reflector& r) {
    engine::field(r, "playButton", playButton);
    engine::field(r, "epText", epText);
    engine::field(r, "completedPlanetsText", completedPlanetsText);
    engine::field(r, "keyHint", keyHint);
    engine::field(r, "am", am);
    engine::field(r, "newGamePanel", newGamePanel);
}

void Menu::onCreate() { instance = this; }

// A tap on a button or an open panel must not also select (or, tapped twice,
// start) the planet under it.
void Menu::onEnable() { engine::input().setUiBlocksPresses(true); }
void Menu::onDisable() { engine::input().setUiBlocksPresses(false); }

void Menu::onUpdate() {
    if (epText) epText->setText(std::to_string(engine::store().getInt(FileNames::currentEP)));
    if (completedPlanetsText) {
        if (const GameManager* gm = GameManager::get())
            showCompletedPlanets(gm->numberOfCompletedPlanets, gm->numberOfPlanets);
        else if (planetsOnItsOwn > 0)
            showCompletedPlanets(completedOnItsOwn, planetsOnItsOwn);
    }
    // The window belongs to the persistent calendar object, which may come
    // and go with the scenes; without it the lookup is skipped.
    engine::Object* landscape = world().find("Daily Rewards Landscape");
    dailyRewardPanel = landscape && landscape->childCount() > 0 ? landscape->child(0) : nullptr;
    revealPlayForKeys();
    showKeyHint();
    const engine::Input& in = engine::input();
    if (in.actionDown(engine::Input::Action::NextPage)) chooseNeighbour(1);
    if (in.actionDown(engine::Input::Action::PreviousPage)) chooseNeighbour(-1);
}

void Menu::showCompletedPlanets(int completed, int planets) {
    completedPlanetsText->setText("COMPLETED PLANETS: " + std::to_string(completed) + "/" +
                                  std::to_string(planets));
}

void Menu::onSceneLoaded(int) {
    if (GameManager::get()) return;  // the manager chooses, as the menu loads
    const auto table = GameManager::sectorTableOf(world());
    completedOnItsOwn = GameManager::completedPlanetsOf(table);
    planetsOnItsOwn = 0;
    for (const auto& sector : table) planetsOnItsOwn += static_cast<int>(sector->planetsIndexes.size());
    const GameManager::Opening o = GameManager::openingOf(table);
    if (o.position >= 0)
        SectorManagerBaseClass::setCamPos(table[static_cast<std::size_t>(o.position)]->sectorIndex, o.level);
}

// Q and E (or the pad's shoulders) choose the planet before or after the
// chosen one, among those a tap could choose, and the map glides to it.
// Not while a panel covers the map.
void Menu::chooseNeighbour(int step) {
    if (mapCovered()) return;
    auto* cam = menu::firstActive<CameraSwipeMovement>(world());
    PlanetInMenu* best = nullptr;
    for (PlanetInMenu* p : world().findObjectsOfType<PlanetInMenu>()) {
        if (!p->isActiveAndEnabled() || !p->playable()) continue;
        const int d = (p->levelIndex - levelToLoadIndex) * step;
        if (d > 0 && (!best || d < (best->levelIndex - levelToLoadIndex) * step)) best = p;
    }
    if (!best) return;
    best->choose();
    if (cam) cam->glideTo(best->transform().position().x);
}

bool Menu::mapCovered() {
    auto* cam = menu::firstActive<CameraSwipeMovement>(world());
    return (cam && cam->blockingPanelOpen()) || (dailyRewardPanel && dailyRewardPanel->activeInHierarchy());
}

// A finger chooses a planet by tapping it, which reveals PLAY. A player on
// the keys or a pad sees PLAY at once, for the planet the menu has chosen
// already, so the focus can go to it.
void Menu::revealPlayForKeys() {
    if (playRevealed || !playButton || playButton->object().activeSelf()) return;
    auto* ui = world().system<engine::UiSystem>();
    if (!ui || !ui->focus().highlightShown() || !isLevelInBuild(levelToLoadIndex)) return;
    if (auto* anim = object().getComponent<engine::Animator>()) anim->setTrigger("showPlaybutton");
    playRevealed = true;
}

// The tap hint goes once PLAY shows; a player on the keys or a pad is told
// in its place how to step from planet to planet, until a finger or the
// mouse takes over again, and not while a panel covers the map.
void Menu::showKeyHint() {
    if (!keyHint) return;
    auto* ui = world().system<engine::UiSystem>();
    const bool keys = ui && ui->focus().highlightShown() && !mapCovered();
    if (keyHint->object().activeSelf() != keys) keyHint->object().setActive(keys);
    if (keys)
        keyHint->setText(engine::input().padCount() > 0 ? "LB / RB: PREVIOUS / NEXT PLANET"
                                                        : "Q / E: PREVIOUS / NEXT PLANET");
}

bool Menu::isLevelInBuild(int levelIndex) {
    engine::World* w = engine::World::tryCurrent();
    if (!w || !w->sceneSource()) return false;
    return levelIndex >= kFirstLevel && levelIndex < w->sceneSource()->sceneCount();
}

void Menu::setLevelToLoadIndex(int index) {
    levelToLoadIndex = index;
    if (playButton) playButton->interactable = isLevelInBuild(index);
}

void Menu::playGame() {
    // A double tap can reach here past the play button's flag.
    if (isLevelInBuild(levelToLoadIndex)) startRoutine(LoadScene(levelToLoadIndex));
    if (engine::Object* tutorial = world().find("Tutorial")) tutorial->setActive(false);
}

engine::Routine Menu::LoadScene(int index) {
    co_await engine::nextFrame();
    requestScene(index);
}

void Menu::goBack() { requestScene(kIntroScene); }

void Menu::setDailyRewardPanelActive() {
    if (dailyRewardPanel) dailyRewardPanel->setActive(true);
}
