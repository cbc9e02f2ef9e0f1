#include "game/screens/SceneLoadingManager.h"

#include "engine/core/World.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"
#include "game/state/GameManager.h"
#include "game/state/Scenes.h"

void SceneLoadingManager::reflect(engine::Reflector& r) {
    engine::field(r, "loadingCanvas", loadingCanvas, engine::required);
    engine::field(r, "fadeInPanel", fadeInPanel, engine::required);
    engine::field(r, "fadeOutPanel", fadeOutPanel, engine::required);
    engine::field(r, "timeBeforeFade", timeBeforeFade);
}

void SceneLoadingManager::onCreate() {
    // Whatever the scene before left it at (a pause, a banner), a scene
    // starts with time running.
    world().time().timeScale = 1.0f;
    startRoutine(fadeOut());
}

void SceneLoadingManager::loadScene(int index) {
    // The routine reads the index only after its first frame's wait, so
    // storing it after the start is safe, and the last request of a frame wins.
    startRoutine(loadLevel());
    currentIndex = index;
    leaving_ = true;
}

bool SceneLoadingManager::sceneIsBeingLeft(engine::World& world) {
    for (SceneLoadingManager* m : world.findObjectsOfType<SceneLoadingManager>())
        if (m->isActiveAndEnabled() && m->leaving()) return true;
    return false;
}

void SceneLoadingManager::LoadScene() { world().loadScene(currentIndex); }

engine::Routine SceneLoadingManager::fadeOut() {
    if (fadeOutPanel) fadeOutPanel->setActive(true);
    co_await engine::seconds(1.0f);
    setSortingOrder(revealedOrder);
}

engine::Routine SceneLoadingManager::loadLevel() {
    co_await engine::nextFrame();
    GameManager* gm = GameManager::get();
    // The level model never sets 1 today; kept for a menu whose tutorial
    // must be gone before the cover comes down.
    if (gm && gm->currentIndex() == kMenuScene) {
        if (engine::Object* tutorial = world().find("Tutorial")) world().destroy(*tutorial);
        co_await engine::seconds(timeBeforeFade);
    }
    // Leaving the intro at launch: nothing has been shown yet that a cover
    // would hide. A scene started directly (a test, --scene N) has no game
    // manager and gets the cover like any level.
    if (gm && gm->currentIndex() == kIntroScene) {
        world().loadScene(currentIndex);
        co_return;
    }
    startRoutine(fade());
}

engine::Routine SceneLoadingManager::fade() {
    setSortingOrder(coveringOrder);
    startRoutine(fadeIn());
    co_await engine::nextFrame();
}

engine::Routine SceneLoadingManager::fadeIn() {
    setSortingOrder(coveringOrder);
    if (fadeInPanel) fadeInPanel->setActive(true);
    co_await engine::seconds(1.0f);
    world().loadScene(currentIndex);
}

void SceneLoadingManager::setSortingOrder(int order) {
    if (!loadingCanvas) return;
    if (auto* canvas = loadingCanvas->getComponent<engine::Canvas>()) canvas->sortingOrder = order;
}

bool requestScene(int index) {
    engine::World* w = engine::World::tryCurrent();
    if (!w) return false;
    for (SceneLoadingManager* m : w->findObjectsOfType<SceneLoadingManager>()) {
        if (!m->isActiveAndEnabled()) continue;
        m->loadScene(index);
        return true;
    }
    return false;
}
