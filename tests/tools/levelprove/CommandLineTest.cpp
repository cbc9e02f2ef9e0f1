// The level tools' command line: what each kind of option reads, and the
// arguments that send a tool to its usage.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/levelplay/CommandLine.h"

namespace {

// The options of both tools, in each of the kinds they use.
struct Read {
    // The initial values stand in for a tool's defaults. They are what must remain when an option
    // is not given, so the test with no arguments expects these same values.
    bool write = false, haveScene = false;
    int scene = 2;
    std::uint64_t seed = 1;
    double budget = 120;
    float margin = 0.1f;
    std::string content;
    std::set<int> only;
    bool ok = false;
};

// Runs one command line through the parser and returns what it stored. The options are bound to
// the fields of r, so they must all be registered before args.read() fills them in.
Read read(std::vector<std::string> words) {
    Read r;
    levelplay::CommandLine args;
    args.flag("--write", r.write);
    // The extra flag tells "--scene 2" apart from no scene given, as both leave the number at 2.
    args.option("--scene", r.scene, &r.haveScene);
    args.option("--seed", r.seed);
    args.option("--budget", r.budget);
    args.option("--margin", r.margin);
    args.option("--content", r.content);
    args.option("--only", r.only);
    // Stands for the program name in argv[0]. It goes in before the pointers below are taken,
    // because inserting moves the strings.
    words.insert(words.begin(), "tool");
    std::vector<char*> argv;
    // By reference, so that the pointers lead into words, which outlives the parsing; a copy would
    // be gone after each turn.
    for (std::string& w : words) argv.push_back(w.data());
    r.ok = args.read(static_cast<int>(argv.size()), argv.data());
    return r;
}

TEST(CommandLine, EachKindOfOptionReadsItsValueInAnyOrder) {
    const Read r = read({"--margin", "0.25", "--write", "--scene", "7", "--seed",
                         "18446744073709551615", "--content", "some dir", "--budget", "2.5",
                         "--only", "3", "--only", "9", "--only", "3"});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.write);
    EXPECT_TRUE(r.haveScene);
    EXPECT_EQ(r.scene, 7);
    // The largest 64-bit unsigned value, 2^64 - 1: reading it through a signed integer or a double
    // would not give it back exactly.
    EXPECT_EQ(r.seed, 18446744073709551615ull);
    EXPECT_EQ(r.content, "some dir");
    EXPECT_DOUBLE_EQ(r.budget, 2.5);
    EXPECT_FLOAT_EQ(r.margin, 0.25f);
    // A repeated option adds to the set, so 3, 9, 3 leaves two entries.
    EXPECT_EQ(r.only, (std::set<int>{3, 9}));
}

TEST(CommandLine, NothingGivenLeavesEveryDefault) {
    const Read r = read({});
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.write);
    EXPECT_FALSE(r.haveScene);
    EXPECT_EQ(r.scene, 2);
    EXPECT_TRUE(r.only.empty());
}

TEST(CommandLine, AnUnknownWordOrAnOptionWithoutItsValueIsRefused) {
    // An unknown option, a stray word, and options that end the line without their value, also
    // after valid ones. A value joined on with an equals sign and a single dash are not accepted
    // as other spellings of --write.
    const std::vector<std::vector<std::string>> refused = {
        {"--frobnicate"},           {"7"},         {"--scene"}, {"--write", "--content"},
        {"--scene", "3", "--only"}, {"--write=1"}, {"-write"},
    };
    for (const auto& words : refused) {
        std::string line;
        for (const auto& w : words) line += w + " ";
        EXPECT_FALSE(read(words).ok) << line;
    }
}

TEST(CommandLine, AValueMayLookLikeAnOption) {
    // The word after an option is its value, whatever it looks like.
    const Read r = read({"--content", "--write"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.content, "--write");
    // The word was used up as the value and is not read a second time as the flag.
    EXPECT_FALSE(r.write);
}

}  // namespace
