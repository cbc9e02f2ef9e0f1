/*
 * Pins down the gate between game links and the desktop's opener: desktopUrlFor either returns an
 * address to hand over, or returns nothing and fills an error text. Fixed tables list addresses to
 * accept and refuse, and the output of fileUrlFor is fed back through desktopUrlFor so the two
 * stay in agreement. A seeded mutation loop then checks general properties of whatever is
 * accepted, where no exact answer is listed. The openUrl calls go to a fake opener that records
 * them.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "engine/platform/UrlOpener.h"
#include "tests/fakes/FakeUrlOpener.h"

using engine::platform::desktopUrlFor;

TEST(UrlOpener, DesktopAddressForAcceptedUrls) {
    struct Case {
        std::string url;
        const char* desktop;
    };
    // Web addresses come back byte for byte, including upper-case schemes and existing %20
    // escapes. Only the two market entries change, each into the store page with the same id.
    const Case cases[] = {
        {"https://example.com/privacy", "https://example.com/privacy"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://Example.com/a?b=c&d=e#top", "HTTPS://Example.com/a?b=c&d=e#top"},
        {"https://example.com:8443/x", "https://example.com:8443/x"},
        {"https://[::1]/x", "https://[::1]/x"},
        {"https://example.com/%20encoded", "https://example.com/%20encoded"},
        {"market://details?id=com.moonwake.game",
         "https://play.google.com/store/apps/details?id=com.moonwake.game"},
        {"market://details?id=com.Studio_2.moon_wake",
         "https://play.google.com/store/apps/details?id=com.Studio_2.moon_wake"},
        {"file:///usr/share/moonwake/content/privacy.html",
         "file:///usr/share/moonwake/content/privacy.html"},
        {"FILE:///home/a%20b/Moonwake/content/Privacy.HTM",
         "FILE:///home/a%20b/Moonwake/content/Privacy.HTM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string error;
        const auto d = desktopUrlFor(c.url, &error);
        // ASSERT, not EXPECT, because the next line dereferences the result; a failure here also
        // ends the loop over the remaining cases.
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(*d, c.desktop);
    }
}

TEST(UrlOpener, RefusesUnsafeOrForeignUrls) {
    const std::string cases[] = {
        "",
        "-https://example.com",
        "--help",
        "file:///etc/passwd",
        "file:///usr/share/moonwake/launch.desktop",
        "file:///usr/share/moonwake/page.html.sh",
        "file://host/share/privacy.html",
        "file://privacy.html",
        "file:///usr/share/moonwake/../../../home/x/page.html",
        "file:///usr/share/./moonwake/page.html",
        "file:///usr//page.html",
        "file:///usr/share/page.html?x=1",
        "file:///usr/share/page.html#top",
        "file:///usr/share/a page.html",
        "file:",
        "javascript:alert(1)",
        "ftp://example.com/x",
        "mailto:someone@example.com",
        "example.com",
        "https://",
        "https:///path",
        "https://-oProxyCommand=x/",
        "https://example.com:80a/",
        "https://example.com/a b",
        "https://example.com/\"quoted\"",
        "https://example.com/'x'",
        "https://example.com/<script>",
        "https://example.com/a\\b",
        "https://example.com/`id`",
        "https://example.com/\n--new-window",
        "https://example.com/\t",
        "https://example.com/\x7f",
        std::string("https://example.com/\0x", 21),
        "https://ex\xc3\xa4mple.com/",
        "https://example.com/" + std::string(3000, 'a'),
        "market://details?id=",
        "market://details?id=com.moonwake;rm -rf",
        "market://details?id=com.moonwake&launch=true",
        "market://details?id=.leadingdot",
        "market://search?q=moonwake",
        "market://details?id=com/moonwake",
    };
    for (const auto& url : cases) {
        SCOPED_TRACE(url);
        std::string error;
        EXPECT_FALSE(desktopUrlFor(url, &error));
        // A refusal has to carry a reason, so an empty error counts as a failure too.
        EXPECT_FALSE(error.empty());
    }
}

// A folder's name may hold anything; its page's address holds none of what
// the desktop opener refuses, and names the same file.
TEST(UrlOpener, AFileUrlEscapesWhatAPathMayHold) {
    struct Case {
        std::string path;
        const char* url;
    };
    // Escaping works on bytes, not characters: ë is the two UTF-8 bytes C3 AB and becomes %C3%AB.
    // The percent sign itself becomes %25, so a folder literally named "a%20b" can't be mistaken
    // for "a b". Slashes, letters, digits and - . _ ~ stay as they are.
    const Case cases[] = {
        {"/usr/share/moonwake/content/privacy.html",
         "file:///usr/share/moonwake/content/privacy.html"},
        {"/home/Zoë/My Games/moon_wake-1.0~rc/content/privacy.html",
         "file:///home/Zo%C3%AB/My%20Games/moon_wake-1.0~rc/content/privacy.html"},
        {"/tmp/a'b\"c`$(x);#?%/privacy.html",
         "file:///tmp/a%27b%22c%60%24%28x%29%3B%23%3F%25/privacy.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = engine::platform::fileUrlFor(c.path);
        EXPECT_EQ(url, c.url);
        std::string error;
        // The round trip matters: if fileUrlFor left a character unescaped that desktopUrlFor
        // refuses, a page in such a folder could not be opened.
        const auto d = desktopUrlFor(url, &error);
        ASSERT_TRUE(d) << error;
        EXPECT_EQ(*d, url);
    }
}

TEST(UrlOpener, GameCallsReachTheInstalledOpener) {
    // Constructing the fake is enough for openUrl to reach it, so it has to exist before the first
    // call.
    fakes::FakeUrlOpener fake;
    EXPECT_TRUE(engine::platform::openUrl("market://details?id=com.moonwake.game"));
    fake.result = false;
    EXPECT_FALSE(engine::platform::openUrl("https://example.com/privacy"));
    // The store link arrives untranslated, so turning it into a web page is not openUrl's job. The
    // call that returned false is recorded as well.
    EXPECT_EQ(fake.opened, (std::vector<std::string>{"market://details?id=com.moonwake.game",
                                                     "https://example.com/privacy"}));
}

TEST(UrlOpener, MutatedAndRandomAddressesNeverPassAnythingUnsafe) {
    // Deterministic: mt19937's sequence is fixed by the standard.
    std::mt19937 rng(4711);
    // Gives 0 to n-1, so n must not be zero. Plain modulo is used because the standard
    // distributions may give different sequences on different libraries, which would undo the
    // fixed seed.
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    auto byte = [&]() -> char {
        // The characters that matter to the checks, and now and then any byte.
        static constexpr std::string_view near = "-:/?#@[]._%&=;$ \t\n\"'<>\\`aZ09";
        // One draw in three may be any of the 256 byte values, including NUL and bytes above 0x7f.
        if (below(3) == 0) return static_cast<char>(below(256));
        return near[below(static_cast<std::uint32_t>(near.size()))];
    };
    const std::string seeds[] = {
        "https://example.com/privacy?lang=en#top",         "http://user@example.com:8080/a/b",
        "market://details?id=com.moonwake.game",           "HTTPS://[::1]/x",
        "file:///usr/share/moonwake/content/privacy.html",
    };
    const std::string marketPage = "https://play.google.com/store/apps/details?id=";
    int accepted = 0;
    for (int i = 0; i < 60000; ++i) {
        std::string url = seeds[below(std::size(seeds))];
        if (i % 10 == 9) url.clear();  // now and then from nothing
        // One to four edits per address. The count is drawn once, in the loop's initialiser;
        // drawing it in the condition would change the limit on each pass.
        for (std::uint32_t e = 0, n = 1 + below(4); e < n; ++e) {
            const auto size = static_cast<std::uint32_t>(url.size());
            // The position may equal the size, which is a valid place to insert but not to
            // overwrite or erase, hence the checks in cases 0 and 2.
            const std::uint32_t at = size ? below(size + 1) : 0;
            switch (below(4)) {
                case 0:
                    if (at < size) url[at] = byte();
                    break;
                case 1:
                    url.insert(url.begin() + at, byte());
                    break;
                case 2:
                    if (at < size) url.erase(at, 1);
                    break;
                default:
                    url.insert(0, 1, byte());  // the front is where options hide
                    break;
            }
        }
        // Printed in escaped form, since the address may hold control bytes or a NUL that would
        // garble the failure message.
        SCOPED_TRACE(testing::PrintToString(url));
        std::string error;
        const auto d = desktopUrlFor(url, &error);
        if (!d) {
            EXPECT_FALSE(error.empty()) << "a refusal says why";
            continue;
        }
        ++accepted;
        // front() needs a non-empty string; this relies on the empty address being refused.
        EXPECT_NE(url.front(), '-');
        // What reaches xdg-open is a web address of printable ASCII with
        // nothing a shell or an option parser would act on.
        const std::string lower = [&] {
            std::string s = *d;
            for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        }();
        EXPECT_TRUE(lower.starts_with("http://") || lower.starts_with("https://") ||
                    lower.starts_with("file:///"))
            << *d;
        if (lower.starts_with("file:")) {
            // Only a page, and never one reached by climbing.
            EXPECT_TRUE(lower.ends_with(".html") || lower.ends_with(".htm")) << *d;
            EXPECT_EQ(lower.find("/../"), std::string::npos) << *d;
            EXPECT_EQ(lower.find_first_of("?#"), std::string::npos) << *d;
        }
        // Read as unsigned char, so a byte such as 0xC3 compares as 195 and fails the upper bound
        // instead of turning negative.
        for (unsigned char c : *d) {
            EXPECT_GT(c, 0x20);
            EXPECT_LT(c, 0x7f);
            EXPECT_EQ(std::string_view("\"'<>\\`").find(static_cast<char>(c)),
                      std::string_view::npos);
        }
        // A web address goes through as it is; a store link becomes the
        // store's page for the same package.
        std::string lowerUrl = url;
        for (auto& c : lowerUrl) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lowerUrl.starts_with("market://")) {
            // The id is cut from the original address, not the lower-case copy, because its case
            // must survive into the store page.
            const std::string id = url.substr(std::string_view("market://details?id=").size());
            EXPECT_EQ(*d, marketPage + id);
            EXPECT_EQ(id.find_first_not_of(
                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._"),
                      std::string::npos);
        } else {
            EXPECT_EQ(*d, url);
        }
    }
    // Guards against an empty success: if nearly every address were refused, the checks above
    // would hardly run.
    EXPECT_GT(accepted, 1000);
}
