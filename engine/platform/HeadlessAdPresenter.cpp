#include "engine/platform/HeadlessAdPresenter.h"

#include <utility>

namespace engine::platform {

void HeadlessAdPresenter::begin(const std::string&, Adverts::Result planned, Closed closed) {
    planned_ = planned;
    closed_ = std::move(closed);
    elapsed_ = 0.0f;
}

void HeadlessAdPresenter::update(float unscaledSeconds) {
    if (!closed_) return;
    if (unscaledSeconds > 0.0f) elapsed_ += unscaledSeconds;
    if (elapsed_ < seconds_) return;
    // Cleared before the call, so `closed` may begin the next advert.
    Closed done = std::exchange(closed_, nullptr);
    done(planned_);
}

void HeadlessAdPresenter::cancel() { closed_ = nullptr; }

}  // namespace engine::platform
