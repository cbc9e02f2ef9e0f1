/*
 * Connects sprite files and the render components to the registries that look them up by name.
 */
#include "engine/render/registerRender.h"

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"

namespace engine {

void registerRender() {
    Assets& assets = Assets::instance();
    // Tested on each call, apart from the flag below, because registering the kind again would
    // empty its cache of loaded sprites.
    if (!assets.hasKind(Sprite::assetKind)) {
        assets.registerKind(Sprite::assetKind, {".png"},
                            [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
                                return Sprite::load(file, error);
                            });
    }
    static bool registered = false;
    if (registered) return;
    // The components are added once per process, whatever happens to the asset kind.
    registered = true;
    auto& reg = ComponentRegistry::instance();
    reg.add<SpriteRenderer>("SpriteRenderer");
    reg.add<Camera>("Camera");
    reg.add<ParticleSystem>("ParticleSystem")
        .method("play", &ParticleSystem::play)
        .method("stop", &ParticleSystem::stop)
        .method("clear", &ParticleSystem::clear);
}

}  // namespace engine
