/*
 * Keeps a table of argument names, each with a callback that stores into a variable of the caller.
 * The flag() and option() calls fill the table; read() then walks argv and runs the matching
 * callbacks. These hold references, so the variables must outlive the last read().
 */
#include "tools/levelplay/CommandLine.h"

#include <cstdlib>

namespace levelplay {

void CommandLine::add(const std::string& name, bool takesValue,
                      std::function<void(const char*)> take) {
    entries_.push_back({name, std::move(take), takesValue});
}

void CommandLine::flag(const std::string& name, bool& on) {
    add(name, false, [&on](const char*) { on = true; });
}

void CommandLine::option(const std::string& name, int& value, bool* given) {
    add(name, true, [&value, given](const char* v) {
        value = std::atoi(v);
        if (given) *given = true;
    });
}

void CommandLine::option(const std::string& name, std::uint64_t& value) {
    add(name, true, [&value](const char* v) { value = std::strtoull(v, nullptr, 10); });
}

void CommandLine::option(const std::string& name, double& value) {
    add(name, true, [&value](const char* v) { value = std::atof(v); });
}

void CommandLine::option(const std::string& name, float& value) {
    add(name, true, [&value](const char* v) { value = static_cast<float>(std::atof(v)); });
}

void CommandLine::option(const std::string& name, std::string& value) {
    add(name, true, [&value](const char* v) { value = v; });
}

void CommandLine::option(const std::string& name, std::set<int>& values) {
    add(name, true, [&values](const char* v) { values.insert(std::atoi(v)); });
}

bool CommandLine::read(int argc, char** argv) const {
    for (int i = 1; i < argc; ++i) {
        const Entry* entry = nullptr;
        // The search does not stop at a match, so of two entries with one name the later is used.
        for (const Entry& e : entries_)
            if (e.name == argv[i]) entry = &e;
        if (!entry) return false;
        if (!entry->takesValue) {
            entry->take(nullptr);
            continue;
        }
        if (i + 1 >= argc) return false;
        // The next word is taken whatever it looks like: `--scene --content` hands "--content" to
        // --scene. Values stored before a failure stay stored.
        entry->take(argv[++i]);
    }
    return true;
}

}  // namespace levelplay
