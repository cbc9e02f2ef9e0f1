#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Object;
class World;
}  // namespace engine

// Every change of scene goes through the scene's own loader: it covers the
// screen with a panel for a second before the load, and the next scene's
// loader reveals that scene over its first second. Callers find the first
// active one by type (requestScene below) and hand it an index: 0 the intro,
// 1 the galaxy menu, 2 and up the levels (level number = index - 1).
//
// All waits run on the game clock, so a transition asked for while the time
// scale is 0 (the pause screen) goes on only once time runs again.
class SceneLoadingManager : public engine::Component {
public:
    // Scene fields, set by the loading canvas template.
    engine::Ref<engine::Object> loadingCanvas;  // carries the Canvas of both panels
    engine::Ref<engine::Object> fadeInPanel;    // the cover; activating it plays its animation
    engine::Ref<engine::Object> fadeOutPanel;   // the reveal, activated when the scene starts
    float timeBeforeFade = 0.0f;                // seconds; only the menu's tutorial step waits it

    void reflect(engine::Reflector& r) override;
    void onCreate() override;  // time scale 1, then the reveal

    // Loads `index` after the cover animation (or at once when leaving the
    // intro at launch). Two requests in one frame load the one made last.
    void loadScene(int index);
    // Loads the stored index now, with no cover; for buttons and animation events.
    void LoadScene();

    int pendingIndex() const { return currentIndex; }
    // A change is under way: the scene is being left, and its cover will
    // hide everything else.
    bool leaving() const { return leaving_; }
    // Whether the current scene's active loader is leaving it.
    static bool sceneIsBeingLeft(engine::World& world);

    // The canvas's sorting orders: above every screen while covering, back
    // among them once the new scene shows.
    static constexpr int coveringOrder = 20;
    static constexpr int revealedOrder = 0;

private:
    engine::Routine fadeOut();
    engine::Routine loadLevel();
    engine::Routine fade();
    engine::Routine fadeIn();
    void setSortingOrder(int order);

    int currentIndex = 0;
    bool leaving_ = false;
};

// What every caller does: finds the first active SceneLoadingManager of the
// current scene and asks it for `index`. False when the scene has none.
bool requestScene(int index);
