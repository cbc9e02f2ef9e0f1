#pragma once
#include <vector>

#include "engine/platform/Vibration.h"

namespace fakes {

// Records every vibrate() call; installed as the game's vibration while it lives.
class FakeVibration : public engine::platform::Vibration {
public:
    FakeVibration() { previous_ = engine::platform::setVibration(this); }
    ~FakeVibration() override { engine::platform::setVibration(previous_); }
    FakeVibration(const FakeVibration&) = delete;
    FakeVibration& operator=(const FakeVibration&) = delete;

    void vibrate(int milliseconds) override { calls.push_back(milliseconds); }

    std::vector<int> calls;  // milliseconds, in call order

private:
    engine::platform::Vibration* previous_ = nullptr;
};

}  // namespace fakes
