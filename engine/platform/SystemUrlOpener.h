#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/UrlOpener.h"

namespace engine::platform {

// Opens addresses on a Linux desktop with xdg-open. The program is started
// directly with an argument vector (no shell ever sees the address) and is
// not waited for; a background thread collects its exit so no zombie stays.
class SystemUrlOpener : public UrlOpener {
public:
    // Starts argv[0] with the given arguments; false when it could not be
    // started. The default one uses posix_spawnp. Tests record instead.
    using Spawn = std::function<bool(const std::vector<std::string>& argv)>;

    SystemUrlOpener();
    explicit SystemUrlOpener(Spawn spawn);

    // Refused addresses and failed starts are logged and give false.
    bool open(const std::string& url) override;

    static bool spawnDetached(const std::vector<std::string>& argv);

private:
    Spawn spawn_;
};

}  // namespace engine::platform
