#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <sstream>

#include "engine/store/Store.h"
#include "engine/store/StoreCommand.h"
#include "tests/engine/store/TempDir.h"

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

Outcome run(const TempDir& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = engine::runStoreCommand(args, dir.path(), out, err);
    return {code, out.str(), err.str()};
}

struct CommandCase {
    std::vector<std::string> args;
    int code;
    const char* out;  // exact
    const char* err;  // a part of it; "" = no error output at all
};

// Run in order against one save, so each row sees what the rows above did.
const CommandCase commandCases[] = {
    {{"list"}, 0, "", ""},
    {{"set", "cEP", "int", "12"}, 0, "", ""},
    {{"get", "cEP"}, 0, "12\n", ""},
    {{"set", "mV", "float", "0.1"}, 0, "", ""},
    {{"get", "mV"}, 0, "0.1\n", ""},
    {{"set", "low", "float", "-1e-38"}, 0, "", ""},
    {{"get", "low"}, 0, "-1e-38\n", ""},
    {{"set", "neg", "int", "-2147483648"}, 0, "", ""},
    {{"set", "cD", "string", "tab\there"}, 0, "", ""},
    {{"get", "cD"}, 0, "tab\there\n", ""},
    {{"list"},
     0,
     "cD\tstring\ttab\\there\n"
     "cEP\tint\t12\n"
     "low\tfloat\t-1e-38\n"
     "mV\tfloat\t0.1\n"
     "neg\tint\t-2147483648\n",
     ""},
    // Writing another type replaces the value.
    {{"set", "cEP", "string", ""}, 0, "", ""},
    {{"get", "cEP"}, 0, "\n", ""},
    {{"set", "cEP", "int", "13"}, 0, "", ""},
    // Malformed values change nothing.
    {{"set", "cEP", "int", "12x"}, 2, "", "\"12x\" is not a valid int"},
    {{"set", "cEP", "int", "2147483648"}, 2, "", "out of range"},
    {{"set", "cEP", "int", ""}, 2, "", "not a valid int"},
    {{"set", "cEP", "int", " 1"}, 2, "", "not a valid int"},
    {{"set", "cEP", "int", "1.0"}, 2, "", "not a valid int"},
    {{"set", "mV", "float", "1e39"}, 2, "", "out of range"},
    {{"set", "mV", "float", "0,5"}, 2, "", "not a valid float"},
    {{"set", "cEP", "double", "1"}, 2, "", "unknown type \"double\""},
    {{"get", "cEP"}, 0, "13\n", ""},
    {{"get", "mV"}, 0, "0.1\n", ""},
    // Missing keys and wrong command lines.
    {{"get", "nothing"}, 1, "", "no key \"nothing\""},
    {{"get", "CEP"}, 1, "", "no key \"CEP\""},
    {{"delete", "nothing"}, 1, "", "no key \"nothing\""},
    {{"get"}, 2, "", "get takes 1 argument, got 0"},
    {{"set", "cEP", "int"}, 2, "", "set takes 3 arguments, got 2"},
    {{"list", "extra"}, 2, "", "list takes 0 arguments, got 1"},
    {{"frobnicate"}, 2, "", "unknown subcommand \"frobnicate\""},
    {{}, 2, "", "usage: moonwake store"},
    // Deleting.
    {{"delete", "cD"}, 0, "", ""},
    {{"get", "cD"}, 1, "", "no key \"cD\""},
    {{"erase-all"}, 0, "", ""},
    {{"list"}, 0, "", ""},
};

TEST(StoreCommand, SubcommandsAndTheirErrors) {
    TempDir dir;
    for (const CommandCase& c : commandCases) {
        std::string line;
        for (const auto& a : c.args) line += " [" + a + "]";
        SCOPED_TRACE("moonwake store" + line);
        Outcome r = run(dir, c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(StoreCommand, AMalformedCommandDoesNotCreateASave) {
    TempDir dir;
    run(dir, {"set", "a", "int", "x"});
    run(dir, {"get"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("save.db")));
}

TEST(StoreCommand, SaysWhenItMovedABrokenSaveAside) {
    TempDir dir;
    writeFile(dir.file("save.db"), "not a database, not even close");
    Outcome r = run(dir, {"list"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(dir.file("save.db.broken-")), std::string::npos) << r.err;
}

TEST(StoreCommand, ChangesReachTheFileAndTheGameReadsThem) {
    TempDir dir;
    ASSERT_EQ(run(dir, {"set", "levelTime12", "float", "3.4028235e+38"}).code, 0);
    ASSERT_EQ(run(dir, {"set", "planet12", "int", "1"}).code, 0);
    auto s = engine::Store::open(dir.path());
    EXPECT_EQ(s->getFloat("levelTime12"), 3.4028235e+38f);
    EXPECT_EQ(s->getInt("planet12"), 1);
}

// Shortest round-trip text for floats, and no locale in the way: a stream
// imbued with decimal commas and digit grouping must not change the output.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(StoreCommand, NumbersRoundTripWhateverTheLocale) {
    TempDir dir;
    const char* floats[] = {"0.1", "1e-45", "3.4028235e+38", "-0", "inf", "123456.79", "0.3"};
    std::locale commas(std::locale::classic(), new CommaNumbers);
    for (const char* f : floats) {
        SCOPED_TRACE(f);
        ASSERT_EQ(run(dir, {"set", "f", "float", f}).code, 0);
        std::ostringstream out, err;
        out.imbue(commas);
        ASSERT_EQ(engine::runStoreCommand({"get", "f"}, dir.path(), out, err), 0) << err.str();
        EXPECT_EQ(out.str(), std::string(f) + "\n");
    }
    ASSERT_EQ(run(dir, {"set", "i", "int", "1234567"}).code, 0);
    std::ostringstream out, err;
    out.imbue(commas);
    engine::runStoreCommand({"list"}, dir.path(), out, err);
    EXPECT_EQ(out.str(), "f\tfloat\t0.3\ni\tint\t1234567\n");
}

}  // namespace
