#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::platform {

// Opens an address in the system's browser or store: the privacy-policy
// page and the rate-us banner's store page.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address is refused or nothing could be started.
    virtual bool open(const std::string& url) = 0;
};

// The opener in use: the one installed with setUrlOpener, else the desktop's
// (SystemUrlOpener). setUrlOpener does not take ownership and returns the
// previous installed one; nullptr goes back to the desktop opener.
UrlOpener& urlOpener();
UrlOpener* setUrlOpener(UrlOpener* opener);

// What the game calls.
bool openUrl(const std::string& url);

// The address to hand to a desktop browser for `url`, or empty with a
// reason in `error`. Accepted: http:// and https:// with a host,
// market://details?id=<package> (a package name of letters, digits, '.' and
// '_'), which becomes the store's web page for that package, and a local
// page, file:///<absolute path> ending in .html or .htm (no host, query or
// fragment, no "." or ".." step), as fileUrlFor writes them. Refused: other
// schemes, other local files, a leading '-' (it would read as an option),
// control characters, spaces, quotes, '<', '>', '\', '`', bytes outside
// ASCII, and anything over 2048 characters.
std::optional<std::string> desktopUrlFor(std::string_view url, std::string* error = nullptr);

// file:// and the absolute path `path`, each byte outside letters, digits,
// '/', '-', '.', '_' and '~' written as %XX, so a folder with spaces or
// accents in its name still makes an address desktopUrlFor accepts.
std::string fileUrlFor(const std::string& path);

// The address of a page shipped with the game's files, named by `page`
// relative to the folder of `besideFile` (a content file, so a build tree,
// an install prefix and a bundle all work), or empty with a reason in
// `error`: an empty or absolute name, a ".." step, or no such file. The
// address is checked as desktopUrlFor checks any other.
std::optional<std::string> bundledPageUrl(const std::string& page, const std::string& besideFile,
                                          std::string* error = nullptr);

}  // namespace engine::platform
