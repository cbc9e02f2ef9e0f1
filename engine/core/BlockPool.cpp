#include "engine/core/BlockPool.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MOONWAKE_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOONWAKE_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace engine::blocks {
namespace {

#ifndef MOONWAKE_BLOCKS_FROM_HEAP
constexpr std::size_t kGrain = 16;      // block sizes go up in steps of this
constexpr std::size_t kLargest = 1024;  // bigger blocks come from the heap
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kFirstChunk = 4 * 1024;  // a size seldom used costs little
constexpr std::size_t kLastChunk = 64 * 1024;

static_assert(kGrain % alignof(std::max_align_t) == 0);

std::size_t classOf(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain - 1; }

struct FreeBlock {
    FreeBlock* next;
};

// One size of block: the freed ones, newest first, and the unused rest of
// the latest chunk. Chunks are kept while the program runs: the blocks are
// reused by the next scene's objects, and a process keeps about its busiest
// scene's.
struct SizeClass {
    FreeBlock* freed = nullptr;
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    std::size_t chunkBytes = kFirstChunk;
};

// Each chunk starts with a line of its own that links it to the chunk cut
// before it, so the pool can hand them all back.
struct ChunkHead {
    ChunkHead* older;
};
constexpr std::size_t kHeadBytes = 64;
static_assert(sizeof(ChunkHead) <= kHeadBytes);

// Plain data with constant initial values: there from before the first
// allocation to after the last destructor, so objects freed during the
// program's exit still give their blocks back here.
struct Pool {
    SizeClass classes[kClasses];
    ChunkHead* newest = nullptr;  // every chunk, newest first
    std::size_t live = 0;         // blocks handed out and not given back
    bool closing = false;         // the program is ending: free the chunks once live is 0
};
constinit Pool pool;

// Gives every chunk back to the heap; only while no block is out.
void freeChunks() {
    while (ChunkHead* c = pool.newest) {
        pool.newest = c->older;
        ::operator delete(static_cast<void*>(c), std::align_val_t{64});
    }
    for (SizeClass& c : pool.classes) c = SizeClass{};
}

// Destroyed with the program's other statics. Objects still alive then (held
// by statics destroyed after this one) keep the chunks until the last of
// them is freed; leak checkers then see nothing left.
struct Closer {
    ~Closer() { blocks::closeWhenEmpty(); }
} closer;

void* cut(SizeClass& c, std::size_t blockBytes) {
    if (c.end - c.next < static_cast<std::ptrdiff_t>(blockBytes)) {
        std::size_t bytes = c.chunkBytes;
        while (bytes < blockBytes + kHeadBytes) bytes *= 2;
        // Chunks on cache-line boundaries: a block whose size is a multiple
        // of a line never straddles one more than it must.
        auto* chunk = static_cast<std::byte*>(::operator new(bytes, std::align_val_t{64}));
        pool.newest = ::new (chunk) ChunkHead{pool.newest};
        c.next = chunk + kHeadBytes;
        c.end = chunk + bytes;
        if (c.chunkBytes < kLastChunk) c.chunkBytes *= 2;
    }
    void* block = c.next;
    c.next += blockBytes;
    return block;
}
#endif

}  // namespace

bool pooled(std::size_t bytes) {
#ifdef MOONWAKE_BLOCKS_FROM_HEAP
    (void)bytes;
    return false;
#else
    return bytes > 0 && bytes <= kLargest;
#endif
}

void* allocate(std::size_t bytes) {
    if (!pooled(bytes)) return ::operator new(bytes);
#ifdef MOONWAKE_BLOCKS_FROM_HEAP
    return nullptr;
#else
    const std::size_t k = classOf(bytes);
    SizeClass& c = pool.classes[k];
    ++pool.live;
    if (FreeBlock* b = c.freed) {
        c.freed = b->next;
        return b;
    }
    return cut(c, (k + 1) * kGrain);
#endif
}

void release(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!pooled(bytes)) {
        ::operator delete(block);
        return;
    }
#ifndef MOONWAKE_BLOCKS_FROM_HEAP
    SizeClass& c = pool.classes[classOf(bytes)];
    c.freed = ::new (block) FreeBlock{c.freed};
    if (--pool.live == 0 && pool.closing) freeChunks();
#endif
}

void closeWhenEmpty() {
#ifndef MOONWAKE_BLOCKS_FROM_HEAP
    pool.closing = true;
    if (pool.live == 0) freeChunks();
#endif
}

std::size_t chunksHeld() {
#ifdef MOONWAKE_BLOCKS_FROM_HEAP
    return 0;
#else
    std::size_t n = 0;
    for (const ChunkHead* c = pool.newest; c; c = c->older) ++n;
    return n;
#endif
}

}  // namespace engine::blocks
