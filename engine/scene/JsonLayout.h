#pragma once
#include <string>

// The one layout every content file is written in, so that a diff of a scene
// reads as the change its author made: a value that fits on its line stays
// on it (short arrays such as positions always do), an object that does not
// fit keeps its first member beside its brace and packs the following ones
// onto lines of at most `kJsonLayoutWidth` characters, and an array of
// objects that does not fit puts one element on each line. Members keep the
// order of the file.
namespace engine {

inline constexpr int kJsonLayoutWidth = 120;

// The canonical text of a JSON document (ending in a newline). False, with
// `error` set as the loader words it, when `text` is not valid JSON.
bool layoutJson(const std::string& file, const std::string& text, std::string& out,
                std::string& error);

}  // namespace engine
