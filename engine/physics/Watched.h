#pragma once
#include <utility>

#include "engine/scene/Reflect.h"

namespace engine {

// A field of a physics component that tells its component when code assigns
// it, so the physics world looks at a collider or body again only after an
// edit rather than comparing every field of every one each step. Reads are
// plain (it converts to `const T&`); writes go through `=`, or through
// edit() for a change in place such as points.edit().push_back(p).
template <class T, class Owner>
class Watched {
public:
    Watched(Owner* owner, T value) : value_(std::move(value)), owner_(owner) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched& o) { return *this = o.value_; }
    Watched& operator=(const T& v) {
        value_ = v;
        owner_->fieldEdited();
        return *this;
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }
    T& edit() {
        owner_->fieldEdited();
        return value_;
    }

    friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }

private:
    T value_;
    Owner* owner_;
};

// Reflected as the value it holds; a reflector that writes (the loader, the
// copier) counts as an edit.
template <class T, class Owner>
void field(Reflector& r, const char* name, Watched<T, Owner>& v, FieldFlags f = {}) {
    if (r.writesFields()) {
        field(r, name, v.edit(), f);
    } else {
        field(r, name, const_cast<T&>(v.get()), f);
    }
}

}  // namespace engine
