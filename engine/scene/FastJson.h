#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Parses JSON with simdjson, several times faster than nlohmann's parser,
// into the same value nlohmann would give (the same types, numbers, texts;
// the last of repeated keys wins). Returns false on anything simdjson does
// not take, leaving `out` unspecified: a fault, nesting deeper than
// kMaxJsonDepth, a number past 64 bits or a double's range. The caller then
// parses with nlohmann, which gives the value or the precise error. Loading
// a level is mostly parsing its templates.
bool parseJsonFast(std::string_view text, nlohmann::json& out);

}  // namespace engine
