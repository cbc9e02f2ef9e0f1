/*
 * Plays out adverts with a preset outcome and hands the results to callbacks from update(), not
 * from inside show(). show() either queues a failure at once or starts the presenter, whose close
 * goes through closed() into the due_ queue. update() moves the presenter on and then empties that
 * queue. showing_ allows one advert at a time, and showId_ tells its close from a late one of an
 * earlier advert.
 */
#include "engine/platform/SimulatedAdverts.h"

#include <utility>

#include "engine/platform/HeadlessAdPresenter.h"
#include "engine/platform/Log.h"

namespace engine::platform {

std::optional<SimulatedAdverts::Outcome> SimulatedAdverts::parseOutcome(std::string_view text) {
    if (text == "finished") return Outcome::Finished;
    if (text == "skipped") return Outcome::Skipped;
    if (text == "failed") return Outcome::Failed;
    if (text == "unavailable") return Outcome::Unavailable;
    return std::nullopt;
}

const char* SimulatedAdverts::outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Finished:
            return "finished";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::Failed:
            return "failed";
        case Outcome::Unavailable:
            return "unavailable";
    }
    return "unavailable";
}

SimulatedAdverts::SimulatedAdverts(Outcome outcome, std::unique_ptr<AdPresenter> presenter)
    : outcome_(outcome), presenter_(std::move(presenter)) {
    if (!presenter_) presenter_ = std::make_unique<HeadlessAdPresenter>();
}

// The presenter's close callback holds a raw this, so a running advert is cancelled while the
// members still exist. Results still queued are dropped without their callbacks being run.
SimulatedAdverts::~SimulatedAdverts() {
    if (showing_) presenter_->cancel();
}

void SimulatedAdverts::setPresenter(std::unique_ptr<AdPresenter> presenter) {
    if (showing_) {
        presenter_->cancel();
        // If cancel() already reported a close, showing_ is false and this call does nothing, so
        // one result is queued either way.
        closed(showId_, Result::Failed);
    }
    presenter_ = presenter ? std::move(presenter) : std::make_unique<HeadlessAdPresenter>();
}

void SimulatedAdverts::initialize(const std::string& gameId, bool testMode) {
    ++initializeCalls_;
    if (initialized_) return;
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
}

bool SimulatedAdverts::isReady(const std::string&) const {
    return initialized_ && outcome_ != Outcome::Unavailable;
}

bool SimulatedAdverts::show(const std::string& placement, Callback onResult) {
    if (showing_) return false;
    // These cases still return true: the callback gets its Failed result from a later update().
    // Only a call during a running advert returns false and drops the callback.
    if (!isReady(placement) || outcome_ == Outcome::Failed) {
        log::info("advert \"%s\": failed (simulated)", placement.c_str());
        due_.push_back({std::move(onResult), Result::Failed});
        return true;
    }
    shown_.push_back(placement);
    const Result planned = outcome_ == Outcome::Skipped ? Result::Skipped : Result::Finished;
    log::info("advert \"%s\": playing, will be %s (simulated)", placement.c_str(),
              resultName(planned));
    // Set together with the callback and id before begin(), so a close reported from inside
    // begin() is accepted.
    showing_ = true;
    current_ = std::move(onResult);
    const std::uint64_t id = ++showId_;
    presenter_->begin(placement, planned, [this, id](Result r) { closed(id, r); });
    return true;
}

void SimulatedAdverts::closed(std::uint64_t showId, Result result) {
    // A close from an earlier, cancelled presentation is stale.
    if (!showing_ || showId != showId_) return;
    showing_ = false;
    due_.push_back({std::exchange(current_, nullptr), result});
}

void SimulatedAdverts::update(float unscaledSeconds) {
    // A close reported during this call joins the queue in time to be delivered below.
    if (showing_) presenter_->update(unscaledSeconds);
    // Taken out first: a callback may show the next advert, whose result
    // then waits for a later frame.
    std::vector<Due> due = std::exchange(due_, {});
    for (auto& d : due)
        if (d.callback) d.callback(d.result);
}

}  // namespace engine::platform
