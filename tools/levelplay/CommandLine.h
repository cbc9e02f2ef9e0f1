#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The command line of the level tools (moonwake-prove, moonwake-autopilot):
// flags and options of one value each, in any order. Each tool declares
// what it takes, then reads its arguments in one go.
namespace levelplay {

class CommandLine {
public:
    // `--name` alone sets `on`.
    void flag(const std::string& name, bool& on);
    // `--name VALUE`: the value read as the C library's atoi, strtoull and
    // atof read it (a word that is no number reads 0). `given`, when there,
    // turns true once the option is read.
    void option(const std::string& name, int& value, bool* given = nullptr);
    void option(const std::string& name, std::uint64_t& value);
    void option(const std::string& name, double& value);
    void option(const std::string& name, float& value);
    void option(const std::string& name, std::string& value);
    // `--name VALUE`, again and again: each value is added.
    void option(const std::string& name, std::set<int>& values);

    // False at the first argument that is not declared, and at an option
    // with no value after it; the tool then prints its usage.
    bool read(int argc, char** argv) const;

private:
    struct Entry {
        std::string name;
        std::function<void(const char*)> take;  // gets the value; a flag gets nullptr
        bool takesValue = false;
    };
    void add(const std::string& name, bool takesValue, std::function<void(const char*)> take);
    std::vector<Entry> entries_;
};

}  // namespace levelplay
