#include <gtest/gtest.h>

#include <string>

#include "engine/core/Event.h"

namespace {

TEST(Event, CallsListenersInOrderUntilRemoved) {
    engine::Event<int> e;
    std::string calls;
    const int a = e.add([&](int v) { calls += "a" + std::to_string(v); });
    e.add([&](int v) { calls += "b" + std::to_string(v); });
    e.raise(1);
    e.remove(a);
    e.remove(a);    // twice: ignored
    e.remove(999);  // never added: ignored
    e.raise(2);
    EXPECT_EQ(calls, "a1b1b2");
    EXPECT_EQ(e.size(), 1u);
}

// A listener that unsubscribes another during the call (a window closed by
// the claim it hears of) must not have the removed one called afterwards,
// nor may a listener added during the call hear the event that added it.
TEST(Event, ListenersChangingTheListWhileCalled) {
    engine::Event<> e;
    std::string calls;
    int second = 0;
    e.add([&] {
        calls += "1";
        e.remove(second);
        e.add([&] { calls += "new"; });
    });
    second = e.add([&] { calls += "2"; });
    e.raise();
    EXPECT_EQ(calls, "1");
    e.raise();
    EXPECT_EQ(calls, "11new");
}

}  // namespace
