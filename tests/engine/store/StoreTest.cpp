/*
 * Checks the save store from plain reads and writes up to killed processes, damaged files,
 * read-only folders and full disks. Most tests prepare a folder, open a Store on it, change
 * values, flush, and then open it again through reopen(), which also insists that the open had
 * nothing to report. Tables of cases build the broken and unwritable folders, and forked children
 * that report through pipes stand in for processes that die or compete. LogLines catches the log
 * while a test looks at how often the player is told something.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/store/Store.h"
#include "engine/store/StoreCommand.h"
#include "tests/engine/store/FullDisk.h"
#include "tests/engine/store/TempDir.h"

namespace fs = std::filesystem;
using engine::Store;
using Type = Store::Type;
using Value = Store::Value;

namespace {

// Any message from open counts as a failure here, so each use also proves that the save was in
// order and nothing was moved aside. Tests that expect a message call Store::open themselves.
std::unique_ptr<Store> reopen(const std::string& dir) {
    std::string message;
    auto s = Store::open(dir, &message);
    EXPECT_EQ(message, "") << "reopening " << dir;
    return s;
}
std::unique_ptr<Store> reopen(const TempDir& dir) { return reopen(dir.path()); }

// Equal values of equal type; floats compare by bits (so -0 differs from 0)
// and every NaN equals every NaN.
bool same(const Value& a, const Value& b) {
    // Different alternatives are never equal, so an int 0 does not pass for a float 0.0.
    if (a.index() != b.index()) return false;
    if (a.index() != static_cast<std::size_t>(Type::Float)) return a == b;
    float x = std::get<float>(a), y = std::get<float>(b);
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    // Compares the bytes because == calls 0.0 and -0.0 equal, which would hide a lost sign.
    return std::memcmp(&x, &y, sizeof x) == 0;
}

std::string show(const Value& v) {
    switch (static_cast<Type>(v.index())) {
        case Type::Int:
            return "int " + std::to_string(std::get<std::int32_t>(v));
        case Type::Float: {
            char buf[64];
            // Hexadecimal notation shows the float exactly, so two values that differ in their
            // last bit do not print alike in a failure message.
            std::snprintf(buf, sizeof buf, "float %a", static_cast<double>(std::get<float>(v)));
            return buf;
        }
        case Type::String:
            return "string \"" + std::get<std::string>(v) + "\"";
    }
    return "?";
}

// ---- reading what was written, and what was never written

struct ReadCase {
    const char* name;
    const char* key;
    std::optional<Value> written;  // nothing: the key is never written
    Value expected;                // also says which getter reads it
    std::optional<Value> def;      // nothing: the getter's own default
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// All rows share one store, so a key is written by one row at most, and "nothing" and "I.MAX" by
// none. The rows that read a key with another type expect the default, although the key exists.
// The text with a NUL passes its length, as a string built from the bare literal would end at the
// NUL.
const ReadCase readCases[] = {
    {"largest int", "i.max", Value(INT32_MAX), Value(INT32_MAX), {}},
    {"smallest int", "i.min", Value(INT32_MIN), Value(INT32_MIN), {}},
    {"float keeps its bits", "f.tenth", Value(0.1f), Value(0.1f), {}},
    {"negative zero", "f.negzero", Value(-0.0f), Value(-0.0f), {}},
    {"infinity", "f.inf", Value(-kInf), Value(-kInf), {}},
    {"largest float", "f.max", Value(FLT_MAX), Value(FLT_MAX), {}},
    {"smallest subnormal", "f.denorm", Value(FLT_TRUE_MIN), Value(FLT_TRUE_MIN), {}},
    {"NaN stays NaN", "f.nan", Value(kNaN), Value(kNaN), {}},
    {"text with UTF-8, tab and NUL",
     "s.odd",
     Value(std::string("Mond\xC3\xA9\t\0x", 8)),
     Value(std::string("Mond\xC3\xA9\t\0x", 8)),
     {}},
    {"empty text is a value", "s.empty", Value(std::string()), Value(std::string()),
     Value(std::string("default"))},
    {"missing int reads 0", "nothing", {}, Value(0), {}},
    {"missing float reads 0.0", "nothing", {}, Value(0.0f), {}},
    {"missing text reads empty", "nothing", {}, Value(std::string()), {}},
    {"missing int reads the caller's default", "nothing", {}, Value(7), Value(7)},
    {"missing float reads the caller's default", "nothing", {}, Value(0.5f), Value(0.5f)},
    {"missing text reads the caller's default",
     "nothing",
     {},
     Value(std::string("d")),
     Value(std::string("d"))},
    {"int read as float is missing", "i.five", Value(5), Value(2.5f), Value(2.5f)},
    {"float read as int is missing", "f.one", Value(1.0f), Value(0), {}},
    {"text read as int is missing", "s.twelve", Value(std::string("12")), Value(-1), Value(-1)},
    {"int read as text is missing", "i.six", Value(6), Value(std::string()), {}},
    {"keys are case-sensitive", "I.MAX", {}, Value(0), {}},
};

// The enumerators of Type follow the order of the variant's alternatives, so the index of the
// expected value picks the getter. Without a default in the row the getter is called with the key
// alone, which tests its built-in default too.
Value readCase(const Store& s, const ReadCase& c) {
    switch (static_cast<Type>(c.expected.index())) {
        case Type::Int:
            return c.def ? s.getInt(c.key, std::get<std::int32_t>(*c.def)) : s.getInt(c.key);
        case Type::Float:
            return c.def ? s.getFloat(c.key, std::get<float>(*c.def)) : s.getFloat(c.key);
        case Type::String:
            return c.def ? s.getString(c.key, std::get<std::string>(*c.def)) : s.getString(c.key);
    }
    return {};
}

void expectReads(const Store& s, const char* phase) {
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(std::string(phase) + ": " + c.name);
        Value got = readCase(s, c);
        EXPECT_TRUE(same(got, c.expected))
            << "got " << show(got) << ", expected " << show(c.expected);
        // has() looks at the key and not at its type: "i.five" read as a float gives the default
        // 2.5, yet the key is there.
        EXPECT_EQ(s.has(c.key), c.written.has_value());
    }
}

// The same expectations are checked at four points: with the writes still uncommitted, after the
// flush, from a new connection, and in a store without a file. A difference between them shows
// where a value was changed on its way.
TEST(Store, ReadsBackEachTypeAndDefaultsForMissingKeys) {
    TempDir dir;
    {
        auto s = reopen(dir);
        for (const ReadCase& c : readCases) {
            if (c.written) s->set(c.key, *c.written);
        }
        expectReads(*s, "before the flush");
        EXPECT_TRUE(s->flush());
        expectReads(*s, "after the flush");
    }
    // The first store is closed by now, so these values can only come from the file.
    expectReads(*reopen(dir), "after reopening");

    auto mem = Store::openInMemory();
    for (const ReadCase& c : readCases) {
        if (c.written) mem->set(c.key, *c.written);
    }
    expectReads(*mem, "in memory");
}

// The old type must not linger beside the new one. Flushing between the first two writes makes the
// second replace a committed row; the float is checked before any flush.
TEST(Store, WritingAnotherTypeReplacesTheValue) {
    TempDir dir;
    {
        auto s = reopen(dir);
        s->setInt("k", 5);
        s->flush();
        s->setString("k", "five");
        s->flush();
    }
    auto s = reopen(dir);
    EXPECT_EQ(s->getInt("k", -1), -1);
    EXPECT_EQ(s->getString("k"), "five");
    s->setFloat("k", 1.5f);
    EXPECT_EQ(s->getFloat("k"), 1.5f);
    EXPECT_EQ(s->getString("k", "gone"), "gone");
    auto all = s->list();
    // One entry means the key was replaced, not stored once for each type.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type(), Type::Float);
}

TEST(Store, ListsEveryEntryInByteOrderOfKeys) {
    auto s = Store::openInMemory();
    s->setInt("planet2", 1);
    s->setString("b", "x");
    s->setFloat("A", 0.25f);
    s->setInt("planet10", 1);
    s->setInt("a", 3);
    s->setInt("Z_", 4);
    auto all = s->list();
    std::vector<std::string> keys;
    for (const auto& e : all) keys.push_back(e.key);
    // Plain byte order puts capitals before small letters, as 'Z' is 0x5A and 'a' is 0x61, and
    // compares digits as characters, so "planet10" comes before "planet2".
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "Z_", "a", "b", "planet10", "planet2"}));
    EXPECT_TRUE(same(all[0].value, Value(0.25f)));
    EXPECT_TRUE(same(all[3].value, Value(std::string("x"))));
    EXPECT_EQ(all[3].type(), Type::String);
}

TEST(Store, DeletesOneKeyOrAll) {
    TempDir dir;
    {
        auto s = reopen(dir);
        // One key is the beginning of the other, so a delete that matched by prefix would take
        // "LastReward" along with "LastRewardTime".
        s->setInt("LastReward", 3);
        s->setString("LastRewardTime", "2024-06-01T10:00:00");
        s->setFloat("mV", 0.8f);
        s->flush();
        EXPECT_TRUE(s->deleteKey("LastRewardTime"));
        // At this level a key that was never written is no error; the store command is stricter
        // and answers 1.
        EXPECT_TRUE(s->deleteKey("never written"));
        EXPECT_FALSE(s->has("LastRewardTime"));
        s->flush();
    }
    {
        auto s = reopen(dir);
        EXPECT_EQ(s->getString("LastRewardTime", "gone"), "gone");
        EXPECT_EQ(s->getInt("LastReward"), 3);
        // The erase operations of the game: read what is kept, erase all,
        // write it back, all in one frame.
        float volume = s->getFloat("mV");
        EXPECT_TRUE(s->deleteAll());
        EXPECT_TRUE(s->list().empty());
        // Written after deleteAll within the same uncommitted frame, so the later write has to
        // win: after reopening, this is the only key left.
        s->setFloat("mV", volume);
        s->flush();
    }
    auto s = reopen(dir);
    auto all = s->list();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "mV");
    EXPECT_EQ(s->getFloat("mV"), 0.8f);
}

// ---- flushing with the frame

TEST(Store, TheFrameLoopCommitsAFramesWritesAtItsEnd) {
    TempDir dir;
    auto s = reopen(dir);
    auto other = reopen(dir);  // a second connection sees only committed data
    engine::World world;
    world.addSystem<engine::StoreFlushSystem>();
    // The system was added without a store of its own, so it works on the global one set here.
    engine::setStore(s.get());

    EXPECT_FALSE(s->dirty());
    engine::store().setInt("cEP", 3);
    engine::store().setInt("noms", 2);
    EXPECT_TRUE(s->dirty());
    EXPECT_EQ(other->getInt("cEP"), 0);
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(s->dirty());
    EXPECT_EQ(other->getInt("cEP"), 3);
    EXPECT_EQ(other->getInt("noms"), 2);
    // The global must be cleared while the other tests still follow, so that none of them writes
    // into this test's store.
    engine::setStore(nullptr);
}

// The fallback is one lasting store: its "x" is hidden while another store is set and is still
// there, at the same address, when that one is taken away.
TEST(Store, WithoutAStoreSetComponentsGetAnInMemoryOne) {
    engine::setStore(nullptr);
    Store& fallback = engine::store();
    EXPECT_EQ(fallback.path(), ":memory:");
    fallback.setInt("x", 1);

    auto mine = Store::openInMemory();
    engine::setStore(mine.get());
    EXPECT_EQ(&engine::store(), mine.get());
    EXPECT_EQ(engine::store().getInt("x"), 0);

    engine::setStore(nullptr);
    EXPECT_EQ(&engine::store(), &fallback);
    EXPECT_EQ(engine::store().getInt("x"), 1);

    // A store that goes away while set leaves no dangling global behind.
    engine::setStore(mine.get());
    // The store is destroyed without a setStore(nullptr) first, so it has to withdraw itself from
    // the global.
    mine.reset();
    EXPECT_EQ(&engine::store(), &fallback);
}

// ---- surviving a killed process

struct Child {
    // Stays -1 when no child was made, which the tests check with c.pid > 0 before they read or
    // kill; kill with -1 would signal every process it may.
    pid_t pid = -1;
    int fd = -1;  // read end of the child's reports
};

// Runs `body` in a forked child that reports through the pipe it is given.
// The parent holds no SQLite connection across the fork.
Child spawn(const std::function<void(int fd)>& body) {
    // fds[0] is the end to read and fds[1] the end to write. Each side closes the one it does not
    // use.
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        // _exit leaves at once, without the exit handlers and buffered output the child inherited
        // from the test program.
        _exit(0);
    }
    // As long as the parent kept this end open, reading would never reach the end of the data
    // after the child's death.
    close(fds[1]);
    return {pid, fds[0]};
}

// SIGKILL cannot be caught, so no destructor, flush or close runs in the child. The check on the
// status catches a child that had already left through _exit because of an error of its own.
void killAndReap(const Child& c) {
    kill(c.pid, SIGKILL);
    int status = 0;
    waitpid(c.pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
}

TEST(Store, WritesSinceTheLastFlushAreLostTogetherWhenTheProcessDies) {
    TempDir dir;
    Child c = spawn([&](int fd) {
        auto s = Store::open(dir.path());
        s->setInt("kept", 1);
        s->setString("keptText", "x");
        s->flush();
        // This deletion is lost together with the writes after it, so the two earlier keys must
        // come back.
        s->deleteAll();
        s->setInt("lost", 2);
        // Big enough to spill out of SQLite's page cache into the WAL
        // before the commit.
        for (int i = 0; i < 3; ++i)
            s->setString("lostBig" + std::to_string(i), std::string(4 << 20, 'z'));
        char ready = 'r';
        if (write(fd, &ready, 1) != 1) _exit(2);
        // Holds the child in its open transaction until the kill, so the store's destructor never
        // gets to run.
        pause();
    });
    ASSERT_GT(c.pid, 0);
    char ready = 0;
    // Waits for the child's byte, which is sent once all its writes are made; killing earlier
    // would test less than intended.
    ASSERT_EQ(read(c.fd, &ready, 1), 1);
    killAndReap(c);
    close(c.fd);

    auto s = reopen(dir);
    EXPECT_EQ(s->getInt("kept"), 1);
    EXPECT_EQ(s->getString("keptText"), "x");
    EXPECT_FALSE(s->has("lost"));
    EXPECT_FALSE(s->has("lostBig0"));
    // Only "kept" and "keptText" remain. A single key more would mean that part of the unfinished
    // transaction got through.
    EXPECT_EQ(s->list().size(), 2u);
}

// "r<round>.<name>", or "r<round>.<name><n>" for n >= 0.
std::string roundKey(int round, const char* name, int n = -1) {
    std::string key = "r";
    key += std::to_string(round);
    key += '.';
    key += name;
    if (n >= 0) key += std::to_string(n);
    return key;
}

// What round `round` must hold if its last complete flush wrote `counter`:
// each flush i writes k<i % 10> = i, counter = i and text = "value i".
void expectRoundConsistent(const Store& s, int round, int counter) {
    SCOPED_TRACE("round " + std::to_string(round) + ", counter " + std::to_string(counter));
    EXPECT_EQ(s.getInt(roundKey(round, "counter")), counter);
    EXPECT_EQ(s.getString(roundKey(round, "text")),
              counter ? "value " + std::to_string(counter) : "");
    for (int j = 0; j < 10; ++j) {
        // The last i up to counter that ends in digit j. For counter 23 and j 5, (23 - 5) % 10 is
        // 8, so the key holds 15. For counter 3 and j 5, -2 % 10 is -2 in C++, the added 10 makes
        // it 8, and 3 - 8 = -5 says that the key was never written.
        int last = counter - ((counter - j) % 10 + 10) % 10;
        std::string key = roundKey(round, "k", j);
        if (last >= 1) {
            EXPECT_EQ(s.getInt(key), last) << key;
        } else {
            EXPECT_FALSE(s.has(key)) << key;
        }
    }
}

// Each round a child writes and flushes in an endless loop, reporting every flush, until it is
// killed after a random delay. The save must then open cleanly and hold one whole flush: no
// reported one missing and none by halves. Earlier rounds share the file, so their keys are
// checked again every time.
TEST(Store, EveryReportedFlushSurvivesKillsAtRandomMoments) {
    TempDir dir;
    // A fixed seed repeats the delays from run to run, though not the exact point the child has
    // reached by then.
    std::mt19937 rng(20240611);
    std::vector<int> finalCounters;
    const int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Child c = spawn([&](int fd) {
            auto s = Store::open(dir.path());
            for (std::int32_t i = 1;; ++i) {
                s->setInt(roundKey(round, "k", i % 10), i);
                s->setInt(roundKey(round, "counter"), i);
                s->setString(roundKey(round, "text"), "value " + std::to_string(i));
                if (!s->flush()) _exit(3);
                // Sent only after flush has returned true, so a number in the pipe is a promise
                // that this flush can be found in the file.
                if (write(fd, &i, sizeof i) != sizeof i) _exit(2);
            }
        });
        ASSERT_GT(c.pid, 0);
        // The first rounds kill while the child may still be creating or
        // opening the file; the later ones in the middle of its writes.
        std::int32_t reported = 0;
        if (round >= 3) {
            // The first report shows that the save exists and writing has begun, so the delay that
            // follows ends in the midst of flushes.
            ASSERT_EQ(read(c.fd, &reported, sizeof reported), (ssize_t)sizeof reported);
            usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
        } else {
            usleep(std::uniform_int_distribution<int>(0, 6000)(rng));
        }
        killAndReap(c);
        // The child is dead, so this takes what is still in the pipe and stops at its end; the
        // last number is the newest flush that was reported.
        for (std::int32_t n; read(c.fd, &n, sizeof n) == (ssize_t)sizeof n;) reported = n;
        close(c.fd);

        auto s = reopen(dir);  // a clean open: nothing moved aside
        std::int32_t counter = s->getInt(roundKey(round, "counter"));
        // The child may have flushed once more than it managed to report.
        EXPECT_GE(counter, reported);
        // If the kill falls between flush 41 and its report, the last number read is 40 while the
        // file holds 41. More than one ahead is impossible, as the child reports before it starts
        // the next.
        EXPECT_LE(counter, reported + 1);
        expectRoundConsistent(*s, round, counter);
        finalCounters.push_back(counter);
        for (int earlier = 0; earlier < round; ++earlier) {
            expectRoundConsistent(*s, earlier, finalCounters[earlier]);
        }
        // Later rounds use the same file and would only repeat the failure.
        if (HasFailure()) return;
    }
}

// ---- two processes creating the save at once

// What each child reports: a key it has written and seen acknowledged.
void report(int fd, const std::string& key) {
    // Key and line end go out in one write, so a reader never has to join two halves; the parent
    // splits the stream at the line ends.
    std::string line = key + "\n";
    if (write(fd, line.data(), line.size()) != (ssize_t)line.size()) _exit(2);
}

// Two children start together on a folder that does not exist yet and each writes three keys.
// Every key a child has reported must be in the save afterwards, and neither child may take the
// other's half-made file for a broken one. The three pairings take turns, so 30 rounds give each
// of them ten tries.
TEST(Store, TwoProcessesCreatingASaveAtOnceLoseNoAcknowledgedWrite) {
    enum Kind { Game, Command };
    const Kind pairs[][2] = {{Game, Command}, {Command, Command}, {Game, Game}};
    const int rounds = 30, writes = 3;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir base;
        // The folder is not made here, so creating it is part of the race.
        const std::string dir = base.file("data");
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<Child> children;
        for (int who = 0; who < 2; ++who) {
            Kind kind = pairs[round % 3][who];
            children.push_back(spawn([&, kind, who](int fd) {
                // The child inherits this end too; with its own copy open, the read below would
                // wait for ever.
                close(go[1]);
                char c;
                // Nothing is ever written to this pipe. The read returns 0 when the last writing
                // end is closed, which releases both children at the same moment.
                if (read(go[0], &c, 1) != 0) _exit(2);  // the parent closes it: both start
                std::string prefix = "p" + std::to_string(who) + ".";
                if (kind == Command) {
                    for (int i = 0; i < writes; ++i) {
                        std::ostringstream out, err;
                        std::string key = prefix + std::to_string(i);
                        // A command that fails under the race is allowed; only a key whose command
                        // returned 0 is claimed.
                        if (engine::runStoreCommand({"set", key, "int", "1"}, dir, out, err) == 0)
                            report(fd, key);
                    }
                } else {
                    std::string message;
                    auto s = Store::open(dir, &message, Store::Access::Game);
                    // A second game is told that it does not save.
                    if (!s->saving() &&
                        message.find("another Moonwake game is running") == std::string::npos)
                        _exit(4);
                    for (int i = 0; i < writes; ++i) {
                        std::string key = prefix + std::to_string(i);
                        s->setInt(key, 1);
                        // flush also returns true for a store that keeps its changes in memory
                        // only, so saving() has to agree before the key counts as written.
                        if (s->flush() && s->saving()) report(fd, key);
                    }
                }
            }));
        }
        // Done after both children exist, so that the first does not get a head start.
        close(go[0]);
        close(go[1]);
        std::vector<std::string> acknowledged;
        for (Child& c : children) {
            std::string all;
            char buf[256];
            // Reading goes on until the child has closed its end, so all its reports are in before
            // it is waited for.
            for (ssize_t n; (n = read(c.fd, buf, sizeof buf)) > 0;) all.append(buf, n);
            close(c.fd);
            int status = 0;
            waitpid(c.pid, &status, 0);
            // Any other code means the child gave up: 2 for trouble with a pipe, 4 for a game that
            // does not save and does not say why.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            std::istringstream lines(all);
            for (std::string k; std::getline(lines, k);) acknowledged.push_back(k);
        }
        auto s = Store::open(dir);
        for (const std::string& k : acknowledged) EXPECT_EQ(s->getInt(k), 1) << k;
        std::vector<std::string> aside;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("save.db.broken"))
                aside.push_back(e.path());
        EXPECT_TRUE(aside.empty()) << aside.size() << " files moved aside";
        if (HasFailure()) return;
    }
}

// ---- files that are not usable saves

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
}

// A SQLite file made with `sql`; in WAL mode the -wal and -shm stay behind.
void makeDatabase(const std::string& path, const char* sql, bool keepWal) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (keepWal) {
        exec(db, "PRAGMA journal_mode = WAL");
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    exec(db, sql);
    sqlite3_close(db);
}

// The same size and seed give the same bytes, so a test can produce the expected content again
// instead of keeping it.
std::string garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// A real save of several pages, closed so that it all lives in save.db.
void makeSave(const TempDir& dir) {
    auto s = Store::open(dir.path());
    // 300 values of 200 bytes are 60000 bytes, more than fourteen pages of 4096, so damage at the
    // fourth page or a cut after the third hits real data.
    for (int i = 0; i < 300; ++i) s->setString("planet" + std::to_string(i), std::string(200, 'p'));
    s->flush();
}

void overwrite(const std::string& path, std::size_t offset, const std::string& bytes) {
    // Opened for reading and writing together because an output stream alone would empty the file;
    // this way only the given bytes change and the length stays.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f << bytes;
}

struct BrokenCase {
    const char* name;
    void (*make)(const TempDir& dir);
};

// The cases range from files that are no database at all, through sound databases that are not
// saves, to real saves damaged afterwards. Each must be refused for a different reason, but the
// outcome the test expects is the same for all. Another test picks the third entry by its index,
// so new cases belong after it.
const BrokenCase brokenCases[] = {
    {"garbage bytes with garbage -wal and -shm",
     [](const TempDir& d) {
         writeFile(d.file("save.db"), garbage(8192, 1));
         writeFile(d.file("save.db-wal"), garbage(5000, 2));
         writeFile(d.file("save.db-shm"), garbage(32768, 3));
     }},
    {"a text file", [](const TempDir& d) { writeFile(d.file("save.db"), "mV=0.5\ncEP=12\n"); }},
    {"another program's database, with its WAL",
     [](const TempDir& d) {
         makeDatabase(d.file("save.db"),
                      "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me');", true);
     }},
    {"an entries table without our application id",
     [](const TempDir& d) {
         makeDatabase(d.file("save.db"),
                      "CREATE TABLE entries(key TEXT PRIMARY KEY, type INTEGER, value);", false);
     }},
    {"our application id with a layout no build writes",
     [](const TempDir& d) {
         makeDatabase(d.file("save.db"),
                      "PRAGMA application_id = 1299148654; PRAGMA user_version = -3;"
                      "CREATE TABLE entries(key TEXT PRIMARY KEY, type INTEGER, value);",
                      false);
     }},
    {"our header but no entries table",
     [](const TempDir& d) {
         makeDatabase(d.file("save.db"),
                      "PRAGMA application_id = 1299148654; PRAGMA user_version = 1;"
                      "CREATE TABLE other(x);",
                      false);
     }},
    {"a save with a damaged page",
     [](const TempDir& d) {
         makeSave(d);
         // Byte 12288 is the start of the fourth page. The header on the first page still names
         // the file as a save, so the damage is found only by looking further.
         overwrite(d.file("save.db"), 3 * 4096, std::string(16, '\xff'));
     }},
    // SQLite says "unsupported file format", an SQLITE_ERROR, for a schema
    // format number it does not know (found by the store's fuzz target).
    {"a save whose header names an unknown schema format",
     [](const TempDir& d) {
         makeSave(d);
         // The number is stored in four bytes with the highest first, so these make it 9. The
         // length is given because the text begins with NUL bytes.
         overwrite(d.file("save.db"), 44, std::string("\x00\x00\x00\x09", 4));
     }},
    {"a truncated save",
     [](const TempDir& d) {
         makeSave(d);
         // Leaves three whole pages, 12288 bytes, so the file ends on a page border but lacks most
         // of the pages the save was written with.
         fs::resize_file(d.file("save.db"), 3 * 4096);
     }},
    // A header whose file format write version (byte 18) is one SQLite
    // does not know: it reads, but refuses every write as if read-only
    // (found by the store's fuzz target).
    {"a header SQLite reads but never writes",
     [](const TempDir& d) {
         static const char bytes[] =
             "\x53\x51\x4c\x69\x74\x65\x20\x66\x6f\x72\x6d\x61\x74\x20\x33\x00"
             "\x10\x00\xf8\x01\x00\x40\x20\x20\x00\x00\x00\x04\x00\x00\x00\x02"
             "\x00\x01\x00\x60\x70\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
             "\xd7\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x15\x00\x00\x00\x00"
             "\x00\x00\x00\x00\x00\x00\x00\x00";
         // One less than the array, because sizeof also counts the NUL that ends the literal and
         // is not part of the file.
         writeFile(d.file("save.db"), std::string(bytes, sizeof bytes - 1));
     }},
    // Read-only, but not a save: it still goes aside.
    {"a text file without write permission",
     [](const TempDir& d) {
         writeFile(d.file("save.db"), "mV=0.5\n");
         // Renaming a file needs write permission on its folder and not on the file, so moving it
         // is still possible.
         fs::permissions(d.file("save.db"), fs::perms::owner_read);
     }},
};

std::vector<std::string> brokenNames(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        // Companion files share the prefix of the file they belong to; leaving them out makes the
        // count that of moved saves.
        bool side = n.size() > 4 && (n.ends_with("-wal") || n.ends_with("-shm"));
        if (n.starts_with("save.db.broken-") && !side) out.push_back(e.path().string());
    }
    // A directory is listed in no fixed order, so the names are sorted.
    std::sort(out.begin(), out.end());
    return out;
}
std::vector<std::string> brokenNames(const TempDir& dir) { return brokenNames(dir.path()); }

// For every broken file the old bytes must survive under a new name, together with the companions
// they had, while the player gets an empty save that works. The message has to give both the old
// place and the new one.
TEST(Store, MovesAnUnusableFileAsideWithItsWalAndStartsFresh) {
    for (const BrokenCase& c : brokenCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        // A failed ASSERT inside make leaves only that helper, so the test has to look for it here
        // before it goes on with a half-made case.
        if (HasFatalFailure()) return;
        const std::string path = dir.file("save.db");
        // Read before the store is opened, since afterwards the same path holds the fresh save.
        const std::string before = readFile(path);
        const bool hadWal = fs::exists(path + "-wal"), hadShm = fs::exists(path + "-shm");
        const std::string walBefore = hadWal ? readFile(path + "-wal") : "";

        std::string message;
        auto s = Store::open(dir.path(), &message);
        auto moved = brokenNames(dir);
        ASSERT_EQ(moved.size(), 1u) << message;
        const std::string& aside = moved[0];
        // The space matters: the new name begins with the old path, so without it the mention of
        // the moved file would satisfy this check as well.
        EXPECT_NE(message.find(path + " "), std::string::npos) << message;
        EXPECT_NE(message.find(aside), std::string::npos) << message;
        EXPECT_TRUE(readFile(aside) == before) << "the moved file differs from the original";
        EXPECT_EQ(fs::exists(aside + "-wal"), hadWal);
        EXPECT_EQ(fs::exists(aside + "-shm"), hadShm);
        if (hadWal) {
            EXPECT_TRUE(readFile(aside + "-wal") == walBefore);
        }

        EXPECT_EQ(s->path(), path);
        EXPECT_TRUE(s->list().empty());
        s->setInt("cEP", 4);
        s->flush();
        s.reset();
        // Opening again must neither complain nor move the fresh save in its turn, so the count
        // below is still one.
        EXPECT_EQ(reopen(dir)->getInt("cEP"), 4);
        EXPECT_EQ(brokenNames(dir).size(), 1u);
    }
}

TEST(Store, AMovedForeignDatabaseStillOpensWithItsData) {
    TempDir dir;
    // Guards the index, so a change in the order of the table fails here and not in some puzzling
    // way further down.
    ASSERT_STREQ(brokenCases[2].name, "another program's database, with its WAL");
    brokenCases[2].make(dir);
    Store::open(dir.path());
    auto moved = brokenNames(dir);
    ASSERT_EQ(moved.size(), 1u);
    sqlite3* db = nullptr;
    // The row was left in the WAL when the database was made, and SQLite looks for a WAL under the
    // main file's name plus "-wal". Reading "keep me" therefore shows that both were renamed to
    // match.
    ASSERT_EQ(sqlite3_open_v2(moved[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT body FROM notes", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "keep me");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Two different broken files are moved in quick succession, so a name made from the time alone
// could be the same for both. Two files with both contents must remain.
TEST(Store, NeverOverwritesAnEarlierMovedAsideFile) {
    TempDir dir;
    writeFile(dir.file("save.db"), garbage(4096, 10));
    Store::open(dir.path());
    writeFile(dir.file("save.db"), garbage(4096, 11));
    Store::open(dir.path());  // within the same second as the first
    auto moved = brokenNames(dir);
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents{readFile(moved[0]), readFile(moved[1])};
    // The order of the names need not be the order of the moves, so the contents are compared as
    // sorted lists.
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected{garbage(4096, 10), garbage(4096, 11)};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(contents == expected);
}

// A WAL left by a lost database must not be applied to a new save made under the same name, yet
// its bytes are kept.
TEST(Store, AWalWithoutItsDatabaseIsMovedAside) {
    TempDir dir;
    writeFile(dir.file("save.db-wal"), garbage(4000, 5));
    std::string message;
    auto s = Store::open(dir.path(), &message);
    auto moved = brokenNames(dir);
    // Only the WAL was there, so there is no moved main file; find its name.
    std::string aside;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename().string().starts_with("save.db.broken-")) aside = e.path().string();
    }
    ASSERT_FALSE(aside.empty()) << message;
    // brokenNames leaves out names ending in -wal, so an empty result means that no main file was
    // invented beside the moved WAL.
    EXPECT_TRUE(moved.empty());
    EXPECT_TRUE(readFile(aside) == garbage(4000, 5));
    EXPECT_NE(message.find(dir.file("save.db")), std::string::npos) << message;
    s->setInt("a", 1);
    s->flush();
    s.reset();
    EXPECT_EQ(reopen(dir)->getInt("a"), 1);
}

// SQLite accepts a file of zero bytes as an empty database, so the store fills it in place.
// reopen() would fail on any message about it.
TEST(Store, AnEmptyFileIsTakenAsAFreshSave) {
    TempDir dir;
    writeFile(dir.file("save.db"), "");
    auto s = reopen(dir);
    s->setInt("gHBS", 1);
    s->flush();
    s.reset();
    EXPECT_EQ(reopen(dir)->getInt("gHBS"), 1);
    EXPECT_TRUE(brokenNames(dir).empty());
}

TEST(Store, AnUnusableDirectoryFallsBackToMemoryAndSaysSo) {
    TempDir dir;
    writeFile(dir.file("plain"), "a file, not a directory");
    std::string message;
    // A folder below a plain file cannot be created, whatever the permissions. The store must
    // still be usable, with its values in memory, and the message must name the place that failed.
    auto s = Store::open(dir.file("plain") + "/moonwake", &message);
    EXPECT_EQ(s->path(), ":memory:");
    EXPECT_NE(message.find(dir.file("plain")), std::string::npos) << message;
    s->setInt("a", 1);
    EXPECT_EQ(s->getInt("a"), 1);
}

// The rows give the order of preference. The game's own variable is taken exactly as it stands,
// then XDG_DATA_HOME with "/moonwake/" added, then the usual place under HOME. An empty variable
// counts as unset, and a relative XDG path is passed over.
TEST(Store, DataDirComesFromTheEnvironment) {
    struct Env {
        const char* own;
        const char* xdg;
        const char* home;
        const char* expected;
    } const cases[] = {
        {"/d/own", "/d/xdg", "/home/u", "/d/own"},
        {nullptr, "/d/xdg", "/home/u", "/d/xdg/moonwake/"},
        {"", "relative/xdg", "/home/u", "/home/u/.local/share/moonwake/"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/moonwake/"},
    };
    // Copies the text, because a later setenv or unsetenv may invalidate the pointer getenv
    // returned. No value means unset, which is not the same as empty when it is put back.
    auto saved = [](const char* n) -> std::optional<std::string> {
        const char* v = getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* n, const std::optional<std::string>& v) {
        v ? setenv(n, v->c_str(), 1) : unsetenv(n);
    };
    auto own = saved("MOONWAKE_DATA_DIR"), xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (const Env& e : cases) {
        put("MOONWAKE_DATA_DIR", e.own ? std::optional<std::string>(e.own) : std::nullopt);
        put("XDG_DATA_HOME", e.xdg ? std::optional<std::string>(e.xdg) : std::nullopt);
        put("HOME", std::string(e.home));
        EXPECT_EQ(engine::defaultDataDir(), e.expected);
    }
    // The environment belongs to the whole process, so later tests would otherwise look for their
    // data in the last row's folders.
    put("MOONWAKE_DATA_DIR", own);
    put("XDG_DATA_HOME", xdg);
    put("HOME", home);
}

}  // namespace

namespace {

// Lines the store logs while the object lives.
class LogLines {
public:
    LogLines() {
        // The lambda holds this object's address, so the destructor has to take the listener away
        // again; the one that was there before is kept and put back.
        previous_ = engine::log::setListener(
            [this](engine::log::Level, std::string_view line) { lines.emplace_back(line); });
        // Keeps expected warnings out of the test output. The destructor turns the output on again
        // in any case, whatever the setting was before.
        engine::log::setStderrEnabled(false);
    }
    ~LogLines() {
        engine::log::setListener(previous_);
        engine::log::setStderrEnabled(true);
    }
    std::string all() const {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
    std::vector<std::string> lines;

private:
    engine::log::Listener previous_;
};

// A save with some progress, closed so that it all lives in save.db.
void makeProgress(const std::string& dir) {
    auto s = Store::open(dir);
    s->setInt("cEP", 12);
    s->setInt("planet2", 1);
    s->flush();
}

// Everything in the folder but the game's lock file.
std::set<std::pair<std::string, std::string>> saveFiles(const std::string& dir) {
    auto all = folderContents(dir);
    for (auto it = all.begin(); it != all.end();) {
        // erase returns the entry after the removed one, so the loop must not step further in that
        // case. A game may leave its lock file behind, which is no change to the save.
        it = it->first == "game.lock" ? all.erase(it) : std::next(it);
    }
    return all;
}

// ---- saves that can be read but not written

struct ReadOnlyCase {
    const char* name;
    const char* reason;  // a part of what the game says
    // Makes the save in `dir` read-only and returns how to undo it; nothing
    // when this machine cannot do it (the test then says so and skips it).
    std::optional<std::function<void()>> (*make)(const std::string& dir);
};

// The first two cases rest on permissions, which do not bind root; the immutable flag does, and
// the last case needs no unwritable file at all, just a second game.
const ReadOnlyCase readOnlyCases[] = {
    {"a save without write permission", "save.db is read-only",
     [](const std::string& d) -> std::optional<std::function<void()>> {
         fs::permissions(d + "/save.db", fs::perms::owner_read | fs::perms::group_read);
         return [d] { fs::permissions(d + "/save.db", fs::perms::owner_all); };
     }},
    {"a data folder without write permission", "is read-only",
     [](const std::string& d) -> std::optional<std::function<void()>> {
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         return [d] { fs::permissions(d, fs::perms::owner_all); };
     }},
    // The system itself refuses the write, whoever asks (root included).
    {"an immutable save", "save.db is read-only",
     [](const std::string& d) -> std::optional<std::function<void()>> {
         if (!setImmutable(d + "/save.db", true)) return std::nullopt;
         return [d] { setImmutable(d + "/save.db", false); };
     }},
    {"an immutable data folder", "is read-only",
     [](const std::string& d) -> std::optional<std::function<void()>> {
         if (!setImmutable(d, true)) return std::nullopt;
         return [d] { setImmutable(d, false); };
     }},
    {"a folder another game is saving into", "another Moonwake game is running",
     [](const std::string& d) -> std::optional<std::function<void()>> {
         // The undo function is a std::function and must be copyable, so the first game's store
         // sits in a shared_ptr. It keeps its claim on the folder until undo releases it.
         auto first = std::shared_ptr<Store>(Store::open(d, nullptr, Store::Access::Game));
         if (!first->saving()) return std::nullopt;
         return [first]() mutable { first.reset(); };
     }},
};

TEST(Store, AReadOnlySaveIsPlayedWithItsProgressAndNeverMovedOrWritten) {
    for (const ReadOnlyCase& c : readOnlyCases) {
        SCOPED_TRACE(c.name);
        TempDir base;
        // A folder inside the temporary one is made unwritable, so the outer folder keeps its own
        // permissions.
        const std::string dir = base.file("data");
        makeProgress(dir);
        // Taken before the case changes anything, as the comparison comes after undo, when the
        // permissions are back and only the files matter.
        const auto before = saveFiles(dir);
        auto undo = c.make(dir);
        if (!undo) {
            std::printf("skipped \"%s\": this machine cannot make it\n", c.name);
            continue;
        }
        {
            LogLines log;
            std::string message;
            auto s = Store::open(dir, &message, Store::Access::Game);
            EXPECT_FALSE(s->saving());
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_NE(message.find("nothing will be saved"), std::string::npos) << message;
            EXPECT_EQ(s->getInt("cEP"), 12);
            EXPECT_EQ(s->getInt("planet2"), 1);
            // The run plays on: its changes read back, and nothing more is said.
            for (int frame = 0; frame < 30; ++frame) {
                s->setInt("cEP", 13 + frame);
                // True here means that nothing went wrong, not that anything reached the disk; a
                // false would be reported as a failure in every frame.
                EXPECT_TRUE(s->flush());
            }
            // The last frame is 29, so the value is 13 + 29 = 42.
            EXPECT_EQ(s->getInt("cEP"), 42);
            // The single line comes from opening the save; thirty frames of changes add none.
            EXPECT_EQ(log.lines.size(), 1u) << log.all();
        }
        (*undo)();
        EXPECT_TRUE(saveFiles(dir) == before) << "the folder changed";
        // Back to 12, the value before play, so the run's changes were kept in memory alone.
        EXPECT_EQ(reopen(dir)->getInt("cEP"), 12);
    }
}

// ---- a save whose header refuses writes

// A save of ours with its header's file format write version damaged:
// SQLite reads it but refuses every write, though file and folder are
// writable. It is not a read-only save but a damaged one, so it goes aside
// untouched and its progress carries on in a fresh save that takes writes.
TEST(Store, ASaveWhoseHeaderRefusesWritesGoesAsideAndItsProgressIsSavedAfresh) {
    // Tried with the access of the game and that of the command line tool, which must recover in
    // the same way and differ only in who prints the message.
    for (Store::Access access : {Store::Access::Game, Store::Access::Edit}) {
        SCOPED_TRACE(access == Store::Access::Game ? "the game" : "moonwake store set");
        TempDir base;
        const std::string dir = base.file("data");
        makeProgress(dir);
        const std::string path = dir + "/save.db";
        // Byte 18 becomes 0xf8, which is 248, the number the message is expected to quote.
        overwrite(path, 18, "\xf8");
        const std::string before = readFile(path);
        {
            LogLines log;
            std::string message;
            auto s = Store::open(dir, &message, access);
            ASSERT_TRUE(s) << message;
            EXPECT_TRUE(s->saving()) << message;
            auto moved = brokenNames(dir);
            ASSERT_EQ(moved.size(), 1u) << message;
            EXPECT_TRUE(readFile(moved[0]) == before) << "the moved file differs from the original";
            EXPECT_NE(message.find(path + " "), std::string::npos) << message;
            EXPECT_NE(message.find(moved[0]), std::string::npos) << message;
            EXPECT_NE(message.find("write version 248"), std::string::npos) << message;
            // Said on the log once by the game; the tool prints it itself.
            EXPECT_EQ(log.lines.size(), access == Store::Access::Game ? 1u : 0u) << log.all();
            // The progress was read from the damaged file and carried over, unlike the other
            // broken cases, which start empty.
            EXPECT_EQ(s->getInt("cEP"), 12);
            EXPECT_EQ(s->getInt("planet2"), 1);
            EXPECT_TRUE(s->setInt("cEP", 13));
            EXPECT_TRUE(s->flush()) << s->lastError();
        }
        auto again = reopen(dir);
        EXPECT_TRUE(again->saving());
        EXPECT_EQ(again->getInt("cEP"), 13);
        EXPECT_EQ(again->getInt("planet2"), 1);
        EXPECT_EQ(brokenNames(dir).size(), 1u);
    }
}

// In a folder that cannot be written the same save is played as any
// read-only one: its progress, the run's changes kept in memory, and the
// folder as it was.
TEST(Store, ASaveWhoseHeaderRefusesWritesInAReadOnlyFolderIsPlayedWithoutSaving) {
    TempDir base;
    const std::string dir = base.file("data");
    makeProgress(dir);
    overwrite(dir + "/save.db", 18, "\xf8");
    const auto before = saveFiles(dir);
    // Moving the damaged save aside means renaming it, and that needs write permission on the
    // folder, so here the store can only read it.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    {
        std::string message;
        auto s = Store::open(dir, &message, Store::Access::Game);
        EXPECT_FALSE(s->saving());
        EXPECT_NE(message.find("nothing will be saved"), std::string::npos) << message;
        EXPECT_EQ(s->getInt("cEP"), 12);
        EXPECT_TRUE(s->setInt("cEP", 20));
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(s->getInt("cEP"), 20);
    }
    // Restored after the store has closed, so that nothing it did on closing could use the
    // returned permission.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_TRUE(saveFiles(dir) == before) << "the folder changed";
}

// ---- a save from a newer build

TEST(Store, ASaveOfANewerLayoutIsLeftUntouched) {
    // With a writable folder the store could change or move the file and must choose not to; with
    // a read-only one it must still give the newer layout as the reason.
    for (bool folderWritable : {true, false}) {
        SCOPED_TRACE(folderWritable ? "writable folder" : "read-only folder");
        TempDir dir;
        // The table has a column this build does not know, and the WAL is left in place, so even a
        // harmless looking checkpoint would show up as a change to the folder.
        makeDatabase(dir.file("save.db"),
                     "PRAGMA application_id = 1299148654; PRAGMA user_version = 2;"
                     "CREATE TABLE entries(key TEXT PRIMARY KEY, type INTEGER, value, extra);"
                     "INSERT INTO entries VALUES('cEP', 0, 12, 'x');",
                     true);
        const auto before = saveFiles(dir.path());
        if (!folderWritable)
            fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        {
            LogLines log;
            std::string message;
            auto s = Store::open(dir.path(), &message, Store::Access::Game);
            EXPECT_FALSE(s->saving());
            EXPECT_NE(message.find("newer Moonwake (save layout 2; this build reads layout 1)"),
                      std::string::npos)
                << message;
            EXPECT_EQ(log.lines.size(), 1u) << log.all();
            s->setInt("cEP", 5);
            EXPECT_TRUE(s->flush());
        }
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_TRUE(saveFiles(dir.path()) == before) << "the folder changed";
    }
}

// ---- a disk that fills up

TEST(Store, AFullDiskDuringPlayIsReportedOnceAndLosesNothing) {
    TempDir dir;
    // Declared before the store, for two reasons: the save has to be opened through this layer,
    // and the store must be destroyed first, since its open files use the layer's methods.
    FullDisk disk;
    auto s = reopen(dir);
    s->setInt("cEP", 12);
    // A commit while there is still room, so the failures below happen to a save that already
    // works.
    ASSERT_TRUE(s->flush());
    engine::World world;
    world.addSystem<engine::StoreFlushSystem>(s.get());
    LogLines log;

    disk.setFull(true);
    for (int frame = 0; frame < 120; ++frame) {
        // A volume slider dragged every frame, and a purchase half way.
        s->setFloat("mV", frame / 120.0f);
        if (frame == 60) {
            // The purchase happens while nothing can be written, so it builds on a value that has
            // to be right in memory: 12 - 10 leaves 2.
            s->setInt("cEP", s->getInt("cEP") - 10);
            s->setInt("skin3", 1);
            s->deleteKey("LastRewardTime");
        }
        world.frame(1.0f / 60.0f);
        ASSERT_EQ(s->getFloat("mV"), frame / 120.0f);
    }
    EXPECT_EQ(s->getInt("cEP"), 2);
    EXPECT_EQ(s->getInt("skin3"), 1);
    // All 120 frames fail to commit, but the player is told once.
    ASSERT_EQ(log.lines.size(), 1u) << log.all();
    EXPECT_NE(log.lines[0].find(dir.file("save.db")), std::string::npos) << log.all();
    EXPECT_NE(log.lines[0].find("full"), std::string::npos) << log.all();
    EXPECT_FALSE(s->lastError().empty());
    auto listed = s->list();
    // "cEP", "mV" and "skin3". The listing includes the writes still waiting for room, and the
    // deleted key does not show up.
    EXPECT_EQ(listed.size(), 3u);

    // Space again: the next write saves everything, and says so once.
    disk.setFull(false);
    // One new write is enough to bring everything held back to the disk with it, as the values
    // read after reopening show.
    s->setInt("noms", 3);
    world.frame(1.0f / 60.0f);
    EXPECT_EQ(log.lines.size(), 2u) << log.all();
    EXPECT_NE(log.lines.back().find("works again"), std::string::npos) << log.all();
    s.reset();
    auto again = reopen(dir);
    EXPECT_EQ(again->getInt("cEP"), 2);
    EXPECT_EQ(again->getInt("skin3"), 1);
    EXPECT_EQ(again->getInt("noms"), 3);
    // The last frame was 119, so this is the slider's final position and not one from an earlier
    // frame.
    EXPECT_EQ(again->getFloat("mV"), 119 / 120.0f);
    EXPECT_TRUE(brokenNames(dir).empty());
}

TEST(Store, AFullDiskWhenTheSaveIsCreatedLeavesTheGameInMemoryAndSaysSoOnce) {
    TempDir base;
    FullDisk disk;
    // Set before the first open, so there is no earlier save to fall back on and the store has to
    // live in memory.
    disk.setFull(true);
    LogLines log;
    std::string message;
    auto s = Store::open(base.file("data"), &message, Store::Access::Game);
    EXPECT_FALSE(s->saving());
    EXPECT_NE(message.find("full"), std::string::npos) << message;
    EXPECT_NE(message.find(base.file("data")), std::string::npos) << message;
    s->setInt("cEP", 1);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(s->getInt("cEP"), 1);
    EXPECT_EQ(log.lines.size(), 1u) << log.all();
    disk.setFull(false);
    s.reset();
    // The failed attempt at creating the save must not be taken for a broken file and moved.
    EXPECT_TRUE(brokenNames(base.file("data")).empty());
}

// ---- keys read with another type

TEST(Store, AWrongTypedKeyIsLoggedOnceWhenReadAsMissing) {
    TempDir dir;
    auto s = reopen(dir);
    s->setFloat("mV", 0.5f);
    s->flush();
    LogLines log;
    for (int frame = 0; frame < 10; ++frame) {
        // This is the first wrong read, so the one line logged speaks of an int. The string read
        // after it and the nine further rounds add nothing, and a read with the right type is not
        // affected.
        EXPECT_EQ(s->getInt("mV", -1), -1);
        EXPECT_EQ(s->getString("mV", "x"), "x");
        EXPECT_EQ(s->getFloat("mV"), 0.5f);
    }
    ASSERT_EQ(log.lines.size(), 1u) << log.all();
    EXPECT_NE(log.lines[0].find("\"mV\""), std::string::npos);
    EXPECT_NE(log.lines[0].find("holds a float and is read as an int"), std::string::npos);
}

// Enters a user namespace of its own, being there who it is outside, and a
// mount namespace in it; false where the system does not allow that.
bool privateMountsAsUser() {
    // Asked before unshare, because in the new namespace both calls give a placeholder id until
    // the maps are written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
        std::ofstream f(file);
        f << text;
        // Closing forces the text out, so a refusal by the kernel is seen in the stream's state;
        // without it the write might still sit in the buffer.
        f.close();
        return !f.fail();
    };
    // The order is required: an unprivileged process may write its gid_map only after setgroups
    // has been denied. Each map line gives the inner id, the outer id and a count of one.
    return put("/proc/self/setgroups", "deny") &&
           put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
}

// The same on a real full disk: a small file system of its own, mounted in
// a child process's private mount namespace (which needs no root where user
// namespaces are allowed), so nothing outlives the child.
TEST(Store, ARealFullDiskMovesNothingAsideAndLosesNothing) {
    TempDir base;
    const std::string dir = base.file("data");
    Child c = spawn([&](int fd) {
        std::string problems;
        // A failed EXPECT in the child would be lost with it, so problems are gathered as text and
        // sent to the parent, which expects none.
        auto check = [&](bool ok, const std::string& what) {
            if (!ok) problems += what + "\n";
        };
        // Root can make a mount namespace directly; anyone else needs the user namespace first.
        // The code 77 tells the parent that the machine cannot run this test, as opposed to having
        // failed it.
        if (unshare(CLONE_NEWNS) != 0 && !privateMountsAsUser()) _exit(77);
        // Without this the mount below could spread to the rest of the system through shared
        // mounts.
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        if (mount("tmpfs", base.path().c_str(), "tmpfs", 0, "size=256k") != 0) _exit(77);
        engine::log::setStderrEnabled(false);
        auto command = [&](std::vector<std::string> args, std::string* out = nullptr,
                           std::string* err = nullptr) {
            std::ostringstream o, e;
            int code = engine::runStoreCommand(args, dir, o, e);
            if (out) *out = o.str();
            if (err) *err = e.str();
            return code;
        };
        auto fill = [&] {
            std::ofstream f(base.file("fill"), std::ios::binary);
            std::string block(4096, 'f');
            // The loop would write 4096000 bytes, far more than the 256k of the file system, so it
            // ends when a write fails. Flushing each block brings the failure to light in the
            // stream at once.
            for (int i = 0; i < 1000 && f.write(block.data(), block.size()); ++i) f.flush();
        };
        check(command({"set", "cEP", "int", "12"}) == 0, "the first set failed");
        {
            auto game = Store::open(dir, nullptr, Store::Access::Game);
            check(game->saving(), "the game does not save with room on the disk");
            LogLines log;
            fill();
            for (int frame = 0; frame < 60; ++frame) {
                game->setString("LastRewardTime", std::string(2000, 'a' + frame % 26));
                game->flush();
            }
            // The last frame is 59, and 59 % 26 is 7, so the text is all 'h'. It has to be read
            // back although no flush since the disk filled up may have worked.
            check(game->getString("LastRewardTime") == std::string(2000, 'a' + 59 % 26),
                  "the game lost its last write");
            check(log.lines.size() == 1, "a full disk during play said:\n" + log.all());
            // Removing the filler makes room; the next write and flush must then bring out the
            // held-back text too, which a second store checks below.
            fs::remove(base.file("fill"));
            game->setInt("noms", 2);
            check(game->flush(), "saving did not resume with room again");
        }
        {
            auto s = Store::open(dir);
            check(s->getString("LastRewardTime") == std::string(2000, 'a' + 59 % 26) &&
                      s->getInt("noms") == 2 && s->getInt("cEP") == 12,
                  "writes made while the disk was full did not reach it");
        }
        fill();
        std::string out, err;
        // 20000 bytes need several new pages, so the command cannot get by with space left inside
        // the file.
        check(command({"set", "big", "string", std::string(20000, 'x')}, &out, &err) == 1,
              "set on a full disk did not fail");
        // Either wording is accepted, as the error may come from SQLite or from the system.
        check(
            err.find(dir) != std::string::npos && (err.find("full") != std::string::npos ||
                                                   err.find("No space left") != std::string::npos),
            "set on a full disk said: " + err);
        check(command({"get", "cEP"}, &out, &err) == 0 && out == "12\n",
              "get on a full disk: " + out + err);
        std::string message;
        auto game = Store::open(dir, &message, Store::Access::Game);
        check(game->getInt("cEP") == 12,
              "a game started on a full disk lost the progress: " + message);
        // Closed before the folder is searched, so that anything done on closing is covered as
        // well.
        game.reset();
        check(brokenNames(dir).empty(), "a file was moved aside");
        if (write(fd, problems.data(), problems.size()) < 0) _exit(2);
        _exit(0);
    });
    ASSERT_GT(c.pid, 0);
    std::string problems;
    char buf[512];
    // Read to the end before waiting, so a child with much to report cannot block on a full pipe
    // while the parent waits for it.
    for (ssize_t n; (n = read(c.fd, buf, sizeof buf)) > 0;) problems.append(buf, n);
    close(c.fd);
    int status = 0;
    waitpid(c.pid, &status, 0);
    // Checked ahead of the general status test, which would otherwise count a machine without
    // these mounts as a failure.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "this machine cannot mount a small file system for the test";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(problems, "");
}

}  // namespace
