#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/support/TempFolder.h"

// A directory of its own for each test, removed afterwards; its name as
// text, which is what the store's calls take.
class TempDir {
public:
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return folder_.file(name); }

private:
    testsupport::TempFolder folder_{"moonwake-store"};
    std::string path_ = folder_.path().string();
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every name in `dir` with its bytes: what a look at a folder must not
// change. A -shm file is SQLite's shared index of the WAL, rewritten by any
// reader; only that it is there counts.
inline std::set<std::pair<std::string, std::string>> folderContents(const std::string& dir) {
    std::set<std::pair<std::string, std::string>> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        std::string bytes = !e.is_regular_file()     ? "<folder>"
                            : name.ends_with("-shm") ? "<index>"
                                                     : readFile(e.path().string());
        out.insert({name, bytes});
    }
    return out;
}

// Sets or clears the immutable flag, which refuses writes even to root.
// False where the file system or the process's rights do not allow it.
inline bool setImmutable(const std::string& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
