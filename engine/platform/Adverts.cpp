#include "engine/platform/Adverts.h"

#include "engine/platform/SimulatedAdverts.h"

namespace engine::platform {

namespace {
Adverts* installed = nullptr;
}

Adverts& adverts() {
    if (installed) return *installed;
    static SimulatedAdverts simulated;
    return simulated;
}

Adverts* setAdverts(Adverts* a) {
    Adverts* previous = installed;
    installed = a;
    return previous;
}

const char* resultName(Adverts::Result r) {
    switch (r) {
        case Adverts::Result::Finished:
            return "finished";
        case Adverts::Result::Skipped:
            return "skipped";
        case Adverts::Result::Failed:
            return "failed";
    }
    return "failed";
}

}  // namespace engine::platform
