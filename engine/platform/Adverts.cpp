/*
 * Holds the advertising service that adverts() hands out, and turns results into text.
 */
#include "engine/platform/Adverts.h"

#include "engine/platform/Installed.h"
#include "engine/platform/SimulatedAdverts.h"

namespace engine::platform {

namespace {
Installed<Adverts, SimulatedAdverts> installedAdverts;
}

Adverts& adverts() { return installedAdverts.get(); }

Adverts* setAdverts(Adverts* a) { return installedAdverts.install(a); }

const char* resultName(Adverts::Result r) {
    switch (r) {
        case Adverts::Result::Finished:
            return "finished";
        case Adverts::Result::Skipped:
            return "skipped";
        case Adverts::Result::Failed:
            return "failed";
    }
    // Reached only by a value outside the enum, which then reads as a failure.
    return "failed";
}

}  // namespace engine::platform
