/*
 * Decides which addresses may leave the game and passes them to the opener in use. desktopUrlFor
 * is the gate: it checks the whole address first, then branches by scheme, and returns either the
 * address to open or a reason for refusing it. bundledPageUrl finds a page on disk, encodes its
 * path with fileUrlFor and sends the result through the same gate. openUrl itself checks nothing;
 * it relies on the opener's open().
 */
#include "engine/platform/UrlOpener.h"

#include <filesystem>

#include "engine/platform/Installed.h"
#include "engine/platform/Log.h"
#include "engine/platform/SystemUrlOpener.h"

namespace engine::platform {

namespace {

Installed<UrlOpener, SystemUrlOpener> installedOpener;

constexpr std::size_t kMaxLength = 2048;

// Stores the reason if the caller wants one. The constant false lets a check refuse and return in
// one statement.
bool refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

std::optional<std::string> refusal(std::string* error, std::string reason) {
    refuse(error, std::move(reason));
    return std::nullopt;
}

// Changes ASCII letters only, so the result doesn't depend on the locale as tolower's does.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only s is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[i]) != prefix[i]) return false;
    return true;
}

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters that never belong in a URL handed to another program.
bool checkCharacters(std::string_view url, std::string* error) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and be taken for control
        // characters.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7f)
            return refuse(error, "control character at position " + std::to_string(i + 1));
        if (c >= 0x80)
            return refuse(error, "byte outside ASCII at position " + std::to_string(i + 1));
        switch (c) {
            case ' ':
            case '"':
            case '\'':
            case '<':
            case '>':
            case '\\':
            case '`':
                return refuse(error, std::string("character '") + static_cast<char>(c) +
                                         "' at position " + std::to_string(i + 1));
            default:
                break;
        }
    }
    return true;
}

bool validHost(std::string_view authority) {
    // userinfo@ is allowed but not looked at; the host is what follows.
    const std::size_t at = authority.rfind('@');
    // The last '@' is the one that counts, so "a@b@host" has the host "host".
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host.empty()) return false;
    // An IPv6 address contains colons itself, so it has to be handled before the port is split off
    // below.
    if (host.front() == '[') return host.find(']') != std::string_view::npos;  // IPv6 literal
    const std::size_t colon = host.find(':');
    // "example.com:8080" gives the name "example.com" and the port "8080"; without a colon, substr
    // takes the whole host.
    std::string_view name = host.substr(0, colon);
    if (name.empty() || name.front() == '-' || name.front() == '.') return false;
    for (char c : name)
        if (!isAlnum(c) && c != '-' && c != '.' && c != '_' && c != '%') return false;
    if (colon != std::string_view::npos) {
        // An empty port, as in "example.com:", passes, which URL syntax permits.
        for (char c : host.substr(colon + 1))
            if (c < '0' || c > '9') return false;
    }
    return true;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    // The size test must come first, or the subtraction would wrap around.
    return s.size() >= suffix.size() &&
           startsWithNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// file:///<path>: a page of the game's own, opened in the browser. Nothing
// else of the disk: a browser handed a local file shows it, and the system's
// opener handed a program or a launcher file may start it.
std::optional<std::string> localPage(std::string_view url, std::string* error) {
    constexpr std::string_view prefix = "file://";
    // The caller has already matched the prefix, in either case, so cutting by its length is
    // valid.
    const std::string_view path = url.substr(prefix.size());
    if (path.empty() || path.front() != '/')
        return refusal(error, "a local page is file:/// and an absolute path, with no host");
    if (path.find_first_of("?#") != std::string_view::npos)
        return refusal(error, "a local page has no query or fragment");
    // Walks the steps between slashes, starting after the leading one. The <= gives a trailing
    // slash one last, empty step: "/a/" yields "a" and then "", and is refused.
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view step = path.substr(start, end - start);
        if (step == "." || step == ".." || step.empty())
            return refusal(error, "a local page's path has an empty, \".\" or \"..\" step");
        start = end + 1;
    }
    if (!endsWithNoCase(path, ".html") && !endsWithNoCase(path, ".htm"))
        return refusal(error, "only local pages (.html, .htm) are opened");
    return std::string(url);
}

}  // namespace

UrlOpener& urlOpener() { return installedOpener.get(); }

UrlOpener* setUrlOpener(UrlOpener* opener) { return installedOpener.install(opener); }

bool openUrl(const std::string& url) { return urlOpener().open(url); }

std::optional<std::string> desktopUrlFor(std::string_view url, std::string* error) {
    if (url.empty()) return refusal(error, "empty address");
    if (url.size() > kMaxLength) return refusal(error, "address too long");
    if (url.front() == '-') return refusal(error, "address begins with '-'");
    // checkCharacters has already filled in the reason. Running it before the scheme branches
    // means that each of them sees printable ASCII only.
    if (!checkCharacters(url, error)) return std::nullopt;

    // Each market address is settled inside this branch, so an unsupported form gets its own
    // reason instead of the general one about schemes.
    if (startsWithNoCase(url, "market://")) {
        constexpr std::string_view prefix = "market://details?id=";
        if (!startsWithNoCase(url, prefix))
            return refusal(error, "only market://details?id=<package> is understood");
        // The id is all that remains, so further parameters are refused too:
        // "com.example.game&x=1" fails at '&'.
        const std::string_view id = url.substr(prefix.size());
        if (id.empty() || !isAlnum(id.front()))
            return refusal(error, "the package name must begin with a letter or digit");
        for (char c : id)
            if (!isAlnum(c) && c != '.' && c != '_')
                return refusal(error, std::string("character '") + c + "' in the package name");
        return "https://play.google.com/store/apps/details?id=" + std::string(id);
    }

    if (startsWithNoCase(url, "file://")) return localPage(url, error);

    std::size_t rest;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return refusal(error, "only http, https, market and local page addresses are opened");
    const std::size_t end = url.find_first_of("/?#", rest);
    const std::string_view authority =
        url.substr(rest, end == std::string_view::npos ? std::string_view::npos : end - rest);
    if (!validHost(authority)) return refusal(error, "missing or malformed host");
    return std::string(url);
}

std::string fileUrlFor(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char ch : path) {
        // The unsigned value keeps both hex indexes within 0 to 15. A space, 0x20, becomes "%20";
        // a '%' in the path is encoded as well, so it can't be read as an escape.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (isAlnum(ch) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            url += ch;
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::optional<std::string> bundledPageUrl(const std::string& page, const std::string& besideFile,
                                          std::string* error) {
    auto refuse = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    namespace fs = std::filesystem;
    const fs::path name(page);
    if (page.empty() || name.is_absolute())
        return refuse("a page of the game's files is named relative to the settings file");
    // Whole path steps are compared, so "a..b.html" passes while "docs/../x.html" doesn't.
    for (const fs::path& step : name)
        if (step == "..") return refuse("\"" + page + "\" climbs out of the game's files");
    std::error_code ec;
    // canonical resolves symbolic links and needs the file to exist. On failure it returns an
    // empty path, so taking the parent before testing ec does no harm.
    const fs::path folder = fs::canonical(besideFile, ec).parent_path();
    if (ec) return refuse("cannot find the folder of " + besideFile);
    const fs::path file = folder / name;
    // With ec passed, a missing file gives false instead of an exception.
    if (!fs::is_regular_file(file, ec)) return refuse("no page " + file.string());
    // A page that exists can still be refused here, for another extension or because encoding,
    // which triples a byte's length, took the address over the limit.
    return desktopUrlFor(fileUrlFor(file.string()), error);
}

}  // namespace engine::platform
