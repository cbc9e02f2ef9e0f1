#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/Log.h"

namespace fakes {

// Collects the development log's lines while it lives and keeps them off
// stderr, for tests of code that must (or must not) log.
class LogCapture {
public:
    struct Line {
        engine::log::Level level;
        std::string text;
    };

    LogCapture() {
        engine::log::setStderrEnabled(false);
        previous_ =
            engine::log::setListener([this](engine::log::Level level, std::string_view text) {
                lines.push_back({level, std::string(text)});
            });
    }
    ~LogCapture() {
        engine::log::setListener(std::move(previous_));
        engine::log::setStderrEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(std::string_view fragment) const {
        for (const auto& l : lines)
            if (l.text.find(fragment) != std::string::npos) return true;
        return false;
    }

    std::vector<Line> lines;

private:
    engine::log::Listener previous_;
};

}  // namespace fakes
