#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// The pool only decides where memory comes from; in the sanitizer build it
// hands everything to the heap and these cases have nothing to look at.
bool poolInUse() { return blocks::pooled(64); }

TEST(BlockPool, BlocksOfOneSizeAreReusedNewestFreedFirstAndNeverOverlap) {
    if (!poolInUse()) GTEST_SKIP() << "blocks come from the heap in this build";
    std::vector<void*> live;
    for (int i = 0; i < 300; ++i) {  // more than one chunk's worth
        void* b = blocks::allocate(200);
        std::memset(b, i, 200);
        live.push_back(b);
    }
    std::set<const char*> starts;
    for (void* b : live) starts.insert(static_cast<const char*>(b));
    ASSERT_EQ(starts.size(), live.size());
    for (auto it = starts.begin(); std::next(it) != starts.end(); ++it)
        EXPECT_GE(*std::next(it) - *it, 200) << "two live blocks overlap";
    for (std::size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(live[i])[199], static_cast<unsigned char>(i));

    void* a = live[10];
    void* b = live[20];
    blocks::release(a, 200);
    blocks::release(b, 200);
    // A size in the same step of sixteen shares the blocks; others do not.
    void* other = blocks::allocate(100);
    EXPECT_NE(other, a);
    EXPECT_NE(other, b);
    EXPECT_EQ(blocks::allocate(193), b);
    EXPECT_EQ(blocks::allocate(200), a);
    blocks::release(other, 100);
    for (void* x : live) blocks::release(x, 200);
}

TEST(BlockPool, LargeBlocksComeFromTheHeap) {
    EXPECT_FALSE(blocks::pooled(4096));
    void* big = blocks::allocate(4096);
    std::memset(big, 1, 4096);
    blocks::release(big, 4096);
}

// At the program's end the chunks go back to the heap, so leak checkers see
// none left; objects still alive then (held by statics destroyed later) can
// still be freed, and only the last of them lets the chunks go. In a child
// process, since the pool stays closing from then on.
TEST(BlockPool, ClosingFreesTheChunksOnceTheLastBlockIsBack) {
    if (!poolInUse()) GTEST_SKIP() << "blocks come from the heap in this build";
    EXPECT_EXIT(
        {
            std::vector<void*> live;
            for (int i = 0; i < 300; ++i) live.push_back(blocks::allocate(200));
            void* small = blocks::allocate(24);
            const bool held = blocks::chunksHeld() > 1;
            blocks::closeWhenEmpty();
            const bool keptForTheLiveOnes = blocks::chunksHeld() > 1;
            for (void* b : live) blocks::release(b, 200);
            const bool keptForTheLast = blocks::chunksHeld() > 1;
            std::memset(small, 5, 24);  // still the pool's
            blocks::release(small, 24);
            const bool allGone = blocks::chunksHeld() == 0;
            // Made and freed after the close: the pool still works, and
            // lets its chunk go again.
            void* late = blocks::allocate(200);
            std::memset(late, 6, 200);
            blocks::release(late, 200);
            std::exit(held && keptForTheLiveOnes && keptForTheLast && allGone &&
                              blocks::chunksHeld() == 0
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class Marker : public Component {
public:
    int value = 0;
};

// A destroyed object's memory goes to the next one made; handles to the old
// one still read as missing, and the new one starts from its own fields.
TEST(BlockPool, AnObjectMadeInADestroyedOnesMemoryLeavesItsHandlesDead) {
    World w;
    Object& first = w.createObject("First");
    Marker* firstMarker = first.addComponent<Marker>();
    firstMarker->value = 7;
    Ref<Object> oldObject = &first;
    Ref<Marker> oldMarker = firstMarker;
    const void* firstAt = &first;
    const void* markerAt = firstMarker;
    w.destroy(first);
    w.frame(0.02f);
    ASSERT_FALSE(oldObject);
    ASSERT_FALSE(oldMarker);

    Object& second = w.createObject("Second");
    Marker* secondMarker = second.addComponent<Marker>();
    if (poolInUse()) {
        EXPECT_EQ(static_cast<const void*>(&second), firstAt);
        EXPECT_EQ(static_cast<const void*>(secondMarker), markerAt);
    }
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(oldMarker);
    EXPECT_EQ(Ref<Object>(&second).get(), &second);
    EXPECT_EQ(secondMarker->value, 0);
    EXPECT_EQ(second.name(), "Second");
    EXPECT_EQ(second.componentCount(), 1u);
}

}  // namespace
