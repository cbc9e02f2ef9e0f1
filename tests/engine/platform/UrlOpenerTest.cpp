#include <gtest/gtest.h>

#include <string>

#include "engine/platform/UrlOpener.h"
#include "tests/fakes/FakeUrlOpener.h"

using engine::platform::desktopUrlFor;

TEST(UrlOpener, DesktopAddressForAcceptedUrls) {
    struct Case {
        std::string url;
        const char* desktop;
    };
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string error;
        const auto d = desktopUrlFor(c.url, &error);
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
        EXPECT_FALSE(error.empty());
    }
}

TEST(UrlOpener, GameCallsReachTheInstalledOpener) {
    fakes::FakeUrlOpener fake;
    EXPECT_TRUE(engine::platform::openUrl("market://details?id=com.moonwake.game"));
    fake.result = false;
    EXPECT_FALSE(engine::platform::openUrl("https://example.com/privacy"));
    EXPECT_EQ(fake.opened, (std::vector<std::string>{"market://details?id=com.moonwake.game",
                                                     "https://example.com/privacy"}));
}
