#pragma once
// A folder of a test's own under the system's temporary folder.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// Made fresh under a name no other folder has (mkdtemp), so a folder left
// by a killed run whose process id has come round again is never met;
// removed with all it holds when it goes. Throws when no folder can be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "moonwake-test") {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(name.data()))
            throw std::system_error(errno, std::generic_category(), "cannot make a folder " + name);
        path_ = name;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // `name` inside the folder, as text for the calls that take a file name.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
