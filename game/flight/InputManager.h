#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec.h"

class PlayerMovement;

// Turns the dragging finger into a swipe offset in world units. A mouse
// drag arrives as a finger too: the engine turns a held mouse button into
// touch 0. Each frame adds the pointer's world
// movement since the previous frame, capped at `maxSpeed` and scaled by
// `multiplier`; the player's physics step consumes it through `movePlayer`.
// With no finger down, the arrow keys, WASD and a pad's left stick drag the
// same way: full deflection moves like a finger dragged at
// `briskDragPixelsPerSecond`.
class InputManager : public engine::Component {
public:
    // An ordered list of callbacks without arguments; invoking it calls them
    // in the order they were added.
    struct MovePlayer {
        std::vector<std::function<void()>> calls;
        void add(std::function<void()> f) { calls.push_back(std::move(f)); }
        void invoke() const {
            for (const auto& f : calls) f();
        }
        std::size_t size() const { return calls.size(); }
    };

    // Scene fields.
    float maxSpeed = 0.8f;    // cap on one frame's pointer movement, world units
    float multiplier = 1.4f;  // gain on each frame's capped movement
    // Filled on creation: the player's setNewPosition, then reset. Invoked by
    // PlayerMovement in each physics step while the player may move.
    MovePlayer movePlayer;

    void reflect(engine::Reflector& r) override;
    void onCreate() override;
    void onUpdate() override;  // after the frame's physics steps

    // A brisk drag: the screen's height in a second (the levels' scripted
    // drags run at 800). Logical pixels per second of game time.
    static constexpr float briskDragPixelsPerSecond = 1080.0f;

    engine::Vec2 direction() const { return dir; }
    void reset() { dir = {}; }

private:
    void dragStep(engine::Vec2 screen);
    void steerStep(engine::Vec2 steering);
    engine::Vec2 capped(engine::Vec2 delta) const;

    engine::Vec2 dir;              // world units gathered since the last physics step
    engine::Vec2 startingPos;      // world point under the pointer at the last sample
    engine::Vec2 currentPos;
    engine::Vec2 pointerPosition;  // logical pixels
    engine::Vec2 previousPointerPosition;
    int previousTouchCount = 0;    // touches when the anchor was last reset
    engine::Ref<PlayerMovement> player;  // whether the keys steer or move the UI's focus
};
