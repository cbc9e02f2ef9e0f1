#pragma once
#include <cstddef>

namespace engine {

// Memory for the many small things a scene makes and drops again: objects,
// components, their lists, particles. Blocks of one size are cut from
// chunks of their own and handed out again newest-freed first. From the
// general heap, each template copy's pieces land wherever a hole fits, and
// the frame's passes chase a storm's thousands of hazards all over memory;
// from here a copy reuses the memory of the copy destroyed before it, and
// the components of one type sit side by side, in the order they were made.
//
// Main thread only, like the object model. In the sanitizer build every
// block comes from the ordinary heap, so a use after free is still caught.
namespace blocks {

// A block of at least `bytes`, aligned for any ordinary type.
void* allocate(std::size_t bytes);
// Gives back a block from allocate(); `bytes` is what was asked for.
void release(void* block, std::size_t bytes) noexcept;
// Whether blocks of this size come from the pool (larger ones, and every
// one in the sanitizer build, come from the heap).
bool pooled(std::size_t bytes);

// The program is ending: the chunks go back to the heap as soon as no block
// is out (at once when none is), and again whenever that is so later. The
// pool goes on working for what is made and freed after. Called by the
// pool's own static destructor; tests call it in a child process.
void closeWhenEmpty();
// How many chunks the pool holds; for tests.
std::size_t chunksHeld();

}  // namespace blocks

// The standard allocator interface over the pool, for the containers whose
// buffers belong with the objects that hold them.
template <class T>
struct BlockAllocator {
    static_assert(alignof(T) <= alignof(std::max_align_t), "the pool's blocks are not aligned for it");
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(blocks::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { blocks::release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const {
        return true;
    }
};

}  // namespace engine
