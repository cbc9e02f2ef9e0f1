#pragma once
// Running a program from a test the way a player or a script does: through
// the shell, waiting for it, with what it printed.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/TempFolder.h"

namespace testsupport {

struct Result {
    int status = -1;     // the exit status; -1 when it did not start or did not exit (a signal)
    std::string output;  // stdout, with stderr in it unless kept apart
    std::string err;     // stderr, when kept apart
};

inline std::string readAll(FILE* f) {
    std::string out;
    std::array<char, 4096> buf;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
        out.append(buf.data(), n);
    return out;
}

// Runs `cmd` with /bin/sh. Its stderr goes into `output` with its stdout,
// or with `apart` into `err`.
inline Result shell(const std::string& cmd, bool apart = false) {
    Result r;
    std::optional<TempFolder> scratch;
    std::string errFile;
    if (apart) errFile = scratch.emplace("moonwake-test-stderr").file("stderr");
    FILE* p = popen((cmd + (apart ? " 2>'" + errFile + "'" : " 2>&1")).c_str(), "r");
    if (!p) return r;
    r.output = readAll(p);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (apart) {
        if (FILE* f = std::fopen(errFile.c_str(), "r")) {
            r.err = readAll(f);
            std::fclose(f);
        }
    }
    return r;
}

// `s` as one word of a shell command, whatever it holds.
inline std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace testsupport
