#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Component;
class World;

// A scene object: a name, a tag, an active flag, a transform, ordered
// children and components. Objects are made and destroyed through World;
// outside code holds them by Ref<Object>.
class Object : public Tracked {
public:
    ~Object() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    // Physics layer: an index into Layers::current(), 0 (the first, default
    // layer) unless set. Colliders on the object are in this layer.
    int layer() const { return layer_; }
    void setLayer(int layer);

    // Own flag, and whether this and every ancestor are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Object* parent() const { return parent_; }
    // Keeps the world position when `keepWorld`, as the scene tools expect.
    void setParent(Object* newParent, bool keepWorld = true);
    std::size_t childCount() const { return children_.size(); }
    Object* child(std::size_t i) const { return children_[i].get(); }
    Object* findChild(const std::string& path) const;  // "A/B" relative to this
    std::string path() const;                          // "Root/Child/Grandchild"
    bool isAncestorOf(const Object& o) const;

    // Components in the order they were added.
    std::size_t componentCount() const { return components_.size(); }
    Component* component(std::size_t i) const { return components_[i].get(); }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    void attachComponent(std::unique_ptr<Component> c);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isGone(*c)) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive children only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    // Room for this many children and components, so that a template copy,
    // which knows how many it will add, makes each list once.
    void reserve(std::size_t children, std::size_t components) {
        children_.reserve(children);
        components_.reserve(components);
    }

    // Survives scene loads (only meaningful on a root object).
    bool persistent() const { return persistent_; }
    // Destroy has been asked for and will take effect at the next sweep.
    bool destroyPending() const { return destroyPending_; }

    World& world() const { return world_; }

    // For the world's change watcher (the physics world, which keeps solver
    // state about objects): from now on, a change to this object's transform
    // or layer, or to an ancestor's transform, is reported to it. Stays on
    // for the object's life.
    void watchChanges();
    bool changesWatched() const { return watched_; }
    // Some child of this object is watched (stays on, like the flag above):
    // a watcher following a move down the tree skips the children otherwise.
    bool childrenWatched() const { return watchedBelow_; }
    // A word the watcher keeps on the object as it likes (where it has
    // queued the object); while it is not 0 the watcher hears of the
    // object's freeing (System::watchedObjectFreed).
    std::uint32_t watchMark = 0;
    // A second word for the watcher, never looked at by the object (the
    // physics world keeps the place of the body on it), so that a moved
    // object leads straight to the watcher's record of it.
    std::uint32_t watchSlot = 0;
    // Called by Transform after every change.
    void transformChanged() {
        if (watched_) reportChange();
    }

private:
    friend class World;
    friend class RootList;
    friend class Component;
    Object(World& w, std::string name);
    static bool isGone(const Component& c);
    // Sets the parent and the transform's link to the parent's transform.
    void linkParent(Object* p) {
        parent_ = p;
        transform_.parent_ = p ? &p->transform_ : nullptr;
    }
    void refreshActive(bool parentActive);
    void reportChange();

    // What a frame and a physics step read of every moving object (the
    // watcher's words above, the flags, the transform, the links) comes
    // first and together, in as few cache lines as may be; the names last.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set true when the object goes live
    bool live_ = false;               // built and handed to the lifecycle
    bool persistent_ = false;
    bool destroyPending_ = false;
    bool torn_ = false;  // hooks have run; only the memory is left
    // This object or one below it is watched: its own changes and its
    // ancestors' are reported. Every ancestor of a watched object is watched.
    bool watched_ = false;
    bool watchedBelow_ = false;  // a child is watched
    std::uint8_t layer_ = 0;
    Transform transform_{*this};
    World& world_;
    Object* parent_ = nullptr;
    std::size_t rootSlot_ = 0;  // its place in the RootList that holds it, as a root
    // In the block pool, beside the objects (see BlockPool.h).
    template <class T>
    using List = std::vector<T, BlockAllocator<T>>;
    List<std::unique_ptr<Object>> children_;
    List<std::unique_ptr<Component>> components_;
    std::string name_;
    std::string tag_ = "Untagged";
};

}  // namespace engine
