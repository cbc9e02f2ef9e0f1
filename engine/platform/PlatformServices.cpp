/*
 * Sets up one run's clock, adverts and log from the options and takes them down again. start()
 * parses both flags before it installs anything global, then join() adds the per-frame systems to
 * the world. With clockFollowsFrames the clock and the world's feed share one nanosecond counter:
 * the feed writes it in beginFrame() and the clock reads it as its monotonic source.
 */
#include "engine/platform/PlatformServices.h"

#include <cmath>
#include <utility>

#include "engine/core/World.h"
#include "engine/platform/AdvertsSystem.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/HeadlessAdPresenter.h"
#include "engine/platform/Log.h"
#include "engine/platform/OffsetClock.h"
#include "engine/platform/SimulatedAdverts.h"

namespace engine::platform {

namespace {

// Feeds the world's unscaled time to a clock that follows the frames. The
// counter is shared, so the clock keeps its last reading once the world is gone.
class FrameTimeFeed : public System {
public:
    // The time at construction is the zero point: made at 12.0 s, a frame at 12.5 s writes
    // 500,000,000 ns.
    FrameTimeFeed(World& world, std::shared_ptr<std::int64_t> nanos)
        : world_(world), nanos_(std::move(nanos)), start_(world.time().unscaledTime) {}
    void beginFrame() override {
        const double seconds = world_.time().unscaledTime - start_;
        *nanos_ = static_cast<std::int64_t>(std::llround(seconds * 1e9));
    }

private:
    World& world_;
    std::shared_ptr<std::int64_t> nanos_;
    double start_;
};

}  // namespace

PlatformServices::PlatformServices() = default;

// After a failed or missing start() nothing global was changed, so nothing is undone. The body
// runs before the members are destroyed, so the clock and adverts are withdrawn while the objects
// still exist.
PlatformServices::~PlatformServices() {
    if (!started_) return;
    if (clockInstalled_) setClock(nullptr);
    setAdverts(nullptr);
    if (logOpened_) log::closeLogFile();
    if (quiet_) log::setStderrEnabled(true);
}

bool PlatformServices::start(const PlatformOptions& options, std::string& error) {
    auto outcome = SimulatedAdverts::Outcome::Finished;
    if (!options.ads.empty()) {
        const auto parsed = SimulatedAdverts::parseOutcome(options.ads);
        if (!parsed) {
            error =
                "--ads needs finished, skipped, failed or unavailable, got \"" + options.ads + "\"";
            return false;
        }
        outcome = *parsed;
    }
    if (!options.clock.empty()) {
        std::string why;
        const auto start = parseClockFlag(options.clock, &why);
        if (!start) {
            error = "--clock \"" + options.clock + "\": " + why +
                    " (expected a local time such as 2027-01-01T23:59:30)";
            return false;
        }
        if (options.clockFollowsFrames) {
            frameNanos_ = std::make_shared<std::int64_t>(0);
            // The lambda holds its own reference to the counter, which stays 0 until the feed
            // added by join() runs; until then now() keeps giving the start moment.
            clock_ = std::make_unique<OffsetClock>(*start, [n = frameNanos_] { return *n; });
        } else {
            clock_ = std::make_unique<OffsetClock>(*start);
        }
    }

    started_ = true;
    quiet_ = options.quiet;
    if (quiet_) log::setStderrEnabled(false);
    if (clock_) {
        setClock(clock_.get());
        clockInstalled_ = true;
    }
    adverts_ = std::make_unique<SimulatedAdverts>(
        outcome, std::make_unique<HeadlessAdPresenter>(options.advertSeconds));
    setAdverts(adverts_.get());

    dataDir_ = options.dataDir.empty() ? dataDirectory() : std::filesystem::path(options.dataDir);
    // When the file cannot be opened logOpened_ stays false, and the destructor then does not
    // close it.
    if (options.logFile)
        logOpened_ = log::setLogFile(dataDir_ / "moonwake.log", options.logMaxBytes);
    return true;
}

void PlatformServices::join(World& world) {
    // Before the adverts, so a result callback already reads this frame's time.
    if (frameNanos_) world.addSystem<FrameTimeFeed>(world, frameNanos_);
    world.addSystem<AdvertsSystem>(world);
}

}  // namespace engine::platform
