#pragma once
#include "engine/platform/AdPresenter.h"

namespace engine::platform {

// An advert nobody sees: it closes with the planned outcome after `seconds`
// of unscaled time (0: in the first frame after it began). For tests and
// for runs without a window.
class HeadlessAdPresenter : public AdPresenter {
public:
    explicit HeadlessAdPresenter(float seconds = 0.0f) : seconds_(seconds) {}

    void begin(const std::string& placement, Adverts::Result planned, Closed closed) override;
    void update(float unscaledSeconds) override;
    void cancel() override;

    void setSeconds(float seconds) { seconds_ = seconds; }
    bool running() const { return static_cast<bool>(closed_); }

private:
    float seconds_;
    float elapsed_ = 0.0f;
    Adverts::Result planned_ = Adverts::Result::Finished;
    Closed closed_;
};

}  // namespace engine::platform
