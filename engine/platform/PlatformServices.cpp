#include "engine/platform/PlatformServices.h"

#include "engine/core/World.h"
#include "engine/platform/AdvertsSystem.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/HeadlessAdPresenter.h"
#include "engine/platform/Log.h"
#include "engine/platform/OffsetClock.h"
#include "engine/platform/SimulatedAdverts.h"

namespace engine::platform {

PlatformServices::PlatformServices() = default;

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
        clock_ = std::make_unique<OffsetClock>(*start);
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
    if (options.logFile)
        logOpened_ = log::setLogFile(dataDir_ / "moonwake.log", options.logMaxBytes);
    return true;
}

void PlatformServices::join(World& world) { world.addSystem<AdvertsSystem>(world); }

}  // namespace engine::platform
