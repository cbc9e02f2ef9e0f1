#pragma once
#include "engine/platform/Clock.h"

namespace engine::platform {

// The machine's local time and its current UTC offset, from the C library's
// time zone rules (TZ, /etc/localtime).
class SystemClock : public Clock {
public:
    DateTime now() const override;

    // The UTC offset, in minutes, that the machine's time zone gives the
    // wall-clock reading `local` (which carries no offset of its own). In a
    // hour skipped or repeated by a daylight-saving change the C library
    // picks one of the candidates.
    static int localOffsetAt(const DateTime& local);
};

}  // namespace engine::platform
