#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/core/BlockPool.h"

namespace engine {

class Tracked;

namespace detail {
// Every live object and component owns a slot in one table; a handle keeps the
// slot number and the generation it saw. Destroying the owner bumps the
// generation, so every handle to it reads as missing from then on, without
// the handle ever holding a dangling pointer.
Tracked* resolveSlot(std::uint32_t slot, std::uint32_t generation);
}  // namespace detail

// Base of everything a Ref can point at (objects and components).
class Tracked {
public:
    Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();

    // Objects and components live in the block pool: a destroyed hazard's
    // memory goes to the next one made, and one type's components sit
    // together. The virtual destructor hands the dynamic type's size back.
    static void* operator new(std::size_t bytes) { return blocks::allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { blocks::release(p, bytes); }
    // A type aligned past the pool's blocks takes the ordinary heap.
    static void* operator new(std::size_t bytes, std::align_val_t a) {
        return ::operator new(bytes, a);
    }
    static void operator delete(void* p, std::size_t bytes, std::align_val_t a) noexcept {
        ::operator delete(p, bytes, a);
    }

    std::uint32_t handleSlot() const { return slot_; }
    std::uint32_t handleGeneration() const { return generation_; }

protected:
    // Makes every existing handle read as missing; called when a destroy
    // takes effect, before the memory goes.
    void invalidateHandles();

private:
    std::uint32_t slot_;
    std::uint32_t generation_;
};

// A weak handle to an object or component. Tests false once the target has
// been destroyed (or was never set); never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { *this = p; }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) {
        *this = o.get();
    }

    Ref& operator=(T* p) {
        if (p) {
            const Tracked* t = p;
            slot_ = t->handleSlot();
            generation_ = t->handleGeneration();
        } else {
            slot_ = 0;
            generation_ = 0;
        }
        return *this;
    }

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(detail::resolveSlot(slot_, generation_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { slot_ = generation_ = 0; }

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
