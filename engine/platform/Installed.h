#pragma once
#include <utility>

namespace engine::platform {

// A platform service that tests and the desktop runner swap: the one
// installed (not owned; it must outlive its use), else a `Default` made on
// first use and kept for the process. One per service, at file scope of
// the service's own source file.
template <class Service, class Default>
class Installed {
public:
    Service& get() {
        if (installed_) return *installed_;
        static Default fallback;
        return fallback;
    }
    // Returns the one installed before, so a test can put it back; nullptr
    // goes back to the default.
    Service* install(Service* s) { return std::exchange(installed_, s); }

private:
    Service* installed_ = nullptr;
};

}  // namespace engine::platform
