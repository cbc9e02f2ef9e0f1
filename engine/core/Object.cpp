#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"

namespace engine {

Object::Object(World& w, std::string name) : world_(w), name_(std::move(name)) {}

Object::~Object() {
    if (watchMark)
        if (System* w = world_.changeWatcher()) w->watchedObjectFreed(*this);
    // Children and components go with the object. Lifecycle hooks have
    // already run (World tears a tree down before freeing it).
    components_.clear();
    children_.clear();
}

bool Object::isGone(const Component& c) { return c.destroyPending_; }

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!live_) return;  // staged: the flag is all there is until commit
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool now = active && parentActive;
    if (now != activeInHierarchy_) world_.objectActiveChanged(*this);
}

void Object::refreshActive(bool parentActive) {
    activeInHierarchy_ = activeSelf_ && parentActive;
    for (auto& c : children_) c->refreshActive(activeInHierarchy_);
}

void Object::setLayer(int layer) {
    if (layer < 0 || layer >= Layers::kMax) return;
    layer_ = static_cast<std::uint8_t>(layer);
    if (watched_) reportChange();
}

void Object::watchChanges() {
    for (Object* o = this; o && !o->watched_; o = o->parent_) {
        o->watched_ = true;
        if (o->parent_) o->parent_->watchedBelow_ = true;
    }
}

void Object::reportChange() {
    if (System* w = world_.changeWatcher()) w->objectChanged(*this);
}

void Object::setParent(Object* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    if (newParent == this || (newParent && isAncestorOf(*newParent))) return;  // no cycles
    Vec3 worldPos = transform_.position();
    float worldRot = transform_.rotation();
    Vec3 worldScale = transform_.lossyScale();
    std::unique_ptr<Object> self = world_.detach(*this);
    if (!self) return;
    linkParent(newParent);
    // The new ancestors hear of this object's moves from now on (the
    // transform is set below, which reports the move itself).
    if (watched_ && parent_) {
        parent_->watchedBelow_ = true;
        parent_->watchChanges();
    }
    if (newParent) {
        newParent->children_.push_back(std::move(self));
        persistent_ = false;
    } else {
        world_.adoptRoot(std::move(self));
    }
    if (keepWorld) {
        // Scale first: the local position is measured in the new parent's
        // scaled units either way, but the object should look the same size.
        Vec3 ps = newParent ? newParent->transform().lossyScale() : Vec3{1, 1, 1};
        auto over = [](float a, float b) { return b != 0.0f ? a / b : a; };
        transform_.setLocalScale(
            {over(worldScale.x, ps.x), over(worldScale.y, ps.y), over(worldScale.z, ps.z)});
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
    }
    // A new parent is a move even when the numbers come out the same.
    transform_.touch();
    if (live_) {
        bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
        bool now = activeSelf_ && parentActive;
        if (now != activeInHierarchy_) world_.objectActiveChanged(*this);
    }
    world_.markStructureChanged();
}

Object* Object::findChild(const std::string& path) const {
    if (path.empty()) return const_cast<Object*>(this);
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& c : children_) {
        if (c->name_ == head && !c->destroyPending_) {
            if (slash == std::string::npos) return c.get();
            if (Object* r = c->findChild(path.substr(slash + 1))) return r;
        }
    }
    return nullptr;
}

std::string Object::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

bool Object::isAncestorOf(const Object& o) const {
    for (const Object* p = o.parent_; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

void Object::attachComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    components_.push_back(std::move(c));
    world_.componentAttached(ref);
}

}  // namespace engine
