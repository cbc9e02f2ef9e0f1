/*
 * Runs the game's ending as a routine started with the menu. final() goes on only when the game
 * manager reports the game completed and the store holds no record of the ending; it then shows
 * the destination, sets off the bursts and opens the end panel, with timed waits between them.
 */
#include "game/menu/planetsInMenuManager.h"

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/store/Store.h"
#include "game/state/FileNames.h"
#include "game/state/GameManager.h"

void planetsInMenuManager::reflect(engine::Reflector& r) {
    engine::field(r, "mainCanvasAnim", mainCanvasAnim, engine::required);
    engine::field(r, "path", path);
    engine::field(r, "finalDestination", finalDestination, engine::required);
    engine::field(r, "gameEndingCanvas", gameEndingCanvas, engine::required);
    engine::field(r, "sectorParticlesPrefab", sectorParticlesPrefab);
}

void planetsInMenuManager::onStart() {
    if (path) world().destroy(*path);
    startRoutine(final());
}

engine::Routine planetsInMenuManager::final() {
    // Twice the duration of the frame the routine starts in.
    co_await engine::seconds(2.0f * world().time().deltaTime());
    GameManager* gm = GameManager::get();
    engine::Store& s = engine::store();
    if (!gm || !gm->isGameCompleted || s.getInt(FileNames::isGameCompleted) != 0) co_return;
    // Written before anything shows: leaving now loses the rest for good.
    s.setInt(FileNames::isGameCompleted, 1);
    if (finalDestination) finalDestination->setActive(true);
    co_await engine::seconds(beforeBursts);
    for (int i = 0; i < bursts; ++i) {
        // A direction times a signed distance: (0.6, 0, 0.8) times -5 gives (-3, 0, -4), and with
        // z set to 0 the burst sits 3 units left of the camera. Without a main camera the bursts
        // surround the world's origin.
        engine::Vec3 at =
            world().random().onUnitSphere() * world().random().range(-burstRadius, burstRadius);
        if (engine::Camera* cam = engine::Camera::main()) at = at + cam->transform().position();
        at.z = 0.0f;
        if (sectorParticlesPrefab) engine::instantiate(sectorParticlesPrefab, at);
        // One burst a frame, so the fifteen are spread over fifteen frames.
        co_await engine::nextFrame();
    }
    co_await engine::seconds(beforeEndPanel);
    if (mainCanvasAnim) mainCanvasAnim->setTrigger("endPanel");
    if (gameEndingCanvas) gameEndingCanvas->setActive(true);
}
