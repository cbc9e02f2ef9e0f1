#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/AdPresenter.h"
#include "engine/platform/Adverts.h"

namespace engine::platform {

// The advertising service on the desktop and in tests: no network, the
// outcome of every advert chosen up front (by a test, or by the flag
// `--ads finished|skipped|failed|unavailable`). A finished or skipped advert
// plays through the presenter; a failed one reports Failed in the next frame
// without playing; with `unavailable` no video is ever ready and show()
// reports Failed. Results are delivered from update(), never from show().
class SimulatedAdverts : public Adverts {
public:
    enum class Outcome { Finished, Skipped, Failed, Unavailable };

    // Reads the --ads flag's value; empty for anything else.
    static std::optional<Outcome> parseOutcome(std::string_view text);
    static const char* outcomeName(Outcome o);

    // Without a presenter, a HeadlessAdPresenter that closes in the first frame.
    explicit SimulatedAdverts(Outcome outcome = Outcome::Finished,
                              std::unique_ptr<AdPresenter> presenter = nullptr);
    ~SimulatedAdverts() override;
    SimulatedAdverts(const SimulatedAdverts&) = delete;
    SimulatedAdverts& operator=(const SimulatedAdverts&) = delete;

    // Applies to the adverts shown from now on.
    void setOutcome(Outcome o) { outcome_ = o; }
    Outcome outcome() const { return outcome_; }
    // Replaces the presenter; an advert that is playing is cancelled and
    // reports Failed.
    void setPresenter(std::unique_ptr<AdPresenter> presenter);
    AdPresenter& presenter() { return *presenter_; }

    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return initialized_; }
    bool isReady(const std::string& placement) const override;
    bool isShowing() const override { return showing_; }
    bool show(const std::string& placement, Callback onResult) override;
    void update(float unscaledSeconds) override;

    // What the game asked for, so tests can check it.
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    int initializeCalls() const { return initializeCalls_; }
    // Every placement show() accepted, in order (refusals while showing are not listed).
    const std::vector<std::string>& shownPlacements() const { return shown_; }

private:
    struct Due {
        Callback callback;
        Result result;
    };

    void closed(std::uint64_t showId, Result result);

    Outcome outcome_;
    std::unique_ptr<AdPresenter> presenter_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    int initializeCalls_ = 0;
    bool showing_ = false;
    std::uint64_t showId_ = 0;
    Callback current_;
    std::vector<Due> due_;
    std::vector<std::string> shown_;
};

}  // namespace engine::platform
