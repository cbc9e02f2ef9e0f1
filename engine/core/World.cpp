#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>

namespace engine {
namespace {
World* g_current = nullptr;
// Frame lengths are floats summed into a double clock; a wait of 0.3 s over
// three 0.1 s frames must end on the third, not the fourth.
constexpr double kTimeSlack = 1e-5;
// How far ahead of the component being called a pass fetches the next ones.
constexpr std::size_t kPassLookAhead = 8;

// Hooks may reparent or destroy objects and components while a tree is being
// walked, which shifts the vectors under an index loop: a sibling would be
// skipped and keep a stale active flag. The walks below go over copies and
// skip whatever has left the object meanwhile.
std::vector<Ref<Object>> childrenOf(const Object& o) {
    std::vector<Ref<Object>> out;
    out.reserve(o.childCount());
    for (std::size_t i = 0; i < o.childCount(); ++i) out.emplace_back(o.child(i));
    return out;
}
std::vector<Ref<Component>> componentsOf(const Object& o) {
    std::vector<Ref<Component>> out;
    out.reserve(o.componentCount());
    for (std::size_t i = 0; i < o.componentCount(); ++i) out.emplace_back(o.component(i));
    return out;
}
}  // namespace

// ---------------------------------------------------------------- roots

void RootList::push(std::unique_ptr<Object> o) {
    o->rootSlot_ = slots_.size();
    slots_.push_back(std::move(o));
}

std::unique_ptr<Object> RootList::take(Object& o) {
    if (o.rootSlot_ >= slots_.size() || slots_[o.rootSlot_].get() != &o) return nullptr;
    std::unique_ptr<Object> u = std::move(slots_[o.rootSlot_]);
    ++holes_;
    // No empty slot at the end: back() is a root, and a scene torn down
    // from its last root leaves nothing behind.
    while (!slots_.empty() && !slots_.back()) {
        slots_.pop_back();
        --holes_;
    }
    if (holes_ > 16 && holes_ * 2 > slots_.size()) compact();
    return u;
}

void RootList::compact() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) continue;
        slots_[i]->rootSlot_ = n;
        if (i != n) slots_[n] = std::move(slots_[i]);
        ++n;
    }
    slots_.resize(n);
    holes_ = 0;
}

World::World() : previous_(g_current) {
    if (previous_) previous_->next_ = this;
    g_current = this;
}

World::~World() {
    // Its own components are torn down in it, even when a newer world is
    // current (a test making the next game before dropping the last).
    World* const current = g_current;
    g_current = this;
    // Tear down everything with its hooks, so components can release what
    // they own (bodies, voices) while the systems still exist.
    for (auto& r : routines_) {
        if (r.handle) r.handle.destroy();
    }
    routines_.clear();
    // Services hear that everything is going, so they stop reporting to
    // objects that are about to be torn down (contact ends, for one).
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloading();
    while (!sceneRoots_.empty()) destroyNow(*sceneRoots_.back());
    while (!persistentRoots_.empty()) destroyNow(*persistentRoots_.back());
    discardStaged();
    graveyard_.clear();
    componentGraveyard_.clear();
    changeWatcher_ = nullptr;
    systems_.clear();
    // Out of the chain of live worlds, wherever it sits in it, so no world
    // is left current or next in line once freed.
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    g_current = current == this ? previous_ : current;
}

World& World::current() {
    assert(g_current && "no World exists");
    return *g_current;
}

World* World::tryCurrent() { return g_current; }

// ---------------------------------------------------------------- objects

Object& World::createObject(std::string name, Object* parent) {
    if (parent && !parent->live_) return createStaged(std::move(name), parent);
    auto o = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object& ref = *o;
    ref.live_ = true;
    ref.linkParent(parent);
    ref.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    if (parent) {
        parent->children_.push_back(std::move(o));
    } else {
        sceneRoots_.push(std::move(o));
    }
    markStructureChanged();
    return ref;
}

Object& World::createStaged(std::string name, Object* parent) {
    auto o = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object& ref = *o;
    ref.linkParent(parent);
    if (parent) {
        parent->children_.push_back(std::move(o));
        if (parent->live_) stagedChildren_.push_back(&ref);
    } else {
        staged_.push_back(std::move(o));
    }
    return ref;
}

void World::commitStaged() {
    std::vector<std::unique_ptr<Object>> roots;
    roots.swap(staged_);
    std::vector<Object*> children;
    children.swap(stagedChildren_);
    std::vector<Object*> order;
    for (auto& r : roots) {
        order.push_back(r.get());
        sceneRoots_.push(std::move(r));
    }
    for (Object* c : children) order.push_back(c);
    // New roots go last in scene order, where the list of components can
    // take them as they are; children of live objects go somewhere inside.
    const bool rootsOnly = children.empty();
    if (!rootsOnly) markStructureChanged();
    // Every object of the batch is live and findable before the first
    // onCreate runs, so a component may look up one that comes later in
    // the file.
    for (Object* o : order) goLive(*o);
    if (rootsOnly) listNewRoots(order);
    for (Object* o : order) runActivationHooks(*o);
}

void World::discardStaged() {
    staged_.clear();
    for (Object* c : stagedChildren_) {
        if (Object* p = c->parent_) {
            auto& ch = p->children_;
            ch.erase(std::remove_if(ch.begin(), ch.end(),
                                    [c](const std::unique_ptr<Object>& u) { return u.get() == c; }),
                     ch.end());
        }
    }
    stagedChildren_.clear();
}

void World::goLive(Object& o) {
    std::function<void(Object&)> mark = [&](Object& x) {
        x.live_ = true;
        for (auto& c : x.children_) mark(*c);
    };
    mark(o);
    bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
    o.refreshActive(parentActive);
}

bool World::wakeComponentsOf(Object& o) {
    // The components the object had when the walk began; one that a hook
    // destroyed or moved elsewhere is skipped.
    for (const Ref<Component>& r : componentsOf(o)) {
        if (!o.activeInHierarchy_) return false;
        Component* c = r.get();
        if (!c || c->object_ != &o) continue;
        wakeComponent(*c);
        enableComponent(*c);
    }
    return o.activeInHierarchy_;
}

void World::runActivationHooks(Object& o) {
    // The flags are already set for the whole batch; this only delivers the
    // hooks, in scene order, skipping whatever an earlier hook switched off.
    if (!o.activeInHierarchy_ || o.destroyPending_) return;
    if (!wakeComponentsOf(o)) return;
    for (const Ref<Object>& r : childrenOf(o)) {
        if (!o.activeInHierarchy_) return;
        Object* ch = r.get();
        // A child reparented by a hook has had its flags and hooks settled
        // by setParent; it is no longer this walk's business.
        if (ch && ch->parent_ == &o) runActivationHooks(*ch);
    }
}

void World::componentAttached(Component& c) {
    Object& o = *c.object_;
    // A staged object's components are listed when it is committed.
    if (!o.live_) return;
    markStructureChanged();
    if (!o.activeInHierarchy_ || o.destroyPending_) return;
    wakeComponent(c);
    enableComponent(c);
}

void World::componentEnabledChanged(Component& c) {
    Object& o = *c.object_;
    if (!o.live_ || !o.activeInHierarchy_) return;
    if (c.enabled_) {
        wakeComponent(c);
        enableComponent(c);
    } else {
        disableComponent(c);
    }
}

void World::objectActiveChanged(Object& o) {
    bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
    if (o.activeSelf_ && parentActive)
        activateTree(o);
    else
        deactivateTree(o);
}

void World::wakeComponent(Component& c) {
    if (c.created_ || c.destroyPending_) return;
    c.created_ = true;
    c.onCreate();
}

void World::enableComponent(Component& c) {
    if (!c.created_ || !c.enabled_ || c.enabledCalled_ || c.destroyPending_) return;
    if (!c.object_->activeInHierarchy_) return;
    c.enabledCalled_ = true;
    c.onEnable();
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
}

void World::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.onDisable();
}

void World::activateTree(Object& o) {
    if (o.activeInHierarchy_ || o.destroyPending_) return;
    o.activeInHierarchy_ = true;
    // Components and children added by a hook have been woken as they were
    // attached; the walk covers the ones that were there before.
    if (!wakeComponentsOf(o)) return;  // a hook deactivated the object
    for (const Ref<Object>& r : childrenOf(o)) {
        if (!o.activeInHierarchy_) return;
        Object* ch = r.get();
        if (ch && ch->parent_ == &o && ch->activeSelf_ && ch->live_) activateTree(*ch);
    }
}

void World::deactivateTree(Object& o) {
    if (!o.activeInHierarchy_) return;
    o.activeInHierarchy_ = false;
    for (const Ref<Component>& r : componentsOf(o)) {
        if (o.activeInHierarchy_) return;  // a hook moved the object somewhere active
        Component* c = r.get();
        if (!c || c->object_ != &o) continue;
        disableComponent(*c);
        stopRoutines(*c);
    }
    for (const Ref<Object>& r : childrenOf(o)) {
        if (o.activeInHierarchy_) return;
        Object* ch = r.get();
        if (ch && ch->parent_ == &o) deactivateTree(*ch);
    }
}

// ---------------------------------------------------------------- destroy

void World::destroy(Object& o, float seconds) {
    if (o.destroyPending_) return;
    if (seconds <= 0.0f) {
        // From now on the tree takes no further part; the hooks and the
        // freeing happen at the next sweep.
        auto mark = [this](auto& self, Object& x) -> void {
            x.destroyPending_ = true;
            for (auto& c : x.components_) {
                c->destroyPending_ = true;
                unlist(*c);
            }
            for (auto& ch : x.children_) self(self, *ch);
        };
        // Hooks still have to run for what was enabled, so remember the
        // tree and tear it down properly at the sweep.
        queueDestroy({&o, {}, time_.time});
        if (!o.live_) return;
        mark(mark, o);
        listChanged();
        return;
    }
    queueDestroy({&o, {}, time_.time + seconds});
}

void World::destroy(Component& c, float seconds) {
    if (c.destroyPending_) return;
    if (seconds <= 0.0f) {
        c.destroyPending_ = true;
        queueDestroy({{}, &c, time_.time});
        markStructureChanged();
        return;
    }
    queueDestroy({{}, &c, time_.time + seconds});
}

void World::destroyImmediate(Object& o) { destroyNow(o); }
void World::destroyImmediate(Component& c) { destroyNow(c); }

void World::dontDestroyOnLoad(Object& o) {
    Object* root = &o;
    while (root->parent_) root = root->parent_;
    if (root->persistent_) return;
    if (std::unique_ptr<Object> u = sceneRoots_.take(*root)) {
        root->persistent_ = true;
        persistentRoots_.push(std::move(u));
        markStructureChanged();
    }
}

std::unique_ptr<Object> World::detach(Object& o) {
    // Children and staged roots are searched from the back: a tree is torn
    // down last child first, which makes each lookup immediate.
    auto take = [&](auto& list) -> std::unique_ptr<Object> {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (it->get() == &o) {
                std::unique_ptr<Object> u = std::move(*it);
                list.erase(std::next(it).base());
                return u;
            }
        }
        return nullptr;
    };
    std::unique_ptr<Object> u;
    if (o.parent_) {
        u = take(o.parent_->children_);
        stagedChildren_.erase(std::remove(stagedChildren_.begin(), stagedChildren_.end(), &o),
                              stagedChildren_.end());
    } else if (o.persistent_) {
        u = persistentRoots_.take(o);
    } else {
        u = sceneRoots_.take(o);
        if (!u) u = take(staged_);
    }
    // The callers see to the list of components: a tree being destroyed
    // has left it already, a reparented one is listed again.
    return u;
}

void World::adoptRoot(std::unique_ptr<Object> o) {
    o->linkParent(nullptr);
    if (o->persistent_) {
        persistentRoots_.push(std::move(o));
    } else if (o->live_) {
        sceneRoots_.push(std::move(o));
    } else {
        staged_.push_back(std::move(o));
    }
}

void World::teardown(Object& o) {
    // Hooks first for the whole tree (parents before children), then handles.
    const std::vector<Ref<Component>> components = componentsOf(o);
    for (const Ref<Component>& r : components) {
        Component* c = r.get();
        if (!c || c->object_ != &o) continue;
        c->destroyPending_ = true;
        disableComponent(*c);
        stopRoutines(*c);
    }
    o.destroyPending_ = true;
    o.activeInHierarchy_ = false;
    for (const Ref<Object>& r : childrenOf(o)) {
        Object* ch = r.get();
        if (ch && ch->parent_ == &o) teardown(*ch);
    }
    for (const Ref<Component>& r : components) {
        Component* c = r.get();
        if (c && c->object_ == &o && c->created_) {
            c->created_ = false;
            c->onDestroy();
        }
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->objectDestroyed(o);
}

void World::destroyNow(Object& o) {
    if (o.torn_) return;
    o.torn_ = true;
    if (o.live_) teardown(o);
    auto invalidate = [this](auto& self, Object& x) -> void {
        x.invalidateHandles();
        for (auto& c : x.components_) {
            c->invalidateHandles();
            unlist(*c);
        }
        for (auto& ch : x.children_) self(self, *ch);
    };
    invalidate(invalidate, o);
    if (std::unique_ptr<Object> u = detach(o)) graveyard_.push_back(std::move(u));
    listChanged();
}

void World::destroyNow(Component& c) {
    if (c.torn_) return;
    c.torn_ = true;
    c.destroyPending_ = true;
    disableComponent(c);
    stopRoutines(c);
    if (c.created_) {
        c.created_ = false;
        c.onDestroy();
    }
    c.invalidateHandles();
    Object& o = *c.object_;
    for (auto it = o.components_.begin(); it != o.components_.end(); ++it) {
        if (it->get() == &c) {
            componentGraveyard_.push_back(std::move(*it));
            o.components_.erase(it);
            break;
        }
    }
    unlist(c);
    listChanged();
}

void World::queueDestroy(PendingDestroy p) {
    if (pendingDestroys_.empty() || p.at < earliestDestroy_) earliestDestroy_ = p.at;
    pendingDestroys_.push_back(std::move(p));
}

void World::sweepDestroyed() {
    // A destroy asked for during the sweep's own hooks waits for the next
    // sweep, so no list changes under this walk. A frame sweeps five times
    // and a storm of timed hazards keeps thousands of destroys waiting, so
    // the list is looked through only when its earliest is due.
    if (!pendingDestroys_.empty() && earliestDestroy_ <= time_.time + kTimeSlack) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        later.reserve(pendingDestroys_.size());
        double earliest = 0.0;
        for (auto& p : pendingDestroys_) {
            if (p.at <= time_.time + kTimeSlack) {
                due.push_back(std::move(p));
            } else {
                if (later.empty() || p.at < earliest) earliest = p.at;
                later.push_back(std::move(p));
            }
        }
        pendingDestroys_.swap(later);
        earliestDestroy_ = earliest;
        for (auto& p : due) {
            if (Object* o = p.object.get()) destroyNow(*o);
            if (Component* c = p.component.get()) destroyNow(*c);
        }
    }
    if (!graveyard_.empty() && runningRoutine_ == 0) graveyard_.clear();
    if (!componentGraveyard_.empty() && runningRoutine_ == 0) componentGraveyard_.clear();
}

// ---------------------------------------------------------------- finding

void World::walk(bool includeInactive, const std::function<bool(Object&)>& visit) const {
    std::function<bool(Object&)> rec = [&](Object& o) {
        if (!o.live_ || o.destroyPending_) return true;
        if (!includeInactive && !o.activeInHierarchy_) return true;
        if (!visit(o)) return false;
        for (std::size_t i = 0; i < o.children_.size(); ++i)
            if (!rec(*o.children_[i])) return false;
        return true;
    };
    // By index over the slots: a visitor may create or destroy roots.
    for (const RootList* list : {&sceneRoots_, &persistentRoots_}) {
        const RootList::Slots& slots = list->slots();
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i] && !rec(*slots[i])) return;
    }
}

Object* World::find(const std::string& name) const {
    Object* found = nullptr;
    walk(false, [&](Object& o) {
        if (o.name_ == name) found = &o;
        return found == nullptr;
    });
    return found;
}

Object* World::findWithTag(const std::string& tag) const {
    Object* found = nullptr;
    walk(false, [&](Object& o) {
        if (o.tag_ == tag) found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<Object*> World::findAllWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    walk(false, [&](Object& o) {
        if (o.tag_ == tag) out.push_back(&o);
        return true;
    });
    return out;
}

// ---------------------------------------------------------------- frame

void World::rebuildComponentList() {
    if (!structureDirty_) {
        if (listHoles_ > 16 && listHoles_ * 2 > components_.size()) compactList();
        return;
    }
    structureDirty_ = false;
    for (bool& stale : passStale_) stale = true;
    components_.clear();
    componentIdle_.clear();
    listHoles_ = 0;
    for (auto& r : sceneRoots_) listTree(*r);
    sceneListEnd_ = components_.size();
    for (auto& r : persistentRoots_) listTree(*r);
}

void World::listTree(Object& o) {
    if (!o.live_ || o.destroyPending_) return;
    // The idle marks are read here, once, for the three passes' lists.
    for (auto& c : o.components_) {
        c->listSlot_ = static_cast<std::uint32_t>(components_.size());
        components_.push_back(c.get());
        componentIdle_.push_back(c->idleHooks_);
    }
    for (auto& ch : o.children_) listTree(*ch);
}

void World::listNewRoots(const std::vector<Object*>& roots) {
    ++structureVersion_;
    if (structureDirty_) return;  // the list is made again before it is read
    for (bool& stale : passStale_) stale = true;
    // The surviving roots' components come after the scene's: they are
    // taken off and put back after the new ones (a game has few).
    std::vector<Component*> kept;
    std::vector<std::uint8_t> keptIdle;
    if (sceneListEnd_ < components_.size()) {
        const auto from = static_cast<std::ptrdiff_t>(sceneListEnd_);
        kept.assign(components_.begin() + from, components_.end());
        keptIdle.assign(componentIdle_.begin() + from, componentIdle_.end());
        components_.resize(sceneListEnd_);
        componentIdle_.resize(sceneListEnd_);
    }
    for (Object* r : roots) listTree(*r);
    sceneListEnd_ = components_.size();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i]) kept[i]->listSlot_ = static_cast<std::uint32_t>(components_.size());
        components_.push_back(kept[i]);
        componentIdle_.push_back(keptIdle[i]);
    }
}

void World::unlist(Component& c) {
    if (c.listSlot_ < components_.size() && components_[c.listSlot_] == &c) {
        components_[c.listSlot_] = nullptr;
        ++listHoles_;
    }
}

void World::listChanged() {
    ++structureVersion_;
    for (bool& stale : passStale_) stale = true;
}

void World::compactList() {
    std::size_t n = 0, sceneEnd = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (i == sceneListEnd_) sceneEnd = n;
        Component* c = components_[i];
        if (!c) continue;
        if (i != n) {
            components_[n] = c;
            componentIdle_[n] = componentIdle_[i];
            c->listSlot_ = static_cast<std::uint32_t>(n);
        }
        ++n;
    }
    sceneListEnd_ = sceneListEnd_ >= components_.size() ? n : sceneEnd;
    components_.resize(n);
    componentIdle_.resize(n);
    listHoles_ = 0;
}

void World::runPass(int pass, std::uint8_t idleBit, void (Component::*hook)()) {
    rebuildComponentList();
    std::vector<Component*>& list = passes_[pass];
    if (passStale_[pass]) {
        passStale_[pass] = false;
        list.clear();
        // By the marks as the list was made: one reached since is called
        // once more and then left out below, as its base hook does nothing.
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (components_[i] && !(componentIdle_[i] & idleBit)) list.push_back(components_[i]);
    }
    // The list is a snapshot for this pass: components added during it
    // take part from the next pass; destroyed ones are kept in memory until
    // the sweep and skipped through their flags.
    idleAt_.clear();
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        // Each component, and the object its hook most likely works on, is
        // a cache miss: the pass asks for the component a few places ahead
        // and, once that has come in, for its object's flags and transform.
        if (i + kPassLookAhead < list.size()) {
            const char* ahead = reinterpret_cast<const char*>(list[i + kPassLookAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        if (i + kPassLookAhead / 2 < list.size())
            if (const Object* o = list[i + kPassLookAhead / 2]->object_) {
                __builtin_prefetch(reinterpret_cast<const char*>(o));
                __builtin_prefetch(reinterpret_cast<const char*>(o) + 64);
            }
        Component* c = list[i];
        if (!c->enabledCalled_ || !c->started_ || c->destroyPending_) continue;
        (c->*hook)();
        if (c->idleHooks_ & idleBit) {
            idleAt_.push_back(i);
            // The list of components keeps the mark too, so the pass's list
            // made again after the next change leaves it out.
            const std::uint32_t slot = c->listSlot_;
            if (slot < components_.size() && components_[slot] == c) componentIdle_[slot] |= idleBit;
        }
    }
    // Unless a hook changed the structure (the list is then made again
    // before the next pass), the idle ones can go, by their places.
    if (!idleAt_.empty() && !passStale_[pass] && !structureDirty_) {
        std::size_t kept = idleAt_.front(), next = 0;
        for (std::size_t i = idleAt_.front(); i < list.size(); ++i) {
            if (next < idleAt_.size() && idleAt_[next] == i) {
                ++next;
                continue;
            }
            list[kept++] = list[i];
        }
        list.resize(kept);
    }
}

void World::runStarts() {
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> queue;
        queue.swap(startQueue_);
        for (auto& r : queue) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || c->destroyPending_ || !c->enabledCalled_) continue;
            c->started_ = true;
            c->onStart();
        }
    }
}

void World::fixedStep() {
    time_.inFixedStep = true;
    runStarts();
    runPass(0, Component::kIdleFixedUpdate, &Component::onFixedUpdate);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
    sweepDestroyed();
}

void World::frame(float unscaledDt) {
    if (unscaledDt < 0.0f) unscaledDt = 0.0f;
    time_.frameCount++;
    time_.unscaledDeltaTime = unscaledDt;
    time_.frameDeltaTime = unscaledDt * time_.timeScale;
    time_.time += time_.frameDeltaTime;
    time_.unscaledTime += unscaledDt;

    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->beginFrame();

    // Physics steps: as many as the scaled time allows, at most the cap;
    // time beyond the cap is dropped rather than run later in a burst.
    fixedAccumulator_ += time_.frameDeltaTime;
    const double step = time_.fixedDeltaTime;
    if (step > 0.0) {
        const double cap = step * time_.maxStepsPerFrame;
        if (fixedAccumulator_ > cap) fixedAccumulator_ = cap;
        // A small tolerance keeps float noise from skipping a due step.
        while (fixedAccumulator_ + 1e-9 >= step) {
            fixedAccumulator_ -= step;
            time_.fixedTime += step;
            fixedStep();
        }
    }

    runStarts();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->beforeUpdate();
    sweepDestroyed();
    runStarts();
    runPass(1, Component::kIdleUpdate, &Component::onUpdate);
    sweepDestroyed();

    resumeRoutines();
    sweepDestroyed();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterUpdate();

    runPass(2, Component::kIdleLateUpdate, &Component::onLateUpdate);
    sweepDestroyed();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterLateUpdate();

    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->render();
    performSceneLoad();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->endFrame();
}

// ---------------------------------------------------------------- routines

void World::scheduleWait(RunningRoutine& r) {
    auto& w = r.handle.promise().wait;
    r.suspendedFrame = time_.frameCount;
    switch (w.kind) {
        case Routine::Wait::Kind::GameTime:
            r.resumeAt = time_.time + w.duration;
            break;
        case Routine::Wait::Kind::RealTime:
            r.resumeAt = time_.unscaledTime + w.duration;
            break;
        default:
            r.resumeAt = 0.0;
            break;
    }
}

bool World::waitOver(const RunningRoutine& r) const {
    const auto& w = r.handle.promise().wait;
    // Every wait lasts at least until the next frame.
    if (time_.frameCount <= r.suspendedFrame) return false;
    switch (w.kind) {
        case Routine::Wait::Kind::Frame:
            return true;
        case Routine::Wait::Kind::GameTime:
            return time_.time + kTimeSlack >= r.resumeAt;
        case Routine::Wait::Kind::RealTime:
            return time_.unscaledTime + kTimeSlack >= r.resumeAt;
        case Routine::Wait::Kind::Condition:
            return !w.condition || w.condition();
    }
    return true;
}

RoutineId World::startRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    if (owner.destroyPending_ || !owner.object_->activeInHierarchy_) {
        // Like a routine stopped at once: nothing runs.
        h.destroy();
        return 0;
    }
    RoutineId id = nextRoutineId_++;
    routines_.push_back({id, &owner, &owner, h});
    // The first step runs now, up to the first wait, as callers expect.
    RoutineId outer = runningRoutine_;
    runningRoutine_ = id;
    h.resume();
    runningRoutine_ = outer;
    // Find it again: the first step may have started other routines.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RunningRoutine& r = routines_[i];
        if (r.id != id) continue;
        if (h.done() || r.dead) {
            if (h.promise().error) {
                std::fprintf(stderr, "moonwake: a timed routine failed with an exception\n");
            }
            h.destroy();
            routines_.erase(routines_.begin() + static_cast<std::ptrdiff_t>(i));
            return h.done() ? 0 : id;
        }
        scheduleWait(r);
        break;
    }
    return id;
}

void World::stopRoutine(Component& owner, RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id && r.ownerRaw == &owner) r.dead = true;
}

void World::stopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.ownerRaw == &owner) r.dead = true;
}

bool World::routineRunning(RoutineId id) const {
    for (auto& r : routines_)
        if (r.id == id) return !r.dead;
    return false;
}

void World::resumeRoutines() {
    // Routines started while this walk runs have already taken their first
    // step; they are not resumed again in the same frame.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
        RunningRoutine& r = routines_[i];
        if (r.dead) continue;
        Component* owner = r.owner.get();
        if (!owner || owner->destroyPending_ || !owner->object_->activeInHierarchy_) {
            r.dead = true;
            continue;
        }
        if (!waitOver(r)) continue;
        RoutineId id = r.id;
        Routine::Handle h = r.handle;
        runningRoutine_ = id;
        h.resume();
        runningRoutine_ = 0;
        // The vector may have grown: look the entry up again by position.
        RunningRoutine& again = routines_[i];
        if (h.done()) {
            if (h.promise().error) {
                std::fprintf(stderr, "moonwake: a timed routine failed with an exception\n");
            }
            again.dead = true;
        } else if (!again.dead) {
            scheduleWait(again);
        }
    }
    // Free finished and stopped routines now that none is running.
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->dead) {
            it->handle.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- scenes

void World::loadScene(int index) { requestedScene_ = index; }

void World::loadScene(const std::string& name) {
    int index = sceneSource_ ? sceneSource_->indexOf(name) : -1;
    if (index < 0) {
        std::fprintf(stderr, "moonwake: no scene named \"%s\" in the build\n", name.c_str());
        return;
    }
    requestedScene_ = index;
}

std::string World::sceneName() const {
    return sceneSource_ && sceneIndex_ >= 0 ? sceneSource_->nameOf(sceneIndex_) : std::string();
}

void World::performSceneLoad() {
    if (requestedScene_ < 0) return;
    int index = requestedScene_;
    requestedScene_ = -1;
    std::string error;
    if (!buildAndSwap(index, error)) std::fprintf(stderr, "%s\n", error.c_str());
}

bool World::loadSceneNow(int index, std::string* error) {
    std::string e;
    bool ok = buildAndSwap(index, e);
    if (!ok && error) *error = e;
    return ok;
}

bool World::buildAndSwap(int index, std::string& error) {
    if (!sceneSource_) {
        error = "moonwake: no scene list to load scene " + std::to_string(index) + " from";
        lastSceneError_ = error;
        return false;
    }
    if (index < 0 || index >= sceneSource_->sceneCount()) {
        error = "moonwake: scene " + std::to_string(index) + " is not in the build (it has " +
                std::to_string(sceneSource_->sceneCount()) + " scenes)";
        lastSceneError_ = error;
        return false;
    }
    const auto started = std::chrono::steady_clock::now();
    // Build first: a broken scene file leaves the running scene untouched.
    if (!sceneSource_->build(*this, index, error)) {
        discardStaged();
        lastSceneError_ = error;
        return false;
    }
    lastSceneError_.clear();
    std::vector<std::unique_ptr<Object>> incoming;
    incoming.swap(staged_);

    int previous = sceneIndex_;
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloading();
    while (!sceneRoots_.empty()) destroyNow(*sceneRoots_.back());
    // Requests aimed at the old scene's objects are void now.
    pendingDestroys_.erase(std::remove_if(pendingDestroys_.begin(), pendingDestroys_.end(),
                                          [](const PendingDestroy& p) {
                                              return !p.object.get() && !p.component.get();
                                          }),
                           pendingDestroys_.end());
    if (previous >= 0) notifySceneUnloaded(previous);

    sceneIndex_ = index;
    // A scene starts on a whole physics step: time the previous scene left
    // over would shift every step of the new one, and a level would play
    // differently after the menu than on its own.
    fixedAccumulator_ = 0.0;
    staged_.swap(incoming);
    commitStaged();
    notifySceneLoaded(index);
    sweepDestroyed();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneLoaded(index, ms);
    return true;
}

void World::notifySceneLoaded(int index) {
    structureDirty_ = true;
    rebuildComponentList();
    std::vector<Ref<Component>> all(components_.begin(), components_.end());
    for (auto& r : all) {
        Component* c = r.get();
        if (c && c->created_ && !c->destroyPending_) c->onSceneLoaded(index);
    }
}

void World::notifySceneUnloaded(int index) {
    structureDirty_ = true;
    rebuildComponentList();
    std::vector<Ref<Component>> all(components_.begin(), components_.end());
    for (auto& r : all) {
        Component* c = r.get();
        if (c && c->created_ && !c->destroyPending_) c->onSceneUnloaded(index);
    }
}

void World::notifyApp(void (Component::*hook)()) {
    rebuildComponentList();
    std::vector<Ref<Component>> all(components_.begin(), components_.end());
    for (auto& r : all) {
        Component* c = r.get();
        if (c && c->isActiveAndEnabled()) (c->*hook)();
    }
}

void World::notifyAppSuspended() { notifyApp(&Component::onAppSuspended); }

void World::notifyAppResumed() { notifyApp(&Component::onAppResumed); }

}  // namespace engine
