// moonwake-check from outside, over small content folders of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Result {
    int status;
    std::string out, err;
};

Result check(const std::string& content) {
    const std::string errFile = ::testing::TempDir() + "contentcheck-" + std::to_string(::getpid());
    const std::string cmd = std::string("'") + CONTENTCHECK_BINARY + "' --content '" + content +
                            "' 2>'" + errFile + "'";
    Result r{-1, {}, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) r.err.append(buf.data(), n);
        std::fclose(f);
    }
    std::remove(errFile.c_str());
    return r;
}

}  // namespace

// A sector with no planets would read as completed in the menu; one whose
// child is no planet marker would break the sector table. Both are refused
// with the file, the object and the reason; the good sector passes.
TEST(ContentCheck, SectorsWithoutPlanetsAreRefused) {
    const std::string dir = std::string(MOONWAKE_TEST_DATA) + "/sectors";
    const Result r = check(dir);
    EXPECT_EQ(r.status, 1);
    const std::string menu = dir + "/scenes/menu.json";
    EXPECT_EQ(r.err, menu +
                         ": error: SectorManager on \"Map/Sector 1\": no planets (a sector "
                         "needs its planet markers as children; an empty one reads as "
                         "completed)\n" +
                         menu +
                         ": error: SectorManager on \"Map/Sector 2\": child \"Label\" is "
                         "not a planet (it has no PlanetInMenu)\n");
    EXPECT_NE(r.out.find("with problems"), std::string::npos) << r.out;
}

// Numbers that would reach physics far out of range (Box2D asserts on them)
// and a template whose root name is not a text: the checker refuses each,
// naming the file, the object and the field.
TEST(ContentCheck, NumbersPhysicsCannotTakeAreRefused) {
    const std::string dir = std::string(MOONWAKE_TEST_DATA) + "/numbers";
    const Result r = check(dir);
    EXPECT_EQ(r.status, 1);
    for (const std::string& line :
         {dir + "/scenes/far.json: error: object \"Rock\": \"position\"[0] must be a number from "
                "-1000000 to 1000000, got -1e+308",
          dir + "/scenes/far.json: error: object \"Giant\": \"scale\" must be a number from -1000 to "
                "1000, got 1e+20",
          dir + "/templates/Nameless.json: error: object at #: \"name\" must be a text, got 7"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_NE(r.out.find("2 files checked, 2 with problems"), std::string::npos) << r.out;
}
