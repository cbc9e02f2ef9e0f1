// The docs pages' example blocks are copies of files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"
#include "tools/docgen/DocExamples.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder with one example file and a refresh() that runs the generator on a page
// held in memory. Nothing is written back to a page: the result is the returned text plus the
// problems list.
class DocExamplesPage : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "examples");
        // The stream is a temporary, so the file is closed and complete by the end of this
        // statement, before a test reads it.
        std::ofstream(dir / "examples" / "a.json") << "{ \"format\": 1 }\n";
    }
    std::string refresh(const std::string& page) {
        // Cleared so that the problems a test counts come from its latest call only; one test
        // calls refresh() three times.
        problems.clear();
        return docgen::refreshExamples("docs/page.md", page, dir.string(), problems);
    }
    // A folder of each test's own: ctest runs the tests of this file in
    // parallel, and one rewriting a.json while another reads it made the
    // reader see an empty file.
    testsupport::TempFolder folder{"docgen-examples"};
    // Initialised from folder, so it must stay declared after it.
    const fs::path& dir = folder.path();
    std::vector<std::string> problems;
};

TEST_F(DocExamplesPage, AMarkedBlockShowsItsFileWhateverItHeldBefore) {
    const std::string page =
        "# Page\n\n<!-- example: examples/a.json -->\n```json\n{ \"old\": true }\n```\nafter\n";
    const std::string want =
        "# Page\n\n<!-- example: examples/a.json -->\n```json\n{ \"format\": 1 }\n```\nafter\n";
    EXPECT_EQ(refresh(page), want);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(refresh(want), want) << "a page that is up to date stays as it is";
}

TEST_F(DocExamplesPage, JsonThatIsNotAFileAndMarkersWithoutAFileAreReported) {
    // The json fence is on the second line of the page, hence page.md:2 below. The fence with no
    // language is not reported, which keeps the count at one.
    refresh("text\n```json\n{ }\n```\n```\nplain text is fine\n```\n");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("docs/page.md:2: a JSON example that is not a file", 0), 0u)
        << problems[0];

    const std::string page = "<!-- example: examples/gone.json -->\n```json\n{ }\n```\n";
    EXPECT_EQ(refresh(page), page) << "the block is kept when its file cannot be read";
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("docs/page.md:1: cannot read the example file examples/gone.json"),
              std::string::npos)
        << problems[0];

    refresh("<!-- example: examples/a.json -->\nno block here\n");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("is not followed by a ``` block"), std::string::npos) << problems[0];
}

}  // namespace
