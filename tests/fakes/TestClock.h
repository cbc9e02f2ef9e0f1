#pragma once
#include "engine/platform/Clock.h"

namespace fakes {

// A clock that stands still until the test moves it. While it lives it is
// the game's clock (engine::platform::clock()); the previous one comes back
// when it goes.
class TestClock : public engine::platform::Clock {
public:
    explicit TestClock(engine::platform::DateTime start = {}) : now_(start) {
        previous_ = engine::platform::setClock(this);
    }
    ~TestClock() override { engine::platform::setClock(previous_); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    engine::platform::DateTime now() const override { return now_; }
    void set(engine::platform::DateTime t) { now_ = t; }
    void advance(engine::platform::TimeSpan span) { now_ += span; }

private:
    engine::platform::DateTime now_;
    engine::platform::Clock* previous_ = nullptr;
};

}  // namespace fakes
