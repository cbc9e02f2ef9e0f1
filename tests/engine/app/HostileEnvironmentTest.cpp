// The executable started where players' machines differ from ours: other
// locales, no HOME, a data folder it may not write, a full disk. Each run
// must start, say what a player needs to know (once), and write numbers the
// way the player's locale does, without reading the game's own files any
// differently.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::quote;
using testsupport::Result;
using testsupport::shell;

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The texts on screen that hold a decimal number, by object path.
void decimalTexts(const nlohmann::json& o, const std::string& path,
                  std::vector<std::pair<std::string, std::string>>& out) {
    const std::string here = path + "/" + o.value("name", "");
    for (const auto& c : o.value("components", nlohmann::json::array())) {
        if (c.value("type", "") != "Text") continue;
        const std::string t = c["fields"].value("text", "");
        if (std::regex_search(t, std::regex(R"(\d[.,]\d)"))) out.emplace_back(here, t);
    }
    for (const auto& ch : o.value("children", nlohmann::json::array())) decimalTexts(ch, here, out);
}

class HostileEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(dir, fs::perms::all);  // a player without a passwd entry works here too
    }

    // Level 1 played to its end by its kept solution: the clock and the
    // completion screen show the level's time.
    std::string levelRun(const std::string& data, const std::string& dump) const {
        return quote(MOONWAKE_BINARY) + " --headless --scene 2 --frames 400 --input " +
               quote(fs::path(MOONWAKE_CONTENT_DIR) / "scenes" / "level_01.input") + " --dump " +
               quote(dump) + (data.empty() ? "" : " --data-dir " + quote(data));
    }
    // The menu on a save without its first-visit mark: it writes one.
    std::string menuRun(const std::string& data) const {
        return quote(MOONWAKE_BINARY) + " --headless --scene 1 --frames 30" +
               (data.empty() ? "" : " --data-dir " + quote(data));
    }
    std::string store(const std::string& args, const std::string& data) const {
        return quote(MOONWAKE_BINARY) + " store " + args + " --data-dir " + quote(data);
    }
    testsupport::TempFolder folder{"moonwake-env"};
    const fs::path& dir = folder.path();
};

// A comma-decimal locale needs its data: made here when the system has
// none, as a player's system has it.
std::string germanLocale(const fs::path& dir) {
    if (shell("locale -a | grep -qix 'de_DE.utf8'").status == 0) return "";
    const fs::path loc = dir / "locales";
    fs::create_directories(loc);
    Result r = shell("localedef -i de_DE -f UTF-8 " + quote(loc / "de_DE.UTF-8"));
    if (!fs::exists(loc / "de_DE.UTF-8")) return "#" + r.output;
    return "LOCPATH=" + quote(loc.string()) + " ";
}

// Locales: the game's texts use the locale's decimal separator and nothing
// else changes: the same play leaves the same scene, number for number.
TEST_F(HostileEnvironment, EveryLocaleStartsAndWritesItsOwnNumbers) {
    const std::string german = germanLocale(dir);
    ASSERT_NE(german.rfind("#", 0), 0u) << "cannot make the de_DE.UTF-8 locale: " << german;
    struct Case {
        const char* name;
        std::string env;
        char separator;
    };
    const Case cases[] = {
        {"C", "LC_ALL=C", '.'},
        {"comma-decimal", german + "LC_ALL=de_DE.UTF-8", ','},
        {"comma-decimal by LANG alone", german + "LANG=de_DE.UTF-8", ','},
        {"unknown locale", "LC_ALL=xx_YY.UTF-8", '.'},
        {"a malformed name", "LC_ALL='@@@'", '.'},
        {"LC_ALL over LANG", german + "LANG=de_DE.UTF-8 LC_ALL=en_US.UTF-8", '.'},
    };
    nlohmann::json reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir / c.name, dump = dir / (std::string(c.name) + ".json");
        Result r = shell("env -u LC_ALL -u LC_NUMERIC -u LANG " + c.env + " " +
                         levelRun(data.string(), dump.string()));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "") << "a start with nothing to report is silent";
        std::ifstream in(dump);
        nlohmann::json j = nlohmann::json::parse(in);
        std::vector<std::pair<std::string, std::string>> texts;
        for (const auto& o : j["objects"]) decimalTexts(o, "", texts);
        ASSERT_GE(texts.size(), 2u) << "the clock and the completion screen show the time";
        for (const auto& [path, text] : texts) {
            EXPECT_NE(text.find(c.separator), std::string::npos) << path << ": " << text;
            EXPECT_EQ(text.find(c.separator == '.' ? ',' : '.'), std::string::npos)
                << path << ": " << text;
        }
        // Apart from those texts, the scene is the one every other locale
        // leaves: the level was read and played the same.
        std::string same = j.dump();
        for (const auto& [path, text] : texts) {
            std::string dotted = text;
            for (char& ch : dotted)
                if (ch == ',') ch = '.';
            const std::string quoted = '"' + text + '"';
            for (auto at = same.find(quoted); at != std::string::npos;
                 at = same.find(quoted, at + quoted.size()))
                same.replace(at + 1, text.size(), dotted);
        }
        if (reference.is_null())
            reference = nlohmann::json::parse(same);
        else
            EXPECT_TRUE(nlohmann::json::parse(same) == reference)
                << "the scene differs beyond its numbers";
    }
}

// Runs commands as a user the password database does not know, as a
// service account or a container's user can be: root is needed to become
// one, and the build must be readable by it.
std::string stranger() {
    if (geteuid() != 0 || shell("command -v setpriv").status != 0) return "";
    const std::string as = "setpriv --reuid=54321 --regid=54321 --clear-groups ";
    if (shell(as + quote(MOONWAKE_BINARY) + " --version").status != 0) return "";
    // Starting the program is not enough: a build in a private folder (a
    // fresh clone in mktemp -d, say) can still be run by path on some
    // kernels while its content cannot be read by that user.
    const fs::path settings = fs::path(MOONWAKE_CONTENT_DIR) / "settings.json";
    if (shell(as + "test -r " + quote(settings.string())).status != 0) return "";
    if (shell(as + "test -r " + quote(MOONWAKE_GENERATED_DIR)).status != 0) return "";
    return as;
}

// No HOME: the data folder comes from the password database, and for a
// user without an entry there, is .moonwake in the folder the game is
// started from, named in full; the game saves there. Where that folder
// cannot be written either, it plays without saving and says so.
TEST_F(HostileEnvironment, WithoutHomeTheSaveGoesToAFolderThatExists) {
    const std::string as = stranger();
    if (as.empty()) GTEST_SKIP() << "needs root, and a build another user can read, to run as a user without a passwd entry";
    const std::string noHome = "env -u HOME -u XDG_DATA_HOME -u MOONWAKE_DATA_DIR ";

    Result r = shell("cd " + quote(dir.string()) + " && " + noHome + as + menuRun(""));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(fs::exists(dir / ".moonwake" / "save.db"));
    Result get = shell("cd " + quote(dir.string()) + " && " + noHome + as + quote(MOONWAKE_BINARY) +
                       " store get gHBS");
    EXPECT_EQ(get.output, "1\n") << "the first visit was saved";

    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                                fs::perms::group_exec | fs::perms::others_exec);
    r = shell("cd " + quote(locked.string()) + " && " + noHome + as + menuRun(""));
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string folder = (locked / ".moonwake").string();
    EXPECT_EQ(count(r.output, "cannot open the log file " + folder + "/moonwake.log"), 1u)
        << r.output;
    EXPECT_EQ(count(r.output, "cannot create the data folder " + folder), 1u) << r.output;
    EXPECT_EQ(count(r.output, "progress is kept in memory only"), 1u) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 2) << r.output;
}

// A data folder the game may read but not write: the saved progress is
// played, the run says once that nothing is saved (and that it keeps no
// log there), and the folder is left as it was. Root may write anywhere, so
// as root the game runs as another user.
TEST_F(HostileEnvironment, AReadOnlyDataFolderIsPlayedWithoutSaving) {
    const std::string as = geteuid() == 0 ? stranger() : "";
    if (geteuid() == 0 && as.empty()) GTEST_SKIP() << "root cannot run the game as another user (or the build is private to root)";
    const fs::path data = dir / "data";
    ASSERT_EQ(shell(store("set cEP int 77", data.string())).status, 0);
    fs::remove(data / "moonwake.log");
    const auto readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(data / "save.db", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::others_read);
    fs::permissions(data, readable);
    Result r = shell(as + menuRun(data.string()));
    Result level = shell(as + levelRun(data.string(), (dir / "dump.json").string()));
    Result get = shell(as + store("get cEP", data.string()));
    fs::permissions(data, fs::perms::owner_all);
    const std::string why = "the data folder " + data.string() + " is read-only";
    for (const Result* run : {&r, &level}) {
        EXPECT_EQ(run->status, 0) << run->output;
        EXPECT_EQ(count(run->output, why), 1u) << run->output;
        EXPECT_EQ(count(run->output, "nothing will be saved"), 1u) << run->output;
        EXPECT_EQ(
            count(run->output, "cannot open the log file " + (data / "moonwake.log").string()), 1u)
            << run->output;
        EXPECT_EQ(std::count(run->output.begin(), run->output.end(), '\n'), 2) << run->output;
    }
    EXPECT_EQ(get.output, "77\n");
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(data)) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"save.db"}) << "nothing was added to the folder";
}

// A full disk, on a small file system of its own (a private mount
// namespace, where the machine allows one): the game starts on the saved
// progress, says once that nothing will be saved, and the save still holds
// it afterwards.
TEST_F(HostileEnvironment, AFullDiskIsReportedOnceAndLosesNothing) {
    const fs::path disk = dir / "disk", data = disk / "data";
    fs::create_directories(disk);
    const std::string unshare = geteuid() == 0 ? "unshare -m" : "unshare -rm";
    if (shell(unshare + " true").status != 0) GTEST_SKIP() << "no private mount namespace here";
    const std::string script = "set -e; mount -t tmpfs -o size=1m tmpfs " + quote(disk.string()) +
                               "; " + store("set cEP int 12", data.string()) + " >/dev/null; " +
                               "dd if=/dev/zero of=" + quote((disk / "fill").string()) +
                               " bs=4k 2>/dev/null || true; " + "echo ---; " +
                               menuRun(data.string()) + " || echo status $?; echo ---; " +
                               store("get cEP", data.string()) + "; ls " + quote(data.string());
    Result r = shell(unshare + " sh -c " + quote(script));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto first = r.output.find("---\n"), second = r.output.find("---\n", first + 4);
    ASSERT_NE(second, std::string::npos) << r.output;
    const std::string game = r.output.substr(first + 4, second - first - 4);
    const std::string after = r.output.substr(second + 4);
    EXPECT_EQ(game.find("status"), std::string::npos) << game;
    EXPECT_EQ(count(game, "No space left on device"), 1u) << game;
    EXPECT_EQ(count(game, "nothing will be saved"), 1u) << game;
    EXPECT_EQ(std::count(game.begin(), game.end(), '\n'), 1) << game;
    EXPECT_EQ(after.rfind("12\n", 0), 0u) << "the saved progress is still there: " << after;
    EXPECT_EQ(after.find("broken"), std::string::npos) << "nothing was moved aside: " << after;
}

}  // namespace
