#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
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

#include "engine/core/World.h"
#include "engine/store/Store.h"
#include "tests/engine/store/TempDir.h"

namespace fs = std::filesystem;
using engine::Store;
using Type = Store::Type;
using Value = Store::Value;

namespace {

std::unique_ptr<Store> reopen(const TempDir& dir) {
    std::string message;
    auto s = Store::open(dir.path(), &message);
    EXPECT_EQ(message, "") << "reopening " << dir.path();
    return s;
}

// Equal values of equal type; floats compare by bits (so -0 differs from 0)
// and every NaN equals every NaN.
bool same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (a.index() != static_cast<std::size_t>(Type::Float)) return a == b;
    float x = std::get<float>(a), y = std::get<float>(b);
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    return std::memcmp(&x, &y, sizeof x) == 0;
}

std::string show(const Value& v) {
    switch (static_cast<Type>(v.index())) {
        case Type::Int:
            return "int " + std::to_string(std::get<std::int32_t>(v));
        case Type::Float: {
            char buf[64];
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
        EXPECT_EQ(s.has(c.key), c.written.has_value());
    }
}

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
    expectReads(*reopen(dir), "after reopening");

    auto mem = Store::openInMemory();
    for (const ReadCase& c : readCases) {
        if (c.written) mem->set(c.key, *c.written);
    }
    expectReads(*mem, "in memory");
}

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
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "Z_", "a", "b", "planet10", "planet2"}));
    EXPECT_TRUE(same(all[0].value, Value(0.25f)));
    EXPECT_TRUE(same(all[3].value, Value(std::string("x"))));
    EXPECT_EQ(all[3].type(), Type::String);
}

TEST(Store, DeletesOneKeyOrAll) {
    TempDir dir;
    {
        auto s = reopen(dir);
        s->setInt("LastReward", 3);
        s->setString("LastRewardTime", "2024-06-01T10:00:00");
        s->setFloat("mV", 0.8f);
        s->flush();
        EXPECT_TRUE(s->deleteKey("LastRewardTime"));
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
    engine::setStore(nullptr);
}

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
    mine.reset();
    EXPECT_EQ(&engine::store(), &fallback);
}

// ---- surviving a killed process

struct Child {
    pid_t pid = -1;
    int fd = -1;  // read end of the child's reports
};

// Runs `body` in a forked child that reports through the pipe it is given.
// The parent holds no SQLite connection across the fork.
Child spawn(const std::function<void(int fd)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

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
        s->deleteAll();
        s->setInt("lost", 2);
        // Big enough to spill out of SQLite's page cache into the WAL
        // before the commit.
        for (int i = 0; i < 3; ++i)
            s->setString("lostBig" + std::to_string(i), std::string(4 << 20, 'z'));
        char ready = 'r';
        if (write(fd, &ready, 1) != 1) _exit(2);
        pause();
    });
    ASSERT_GT(c.pid, 0);
    char ready = 0;
    ASSERT_EQ(read(c.fd, &ready, 1), 1);
    killAndReap(c);
    close(c.fd);

    auto s = reopen(dir);
    EXPECT_EQ(s->getInt("kept"), 1);
    EXPECT_EQ(s->getString("keptText"), "x");
    EXPECT_FALSE(s->has("lost"));
    EXPECT_FALSE(s->has("lostBig0"));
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
        int last = counter - ((counter - j) % 10 + 10) % 10;
        std::string key = roundKey(round, "k", j);
        if (last >= 1) {
            EXPECT_EQ(s.getInt(key), last) << key;
        } else {
            EXPECT_FALSE(s.has(key)) << key;
        }
    }
}

TEST(Store, EveryReportedFlushSurvivesKillsAtRandomMoments) {
    TempDir dir;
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
                if (write(fd, &i, sizeof i) != sizeof i) _exit(2);
            }
        });
        ASSERT_GT(c.pid, 0);
        // The first rounds kill while the child may still be creating or
        // opening the file; the later ones in the middle of its writes.
        std::int32_t reported = 0;
        if (round >= 3) {
            ASSERT_EQ(read(c.fd, &reported, sizeof reported), (ssize_t)sizeof reported);
            usleep(std::uniform_int_distribution<int>(0, 40000)(rng));
        } else {
            usleep(std::uniform_int_distribution<int>(0, 6000)(rng));
        }
        killAndReap(c);
        for (std::int32_t n; read(c.fd, &n, sizeof n) == (ssize_t)sizeof n;) reported = n;
        close(c.fd);

        auto s = reopen(dir);  // a clean open: nothing moved aside
        std::int32_t counter = s->getInt(roundKey(round, "counter"));
        // The child may have flushed once more than it managed to report.
        EXPECT_GE(counter, reported);
        EXPECT_LE(counter, reported + 1);
        expectRoundConsistent(*s, round, counter);
        finalCounters.push_back(counter);
        for (int earlier = 0; earlier < round; ++earlier) {
            expectRoundConsistent(*s, earlier, finalCounters[earlier]);
        }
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

std::string garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// A real save of several pages, closed so that it all lives in save.db.
void makeSave(const TempDir& dir) {
    auto s = Store::open(dir.path());
    for (int i = 0; i < 300; ++i) s->setString("planet" + std::to_string(i), std::string(200, 'p'));
    s->flush();
}

void overwrite(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f << bytes;
}

struct BrokenCase {
    const char* name;
    void (*make)(const TempDir& dir);
};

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
    {"our application id with an unknown layout",
     [](const TempDir& d) {
         makeDatabase(d.file("save.db"),
                      "PRAGMA application_id = 1299148654; PRAGMA user_version = 7;"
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
         overwrite(d.file("save.db"), 3 * 4096, std::string(16, '\xff'));
     }},
    {"a truncated save",
     [](const TempDir& d) {
         makeSave(d);
         fs::resize_file(d.file("save.db"), 3 * 4096);
     }},
};

std::vector<std::string> brokenNames(const TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        std::string n = e.path().filename().string();
        bool side = n.size() > 4 && (n.ends_with("-wal") || n.ends_with("-shm"));
        if (n.starts_with("save.db.broken-") && !side) out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Store, MovesAnUnusableFileAsideWithItsWalAndStartsFresh) {
    for (const BrokenCase& c : brokenCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        if (HasFatalFailure()) return;
        const std::string path = dir.file("save.db");
        const std::string before = readFile(path);
        const bool hadWal = fs::exists(path + "-wal"), hadShm = fs::exists(path + "-shm");
        const std::string walBefore = hadWal ? readFile(path + "-wal") : "";

        std::string message;
        auto s = Store::open(dir.path(), &message);
        auto moved = brokenNames(dir);
        ASSERT_EQ(moved.size(), 1u) << message;
        const std::string& aside = moved[0];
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
        EXPECT_EQ(reopen(dir)->getInt("cEP"), 4);
        EXPECT_EQ(brokenNames(dir).size(), 1u);
    }
}

TEST(Store, AMovedForeignDatabaseStillOpensWithItsData) {
    TempDir dir;
    brokenCases[2].make(dir);
    Store::open(dir.path());
    auto moved = brokenNames(dir);
    ASSERT_EQ(moved.size(), 1u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(moved[0].c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT body FROM notes", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "keep me");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(Store, NeverOverwritesAnEarlierMovedAsideFile) {
    TempDir dir;
    writeFile(dir.file("save.db"), garbage(4096, 10));
    Store::open(dir.path());
    writeFile(dir.file("save.db"), garbage(4096, 11));
    Store::open(dir.path());  // within the same second as the first
    auto moved = brokenNames(dir);
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents{readFile(moved[0]), readFile(moved[1])};
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected{garbage(4096, 10), garbage(4096, 11)};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(contents == expected);
}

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
    EXPECT_TRUE(moved.empty());
    EXPECT_TRUE(readFile(aside) == garbage(4000, 5));
    EXPECT_NE(message.find(dir.file("save.db")), std::string::npos) << message;
    s->setInt("a", 1);
    s->flush();
    s.reset();
    EXPECT_EQ(reopen(dir)->getInt("a"), 1);
}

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
    auto s = Store::open(dir.file("plain") + "/moonwake", &message);
    EXPECT_EQ(s->path(), ":memory:");
    EXPECT_NE(message.find(dir.file("plain")), std::string::npos) << message;
    s->setInt("a", 1);
    EXPECT_EQ(s->getInt("a"), 1);
}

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
    put("MOONWAKE_DATA_DIR", own);
    put("XDG_DATA_HOME", xdg);
    put("HOME", home);
}

}  // namespace
