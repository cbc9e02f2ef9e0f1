/*
 * Hands a checked address to xdg-open in a process of its own. open() passes the address through
 * desktopUrlFor, and only what that returns reaches the starter held in spawn_. True means that
 * the program started, not that a page appeared.
 */
#include "engine/platform/SystemUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/platform/Log.h"

extern char** environ;

namespace engine::platform {

SystemUrlOpener::SystemUrlOpener() : spawn_(&SystemUrlOpener::spawnDetached) {}

SystemUrlOpener::SystemUrlOpener(Spawn spawn) : spawn_(std::move(spawn)) {
    // Calling an empty std::function throws, so an empty starter is replaced by the default.
    if (!spawn_) spawn_ = &SystemUrlOpener::spawnDetached;
}

bool SystemUrlOpener::open(const std::string& url) {
    std::string why;
    const auto target = desktopUrlFor(url, &why);
    if (!target) {
        log::warn("not opening \"%.200s\": %s", url.c_str(), why.c_str());
        return false;
    }
    if (!spawn_({"xdg-open", *target})) {
        log::warn("could not start xdg-open for %s", target->c_str());
        return false;
    }
    return true;
}

bool SystemUrlOpener::spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow argv's strings, which outlive the spawn call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        // posix_spawnp returns the error number, so errno is not consulted.
        log::warn("posix_spawnp %s: %s", argv[0].c_str(), std::strerror(rc));
        return false;
    }
    // xdg-open may live as long as the browser it starts; wait for it
    // off the main thread so the frame never stalls.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait; only then is it repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace engine::platform
