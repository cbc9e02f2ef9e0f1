// The content layout: what fits stays on its line, what does not breaks in
// one way only, and laying out a laid-out file changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/scene/JsonLayout.h"

namespace {

// A failed layout is recorded with its error text but does not end the test: whatever is in out is
// still returned and compared.
std::string laid(const std::string& text) {
    std::string out, error;
    EXPECT_TRUE(engine::layoutJson("t.json", text, out, error)) << error;
    return out;
}

}  // namespace

TEST(JsonLayout, ShortValuesStayOnOneLineLongOnesBreakTheOneWay) {
    const std::string longName(90, 'n');
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"scalars and short arrays", R"({"a":1,"b":[1.5,2,-3],"c":"x","d":true,"e":null,"f":[],"g":{}})",
         "{ \"a\": 1, \"b\": [1.5, 2, -3], \"c\": \"x\", \"d\": true, \"e\": null, \"f\": [], \"g\": {} }\n"},
        {"members keep the file's order", R"({"z":1,"a":2})", "{ \"z\": 1, \"a\": 2 }\n"},
        {"an array of objects on one line has spaces inside", R"({"c":[{"t":"A"},{"t":"B"}]})",
         "{ \"c\": [ { \"t\": \"A\" }, { \"t\": \"B\" } ] }\n"},
        {"a long object packs members after its first, one array element a line",
         R"({"format":1,"objects":[{"name":")" + longName + R"(","position":[1,2]},{"name":"b"}]})",
         "{ \"format\": 1,\n  \"objects\": [\n    { \"name\": \"" + longName +
             "\",\n      \"position\": [1, 2] },\n    { \"name\": \"b\" }\n  ] }\n"},
        {"texts and floats are written back exactly", R"({"s":"é \"q\"","f":18.0,"g":1e-7})",
         "{ \"s\": \"é \\\"q\\\"\", \"f\": 18.0, \"g\": 1e-07 }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value of a float is kept, not its spelling: 1e-7 comes back as 1e-07.
        EXPECT_EQ(laid(c.in), c.out);
        EXPECT_EQ(laid(c.out), c.out) << "laid out twice";
        // Each expected text ends in a newline, so strchr finds an end for every line; a new case
        // must end in one too. The width is counted in bytes, not letters.
        for (const char* line = c.out.c_str(); *line;) {
            const char* end = strchr(line, '\n');
            EXPECT_LE(end - line, engine::kJsonLayoutWidth);
            line = end + 1;
        }
    }
}

TEST(JsonLayout, TextThatIsNotJsonIsAnErrorWithItsPlace) {
    std::string out, error;
    EXPECT_FALSE(engine::layoutJson("bad.json", "{ \"a\": [1, }", out, error));
    // With a start of 0, rfind can match at the very beginning alone, so this is a prefix check
    // that leaves the column open.
    EXPECT_EQ(error.rfind("bad.json:1:", 0), 0u) << error;
}
