#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/AnimatorController.h"
#include "engine/scene/Reflect.h"

namespace engine {

// Plays an AnimatorController on its object: keeps the parameter values,
// runs each layer's state machine, writes the clips' curves onto the object
// and its children and calls the clips' events. The animation system steps
// every animator once a frame, after the late updates, so a trigger set in
// any update of a frame is seen in that same frame.
class Animator : public Component {
public:
    enum class UpdateMode {
        Normal,        // game time: stops with time scale 0
        UnscaledTime,  // real time: runs on, for screens shown while the game is paused
    };

    // Scene fields.
    Asset<AnimatorController> controller;  // empty: the animator does nothing
    UpdateMode updateMode = UpdateMode::Normal;  // UnscaledTime: runs on in a pause
    float speed = 1.0f;               // multiplies every state's speed; negative counts as 0
    bool keepStateOnDisable = false;  // false: re-enabling starts over from the default states

    void reflect(Reflector& r) override;
    void onCreate() override;   // joins the world's animation system
    void onDisable() override;  // forgets the states and parameters unless keepStateOnDisable

    // Swaps the controller (code and tests); the state machine starts over.
    void setController(std::shared_ptr<AnimatorController> c);

    // Parameters. Unknown names are reported once per animator and ignored;
    // getters return false / 0 for them.
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    void setInt(const std::string& name, int value);
    int getInt(const std::string& name) const;
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name) const;

    // Plays `state` from `normalizedTime` (0 = its start) at once, with no
    // crossfade; its events at that time fire at the next step. `layer` -1
    // picks the first layer that has a state of that name.
    void play(const std::string& state, int layer = -1, float normalizedTime = 0.0f);

    // "" without a controller.
    std::string currentStateName(int layer = 0) const;
    // `layer` -1: in that state on any layer.
    bool isInState(const std::string& state, int layer = -1) const;
    // Time in the current state over its clip's length: 1 at the end of the
    // first pass, 2.5 halfway through a looping clip's third pass. A state
    // without a clip (or of length 0) reads 1.
    float normalizedTime(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    int layerCount() const;

    // Advances by `dt` seconds of the animator's own clock (already picked
    // by updateMode) and applies the result. The animation system calls it;
    // tests may call it directly.
    void step(float dt);

    // One-argument forms for scene bindings (buttons, clip events).
    void playState(const std::string& state) { play(state); }
    void setBoolTrue(const std::string& name) { setBool(name, true); }
    void setBoolFalse(const std::string& name) { setBool(name, false); }

private:
    struct Playback {
        int state = -1;
        double time = 0.0;  // seconds in the state, speed applied; grows past the clip's end
    };
    struct LayerRun {
        Playback current;
        Playback previous;          // the state being faded out; state -1 when none
        float fadeDuration = 0.0f;  // seconds
        float fadeElapsed = 0.0f;
        bool enterPending = true;   // the current state's entry events have not fired
        unsigned generation = 0;    // bumped by every change of state
    };
    struct ParamValue {
        bool b = false;  // bools and triggers
        int i = 0;
        float f = 0.0f;
    };
    struct Sample {
        Object* target;
        AnimatedProperty property;
        float value;
        const SpriteFrame* frame;  // Sprite only
    };

    const AnimatorController* ctrl() const { return controller.get(); }
    void ensureReady();
    int param(const std::string& name, AnimatorController::Parameter::Type type) const;
    void startState(int layer, int state, float normalizedOffset, float fade);
    bool stepLayer(int layer, float dt);
    bool fireEvents(int layer, const Playback& p, double t0, double t1, bool includeStart);
    bool conditionsHold(const AnimatorController::Transition& t) const;
    const AnimatorController::Transition* pickTransition(int layer, double t0) const;
    void sample(const Playback& p, const AnimatorController::Layer& layer,
                std::vector<Sample>& out);
    void apply(int layer);
    Object* resolve(const std::string& path);

    std::shared_ptr<void> runningFor_;  // the controller the state below belongs to
    bool ready_ = false;
    std::vector<LayerRun> layers_;
    std::vector<ParamValue> params_;
    std::vector<std::pair<std::string, Ref<Object>>> bindings_;  // child paths, resolved once
    mutable std::vector<std::string> warned_;                    // unknown names reported
    std::vector<Sample> scratchA_, scratchB_;
};

std::span<const char* const> enumNames(Animator::UpdateMode);

// Registers the asset kind "animation" (files *.anim.json) with Assets and
// the Animator component with ComponentRegistry. Safe to call more than once.
void registerAnimation();

}  // namespace engine
