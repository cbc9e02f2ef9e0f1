#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace engine {

// A platform service that takes part in the frame (physics, input, render,
// audio, the store's flush). Each phase is optional.
class System {
public:
    virtual ~System() = default;
    virtual void beginFrame() {}              // before anything else: input
    virtual void fixedStep(float /*dt*/) {}   // after the components' onFixedUpdate
    virtual void beforeUpdate() {}            // after pending onStart, before onUpdate: presses
    virtual void afterUpdate() {}             // after onUpdate and routines
    virtual void afterLateUpdate() {}         // after onLateUpdate: visibility, animation
    virtual void render() {}                  // draw the frame
    virtual void endFrame() {}                // last: flush the store
    virtual void objectDestroyed(Object&) {}  // a destroy took effect
    virtual void sceneUnloading() {}          // before a scene's objects go
    // A watched object's transform or layer changed, or an ancestor's
    // transform did (see Object::watchChanges); only for the change watcher.
    virtual void objectChanged(Object&) {}
    // An object whose watchMark the change watcher had set is being freed:
    // the watcher drops what it kept about it (its raw pointer, say).
    virtual void watchedObjectFreed(Object&) {}
    // A scene has loaded (its onSceneLoaded calls made), `milliseconds`
    // after its file began to be read.
    virtual void sceneLoaded(int /*index*/, double /*milliseconds*/) {}
};

// The root objects of a scene (or the surviving ones) in scene order. Each
// root knows its slot, so taking one out is constant time however many there
// are (a storm of short-lived hazards is made of roots): it leaves an empty
// slot that iteration skips, and the slots close up once half are empty.
class RootList {
public:
    using Slots = std::vector<std::unique_ptr<Object>>;
    // Visits the roots only, never the empty slots.
    class iterator {
    public:
        iterator(Slots::const_iterator at, Slots::const_iterator end) : at_(at), end_(end) {
            skip();
        }
        const std::unique_ptr<Object>& operator*() const { return *at_; }
        iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        void skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        Slots::const_iterator at_, end_;
    };

    iterator begin() const { return {slots_.begin(), slots_.end()}; }
    iterator end() const { return {slots_.end(), slots_.end()}; }
    std::size_t size() const { return slots_.size() - holes_; }
    bool empty() const { return size() == 0; }
    // The last root (the slots never end in an empty one).
    const std::unique_ptr<Object>& back() const { return slots_.back(); }

    void push(std::unique_ptr<Object> o);
    // Null when `o` is not in this list.
    std::unique_ptr<Object> take(Object& o);
    // Engine-internal: the slots, empty ones included, for walks by index.
    const Slots& slots() const { return slots_; }

private:
    void compact();
    Slots slots_;
    std::size_t holes_ = 0;
};

// Builds scenes for World::loadScene (provided by engine/scene).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int sceneCount() const = 0;
    virtual int indexOf(const std::string& name) const = 0;  // -1 if none
    virtual std::string nameOf(int index) const = 0;
    // Builds the scene's roots as staged objects (World::createStaged). On
    // failure returns false with a message naming file, object and field;
    // the caller then discards what was staged.
    virtual bool build(World& world, int index, std::string& error) = 0;
};

// The running game: the current scene, the objects that survive scene loads,
// the clocks, the frame loop and the services that join it.
//
// One frame (frame()):
//   1. systems' beginFrame (input)
//   2. zero or more physics steps from the accumulator: pending onStart,
//      onFixedUpdate, systems' fixedStep (physics + contacts), destroy sweep
//   3. pending onStart, systems' beforeUpdate (presses), onUpdate, destroy sweep
//   4. timed routines resume, destroy sweep, systems' afterUpdate
//   5. onLateUpdate, destroy sweep, systems' afterLateUpdate
//   6. systems' render, then endFrame
//   7. a requested scene load
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The one world of the process (the most recently made one still alive).
    static World& current();
    static World* tryCurrent();

    // ---- objects
    // A live object at the root of the current scene, or under `parent`.
    Object& createObject(std::string name, Object* parent = nullptr);
    // An object that is built but not yet live: no hooks run until the tree
    // is committed. Used by the scene loader and template copies.
    Object& createStaged(std::string name, Object* parent = nullptr);
    // Hands staged roots to the current scene (or keeps them as children of
    // their staged parent) and runs onCreate/onEnable in scene order.
    void commitStaged();
    void discardStaged();
    bool hasStaged() const { return !staged_.empty(); }
    // The staged roots, for tools that check a built scene without running it.
    const std::vector<std::unique_ptr<Object>>& stagedRoots() const { return staged_; }

    // Destroy takes effect at the next sweep of the frame (see above);
    // with a delay, at the first sweep at least `seconds` of game time later.
    void destroy(Object& o, float seconds = 0.0f);
    void destroy(Component& c, float seconds = 0.0f);
    // Takes effect now: hooks run and every handle reads as missing.
    void destroyImmediate(Object& o);
    void destroyImmediate(Component& c);
    void dontDestroyOnLoad(Object& o);

    // ---- finding (active objects only, in scene order: the current scene's
    // roots depth first, then the surviving objects)
    Object* find(const std::string& name) const;
    Object* findWithTag(const std::string& tag) const;
    std::vector<Object*> findAllWithTag(const std::string& tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        walk(includeInactive, [&](Object& o) {
            if ((found = o.getComponent<T>())) return false;
            return true;
        });
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        walk(includeInactive, [&](Object& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // Visits objects in scene order until `visit` returns false.
    void walk(bool includeInactive, const std::function<bool(Object&)>& visit) const;
    const RootList& sceneRoots() const { return sceneRoots_; }
    const RootList& persistentRoots() const { return persistentRoots_; }

    // ---- the frame
    void frame(float unscaledDt);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }

    // ---- scenes
    void setSceneSource(SceneSource* source) { sceneSource_ = source; }
    SceneSource* sceneSource() const { return sceneSource_; }
    // Requests take effect at the end of the frame; the last request wins.
    void loadScene(int index);
    void loadScene(const std::string& name);
    // Loads now (between frames): used by the runner for the first scene and
    // by tests. Returns false, and leaves the current scene, on a build error.
    bool loadSceneNow(int index, std::string* error = nullptr);
    int sceneIndex() const { return sceneIndex_; }
    std::string sceneName() const;
    // The last scene build error, empty when the last load succeeded.
    const std::string& lastSceneError() const { return lastSceneError_; }

    // ---- services
    template <class S>
    S* system() const {
        auto it = systemsByType_.find(typeid(S));
        return it == systemsByType_.end() ? nullptr : static_cast<S*>(it->second);
    }
    template <class S, class... Args>
    S& addSystem(Args&&... args) {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *s;
        systemsByType_[typeid(S)] = s.get();
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class S>
    S& ensureSystem() {
        if (S* s = system<S>()) return *s;
        return addSystem<S>();
    }

    // ---- routines (used by Component)
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(Component& owner, RoutineId id);
    void stopRoutines(const Component& owner);
    bool routineRunning(RoutineId id) const;

    // ---- the app
    // Calls onAppSuspended on every live component (the app's lifecycle
    // service does, between frames or at the start of one).
    void notifyAppSuspended();
    // Calls onAppResumed on every live component.
    void notifyAppResumed();

    // ---- lifecycle plumbing used by Object and Component
    void componentAttached(Component& c);
    void componentEnabledChanged(Component& c);
    void objectActiveChanged(Object& o);
    void markStructureChanged() {
        structureDirty_ = true;
        ++structureVersion_;
    }
    // Changes whenever an object or component is added, removed, reparented
    // or reordered; services that keep their own lists of components (the
    // render system's drawables) rebuild them when it moves.
    std::uint64_t structureVersion() const { return structureVersion_; }
    // Every component of the live objects in scene order, inactive objects'
    // included. Components being destroyed stay in it until the sweep; check
    // their flags. A null entry is one that left since (the list is closed
    // up now and then, not at every removal).
    const std::vector<Component*>& componentsInSceneOrder() {
        rebuildComponentList();
        return components_;
    }
    // The one system told of changes to watched objects (the physics world).
    void setChangeWatcher(System* s) { changeWatcher_ = s; }
    System* changeWatcher() const { return changeWatcher_; }

private:
    friend class Object;
    friend class Component;
    struct PendingDestroy {
        Ref<Object> object;
        Ref<Component> component;
        double at;
    };
    struct RunningRoutine {
        RoutineId id;
        Ref<Component> owner;
        Component* ownerRaw;  // for stopRoutines, valid while `owner` is
        Routine::Handle handle;
        long long suspendedFrame = 0;  // frame of the last suspension
        double resumeAt = 0.0;         // game or unscaled clock, by wait kind
        bool dead = false;             // stopped; freed when not running
    };
    void scheduleWait(RunningRoutine& r);
    bool waitOver(const RunningRoutine& r) const;

    void runStarts();
    void fixedStep();
    void resumeRoutines();
    void sweepDestroyed();
    void queueDestroy(PendingDestroy p);
    void performSceneLoad();
    bool buildAndSwap(int index, std::string& error);
    // The list of components in scene order is made again from the trees
    // only after changes it cannot follow by itself; a template copy added
    // as a root, and a tree that goes, are followed in place (a storm of
    // hazards does both every few frames, with thousands of objects about).
    void rebuildComponentList();
    void listTree(Object& o);
    void listNewRoots(const std::vector<Object*>& roots);
    void unlistTree(Object& o);
    void unlist(Component& c);
    void listChanged();
    void compactList();
    void goLive(Object& o);
    void runActivationHooks(Object& o);
    bool wakeComponentsOf(Object& o);
    void activateTree(Object& o);
    void deactivateTree(Object& o);
    void wakeComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void destroyNow(Object& o);
    void destroyNow(Component& c);
    void teardown(Object& o);
    void freeRoot(Object& o);
    std::unique_ptr<Object> detach(Object& o);
    void adoptRoot(std::unique_ptr<Object> o);
    void notifyApp(void (Component::*hook)());
    void notifySceneLoaded(int index);
    void notifySceneUnloaded(int index);
    // One of the frame's passes: calls `hook` on the components taking
    // part, leaving out those whose base hook was reached (`idleBit`).
    void runPass(int pass, std::uint8_t idleBit, void (Component::*hook)());

    World* previous_ = nullptr;  // the world made before this one, still alive
    World* next_ = nullptr;      // the world made after this one, still alive
    Time time_;
    Random random_;
    double fixedAccumulator_ = 0.0;

    RootList sceneRoots_;
    RootList persistentRoots_;
    std::vector<std::unique_ptr<Object>> staged_;
    std::vector<Object*> stagedChildren_;  // staged objects under live parents
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;

    std::vector<Component*> components_;  // scene order, rebuilt when dirty; null: left since
    // Each one's idle marks as components_ was made, and as passes found more.
    std::vector<std::uint8_t> componentIdle_;
    std::size_t sceneListEnd_ = 0;  // components_ up to here are the scene roots'
    std::size_t listHoles_ = 0;     // null entries in components_
    std::vector<std::size_t> idleAt_;  // a pass's places of components found idle
    // For each pass (fixed update, update, late update): components_ less
    // those known not to override its hook.
    std::vector<Component*> passes_[3];
    bool passStale_[3] = {true, true, true};  // components_ was rebuilt since
    bool structureDirty_ = true;
    std::uint64_t structureVersion_ = 0;
    std::vector<Ref<Component>> startQueue_;
    std::vector<PendingDestroy> pendingDestroys_;
    double earliestDestroy_ = 0.0;  // the smallest `at` in pendingDestroys_ (or earlier)

    std::vector<RunningRoutine> routines_;
    RoutineId nextRoutineId_ = 1;
    RoutineId runningRoutine_ = 0;  // the routine being resumed, 0 when none

    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, System*> systemsByType_;
    System* changeWatcher_ = nullptr;

    SceneSource* sceneSource_ = nullptr;
    int sceneIndex_ = -1;
    int requestedScene_ = -1;
    std::string lastSceneError_;
};

// Short forms for components: the world of the running game.
inline World& world() { return World::current(); }

}  // namespace engine
