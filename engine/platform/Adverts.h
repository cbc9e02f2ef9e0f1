#pragma once
#include <functional>
#include <string>

namespace engine::platform {

// The advertising service: rewarded videos for the skip offer and the shop,
// and the advert after a level. Everything, result callbacks included,
// happens on the main thread: show() never calls back from inside itself;
// the result arrives in a later frame, delivered by AdvertsSystem.
class Adverts {
public:
    enum class Result { Finished, Skipped, Failed };
    using Callback = std::function<void(Result)>;

    virtual ~Adverts() = default;

    // Called by every screen that shows adverts, several times per run; the
    // calls after the first change nothing.
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isInitialized() const = 0;
    // Whether a video for `placement` can be shown now.
    virtual bool isReady(const std::string& placement) const = 0;
    virtual bool isShowing() const = 0;
    // Shows `placement`; `onResult` gets Finished, Skipped or Failed in a
    // later frame (Failed when nothing was ready). While an advert is
    // already showing, nothing is shown, false is returned and `onResult`
    // is never called.
    virtual bool show(const std::string& placement, Callback onResult) = 0;

    // Runs the service for one frame on the main thread: `unscaledSeconds`
    // of real time passed. Delivers the results that are due.
    virtual void update(float unscaledSeconds) = 0;
};

// The service in use: the one installed with setAdverts (not owned; returns
// the previous installed one), else a built-in SimulatedAdverts that
// finishes every advert one frame after it is shown.
Adverts& adverts();
Adverts* setAdverts(Adverts* a);

const char* resultName(Adverts::Result r);  // "finished", "skipped", "failed"

}  // namespace engine::platform
