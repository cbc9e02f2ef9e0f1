#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class World;
}

namespace engine::platform {

class OffsetClock;
class SimulatedAdverts;

// How the executable wants the platform services set up (from its flags).
struct PlatformOptions {
    std::string clock;           // --clock text; empty: the machine's clock
    std::string ads;             // --ads text; empty: "finished"
    float advertSeconds = 0.0f;  // length of a headless advert, unscaled seconds
    std::string dataDir;         // empty: dataDirectory()
    bool logFile = true;         // keep <dataDir>/moonwake.log
    std::uintmax_t logMaxBytes = 1024 * 1024;
    bool quiet = false;  // keep the log off stderr
    // Headless runs: the --clock moment moves on with the frames' unscaled
    // time (from join() on) instead of the wall clock, so a run of N frames
    // always covers the same stretch of the game's local time, however fast
    // the machine steps them. Without --clock the machine's clock is used.
    bool clockFollowsFrames = false;
};

// The desktop's platform services for one run of the game: the clock chosen
// by --clock, the simulated adverts chosen by --ads, the log file. While it
// lives they are what clock(), adverts() and the log use; the destructor
// puts back what was there before.
class PlatformServices {
public:
    PlatformServices();
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    // False, with a message for the user, when a flag does not read. A log
    // file that cannot be opened is not an error (the log then only goes to stderr).
    bool start(const PlatformOptions& options, std::string& error);
    // Adds the system that delivers advert results at the start of each frame
    // (and, with clockFollowsFrames, the one that moves the clock on).
    void join(World& world);

    SimulatedAdverts& adverts() { return *adverts_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    std::unique_ptr<OffsetClock> clock_;
    // With clockFollowsFrames: nanoseconds of unscaled frame time since
    // join(), written by the world's frames and read by clock_.
    std::shared_ptr<std::int64_t> frameNanos_;
    std::unique_ptr<SimulatedAdverts> adverts_;
    std::filesystem::path dataDir_;
    bool started_ = false;
    bool clockInstalled_ = false;
    bool logOpened_ = false;
    bool quiet_ = false;
};

}  // namespace engine::platform
