// The save's values as `moonwake store` reads and writes them. The input is
// a command line, one word a line ("set", "k", "float", "0.5"); a value the
// command takes is read back with `get` and must be what was given, and its
// printed text must set the same value again. An input that starts as an
// SQLite file is a damaged or hand-edited save instead: `list` and `get`
// read it, then `set` writes to it, without fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/Require.h"
#include "engine/store/StoreCommand.h"

namespace fs = std::filesystem;

using fuzz::require;

namespace {

const fs::path& dataDir() {
    static const fs::path dir = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("moonwake-fuzz-store-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Removes the folder at exit. It keeps its own copy of the path: statics
// are destroyed in the reverse order of their making, and dataDir()'s is
// made after this one, so it is gone by the time this runs.
struct Cleanup {
    fs::path dir = dataDir();
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void clearSave() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dataDir(), ec)) fs::remove_all(e.path(), ec);
}

int run(const std::vector<std::string>& args, std::string* printed = nullptr) {
    std::ostringstream out, err;
    int rc = engine::runStoreCommand(args, dataDir().string(), out, err);
    if (printed) *printed = out.str();
    return rc;
}

void commandLine(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos <= text.size() && words.size() < 5) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        words.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    int rc = run(words);
    require(rc >= 0 && rc <= 2, "an exit status outside 0..2");
    if (rc != 0 || words.size() != 4 || words[0] != "set") return;
    const std::string& key = words[1];
    const std::string& type = words[2];
    std::string got;
    require(run({"get", key}, &got) == 0, "a value set cannot be got");
    require(!got.empty() && got.back() == '\n', "get prints no line");
    got.pop_back();
    if (type == "string") {
        require(got == words[3], "a string reads back as another");
        return;
    }
    // The printed number sets the same value again.
    require(run({"set", key, type, got}) == 0, "a printed number is refused by set");
    std::string again;
    run({"get", key}, &again);
    require(again == got + "\n", "a printed number reads back as another");
    if (type == "float") {
        float given = std::strtof(words[3].c_str(), nullptr), back = std::strtof(got.c_str(), nullptr);
        require(given == back, "a float reads back as another number");
    } else {
        require(std::strtoll(words[3].c_str(), nullptr, 10) == std::strtoll(got.c_str(), nullptr, 10),
                "an int reads back as another number");
    }
}

void saveFile(std::string_view bytes) {
    {
        std::ofstream f(dataDir() / "save.db", std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string listed;
    int rc = run({"list"}, &listed);
    require(rc == 0 || rc == 1, "list of a damaged save ends oddly");
    run({"get", "LastReward"});
    run({"get", ""});
    run({"set", "fuzz", "int", "7"});
    std::string got;
    require(run({"get", "fuzz"}, &got) == 0 && got == "7\n", "a set after a damaged save is lost");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Cleanup cleanup;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    clearSave();
    static constexpr std::string_view kSqlite("SQLite format 3\0", 16);
    if (text.substr(0, kSqlite.size()) == kSqlite)
        saveFile(text);
    else
        commandLine(text);
    return 0;
}
