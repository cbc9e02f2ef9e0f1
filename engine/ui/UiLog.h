#pragma once
#include <string>
#include <unordered_set>

#include "engine/platform/Log.h"

namespace engine::ui_log {

// A broken scene binding (a method that does not exist, a target that was
// destroyed) is reported once per message, not once per click or frame.
inline void warnOnce(const std::string& message) {
    static std::unordered_set<std::string> seen;
    if (seen.insert(message).second) log::warn("UI: %s", message.c_str());
}

}  // namespace engine::ui_log
