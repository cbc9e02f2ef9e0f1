/*
 * Holds parseJsonFast against nlohmann's parser, which serves as the reference. A text it accepts
 * must give the same tree, down to the number types and the bits of each double. A text it leaves
 * to nlohmann must make it return false, whether that text is faulty or only rare. The comparison
 * runs over a list of edge cases and then over the JSON files found in two content folders.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentJson.h"
#include "engine/scene/FastJson.h"

using engine::parseJsonFast;
using json = nlohmann::json;

namespace {

// nlohmann's == calls 1u and 1 equal and 0.0 and -0.0 too; the loader reads
// the types (a whole number, a signed one), so they must match as well.
::testing::AssertionResult same(const json& a, const json& b, const std::string& at = "") {
    if (a.type() != b.type())
        return ::testing::AssertionFailure()
               << at << ": " << a.type_name() << " against " << b.type_name() << " (" << a.dump()
               << " / " << b.dump() << ")";
    if (a.is_object() || a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
        // Walking both in step is sound because the sizes are equal and nlohmann keeps object keys
        // sorted, so the order in the text doesn't matter.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            // Builds the path shown on failure, such as /objects/[]/name. key() throws on an array
            // iterator, hence the "[]" there.
            const std::string here = at + "/" + (a.is_object() ? i.key() : "[]");
            if (a.is_object() && i.key() != j.key())
                return ::testing::AssertionFailure() << here << ": key " << j.key();
            if (auto r = same(*i, *j, here); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        // Compares bits, so a double that is off in its last binary digit fails too.
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return ::testing::AssertionFailure() << at << ": " << x << " against " << y;
        return ::testing::AssertionSuccess();
    }
    if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " / " << b.dump();
    return ::testing::AssertionSuccess();
}

std::string slurp(const std::filesystem::path& p) {
    // Binary mode keeps line endings as they are. A file that can't be opened gives an empty
    // string, which parseJsonFast refuses, so the caller's ASSERT catches it.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(FastJson, GivesWhatNlohmannGives) {
    // Among the edges: the largest unsigned and the lowest signed 64-bit numbers, 1e-400, which
    // underflows to zero and is still accepted, and a repeated key, where the last value wins.
    const char* texts[] = {
        "0", "7", "-7", "18446744073709551615", "-9223372036854775808", "0.0", "-0.0",
        "1.5", "-2.25e-3", "1E5", "1e+2", "6.02214076e23", "0.1", "4.9e-324", "1.7976931348623157e308",
        "1e-400", "-0e1", "9223372036854775808", "[-0.0, -1, 0]",
        "true", "false", "null", "\"\"", "\"plain\"", R"("a\"b\\c\/d\b\f\n\r\t")",
        "\"caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x8C\x99\"", R"("\u00e9 \ud83c\udf19 \u0000")",
        " \t\r\n[ ] ", "{}", "[[], {}, [[[]]]]",
        R"({"b": 1, "a": [1, 2.0, -3, "x", null, true], "": {"k": {}}})",
        R"({"same": 1, "same": [2], "other": 0, "same": "last"})",
        R"({"format": 1, "objects": [{"name": "Planet", "position": [-3.5, 2, 0], "scale": 0.25}]})",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        json fast;
        // Stops at a refusal, since there would be no tree to compare.
        ASSERT_TRUE(parseJsonFast(t, fast));
        EXPECT_TRUE(same(fast, json::parse(t)));
    }
}

// What it leaves to nlohmann: every fault (nlohmann gives the message), and
// the few valid texts where the two would differ or that nlohmann alone
// takes (a whole minus zero, a byte order mark, numbers past 64 bits,
// nesting past the cap).
TEST(FastJson, LeavesFaultsAndRareFormsToNlohmann) {
    // One level past the cap is refused, while exactly kMaxJsonDepth levels must still pass.
    const std::string deep = std::string(engine::kMaxJsonDepth + 1, '[') +
                             std::string(engine::kMaxJsonDepth + 1, ']');
    const std::string deepest = std::string(engine::kMaxJsonDepth, '[') +
                                std::string(engine::kMaxJsonDepth, ']');
    json ok;
    EXPECT_TRUE(parseJsonFast(deepest, ok));
    // Strings with a length, because the last entry has a zero byte after "[1]"; read as a C
    // string it would be a valid array. The escaped bytes cover half a surrogate pair, a cut
    // sequence, an overlong form and a code point past U+10FFFF.
    const std::string left[] = {
        "", " ", "{", "[1,]", "[1 2]", "{\"a\" 1}", "{\"a\": 1,}", "{a: 1}", "01", "-", "1.", ".5",
        "1e", "+1", "tru", "truex", "nul", "[true false]", "\"open", "\"tab\there\"", "\"\\x\"",
        "\"\\ud83c\"", "\"\\udf19\"", "\"\\u00g9\"", "\"\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"", "\xEF\xBB\xBF{}", "1e400", "-1e400", "18446744073709551616",
        "-9223372036854775809", "-0", "[1, -0]", "{\"a\": -0}", "[1] x", "// note\n{}", deep,
        std::string("[1]\0", 4),
    };
    for (const std::string& t : left) {
        SCOPED_TRACE(t);
        json out;
        EXPECT_FALSE(parseJsonFast(t, out));
    }
}

// Every JSON file the game ships or the build makes parses to the same value.
TEST(FastJson, EveryContentFileParsesAsNlohmannParsesIt) {
    int files = 0;
    for (const char* root : {MOONWAKE_CONTENT_DIR, MOONWAKE_GENERATED_DIR}) {
        // The directory iterator throws on a folder that doesn't exist, so such a root is passed
        // over.
        if (!std::filesystem::is_directory(root)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            // extension() gives only the last part, so "player.sprite.json" counts as well.
            if (!e.is_regular_file() || e.path().extension() != ".json") continue;
            SCOPED_TRACE(e.path().string());
            const std::string text = slurp(e.path());
            json fast;
            ASSERT_TRUE(parseJsonFast(text, fast));
            EXPECT_TRUE(same(fast, json::parse(text)));
            ++files;
        }
    }
    // Without this the test would pass having compared nothing, if both folders were absent or
    // empty.
    EXPECT_GT(files, 100);
}
