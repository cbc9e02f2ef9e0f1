#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/Template.h"

namespace engine {
class Animator;
class Object;
}  // namespace engine

// Plays the ending once per save: the first time the menu opens with every
// planet completed it shows the final destination, sets off fifteen bursts
// around the camera and, after a pause, switches the menu's canvas to its end
// panel and shows the game-ending canvas. Also owns the burst the sectors
// copy for their unlock greeting.
class planetsInMenuManager : public engine::Component {
public:
    engine::Ref<engine::Animator> mainCanvasAnim;  // the menu's main canvas; gets "endPanel"
    engine::Ref<engine::Object> path;              // destroyed on start: never shows at run time
    engine::Ref<engine::Object> finalDestination;  // shown when the ending begins
    engine::Ref<engine::Object> gameEndingCanvas;  // shown at the end of the sequence
    engine::Asset<engine::Template> sectorParticlesPrefab;  // one particle burst

    static constexpr int bursts = 15;
    static constexpr float burstRadius = 9.0f;     // world units around the camera, at most
    static constexpr float beforeBursts = 0.85f;   // seconds after the final destination shows
    static constexpr float beforeEndPanel = 4.0f;  // seconds after the last burst

    void reflect(engine::Reflector& r) override;
    void onStart() override;

private:
    engine::Routine final();
};
