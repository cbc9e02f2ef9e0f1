#pragma once
#include <functional>
#include <string>

#include "engine/platform/Adverts.h"

namespace engine::platform {

// What the player sees while a simulated advert plays. SimulatedAdverts
// starts one presentation at a time and calls update() once per frame, on
// the main thread, until the presenter reports the result through `closed`.
//
// The game's stand-in advert belongs to the UI module, which implements this
// interface. What it must do:
//  - begin(): show a full-screen panel above every canvas (it must also take
//    the pointer, so nothing under it can be pressed) with the placement's
//    name and a countdown of about 5 seconds of unscaled time - the game
//    often sets the time scale to 0 around an advert, so game time may stand
//    still;
//  - when the countdown ends, show a close button; pressing it hides the
//    panel and calls `closed(planned)`;
//  - it may offer an early close that calls `closed(Result::Skipped)`;
//  - call `closed` exactly once, from update() or a UI callback on the main
//    thread; calling it from begin() is allowed, the result still waits for
//    the next frame;
//  - cancel(): hide the panel at once without calling `closed` (the service
//    is being torn down).
class AdPresenter {
public:
    using Closed = std::function<void(Adverts::Result)>;

    virtual ~AdPresenter() = default;
    // `planned` is the outcome the simulation has chosen for this advert.
    virtual void begin(const std::string& placement, Adverts::Result planned, Closed closed) = 0;
    virtual void update(float unscaledSeconds) = 0;
    virtual void cancel() = 0;
};

}  // namespace engine::platform
