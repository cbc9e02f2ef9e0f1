#include "engine/platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace engine::log {

namespace {

struct State {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::uintmax_t maxBytes = 0;
    std::uintmax_t size = 0;
    bool toStderr = true;
    Listener listener;
};

State& state() {
    static State s;
    return s;
}

std::string vformat(const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return format;
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string timestamp() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ld", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<long>(ts.tv_nsec / 1'000'000));
    return buf;
}

// One message is one line of the file: a newline, a carriage return or a
// terminal escape inside a message (say, in a refused web address) would
// forge a line or repaint the terminal, so control bytes are written as \xNN.
std::string oneLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (char ch : message) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

// Called with the mutex held.
void rotate(State& s) {
    std::fclose(s.file);
    s.file = nullptr;
    std::error_code ec;
    std::filesystem::path old = s.path;
    old += ".1";
    std::filesystem::rename(s.path, old, ec);
    if (ec) std::filesystem::remove(s.path, ec);
    s.file = std::fopen(s.path.c_str(), "w");
    s.size = 0;
    if (!s.file && s.toStderr)
        std::fprintf(stderr, "moonwake: warn: cannot restart the log file %s\n", s.path.c_str());
}

void writeFile(State& s, Level level, std::string_view message) {
    std::string line = timestamp();
    line += ' ';
    line += levelName(level);
    line += ' ';
    line += message;
    // A line longer than the whole cap is cut, so the cap holds.
    if (line.size() + 1 > s.maxBytes) line.resize(static_cast<std::size_t>(s.maxBytes - 1));
    line += '\n';
    if (s.size > 0 && s.size + line.size() > s.maxBytes) rotate(s);
    if (!s.file) return;
    if (std::fwrite(line.data(), 1, line.size(), s.file) == line.size()) {
        s.size += line.size();
        std::fflush(s.file);
    }
}

void vwrite(Level level, const char* format, va_list args) { write(level, vformat(format, args)); }

}  // namespace

const char* levelName(Level level) {
    switch (level) {
        case Level::Info:
            return "info";
        case Level::Warn:
            return "warn";
        case Level::Error:
            return "error";
    }
    return "info";
}

void write(Level level, std::string_view message) {
    State& s = state();
    Listener listener;
    {
        std::lock_guard lock(s.mutex);
        // Information is for the file; the terminal gets only what is wrong.
        const bool toStderr = s.toStderr && level != Level::Info;
        if (toStderr || s.file) {
            const std::string line = oneLine(message);
            if (toStderr) {
                std::fprintf(stderr, "moonwake: %s: %.*s\n", levelName(level),
                             static_cast<int>(line.size()), line.data());
            }
            if (s.file) writeFile(s, level, line);
        }
        listener = s.listener;
    }
    // Outside the lock, so a listener may log in turn. It gets the message
    // as it was written.
    if (listener) listener(level, message);
}

void info(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwrite(Level::Info, format, args);
    va_end(args);
}

void warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwrite(Level::Warn, format, args);
    va_end(args);
}

void error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vwrite(Level::Error, format, args);
    va_end(args);
}

bool setLogFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path = path;
    // Room for at least a few lines; a tiny cap would rotate on every line.
    s.maxBytes = maxBytes < 256 ? 256 : maxBytes;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) {
        if (s.toStderr)
            std::fprintf(stderr, "moonwake: warn: cannot open the log file %s\n", path.c_str());
        return false;
    }
    std::fseek(s.file, 0, SEEK_END);
    const long size = std::ftell(s.file);
    s.size = size > 0 ? static_cast<std::uintmax_t>(size) : 0;
    return true;
}

void closeLogFile() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void setStderrEnabled(bool enabled) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

Listener setListener(Listener listener) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.listener, std::move(listener));
}

}  // namespace engine::log
