#pragma once
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider;
class Reflector;
struct Collision;

// Base of every behaviour. The engine calls the hooks at fixed moments of
// the frame (see World::frame):
//   onCreate      once, when the object is first active in the hierarchy
//                 (after the scene's fields are set and references resolved)
//   onEnable /    each time the component starts or stops taking part:
//   onDisable     its own flag and its object's active-in-hierarchy both true
//   onStart       once, before the first onFixedUpdate or onUpdate
//   onFixedUpdate every physics step, before the physics world steps
//   onUpdate      every frame, after the frame's physics steps
//   onLateUpdate  every frame, after updates and timed routines
//   contacts      after a physics step, never from inside the solver
//   onSceneLoaded after a scene's objects are all created and enabled
//   onAppSuspended when the app loses the player (focus, minimised,
//                 background, the back key), between frames or before input
//   onAppResumed  when the app is in front again after it was away
//   onDestroy     when the destroy takes effect, if onCreate ran
class Component : public Tracked {
public:
    Component() = default;
    ~Component() override;

    Object& object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    World& world() const { return object_->world(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled, on an active object, created, and not being destroyed.
    bool isActiveAndEnabled() const { return enabledCalled_ && !destroyPending_; }

    // Field reflection: declare each scene field once (see engine/scene/Reflect.h).
    virtual void reflect(Reflector&) {}

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    // The base versions do nothing but note that they were reached: the
    // frame's passes then leave the component out (most components have
    // no per-frame work, and a storm of hazards has thousands of them).
    virtual void onFixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void onUpdate() { idleHooks_ |= kIdleUpdate; }
    virtual void onLateUpdate() { idleHooks_ |= kIdleLateUpdate; }
    virtual void onDestroy() {}

    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onBecameVisible() {}
    virtual void onBecameInvisible() {}
    // A pointer press landed on a collider of this object.
    virtual void onPressed() {}
    // Delivered to every live component, persistent ones included.
    virtual void onSceneLoaded(int /*sceneIndex*/) {}
    virtual void onSceneUnloaded(int /*sceneIndex*/) {}
    // The app has just lost the player: its window lost the focus or was
    // minimised, it was sent to the background, or the back key was pressed. The sound is already silenced and the store saved.
    // Delivered to every live component, persistent ones included.
    virtual void onAppSuspended() {}
    // The app is in front again (focused, restored, in the foreground) after
    // it was away; the frames that stopped meanwhile were not counted. Not
    // called after the back key alone, which never takes the app away.
    virtual void onAppResumed() {}

    // Timed routines run on the game clock after the frame's updates and end
    // with the component, or when its object is deactivated or destroyed.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool routineRunning(RoutineId id) const;

    bool created() const { return created_; }
    bool started() const { return started_; }
    bool destroyPending() const { return destroyPending_; }

    // A byte a subsystem's base class sets in its constructor so that a walk
    // over many components picks out its own without a dynamic_cast (the
    // physics sync tells colliders and bodies apart this way every step).
    std::uint8_t kindMark() const { return kindMark_; }

protected:
    void setKindMark(std::uint8_t mark) { kindMark_ = mark; }

private:
    friend class Object;
    friend class World;
    Object* object_ = nullptr;
    // The flags share a byte, so that with the marks and the list's place
    // the base takes half a cache line and a small component (a fireball)
    // fits in one line of the block pool.
    bool enabled_ : 1 = true;
    bool created_ : 1 = false;
    bool started_ : 1 = false;
    bool enabledCalled_ : 1 = false;  // onEnable delivered, onDisable not yet
    bool destroyPending_ : 1 = false;
    bool startQueued_ : 1 = false;
    bool torn_ : 1 = false;
    std::uint8_t kindMark_ = 0;  // 0: none set
    static constexpr std::uint8_t kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4;
    std::uint8_t idleHooks_ = 0;  // per-frame hooks found not overridden
    // Its place in the world's list of components in scene order, while it
    // is listed there (the list says so: its entry at this place is it).
    std::uint32_t listSlot_ = 0;
};

}  // namespace engine
