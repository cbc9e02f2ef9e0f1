#pragma once
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A property of the target that failed: said, then an abort, which libFuzzer
// and the replay both report as a crash of this input.
inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzz
