/*
 * Runs the store command in process against temporary folders and checks its exit code, its output
 * and its error text. Most tests go through run(), which captures both streams; the tables of
 * cases hold command lines and ways to spoil a save, and the tests loop over them. sql() and
 * FullDisk reach past the command to prepare states it would not produce itself. Tests of refused
 * commands also compare the folder or the stored value before and after, since a failure must
 * leave the save alone.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>

#include "engine/store/Store.h"
#include "engine/store/StoreCommand.h"
#include "tests/engine/store/FullDisk.h"
#include "tests/engine/store/TempDir.h"

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

// Each call opens the save anew through the command, so a value seen by a later call must have
// reached the file. The folder is the test's own; commands that need another folder call
// runStoreCommand directly.
Outcome run(const TempDir& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = engine::runStoreCommand(args, dir.path(), out, err);
    return {code, out.str(), err.str()};
}

struct CommandCase {
    std::vector<std::string> args;
    // The rows use 0 for success, also when listing an empty save, 1 for a key that is not there,
    // and 2 for a command line or value that is malformed.
    int code;
    const char* out;  // exact
    const char* err;  // a part of it; "" = no error output at all
};

// Run in order against one save, so each row sees what the rows above did.
const CommandCase commandCases[] = {
    {{"list"}, 0, "", "is empty"},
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
    {{"set", "mV", "float", "nan"}, 2, "", "\"nan\" is not a valid float (not a number"},
    {{"set", "mV", "float", "-NaN"}, 2, "", "not a valid float"},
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
    {{"list"}, 0, "", "is empty"},
};

// One folder serves the whole table, so the order of the rows matters: the get of "cEP" that
// expects 13 proves that the refused sets between it and the last good set changed nothing.
TEST(StoreCommand, SubcommandsAndTheirErrors) {
    TempDir dir;
    for (const CommandCase& c : commandCases) {
        std::string line;
        for (const auto& a : c.args) line += " [" + a + "]";
        SCOPED_TRACE("moonwake store" + line);
        Outcome r = run(dir, c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        // An empty expectation is checked for equality, because find("") matches any text and
        // would let an unexpected message through.
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

// The first command has a bad value and the second lacks its key. Both must be refused before the
// store is opened for writing, as opening it would create save.db.
TEST(StoreCommand, AMalformedCommandDoesNotCreateASave) {
    TempDir dir;
    run(dir, {"set", "a", "int", "x"});
    run(dir, {"get"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("save.db")));
}

// Moving the file aside does not count as a failure: the code stays 0 and the notice goes to the
// error stream, so a script reading the output sees nothing odd. The second command shows that the
// new value went into a working save.
TEST(StoreCommand, AWritingCommandSaysWhenItMovedABrokenSaveAside) {
    TempDir dir;
    writeFile(dir.file("save.db"), "not a database, not even close");
    Outcome r = run(dir, {"set", "cEP", "int", "1"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(dir.file("save.db.broken-")), std::string::npos) << r.err;
    EXPECT_EQ(run(dir, {"get", "cEP"}).out, "1\n");
}

// Changes the file behind the store's back. With keepWal the database switches to WAL mode and
// closes without a checkpoint, so the rows written by `text` stay in the -wal file instead of
// being folded into the main one.
void sql(const std::string& path, const char* text, bool keepWal = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (keepWal) {
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // sqlite3_free does nothing on null, so the success path needs no check.
    sqlite3_free(err);
    sqlite3_close(db);
}

// Later tests count on these values: "cEP" must still read 12 after a refused command, and both
// rows appear in the expected listing.
void makeSave(const TempDir& dir) {
    ASSERT_EQ(run(dir, {"set", "cEP", "int", "12"}).code, 0);
    ASSERT_EQ(run(dir, {"set", "LastRewardTime", "string", "2027-01-01T00:00:00"}).code, 0);
}

struct UnreadableCase {
    const char* name;
    void (*make)(const TempDir& dir);
    const char* says;  // a part of the error
};

// Each entry spoils a fresh folder in another way. They are built with plain file writes, raw SQL
// or a good save damaged afterwards, so the command meets them as it would find them on disk.
const UnreadableCase unreadableCases[] = {
    {"a text file", [](const TempDir& d) { writeFile(d.file("save.db"), "mV=0.5\ncEP=12\n"); },
     "not a usable save"},
    {"another program's database, with its WAL",
     [](const TempDir& d) {
         sql(d.file("save.db"), "CREATE TABLE notes(body); INSERT INTO notes VALUES('keep me');",
             true);
     },
     "not a Moonwake save"},
    {"a save with a damaged page",
     [](const TempDir& d) {
         makeSave(d);
         std::string bytes = readFile(d.file("save.db"));
         // Overwrites bytes 4104 to 4119, eight bytes into the second 4096-byte block. The file
         // header in the first block stays intact, so the file still looks like a save and the
         // damage shows only when its contents are read.
         bytes.replace(4096 + 8, 16, std::string(16, '\xff'));
         writeFile(d.file("save.db"), bytes);
     },
     "not a usable save"},
    {"a save from a newer build",
     [](const TempDir& d) {
         makeSave(d);
         // Only the layout number is raised; the rows are still in the form this build writes, so
         // the refusal must come from the number alone.
         sql(d.file("save.db"), "PRAGMA user_version = 2;");
     },
     "newer Moonwake"},
    {"a WAL without its database",
     [](const TempDir& d) { writeFile(d.file("save.db-wal"), std::string(4000, 'w')); },
     "save.db-wal without"},
};

TEST(StoreCommand, ReadingReportsAnUnreadableSaveAndChangesNothing) {
    for (const UnreadableCase& c : unreadableCases) {
        TempDir dir;
        c.make(dir);
        // Taken after the case is made and before any command, so that leftovers such as a -wal
        // file are part of what must stay the same.
        const auto before = folderContents(dir.path());
        for (std::vector<std::string> args :
             {std::vector<std::string>{"list"}, std::vector<std::string>{"get", "cEP"}}) {
            SCOPED_TRACE(std::string(c.name) + ": " + args[0]);
            Outcome r = run(dir, args);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find(dir.file("save.db")), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            // Compares names and contents, so a file moved aside, a new -shm or a WAL folded into
            // the database would all be noticed.
            EXPECT_TRUE(folderContents(dir.path()) == before) << "the folder changed";
        }
    }
}

// The folder itself does not exist. Listing treats that as an empty save and succeeds, while get
// fails for want of the key; neither may create the folder.
TEST(StoreCommand, ReadingAMissingSaveCreatesNothing) {
    TempDir dir;
    const std::string data = dir.file("nothing yet");
    std::ostringstream out, err;
    EXPECT_EQ(engine::runStoreCommand({"list"}, data, out, err), 0);
    EXPECT_NE(err.str().find("is empty"), std::string::npos) << err.str();
    EXPECT_EQ(engine::runStoreCommand({"get", "cEP"}, data, out, err), 1);
    EXPECT_FALSE(std::filesystem::exists(data));
}

// A folder that cannot take the change: the command fails, says where and
// why, and the save keeps what it had.
struct UnwritableCase {
    const char* name;
    // The data folder to use, made unwritable; `undo` puts it right again.
    std::string (*make)(const TempDir& dir, std::function<void()>& undo);
    const char* says;
};

const UnwritableCase unwritableCases[] = {
    {"the data folder is a file",
     [](const TempDir& d, std::function<void()>&) {
         writeFile(d.file("plain"), "a file");
         return d.file("plain");
     },
     "is not a folder"},
    {"the data folder cannot be created",
     [](const TempDir& d, std::function<void()>&) {
         writeFile(d.file("plain"), "a file");
         // The parent of this path is an ordinary file, so no permission, not even root's, would
         // let the folder be created.
         return d.file("plain") + "/moonwake";
     },
     "cannot create the data folder"},
    {"a read-only data folder",
     [](const TempDir& d, std::function<void()>& undo) {
         makeSave(d);
         // Read and execute let the files be found and opened, but no entry can be added, removed
         // or renamed, which SQLite needs for its journal or WAL.
         std::filesystem::permissions(
             d.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         // The path is captured by value, as undo runs after this function has returned.
         undo = [p = d.path()] {
             std::filesystem::permissions(p, std::filesystem::perms::owner_all);
         };
         return d.path();
     },
     "is read-only"},
    {"a read-only save",
     [](const TempDir& d, std::function<void()>& undo) {
         makeSave(d);
         std::filesystem::permissions(d.file("save.db"), std::filesystem::perms::owner_read);
         undo = [p = d.file("save.db")] {
             std::filesystem::permissions(p, std::filesystem::perms::owner_all);
         };
         return d.path();
     },
     "is read-only"},
    {"a full disk when the save is created",
     [](const TempDir& d, std::function<void()>& undo) {
         // std::function needs a target that can be copied and FullDisk cannot be, so a shared_ptr
         // carries it. The layer stays installed until undo drops the last reference.
         auto disk = std::make_shared<FullDisk>();
         disk->setFull(true);
         undo = [disk]() mutable { disk.reset(); };
         return d.file("new");
     },
     "full"},
    {"a save another program keeps locked",
     [](const TempDir& d, std::function<void()>& undo) {
         makeSave(d);
         sqlite3* db = nullptr;
         sqlite3_open(d.file("save.db").c_str(), &db);
         // IMMEDIATE takes the write lock at once, without any change having been made, and the
         // open connection holds it until undo closes it.
         sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         undo = [db] { sqlite3_close(db); };  // rolls back
         return d.path();
     },
     "locked"},
};

// Each command gets a folder and an obstacle of its own, so a failure of one cannot hide behind
// the state left by another. The error must name the data folder as well as the reason.
TEST(StoreCommand, WritingFailsWhenTheFolderCannotTakeTheChange) {
    for (const UnwritableCase& c : unwritableCases) {
        for (std::vector<std::string> args :
             {std::vector<std::string>{"set", "cEP", "int", "99"},
              std::vector<std::string>{"delete", "cEP"}, std::vector<std::string>{"erase-all"}}) {
            SCOPED_TRACE(std::string(c.name) + ": " + args[0]);
            TempDir dir;
            std::function<void()> undo;
            const std::string data = c.make(dir, undo);
            std::ostringstream out, err;
            EXPECT_EQ(engine::runStoreCommand(args, data, out, err), 1);
            EXPECT_NE(err.str().find(data), std::string::npos) << err.str();
            EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
            // Has to come before the read below: until then the save may be locked or its folder
            // closed to writing, and the full-disk layer is still the default.
            if (undo) undo();
            // Cases that use a plain file or a folder called "new" have no save here. In the
            // others "cEP" must still be 12, not the 99 of the set and not gone after delete or
            // erase-all.
            if (std::filesystem::exists(dir.file("save.db"))) {
                EXPECT_EQ(run(dir, {"get", "cEP"}).out, "12\n");
            }
        }
    }
}

// Unlike a broken file, a save of a newer layout may not be moved aside to make room for a fresh
// one, since a newer build can still use it. All three writing commands must therefore fail and
// leave the folder alone.
TEST(StoreCommand, WritingLeavesASaveFromANewerBuildAsItIs) {
    TempDir dir;
    makeSave(dir);
    sql(dir.file("save.db"), "PRAGMA user_version = 2;");
    const auto before = folderContents(dir.path());
    for (std::vector<std::string> args :
         {std::vector<std::string>{"set", "cEP", "int", "99"},
          std::vector<std::string>{"delete", "cEP"}, std::vector<std::string>{"erase-all"}}) {
        SCOPED_TRACE(args[0]);
        Outcome r = run(dir, args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("newer Moonwake (save layout 2"), std::string::npos) << r.err;
        EXPECT_TRUE(folderContents(dir.path()) == before) << "the folder changed";
    }
}

TEST(StoreCommand, ListShowsWhatAHandEditedRowReallyHolds) {
    TempDir dir;
    makeSave(dir);
    // The rows disagree with their own type column in different ways: text and a too large number
    // under type 0, a blob under 2, and a type 7 that the store does not know. 5000000000 is above
    // the int limit of 2147483647, so it is listed as "integer" and not as "int".
    sql(dir.file("save.db"),
        "INSERT INTO entries VALUES('asText', 0, 'twelve');"
        "INSERT INTO entries VALUES('big', 0, 5000000000);"
        "INSERT INTO entries VALUES('bytes', 2, x'00ff');"
        "INSERT INTO entries VALUES('odd', 7, 1.5);");
    Outcome r = run(dir, {"list"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "LastRewardTime\tstring\t2027-01-01T00:00:00\n"
              "asText\tstring\ttwelve\n"
              "big\tinteger\t5000000000\n"
              "bytes\tblob\t00ff\n"
              "cEP\tint\t12\n"
              "odd\tfloat\t1.5\n");
    EXPECT_NE(r.err.find("\"asText\" is recorded as int but holds a string"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("\"odd\" is recorded as 7 but holds a float"), std::string::npos) << r.err;
    // The sound row must draw no complaint, so warnings stay tied to the rows that need them.
    EXPECT_EQ(r.err.find("cEP"), std::string::npos) << r.err;

    // A single get refuses what list merely warns about, because its output would pass for a value
    // of the recorded type. Delete still works, which gives the user a way to remove such a row.
    Outcome get = run(dir, {"get", "asText"});
    EXPECT_EQ(get.code, 1);
    EXPECT_NE(get.err.find("\"asText\" is recorded as int but holds a string"), std::string::npos)
        << get.err;
    EXPECT_EQ(run(dir, {"delete", "asText"}).code, 0);
    EXPECT_EQ(run(dir, {"list"}).out.find("asText"), std::string::npos);
}

TEST(StoreCommand, ChangesReachTheFileAndTheGameReadsThem) {
    TempDir dir;
    ASSERT_EQ(run(dir, {"set", "levelTime12", "float", "3.4028235e+38"}).code, 0);
    ASSERT_EQ(run(dir, {"set", "planet12", "int", "1"}).code, 0);
    auto s = engine::Store::open(dir.path());
    // The text is the largest finite float; it has to come back as exactly that value through the
    // store the game uses, not as infinity.
    EXPECT_EQ(s->getFloat("levelTime12"), 3.4028235e+38f);
    EXPECT_EQ(s->getInt("planet12"), 1);
}

// Shortest round-trip text for floats, and no locale in the way: a stream
// imbued with decimal commas and digit grouping must not change the output.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds group sizes as character codes, so "\3" means groups of three: a plain
    // stream insertion would print 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// Each text is stored and must come back letter for letter. "1e-45" is the smallest subnormal and
// "-0" keeps its sign, while "123456.79" would turn into "123.456,79" if the command let the
// stream format it.
TEST(StoreCommand, NumbersRoundTripWhateverTheLocale) {
    TempDir dir;
    const char* floats[] = {"0.1", "1e-45", "3.4028235e+38", "-0", "inf", "123456.79", "0.3"};
    // The locale takes ownership of the facet and deletes it, so there is no matching delete here.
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
    // The loop wrote every number to the same key, so only its last value, 0.3, is listed.
    EXPECT_EQ(out.str(), "f\tfloat\t0.3\ni\tint\t1234567\n");
}

}  // namespace
