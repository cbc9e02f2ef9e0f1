#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

// The development log: lines for the developer, never shown to the player.
// Each line goes, once setLogFile has been called, to a file in the data
// directory that is kept under a size cap; warnings and errors also go to
// stderr. Nothing is logged per frame. Safe to call from any
// thread; a failing file never stops the game (the line still reaches stderr).
namespace engine::log {

enum class Level { Info, Warn, Error };

void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write(Level level, std::string_view message);

// Appends to `path` (creating its folder). When a line would take the file
// past `maxBytes`, the file becomes `path` + ".1" (replacing an older one)
// and a new file starts, so the log never takes more than about twice the
// cap. Returns false, and logs to stderr only, when the file cannot be opened.
bool setLogFile(const std::filesystem::path& path, std::uintmax_t maxBytes = 1024 * 1024);
void closeLogFile();

// Tests and tools silence stderr or watch the lines. The listener gets the
// message without timestamp or level prefix; setListener returns the previous one.
void setStderrEnabled(bool enabled);
using Listener = std::function<void(Level, std::string_view)>;
Listener setListener(Listener listener);

const char* levelName(Level level);  // "info", "warn", "error"

}  // namespace engine::log
