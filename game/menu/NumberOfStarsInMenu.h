#pragma once
#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

namespace engine {
class Animator;
class Object;
class SpriteRenderer;
}  // namespace engine

// The menu's one star panel, on the object tagged "NumberOfStarsInMenu". A
// tapped planet marker moves it onto itself; it shows how many of the
// level's stars were collected (lit ones last in `stars`, dim ones first),
// and all dim until the level is completed.
class NumberOfStarsInMenu : public engine::Component {
public:
    engine::Ref<engine::Object> panel;       // moves to the selected planet
    engine::Ref<engine::Object> canvas;      // the panel's backing, placed at canvasPos2
    engine::Ref<engine::Object> canvasPos1;  // read by nothing
    engine::Ref<engine::Object> canvasPos2;  // its local position is given to canvas
    engine::Ref<engine::Object> starsPos1;   // read by nothing
    engine::Ref<engine::Object> starsPos2;   // its local position is given to starsHandler
    std::vector<engine::Ref<engine::SpriteRenderer>> stars;  // one sprite per star of a level
    engine::Ref<engine::Object> starsHandler;                // the parent of the star sprites

    // The two looks of a star sprite. Lit is 255 in every channel of a scale
    // whose full value is 1; the renderer clamps, so it shows opaque white.
    // Dim is black at one tenth opacity.
    static constexpr engine::Color lit{255, 255, 255, 255};
    static constexpr engine::Color dim{0, 0, 0, 0.1f};

    void reflect(engine::Reflector& r) override;
    void onCreate() override;

    // Lays the panel out at `position` for level `planetIndex`; nothing
    // happens when it is already laid out for that level.
    void showNumberOfStars(engine::Vec2 position, int planetIndex);
    // Replays the panel's "numberOfStarsIDLE" state (nothing without an animator).
    void resetAnim();

private:
    float previousIndex = std::numeric_limits<float>::infinity();  // level laid out
    engine::Ref<engine::Animator> anim;
};
