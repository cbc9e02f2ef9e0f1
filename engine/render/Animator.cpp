/*
 * Advances animators frame by frame and writes what their clips hold onto objects. A system kept
 * per world calls step() on active animators; step() lets ensureReady() build the parameter values
 * and layer states, then takes the layers in order through stepLayer(). There the clocks move on,
 * clip events are called, a transition may be taken and apply() writes the sampled curves.
 * Parameters set from outside wait in params_ until the transition check reads them. Events and
 * object hooks can call back into the animator, so ready_, the controller and the layer's
 * generation are compared again after such calls.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/render/ColorTarget.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Registry.h"

namespace engine {

namespace {

using Type = AnimatorController::Parameter::Type;
using Mode = AnimatorController::Condition::Mode;

// Steps every animator of the world once a frame, after the late updates,
// in the order the animators were created, so the outcome of a frame does not
// depend on where an animator sits in the scene.
class AnimationSystem : public System {
public:
    explicit AnimationSystem(World& w) : world_(w) {}

    // Kept as a Ref, which reads as null once the animator is gone, so a destroyed animator needs
    // no call to leave the list.
    void add(Animator& a) { animators_.emplace_back(&a); }

    void afterLateUpdate() override {
        const Time& t = world_.time();
        // Animators created by an event during the walk start next frame.
        std::size_t n = animators_.size();
        // Walks by index, not by iterator: an event may create an animator, and the resulting
        // add() can move the vector's storage in the middle of the loop.
        for (std::size_t i = 0; i < n; ++i) {
            Animator* a = animators_[i].get();
            if (!a || !a->isActiveAndEnabled()) continue;
            a->step(a->updateMode == Animator::UpdateMode::UnscaledTime ? t.unscaledDeltaTime
                                                                        : t.frameDeltaTime);
        }
        // Dead entries are dropped after the walk, because erasing inside it would shift the
        // indices. Disabled animators stay listed and are merely skipped.
        std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    }

private:
    World& world_;
    std::vector<Ref<Animator>> animators_;
};

const char* typeName(Type t) {
    switch (t) {
        case Type::Trigger: return "trigger";
        case Type::Bool: return "bool";
        case Type::Int: return "int";
        case Type::Float: return "float";
    }
    return "";
}

// The component that takes an animated colour: a ColorTarget first (the
// UI's images and texts), else a sprite renderer.
struct ColorSlot {
    ColorTarget* target = nullptr;
    SpriteRenderer* sprite = nullptr;

    // Stops at the first ColorTarget. A sprite renderer met earlier is remembered, but get() and
    // set() still prefer the target, so the order of the two components does not matter.
    // Components about to be destroyed are passed over.
    explicit ColorSlot(Object& o) {
        for (std::size_t i = 0; i < o.componentCount() && !target; ++i) {
            Component* c = o.component(i);
            if (c->destroyPending()) continue;
            if (auto* t = dynamic_cast<ColorTarget*>(c)) target = t;
            else if (!sprite) sprite = dynamic_cast<SpriteRenderer*>(c);
        }
    }
    bool found() const { return target || sprite; }
    // Needs found() to be true: with neither component present, this and set() would go through a
    // null sprite pointer.
    Color get() const { return target ? target->getColor() : sprite->getColor(); }
    void set(Color c) const {
        if (target) target->setColor(c);
        else sprite->setColor(c);
    }
};

// Points into the caller's colour, so a write changes that copy and must be handed back with
// ColorSlot::set(). Other properties give null; the callers here dereference without a check
// because they come from the four colour cases.
float* channel(Color& c, AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::ColorR: return &c.r;
        case AnimatedProperty::ColorG: return &c.g;
        case AnimatedProperty::ColorB: return &c.b;
        case AnimatedProperty::ColorA: return &c.a;
        default: return nullptr;
    }
}

// The property's present value on `o`; false when `o` has nothing to animate.
bool readProperty(Object& o, AnimatedProperty p, float& out) {
    const Transform& tr = o.transform();
    switch (p) {
        case AnimatedProperty::PositionX: out = tr.localPosition().x; return true;
        case AnimatedProperty::PositionY: out = tr.localPosition().y; return true;
        case AnimatedProperty::PositionZ: out = tr.localPosition().z; return true;
        case AnimatedProperty::ScaleX: out = tr.localScale().x; return true;
        case AnimatedProperty::ScaleY: out = tr.localScale().y; return true;
        case AnimatedProperty::ScaleZ: out = tr.localScale().z; return true;
        case AnimatedProperty::Rotation: out = tr.localRotation(); return true;
        case AnimatedProperty::ColorR:
        case AnimatedProperty::ColorG:
        case AnimatedProperty::ColorB:
        case AnimatedProperty::ColorA: {
            ColorSlot slot(o);
            if (!slot.found()) return false;
            Color c = slot.get();
            out = *channel(c, p);
            return true;
        }
        case AnimatedProperty::Active: out = o.activeSelf() ? 1.0f : 0.0f; return true;
        // A sprite has no float value, so there is nothing to blend with; apply() handles frames
        // through showFrame() instead.
        case AnimatedProperty::Sprite: return false;
    }
    return false;
}

// Writes only real changes: a transform write tells the physics world that
// the body was moved by hand, which a still curve should not do every frame.
void writeProperty(Object& o, AnimatedProperty p, float v) {
    Transform& tr = o.transform();
    // Takes the vector by value and replaces one axis, so the other two keep their present values:
    // (1, 2, 3) with axis 1 and v 5 becomes (1, 5, 3), with changed set to true.
    auto setAxis = [](Vec3 cur, int axis, float v, bool& changed) {
        float* f = axis == 0 ? &cur.x : axis == 1 ? &cur.y : &cur.z;
        changed = *f != v;
        *f = v;
        return cur;
    };
    bool changed = false;
    switch (p) {
        case AnimatedProperty::PositionX:
        case AnimatedProperty::PositionY:
        case AnimatedProperty::PositionZ: {
            // The distance from PositionX is the axis, so PositionY gives 1. This needs X, Y and Z
            // to stay neighbours in the enum, in that order; the scale case below counts the same
            // way.
            int axis = static_cast<int>(p) - static_cast<int>(AnimatedProperty::PositionX);
            Vec3 next = setAxis(tr.localPosition(), axis, v, changed);
            if (changed) tr.setLocalPosition(next);
            return;
        }
        case AnimatedProperty::ScaleX:
        case AnimatedProperty::ScaleY:
        case AnimatedProperty::ScaleZ: {
            int axis = static_cast<int>(p) - static_cast<int>(AnimatedProperty::ScaleX);
            Vec3 next = setAxis(tr.localScale(), axis, v, changed);
            if (changed) tr.setLocalScale(next);
            return;
        }
        case AnimatedProperty::Rotation:
            if (tr.localRotation() != v) tr.setLocalRotation(v);
            return;
        case AnimatedProperty::ColorR:
        case AnimatedProperty::ColorG:
        case AnimatedProperty::ColorB:
        case AnimatedProperty::ColorA: {
            ColorSlot slot(o);
            if (!slot.found()) return;
            Color c = slot.get();
            if (*channel(c, p) == v) return;
            *channel(c, p) = v;
            slot.set(c);
            return;
        }
        case AnimatedProperty::Active:
            // The curve holds 1 for active and 0 for inactive, split at 0.5. setActive() is called
            // on a real flip only, as it can run the hooks of the object.
            if (o.activeSelf() != (v > 0.5f)) o.setActive(v > 0.5f);
            return;
        case AnimatedProperty::Sprite: return;
    }
}

// Puts one animation frame on the object's sprite renderer, loading its sprite at first use. The
// result is stored in the frame itself, which belongs to the clip, so states that share the clip
// share the load as well.
void showFrame(Object& o, const SpriteFrame& f) {
    auto* sr = o.getComponent<SpriteRenderer>();
    if (!sr) return;
    // loadFailed keeps a missing sprite from being looked for, and warned about, again at each
    // step.
    if (!f.data && !f.loadFailed) {
        std::string error;
        f.data = Assets::instance().load(Sprite::assetKind, f.sprite, error);
        if (!f.data) {
            f.loadFailed = true;
            std::fprintf(stderr, "warning: animation frame: %s\n", error.c_str());
        }
    }
    const Asset<Sprite>& now = sr->getSprite();
    // Path and data must both match. Comparing the data alone would take two different frames that
    // failed to load for the same one, since both are null.
    if (now.path == f.sprite && now.data == f.data) return;
    // A frame that failed to load still takes the path, so the gap shows.
    Asset<Sprite> next;
    next.path = f.sprite;
    next.data = f.data;
    sr->setSprite(next);
}

}  // namespace

std::span<const char* const> enumNames(Animator::UpdateMode) {
    // The order must follow the declaration of UpdateMode, with Normal first.
    static const char* const names[] = {"Normal", "UnscaledTime"};
    return names;
}

void Animator::reflect(Reflector& r) {
    field(r, "controller", controller);
    field(r, "updateMode", updateMode);
    field(r, "speed", speed);
    field(r, "keepStateOnDisable", keepStateOnDisable);
}

// The first animator of a world creates the system and later ones find it there, so they share a
// single list in order of creation.
void Animator::onCreate() {
    World& w = world();
    auto* system = w.system<AnimationSystem>();
    if (!system) system = &w.addSystem<AnimationSystem>(w);
    system->add(*this);
}

// Merely marks the state as stale. ensureReady() rebuilds it at the next step, setter or play(),
// and until then the getters answer with the controller's defaults.
void Animator::onDisable() {
    if (!keepStateOnDisable) ready_ = false;
}

void Animator::setController(std::shared_ptr<AnimatorController> c) {
    // The path is read before c is moved from on the next line, where it would become null.
    controller.path = c ? c->file : std::string();
    controller.data = std::move(c);
    // Needed when the same controller is set again: ensureReady() compares pointers and would see
    // no change.
    ready_ = false;
}

// Builds the parameters and layers anew when ready_ was dropped or the controller field now holds
// other data. runningFor_ shares ownership of the old controller, so a new one cannot turn up at
// the same address and pass for it. With no controller both lists stay empty. The bindings and the
// names already warned about are kept.
void Animator::ensureReady() {
    if (ready_ && runningFor_ == controller.data) return;
    ready_ = true;
    runningFor_ = controller.data;
    layers_.clear();
    params_.clear();
    const AnimatorController* c = ctrl();
    if (!c) return;
    params_.resize(c->parameters.size());
    for (std::size_t i = 0; i < c->parameters.size(); ++i) {
        const auto& p = c->parameters[i];
        // The type test makes a trigger start unset whatever defaultBool holds.
        params_[i].b = p.type == Type::Bool && p.defaultBool;
        params_[i].i = p.defaultInt;
        params_[i].f = p.defaultFloat;
    }
    // The list was cleared above, so the runs are fresh ones with state -1. startState() therefore
    // has nothing to fade from, and leaves the default state's entry events pending for the first
    // step.
    layers_.resize(c->layers.size());
    for (std::size_t i = 0; i < c->layers.size(); ++i)
        startState(static_cast<int>(i), c->layers[i].defaultState, 0.0f, 0.0f);
}

// Gives the index of a parameter whose name and type both match, else -1. A mismatch is reported
// once for each pair of type and name, under a key such as "bool:jump", so asking for one name as
// two types can warn twice. Without a controller it returns -1 silently.
int Animator::param(const std::string& name, Type type) const {
    const AnimatorController* c = ctrl();
    if (!c) return -1;
    int i = c->parameterIndex(name);
    if (i >= 0 && c->parameters[i].type == type) return i;
    std::string key = std::string(typeName(type)) + ":" + name;
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
        warned_.push_back(key);
        std::fprintf(stderr, "%s: warning: Animator on \"%s\": no %s parameter \"%s\"%s\n",
                     c->file.c_str(), object().path().c_str(), typeName(type), name.c_str(),
                     i >= 0 ? " (it has another type)" : "");
    }
    return -1;
}

// The trigger stays set until a transition that tests it is taken, resetTrigger() clears it or the
// state machine is rebuilt. A trigger that no transition can use yet therefore waits.
void Animator::setTrigger(const std::string& name) {
    // Must come before param(), as in the other setters: the index belongs to the present
    // controller, while params_ may still be empty or sized for an earlier one.
    ensureReady();
    if (int i = param(name, Type::Trigger); i >= 0) params_[i].b = true;
}
void Animator::resetTrigger(const std::string& name) {
    ensureReady();
    if (int i = param(name, Type::Trigger); i >= 0) params_[i].b = false;
}
void Animator::setBool(const std::string& name, bool value) {
    ensureReady();
    if (int i = param(name, Type::Bool); i >= 0) params_[i].b = value;
}
void Animator::setInt(const std::string& name, int value) {
    ensureReady();
    if (int i = param(name, Type::Int); i >= 0) params_[i].i = value;
}
void Animator::setFloat(const std::string& name, float value) {
    ensureReady();
    if (int i = param(name, Type::Float); i >= 0) params_[i].f = value;
}

// The getters do not start the machine; before the first step they read the
// declared defaults.
bool Animator::getBool(const std::string& name) const {
    int i = param(name, Type::Bool);
    if (i < 0) return false;
    // Both tests are needed before params_ is indexed, since it may belong to another controller.
    // If either fails, the default declared in the present controller is read; ctrl() is not null
    // there because param() found an index.
    bool fresh = ready_ && runningFor_ == controller.data;
    return fresh ? params_[i].b : ctrl()->parameters[i].defaultBool;
}
int Animator::getInt(const std::string& name) const {
    int i = param(name, Type::Int);
    if (i < 0) return 0;
    bool fresh = ready_ && runningFor_ == controller.data;
    return fresh ? params_[i].i : ctrl()->parameters[i].defaultInt;
}
float Animator::getFloat(const std::string& name) const {
    int i = param(name, Type::Float);
    if (i < 0) return 0.0f;
    bool fresh = ready_ && runningFor_ == controller.data;
    return fresh ? params_[i].f : ctrl()->parameters[i].defaultFloat;
}

// Changes one layer at most and drops a crossfade running on it. Naming the current state restarts
// it. A layer out of range and an unknown state end in the same warning, given once per state
// name. When an event calls this, the new generation ends the rest of that event pass.
void Animator::play(const std::string& state, int layer, float normalizedTime) {
    ensureReady();
    const AnimatorController* c = ctrl();
    if (!c) return;
    for (std::size_t li = 0; li < c->layers.size(); ++li) {
        if (layer >= 0 && static_cast<int>(li) != layer) continue;
        int s = c->layers[li].stateIndex(state);
        if (s < 0) continue;
        startState(static_cast<int>(li), s, std::clamp(normalizedTime, 0.0f, 1.0f), 0.0f);
        return;
    }
    std::string key = "state:" + state;
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
        warned_.push_back(key);
        std::fprintf(stderr, "%s: warning: Animator on \"%s\": no state \"%s\" to play\n",
                     c->file.c_str(), object().path().c_str(), state.c_str());
    }
}

// Before the machine has started this gives the layer's default state, the one the first step
// would run. Indexing states without a check relies on the parser, which refuses a layer that has
// no states.
std::string Animator::currentStateName(int layer) const {
    const AnimatorController* c = ctrl();
    if (!c || layer < 0 || layer >= static_cast<int>(c->layers.size())) return {};
    bool fresh = ready_ && runningFor_ == controller.data;
    int s = fresh ? layers_[layer].current.state : c->layers[layer].defaultState;
    return c->layers[layer].states[s].name;
}

// A layer out of range matches no turn of the loop and gives false.
bool Animator::isInState(const std::string& state, int layer) const {
    for (int li = 0; li < layerCount(); ++li)
        if ((layer < 0 || li == layer) && currentStateName(li) == state) return true;
    return false;
}

// During a crossfade this reports the incoming state. A clip that does not loop goes on counting
// too: 3 s spent in a state with a 2 s clip reads 1.5.
float Animator::normalizedTime(int layer) const {
    const AnimatorController* c = ctrl();
    if (!c || layer < 0 || layer >= static_cast<int>(c->layers.size())) return 0.0f;
    bool fresh = ready_ && runningFor_ == controller.data;
    Playback p = fresh ? layers_[layer].current : Playback{c->layers[layer].defaultState, 0.0};
    const auto& clip = c->layers[layer].states[p.state].clip;
    if (!clip || clip->length <= 0.0f) return 1.0f;
    return static_cast<float>(p.time / clip->length);
}

bool Animator::isInTransition(int layer) const {
    bool fresh = ready_ && runningFor_ == controller.data;
    return fresh && layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           layers_[layer].previous.state >= 0;
}

int Animator::layerCount() const {
    return ctrl() ? static_cast<int>(ctrl()->layers.size()) : 0;
}

// Makes a state current; the layer and state indices must be valid. A fade above 0 moves the
// running state to previous, where it keeps its clock, and otherwise previous is emptied. An
// offset of 0.25 into a 2 s clip starts at 0.5 s, and a state without a clip starts at 0. No
// events are called here: enterPending leaves that to stepLayer(), and the raised generation tells
// loops further up the stack that the state has changed.
void Animator::startState(int layer, int state, float normalizedOffset, float fade) {
    LayerRun& run = layers_[layer];
    const auto& st = ctrl()->layers[layer].states[state];
    float length = st.clip ? st.clip->length : 0.0f;
    if (fade > 0.0f && run.current.state >= 0) {
        run.previous = run.current;
        run.fadeDuration = fade;
        run.fadeElapsed = 0.0f;
    } else {
        run.previous.state = -1;
    }
    run.current = {state, static_cast<double>(normalizedOffset) * length};
    run.enterPending = true;
    ++run.generation;
}

void Animator::step(float dt) {
    ensureReady();
    if (!ctrl()) return;
    // Both factors are held at 0 or above, so state clocks do not run backwards: dt 0.02 at speed
    // 1.5 gives 0.03, and speed -1 gives 0. A step of 0 still goes through the layers, so pending
    // entry events and transitions are handled.
    float scaled = std::max(0.0f, dt) * std::max(0.0f, speed);
    // An event may swap the controller; keep this one alive for the step.
    std::shared_ptr<void> keep = controller.data;
    for (int li = 0; li < static_cast<int>(layers_.size()); ++li)
        if (!stepLayer(li, scaled)) return;
}

// One layer's frame: entry events, the fading-out state's clock, the current
// state's clock and events, at most one transition, then the curves.
// Returns false when an event or a write has stopped this animator (its
// object deactivated or destroyed, its controller swapped).
bool Animator::stepLayer(int li, float dt) {
    // This reference outlives a controller swap made by an event because step() holds the
    // controller until it returns.
    const AnimatorController::Layer& layer = ctrl()->layers[li];

    if (layers_[li].enterPending) {
        // Cleared before the events run: one of them may start another state, which sets the flag
        // again, and clearing it afterwards would wipe that out.
        layers_[li].enterPending = false;
        // A copy, since an event can call play() and overwrite current while its events are still
        // being called.
        Playback p = layers_[li].current;
        if (!fireEvents(li, p, p.time, p.time, true)) return false;
    }

    if (layers_[li].previous.state >= 0) {
        LayerRun& run = layers_[li];
        double t0 = run.previous.time;
        // The outgoing state moves at its own speed, while the fade below is measured in the
        // animator's scaled time. A state at speed 0 thus still fades out on schedule.
        run.previous.time += dt * layer.states[run.previous.state].speed;
        run.fadeElapsed += dt;
        Playback p = run.previous;
        // Ending the fade here, before the check and apply() below, lets this same step take a new
        // transition and show the incoming state alone. With a duration of 0.2 and steps of 0.1
        // that is the second step. The copy p still delivers the outgoing state's last events.
        if (run.fadeElapsed >= run.fadeDuration) run.previous.state = -1;
        if (!fireEvents(li, p, t0, p.time, false)) return false;
    }

    // Taken after the entry and fade-out events, so a difference further down means that an event
    // of the current state's own slice changed the state.
    unsigned generation = layers_[li].generation;
    Playback& cur = layers_[li].current;
    double t0 = cur.time;
    cur.time += dt * layer.states[cur.state].speed;
    // fireEvents() gets a copy, and cur is not touched after the call, because an event may
    // restart the state or rebuild layers_.
    Playback p = cur;
    if (!fireEvents(li, p, t0, p.time, false)) return false;

    // An event that changed the state has made this frame's choice already.
    if (layers_[li].generation == generation && layers_[li].previous.state < 0) {
        // t0 is the clock before this step, which lets exit times be tested against the slice just
        // played. While a fade is running no transition is looked for.
        if (const auto* t = pickTransition(li, t0)) {
            // Triggers are used up by the transition that is taken, and only those it tests.
            // Failed candidates leave theirs set.
            for (const auto& c : t->conditions)
                if (ctrl()->parameters[c.parameter].type == Type::Trigger)
                    params_[c.parameter].b = false;
            startState(li, t->to, t->offset, t->duration);
            // The entry events are called right here, so the flag is cleared to keep the next step
            // from calling them again.
            layers_[li].enterPending = false;
            Playback entered = layers_[li].current;
            if (!fireEvents(li, entered, entered.time, entered.time, true)) return false;
        }
    }

    // After a transition with a duration the blend is still 0, so blended properties keep the
    // outgoing pose in this step.
    apply(li);
    return ready_ && runningFor_ == controller.data && isActiveAndEnabled();
}

// Calls the clip events in the slice (t0, t1]. The open start makes an event that falls exactly on
// the border of two steps fire once, in the earlier one. With includeStart the slice is ignored
// and the events at p.time are called. A change of state ends the pass but still returns true;
// false is kept for an animator that has stopped.
bool Animator::fireEvents(int li, const Playback& p, double t0, double t1, bool includeStart) {
    std::shared_ptr<const AnimationClip> clip = ctrl()->layers[li].states[p.state].clip;
    if (!clip || clip->events.empty()) return true;
    // owner, generation and self record how things stand before the first call, for the checks
    // made after each one.
    std::shared_ptr<void> owner = controller.data;
    unsigned generation = layers_[li].generation;
    Ref<Animator> self(this);
    auto& registry = ComponentRegistry::instance();

    // Calls one event; false when the rest of this pass must not run.
    bool stopped = false;
    auto fire = [&](const ClipEvent& e) {
        Object& o = object();
        // Collected first: a call may add or remove components.
        std::vector<Ref<Component>> targets;
        for (std::size_t i = 0; i < o.componentCount(); ++i) {
            Component* c = o.component(i);
            if (!c->destroyPending() && registry.findMethod(*c, e.method)) targets.emplace_back(c);
        }
        if (targets.empty()) {
            std::string key = "method:" + e.method;
            if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
                warned_.push_back(key);
                std::fprintf(stderr,
                             "%s: warning: clip \"%s\" on \"%s\": no component has a method "
                             "\"%s\" for the event at %g s\n",
                             ctrl()->file.c_str(), clip->name.c_str(), o.path().c_str(),
                             e.method.c_str(), static_cast<double>(e.time));
            }
        }
        for (const auto& t : targets) {
            // An earlier target may have destroyed this one, which leaves its Ref null.
            Component* c = t.get();
            if (!c) continue;
            if (const auto* m = registry.findMethod(*c, e.method)) (*m)(*c, e.argument);
            // self is tested first because the other tests read members of an animator that the
            // call may have destroyed. They also have to pass before layers_ is indexed below.
            if (!self || !isActiveAndEnabled() || !ready_ || controller.data != owner) {
                stopped = true;
                return false;
            }
            if (layers_[li].generation != generation) return false;
        }
        return true;
    };

    const double length = clip->length;
    if (includeStart) {
        // Entering a state: the events at the entry time (0 unless an offset).
        float at = clip->localTime(p.time);
        // The small tolerance absorbs float rounding in the local time, so an event at the entry
        // point is not lost.
        for (const auto& e : clip->events)
            if (std::fabs(e.time - at) < 1e-6f && !fire(e)) return !stopped;
        return true;
    }
    if (t1 <= t0) return true;
    if (!clip->loop || length <= 0.0) {
        for (const auto& e : clip->events)
            if (e.time > t0 && e.time <= t1 && !fire(e)) return !stopped;
        return true;
    }
    // A looping clip: every pass that (t0, t1] touches, in time order. A
    // frame far longer than the clip fires at most the last 1000 passes.
    long long first = static_cast<long long>(std::floor(t0 / length));
    long long last = static_cast<long long>(std::floor(t1 / length));
    first = std::max(first, last - 1000);
    // Example with length 1, t0 0.8 and t1 2.3: passes 0 to 2 are visited, and an event at 0.5 is
    // tried at 0.5, 1.5 and 2.5, of which only 1.5 lies in the slice. An event at 0.9 fires twice,
    // at 0.9 and 1.9.
    for (long long k = first; k <= last; ++k) {
        double base = static_cast<double>(k) * length;
        for (const auto& e : clip->events) {
            double at = base + e.time;
            if (at > t0 && at <= t1 && !fire(e)) return !stopped;
        }
    }
    return true;
}

// True when no condition fails, so a transition without conditions holds. Triggers are only read
// here; stepLayer() clears them once the transition is really taken.
bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        const ParamValue& v = params_[c.parameter];
        switch (ctrl()->parameters[c.parameter].type) {
            case Type::Trigger:
                if (!v.b) return false;
                break;
            case Type::Bool: {
                bool want = c.threshold > 0.5f;
                // Fails when the mode and the outcome of the comparison disagree. A true value
                // compared with true passes under Equals and fails under NotEquals.
                if ((c.mode == Mode::Equals) != (v.b == want)) return false;
                break;
            }
            case Type::Int: {
                // Thresholds are stored as floats, so the whole number is recovered by rounding
                // rather than by cutting off.
                int th = static_cast<int>(std::lround(c.threshold));
                bool ok = c.mode == Mode::Equals      ? v.i == th
                          : c.mode == Mode::NotEquals ? v.i != th
                          : c.mode == Mode::Greater   ? v.i > th
                                                      : v.i < th;
                if (!ok) return false;
                break;
            }
            case Type::Float: {
                bool ok = c.mode == Mode::Equals      ? v.f == c.threshold
                          : c.mode == Mode::NotEquals ? v.f != c.threshold
                          : c.mode == Mode::Greater   ? v.f > c.threshold
                                                      : v.f < c.threshold;
                if (!ok) return false;
                break;
            }
        }
    }
    return true;
}

// The first match wins: any-state transitions come before the state's own, each list in stored
// order. The result points into the controller and lives as long as it does.
const AnimatorController::Transition* Animator::pickTransition(int li, double t0) const {
    const AnimatorController::Layer& layer = ctrl()->layers[li];
    const Playback& cur = layers_[li].current;
    const AnimationClip* clip = layer.states[cur.state].clip.get();
    auto exitReached = [&](const AnimatorController::Transition& t) {
        if (!t.hasExitTime) return true;
        if (!clip || clip->length <= 0.0f) return true;  // nothing to wait for
        // Times are counted in passes. On a looping 2 s clip a step from 1.5 to 1.7 s is 0.75 to
        // 0.85; with exitTime 0.8 the floors are -1 and 0, so the exit is reached, and again at
        // 1.8 in the next pass.
        double n0 = t0 / clip->length, n1 = cur.time / clip->length;
        // Below 1 on a looping clip: once per pass, when the pass crosses it.
        if (clip->loop && t.exitTime < 1.0f)
            return std::floor(n0 - t.exitTime) < std::floor(n1 - t.exitTime);
        // Here the exit stays reached once passed, so a condition that comes true later can still
        // let the transition through.
        return n1 >= t.exitTime;
    };
    for (const auto& t : layer.anyState) {
        // Without this test an any-state transition whose conditions stay true would restart its
        // own target again and again.
        if (t.to == cur.state && !t.canTransitionToSelf) continue;
        if (exitReached(t) && conditionsHold(t)) return &t;
    }
    for (const auto& t : layer.states[cur.state].transitions)
        if (exitReached(t) && conditionsHold(t)) return &t;
    return nullptr;
}

// Finds the object a track drives; an empty path means the animator's own. A child once found
// stays bound even if it is renamed later. A null entry, for a child not there yet or destroyed,
// is searched again at each call, so a child added later is picked up.
Object* Animator::resolve(const std::string& path) {
    if (path.empty()) return &object();
    for (auto& [p, ref] : bindings_) {
        if (p != path) continue;
        if (!ref) ref = object().findChild(path);
        return ref.get();
    }
    Object* o = object().findChild(path);
    bindings_.emplace_back(path, Ref<Object>(o));
    return o;
}

// Appends one entry per track that has a target, leaving out the tracks whose object is missing.
// Nothing is written to the objects yet, so two states can be sampled and then blended.
void Animator::sample(const Playback& p, const AnimatorController::Layer& layer,
                      std::vector<Sample>& out) {
    const AnimationClip* clip = layer.states[p.state].clip.get();
    if (!clip) return;
    float t = clip->localTime(p.time);
    for (const auto& track : clip->tracks) {
        Object* o = resolve(track.path);
        if (!o) continue;
        if (track.property == AnimatedProperty::Sprite) {
            if (const SpriteFrame* f = track.frameAt(t))
                out.push_back({o, track.property, 0.0f, f});
        } else {
            out.push_back({o, track.property, track.curve.evaluate(t), nullptr});
        }
    }
}

void Animator::apply(int li) {
    const AnimatorController::Layer& layer = ctrl()->layers[li];
    // The first layer is the base: always at full weight.
    float weight = li == 0 ? 1.0f : layer.weight;
    // A layer at weight 0 still runs its clocks, events and transitions, as stepLayer() has done
    // those by now; it just writes nothing.
    if (weight <= 0.0f) return;
    const LayerRun& run = layers_[li];
    bool fading = run.previous.state >= 0 && run.fadeDuration > 0.0f;
    float blend = fading ? clamp01(run.fadeElapsed / run.fadeDuration) : 1.0f;

    // The buffers are moved into locals to reuse their memory and to keep them from a nested step:
    // a hook that steps this animator finds empty vectors instead of the ones being walked.
    std::vector<Sample> now = std::move(scratchA_), before = std::move(scratchB_);
    now.clear();
    before.clear();
    sample(run.current, layer, now);
    if (fading) sample(run.previous, layer, before);

    auto same = [](const Sample& a, const Sample& b) {
        return a.target == b.target && a.property == b.property;
    };
    Ref<Animator> self(this);
    std::shared_ptr<void> owner = controller.data;
    // Mixes a layer of partial weight with the present value, which includes what the layers
    // before it wrote: 10 on the object, 20 from the clip and weight 0.25 give 12.5. Sprites and
    // active flags do not pass through here for the main state, so they ignore the weight.
    auto write = [&](const Sample& s, float v) {
        float cur = 0.0f;
        if (weight < 1.0f && readProperty(*s.target, s.property, cur)) v = cur + (v - cur) * weight;
        writeProperty(*s.target, s.property, v);
    };
    // A property the other side of a crossfade does not animate fades
    // against its present value.
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Sprites and active flags cannot be mixed, so they take the incoming state's value as
        // soon as the fade begins.
        const Sample& s = now[i];
        if (s.property == AnimatedProperty::Sprite) {
            showFrame(*s.target, *s.frame);
        } else if (s.property == AnimatedProperty::Active) {
            writeProperty(*s.target, s.property, s.value);
            // Waking or hiding an object runs its hooks, which may reach back here.
            if (!self || controller.data != owner) return;
        } else {
            float v = s.value;
            if (fading) {
                float from = 0.0f;
                auto it = std::find_if(before.begin(), before.end(),
                                       [&](const Sample& b) { return same(b, s); });
                if (it != before.end()) from = it->value;
                else if (!readProperty(*s.target, s.property, from)) from = v;
                // From 10 to 20 at blend 0.3 this gives 13.
                v = from + (v - from) * blend;
            }
            write(s, v);
        }
    }
    // Properties that only the outgoing state animates move towards the present value of the
    // object as the blend grows: 4 in the clip, 10 on the object and blend 0.5 give 7.
    for (const Sample& s : before) {
        if (!isBlendable(s.property)) continue;
        if (std::any_of(now.begin(), now.end(), [&](const Sample& n) { return same(n, s); }))
            continue;
        float to = s.value;
        if (!readProperty(*s.target, s.property, to)) continue;
        write(s, s.value + (to - s.value) * blend);
    }
    scratchA_ = std::move(now);
    scratchB_ = std::move(before);
}

void registerAnimation() {
    Assets& assets = Assets::instance();
    if (!assets.hasKind(AnimatorController::assetKind))
        assets.registerKind(AnimatorController::assetKind, {".anim.json"},
                            [](const std::string& file, std::string& error) -> std::shared_ptr<void> {
                                return AnimatorController::fromFile(file, error);
                            });
    ComponentRegistry& registry = ComponentRegistry::instance();
    // These names can be called by clip events, since fireEvents() looks methods up in this
    // registry. setBool takes two arguments, so the two one-argument forms are registered in its
    // place.
    if (!registry.find("Animator"))
        registry.add<Animator>("Animator")
            .method("setTrigger", &Animator::setTrigger)
            .method("resetTrigger", &Animator::resetTrigger)
            .method("play", &Animator::playState)
            .method("setBoolTrue", &Animator::setBoolTrue)
            .method("setBoolFalse", &Animator::setBoolFalse);
}

}  // namespace engine
