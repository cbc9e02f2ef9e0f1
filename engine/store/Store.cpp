#include "engine/store/Store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

#include "engine/platform/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Marks the file as ours: "Moon" in the header's application_id field.
constexpr int kApplicationId = 0x4D6F6F6E;
// The layout of the entries table. A file with a higher number comes from a
// newer build and is left alone; any other number is not a layout of ours.
constexpr int kSchemaVersion = 1;

// `type` holds Store::Type as a number; `value` has no declared type, so
// SQLite keeps exactly what was bound (no affinity conversions): INTEGER for
// ints, REAL for floats (a double holds every float exactly), TEXT for texts.
// Keys use the default BINARY collation, so they compare byte for byte.
// Run inside the transaction that looked at the file and found it empty.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS entries("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  value) WITHOUT ROWID;"
    "PRAGMA application_id = 1299148654;"  // kApplicationId
    "PRAGMA user_version = 1;";            // kSchemaVersion
static_assert(kApplicationId == 1299148654);

// How long a connection waits for another process's lock: `moonwake store`
// changing the file while the game runs, or two processes creating the same
// save. Each side holds the write lock for one commit at most.
constexpr int kBusyTimeoutMs = 2000;

void say(const std::string& text) { log::warn("store: %s", text.c_str()); }

std::string errorText(sqlite3* db, int rc) {
    std::string s = sqlite3_errstr(rc);
    if (db && sqlite3_errcode(db) == rc) {
        const char* m = sqlite3_errmsg(db);
        if (m && s != m) s += std::string(" (") + m + ")";
        // What the system said, e.g. "No space left on device".
        const int primary = rc & 0xff;
        const int e = sqlite3_system_errno(db);
        if (e &&
            (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL)) {
            s += std::string(": ") + std::strerror(e);
        }
    }
    return s;
}

// Errors that say the file itself is not a database, or a damaged one. Only
// such a file (or one that opens but is not a save of ours) is ever moved
// aside; every other error (a lock held elsewhere, a full disk, an I/O error,
// a refused write) says something about the machine, and the file stays.
bool notADatabase(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

// The file or folder can be read but not written: a read-only mount, an
// immutable file, or a folder the WAL files cannot be made in.
bool readOnlyError(int rc) {
    return (rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN;
}

struct Problem {
    int rc = SQLITE_OK;  // SQLITE_OK: the file opened but is not ours
    std::string reason;
};

// One integer from a single-row pragma or query.
bool queryInt(sqlite3* db, const char* sql, long long& out, Problem& p) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(st, 0);
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) p = {rc, std::string(sql) + ": " + errorText(db, rc)};
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

bool exec(sqlite3* db, const char* sql, Problem& p) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) p = {rc, errorText(db, rc)};
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

void rollback(sqlite3* db) {
    if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Settings of every connection that writes a save file.
//
// WAL: a commit appends to save.db-wal and is atomic; a process killed at
// any moment leaves either the old or the new state, never a torn file.
//
// synchronous = FULL: each commit waits for the WAL to reach the disk, so a
// flushed key also survives a power cut or an OS crash, not only a killed
// process (NORMAL would keep only the latter and could drop the last few
// flushes, e.g. a just-bought skin, on power loss). Writes come in bursts of
// a few keys at level ends and purchases, the volume slider being the busiest
// writer at one commit per dragged frame, and one fsync of a few pages fits
// well inside a frame (bench/store measures it).
//
// Switching a file to WAL needs it to itself for a moment and does not wait
// through the busy handler, so a file another process is just creating is
// retried here for as long as the busy timeout.
bool configure(sqlite3* db, Problem& p) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    std::string mode;
    for (;;) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            mode = t ? reinterpret_cast<const char*>(t) : "";
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_OK) break;
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > until) {
            p = {rc, "cannot switch to WAL mode: " + errorText(db, rc)};
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (mode != "wal" && mode != "memory") {
        p = {SQLITE_OK, "journal mode stays \"" + mode + "\" instead of WAL"};
        return false;
    }
    return exec(db, "PRAGMA synchronous = FULL", p);
}

enum class Verdict { Ours, Fresh, Newer, Broken, Unavailable };

// Looks at the file without writing anything, so a file that turns out not
// to be ours is moved aside (or left) exactly as it was found. Called inside
// a transaction, so a file another process is creating is seen either empty
// or complete, never half made.
Verdict inspect(sqlite3* db, Problem& p, long long* layout = nullptr) {
    long long appId = 0, version = 0, objects = 0;
    if (!queryInt(db, "PRAGMA application_id", appId, p) ||
        !queryInt(db, "PRAGMA user_version", version, p) ||
        !queryInt(db, "SELECT count(*) FROM sqlite_schema", objects, p)) {
        // A header whose schema format SQLite does not know is reported as
        // SQLITE_ERROR ("unsupported file format"), not as corruption; no
        // state of the machine makes these queries fail so.
        return notADatabase(p.rc) || (p.rc & 0xff) == SQLITE_ERROR ? Verdict::Broken
                                                                    : Verdict::Unavailable;
    }
    if (layout) *layout = version;
    // An empty database (a zero-length file, or one whose first commit never
    // happened because the game was killed) holds nothing to lose.
    if (appId == 0 && version == 0 && objects == 0) return Verdict::Fresh;
    if (appId != kApplicationId) {
        p = {SQLITE_OK, "not a Moonwake save (application_id " + std::to_string(appId) + ")"};
        return Verdict::Broken;
    }
    if (version > kSchemaVersion) {
        p = {SQLITE_OK, "it was written by a newer Moonwake (save layout " +
                            std::to_string(version) + "; this build reads layout " +
                            std::to_string(kSchemaVersion) + ")"};
        return Verdict::Newer;
    }
    if (version != kSchemaVersion) {
        p = {SQLITE_OK, "unknown save layout " + std::to_string(version)};
        return Verdict::Broken;
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    std::string first;
    int rows = 0;
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (rows++ == 0) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            first = t ? reinterpret_cast<const char*>(t) : "";
        }
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        p = {rc, "integrity check failed: " + errorText(db, rc)};
        return notADatabase(rc) ? Verdict::Broken : Verdict::Unavailable;
    }
    if (rows != 1 || first != "ok") {
        p = {SQLITE_OK, "integrity check failed: " + first};
        return Verdict::Broken;
    }
    rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM entries LIMIT 0", -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        p = {rc, "no usable entries table: " + errorText(db, rc)};
        // SQLITE_ERROR: no such table, or one without these columns.
        return notADatabase(rc) || (rc & 0xff) == SQLITE_ERROR ? Verdict::Broken
                                                               : Verdict::Unavailable;
    }
    return Verdict::Ours;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames `path` (and its -wal and -shm files, when present) to
// `path.broken-<UTC time>`, keeping the suffixes so that SQLite finds the
// moved WAL when someone opens the moved file to look at it. The WAL and SHM
// go first: a kill half-way then leaves no foreign WAL next to the name the
// fresh save is about to take. Returns the new name, or "" with `error` set.
std::string moveAside(const std::string& path, std::string& error) {
    std::string base = path + ".broken-" + utcStamp();
    std::string target = base;
    for (int n = 2; exists(target) || exists(target + "-wal") || exists(target + "-shm"); ++n) {
        target = base + "-" + std::to_string(n);
    }
    for (const char* suffix : {"-wal", "-shm", ""}) {
        std::string from = path + suffix;
        if (!exists(from)) continue;
        std::error_code ec;
        fs::rename(from, target + suffix, ec);
        if (ec) {
            error = "cannot rename " + from + " to " + target + suffix + ": " + ec.message();
            return "";
        }
    }
    return target;
}

// The file format write version in an SQLite file's header (byte 18) when
// it is one this SQLite does not know: such a file opens and reads, but
// every write is refused as if the file were read-only. No SQLite writes
// one (1 is the rollback journal, 2 is WAL), so the header is damaged; 0
// for any other file.
int unwritableFormat(const std::string& path) {
    char header[20] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    const std::size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    static constexpr char kMagic[] = "SQLite format 3";  // and its NUL
    if (n < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) return 0;
    const int version = static_cast<unsigned char>(header[18]);
    return version > 2 ? version : 0;
}

sqlite3* openConnection(const std::string& path, int flags, Problem& p) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        p = {rc, errorText(db, rc)};
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Nothing in a file we did not write gets to run code of its own.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return db;
}

void closeConnection(sqlite3* db) { sqlite3_close_v2(db); }

// Reads the (type, value) columns starting at `col`. A row whose value does
// not fit its type (only possible in a file edited by hand) reads as missing.
bool decode(sqlite3_stmt* st, int col, Store::Value& out) {
    int column = sqlite3_column_type(st, col + 1);
    switch (static_cast<Store::Type>(sqlite3_column_int(st, col))) {
        case Store::Type::Int: {
            long long v = sqlite3_column_int64(st, col + 1);
            if (column != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max()) {
                return false;
            }
            out = static_cast<std::int32_t>(v);
            return true;
        }
        case Store::Type::Float:
            if (column == SQLITE_FLOAT) {
                out = static_cast<float>(sqlite3_column_double(st, col + 1));
                return true;
            }
            // SQLite stores a NaN as NULL.
            if (column == SQLITE_NULL) {
                out = std::numeric_limits<float>::quiet_NaN();
                return true;
            }
            return false;
        case Store::Type::String: {
            if (column != SQLITE_TEXT) return false;
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col + 1));
            out = std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col + 1)));
            return true;
        }
    }
    return false;
}

// Copies every row of `from`'s entries table into `to`'s as it is stored
// (a row that does not fit its type included), inside `to`'s open
// transaction; `copied` counts them.
bool copyEntries(sqlite3* from, sqlite3* to, int& copied, Problem& p) {
    copied = 0;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    int rc = sqlite3_prepare_v2(from, "SELECT key, type, value FROM entries", -1, &read, nullptr);
    if (rc != SQLITE_OK) {
        p = {rc, "cannot read its entries: " + errorText(from, rc)};
        return false;
    }
    rc = sqlite3_prepare_v2(to, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)",
                            -1, &write, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(read)) == SQLITE_ROW) {
        for (int c = 0; c < 3; ++c) sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
        rc = sqlite3_step(write);
        sqlite3_reset(write);
        if (rc != SQLITE_DONE) {
            p = {rc, "cannot copy its entries: " + errorText(to, rc)};
            break;
        }
        ++copied;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE && p.reason.empty()) {
        p = {rc, "cannot read its entries: " + errorText(from, rc)};
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return rc == SQLITE_DONE;
}

// Whether this process may write `p`. The system's answer (a read-only
// mount or an immutable file refuse even root) and the permission bits: a
// file or folder with no write bit at all was made read-only on purpose,
// and stays so when the game runs as root.
bool writable(const std::string& p, std::string& why) {
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if ((st.st_mode & 0222) == 0) {
        why = "no write permission";
        return false;
    }
    if (access(p.c_str(), W_OK) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// A file: URI for `path`, so that options can follow it.
std::string uri(const std::string& path, const char* options) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "?" + options;
}

// The -wal and -shm files a look at `path` may leave behind, removed again
// unless they were there before (a WAL that holds anything is kept).
struct SideFiles {
    std::string path;
    bool hadWal, hadShm;
    explicit SideFiles(std::string p)
        : path(std::move(p)), hadWal(exists(path + "-wal")), hadShm(exists(path + "-shm")) {}
    void tidy() const {
        std::error_code ec;
        if (!hadWal && fs::file_size(path + "-wal", ec) == 0 && !ec) fs::remove(path + "-wal", ec);
        if (!hadShm && !exists(path + "-wal")) fs::remove(path + "-shm", ec);
    }
};

// Opens `path` to read only, without creating anything when the folder
// cannot be written either (no other process can be writing it then).
sqlite3* openReadOnly(const std::string& path, bool folderWritable, const SideFiles& side,
                      Problem& p) {
    if (!folderWritable && !side.hadWal && !side.hadShm) {
        return openConnection(uri(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, p);
    }
    return openConnection(path, SQLITE_OPEN_READONLY, p);
}

// A read-only look at a file: what it is, and for a save of ours its
// contents copied into memory (so nothing stays open on the file).
struct Snapshot {
    Verdict verdict = Verdict::Broken;
    Problem problem;
    sqlite3* memory = nullptr;  // for Ours and Fresh
    long long layout = 0;
};

Snapshot snapshot(const std::string& path, bool folderWritable, bool immutable = false) {
    Snapshot out;
    SideFiles side(path);
    sqlite3* db = immutable ? openConnection(uri(path, "immutable=1"),
                                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, out.problem)
                            : openReadOnly(path, folderWritable, side, out.problem);
    if (db) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        Problem p;
        if (exec(db, "BEGIN", p)) {
            out.verdict = inspect(db, out.problem, &out.layout);
        } else {
            out.problem = p;
            out.verdict = notADatabase(p.rc) ? Verdict::Broken : Verdict::Unavailable;
        }
        if (out.verdict == Verdict::Ours || out.verdict == Verdict::Fresh) {
            Problem m;
            out.memory = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, m);
            int rc = SQLITE_NOMEM;
            if (out.memory && unwritableFormat(path) != 0) {
                // A page-for-page copy would carry the header that refuses
                // writes into memory too; the entries alone are the progress.
                int copied = 0;
                Problem c;
                rc = exec(out.memory, kCreateSchema, c) &&
                             (out.verdict == Verdict::Fresh ||
                              (exec(out.memory, "BEGIN", c) &&
                               copyEntries(db, out.memory, copied, c) &&
                               exec(out.memory, "COMMIT", c)))
                         ? SQLITE_DONE
                         : c.rc;
                rollback(out.memory);
            } else if (out.memory) {
                sqlite3_backup* b = sqlite3_backup_init(out.memory, "main", db, "main");
                rc = b ? sqlite3_backup_step(b, -1) : SQLITE_NOMEM;
                sqlite3_backup_finish(b);
            }
            if (rc != SQLITE_DONE) {
                out.problem = {rc, "cannot copy it: " + errorText(db, rc)};
                out.verdict = notADatabase(rc) ? Verdict::Broken : Verdict::Unavailable;
                closeConnection(out.memory);
                out.memory = nullptr;
            }
        }
        rollback(db);
    } else {
        out.verdict = notADatabase(out.problem.rc) ? Verdict::Broken : Verdict::Unavailable;
    }
    closeConnection(db);
    side.tidy();
    // Reading a WAL-mode file needs its -shm index, which a full disk may not
    // give room for. With no WAL beside it, nothing is written to the file
    // either, and it can be read as it lies.
    if (out.verdict == Verdict::Unavailable && !immutable && !side.hadWal &&
        !exists(path + "-wal")) {
        Snapshot again = snapshot(path, folderWritable, true);
        if (again.verdict != Verdict::Unavailable) return again;
        closeConnection(again.memory);
    }
    return out;
}

// The folder's game lock: held by the game that saves into the folder.
// -1 when another process holds it (`busy`), or when the folder has none.
int takeGameLock(const std::string& dir, bool& busy) {
    busy = false;
    int fd = ::open((fs::path(dir) / "game.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

Store* g_current = nullptr;
std::unique_ptr<Store>& fallbackStore() {
    static std::unique_ptr<Store> s;
    return s;
}

}  // namespace

Store::Store(sqlite3* db, std::string path, bool saving)
    : db_(db), path_(std::move(path)), saving_(saving) {}

Store::~Store() {
    if (g_current == this) g_current = nullptr;
    if (dirty()) flush();
    for (sqlite3_stmt* st : {select_, upsert_, remove_, removeAll_, all_, begin_, commit_}) {
        sqlite3_finalize(st);
    }
    closeConnection(db_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool Store::prepare() {
    struct {
        sqlite3_stmt** st;
        const char* sql;
    } const statements[] = {
        {&select_, "SELECT type, value FROM entries WHERE key = ?1"},
        {&upsert_, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)"},
        {&remove_, "DELETE FROM entries WHERE key = ?1"},
        {&removeAll_, "DELETE FROM entries"},
        {&all_, "SELECT key, type, value FROM entries ORDER BY key"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr) !=
            SQLITE_OK) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<Store> Store::openInMemory() {
    Problem p;
    sqlite3* db = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, p);
    if (!db || !exec(db, kCreateSchema, p)) {
        // Only an out-of-memory machine gets here; nothing sensible is left.
        say("cannot create an in-memory store: " + p.reason);
        std::abort();
    }
    std::unique_ptr<Store> s(new Store(db, ":memory:", false));
    if (!s->prepare()) {
        say("cannot create an in-memory store: " + errorText(db, sqlite3_errcode(db)));
        std::abort();
    }
    return s;
}

std::string Store::fileIn(const std::string& dir) { return (fs::path(dir) / "save.db").string(); }

std::unique_ptr<Store> Store::open(const std::string& dir, std::string* message, Access access) {
    const bool tool = access == Access::Edit || access == Access::Read;
    const bool game = access == Access::Game;
    std::string msg;
    auto note = [&](const std::string& text) {
        if (!msg.empty()) msg += "; ";
        msg += text;
    };
    auto finish = [&](std::unique_ptr<Store> s) {
        if (s) s->quiet_ = tool;
        if (!msg.empty() && !tool) say(msg);
        if (message) *message = msg;
        return s;
    };
    // Nothing reaches the file in this run. The game plays on in memory
    // (starting from `copy` when there is one); the tools fail.
    auto unsaved = [&](const std::string& why, sqlite3* copy = nullptr) {
        note(why);
        if (tool) {
            closeConnection(copy);
            return finish(nullptr);
        }
        std::unique_ptr<Store> s;
        if (copy) {
            s.reset(new Store(copy, ":memory:", false));
            if (!s->prepare()) s.reset();
        }
        if (!s) {
            msg += "; progress is kept in memory only and is lost when the game ends";
            s = openInMemory();
        } else {
            msg += "; playing with the saved progress, but nothing will be saved in this run";
        }
        return finish(std::move(s));
    };

    if (dir.empty()) return unsaved("no data folder given");
    const std::string path = fileIn(dir);

    std::error_code ec;
    if (access == Access::Read) {
        // Nothing is created or moved: no save yet reads as an empty one.
        if (!exists(path)) {
            if (exists(path + "-wal")) {
                return unsaved("found " + path + "-wal without " + path + "; left as it is");
            }
            return finish(openInMemory());
        }
        std::string why;
        Snapshot snap = snapshot(path, writable(dir, why));
        switch (snap.verdict) {
            case Verdict::Ours:
                break;
            case Verdict::Fresh:
                closeConnection(snap.memory);
                return finish(openInMemory());
            case Verdict::Newer:
                return unsaved(path + " is kept as it is: " + snap.problem.reason);
            case Verdict::Broken:
                return unsaved(path + " is not a usable save (" + snap.problem.reason +
                               "); left as it is");
            case Verdict::Unavailable:
                return unsaved("cannot read " + path + " now (" + snap.problem.reason + ")");
        }
        std::unique_ptr<Store> s(new Store(snap.memory, ":memory:", false));
        if (!s->prepare()) return unsaved(path + " is not a usable save (no entries table)");
        return finish(std::move(s));
    }

    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        return unsaved("cannot use the data folder " + dir + ": it is not a folder");
    }
    fs::create_directories(dir, ec);
    if (ec) return unsaved("cannot create the data folder " + dir + ": " + ec.message());

    // Why this run may only read the save, if it may.
    std::string readOnly, why;
    const bool folderWritable = writable(dir, why);
    int lockFd = -1;
    bool otherGame = false;
    if (!folderWritable) {
        readOnly = "the data folder " + dir + " is read-only (" + why + ")";
    } else if (game) {
        lockFd = takeGameLock(dir, otherGame);
        if (otherGame) readOnly = "another Moonwake game is running with the data folder " + dir;
    }
    auto withLock = [&](std::unique_ptr<Store> s) {
        if (s && lockFd >= 0 && s->saving_) {
            s->lockFd_ = lockFd;
            lockFd = -1;
        }
        if (lockFd >= 0) ::close(lockFd);
        return s;
    };
    if (readOnly.empty() && exists(path) && !writable(path, why)) {
        readOnly = path + " is read-only (" + why + ")";
    }

    if (!readOnly.empty()) {
        if (access == Access::Edit) return unsaved(readOnly + "; nothing was changed");
        if (!exists(path)) return unsaved(readOnly);
        Snapshot snap = snapshot(path, folderWritable);
        switch (snap.verdict) {
            case Verdict::Ours:
                return unsaved(readOnly, snap.memory);
            case Verdict::Fresh:
                closeConnection(snap.memory);
                return unsaved(readOnly);
            case Verdict::Newer:
                return unsaved(readOnly + "; " + path +
                               " is kept as it is: " + snap.problem.reason);
            case Verdict::Unavailable:
                return unsaved(readOnly + "; cannot read " + path + " now (" + snap.problem.reason +
                               ")");
            case Verdict::Broken: {
                // Only a broken file the folder lets us move, and that no
                // other game is using, goes aside; then a fresh save starts.
                if (!folderWritable || otherGame) {
                    return unsaved(readOnly + "; " + path + " is not a usable save (" +
                                   snap.problem.reason + ") and is left as it is");
                }
                std::string error;
                std::string moved = moveAside(path, error);
                if (moved.empty()) return withLock(unsaved(error));
                note("the save file " + path + " is not usable (" + snap.problem.reason +
                     "); moved it to " + moved + " and started a fresh save");
                break;
            }
        }
    }

    // A WAL without its database would be replayed into the fresh file.
    if (!exists(path) && (exists(path + "-wal") || exists(path + "-shm"))) {
        std::string error;
        std::string moved = moveAside(path, error);
        if (moved.empty()) return withLock(unsaved(error));
        note("found " + path + "-wal/-shm without " + path + "; moved them to " + moved +
             "-wal/-shm");
    }

    // The entries of a save moved aside because its header refuses writes,
    // carried into the fresh save that takes its place.
    std::unique_ptr<sqlite3, void (*)(sqlite3*)> recovered(nullptr, closeConnection);

    // Looking at the file and laying out a fresh one happen in one write
    // transaction: a process that creates the save at the same moment waits
    // for it, and then finds the save complete rather than half made.
    for (int attempt = 0;; ++attempt) {
        Problem p;
        SideFiles side(path);
        sqlite3* db = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, p);
        Verdict v = Verdict::Broken;
        if (db) {
            // Closing a file we then move aside must leave its WAL untouched
            // rather than fold it into the file and delete it.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            if (!exec(db, "BEGIN IMMEDIATE", p)) {
                v = notADatabase(p.rc) ? Verdict::Broken : Verdict::Unavailable;
            } else {
                v = inspect(db, p);
                if (v == Verdict::Fresh && !exec(db, kCreateSchema, p)) {
                    v = notADatabase(p.rc) ? Verdict::Broken : Verdict::Unavailable;
                }
                int copied = 0;
                if (v == Verdict::Fresh && recovered &&
                    !copyEntries(recovered.get(), db, copied, p)) {
                    v = Verdict::Unavailable;
                }
                if ((v == Verdict::Ours || v == Verdict::Fresh) && !exec(db, "COMMIT", p)) {
                    v = notADatabase(p.rc) ? Verdict::Broken : Verdict::Unavailable;
                }
                rollback(db);
            }
            if ((v == Verdict::Ours || v == Verdict::Fresh) && !configure(db, p)) {
                v = notADatabase(p.rc) ? Verdict::Broken : Verdict::Unavailable;
            }
        } else if (!notADatabase(p.rc)) {
            v = Verdict::Unavailable;
        }
        if (v == Verdict::Ours || v == Verdict::Fresh) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            std::unique_ptr<Store> s(new Store(db, path, true));
            if (s->prepare()) return withLock(finish(std::move(s)));
            p = {SQLITE_OK, "no usable entries table: " + errorText(db, sqlite3_errcode(db))};
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            s.reset();  // closes db
            db = nullptr;
            v = Verdict::Broken;
        }
        closeConnection(db);
        side.tidy();
        const int format = v == Verdict::Unavailable && readOnlyError(p.rc) && attempt == 0
                               ? unwritableFormat(path)
                               : 0;
        if (format != 0) {
            // SQLite refuses every write to the file because of its header,
            // not because of the machine: the file is damaged. It goes aside
            // untouched like any other unusable save, and what can be read
            // from it starts the fresh one.
            Snapshot snap = snapshot(path, folderWritable);
            recovered.reset(snap.memory);
            if (snap.verdict == Verdict::Newer) {
                return withLock(unsaved(path + " is kept as it is: " + snap.problem.reason));
            }
            if (snap.verdict == Verdict::Unavailable) {
                return withLock(unsaved("cannot use " + path + " now (" + snap.problem.reason + ")"));
            }
            std::string header = "its header gives file format write version " +
                                 std::to_string(format) + ", which SQLite can read but never write";
            std::string error;
            std::string moved = moveAside(path, error);
            if (moved.empty()) {
                return withLock(unsaved("the save file " + path + " cannot be saved to (" + header +
                                        ") and could not be moved aside: " + error));
            }
            if (snap.verdict == Verdict::Ours) {
                note("the save file " + path + " cannot be saved to (" + header + "); moved it to " +
                     moved + " and started a fresh save with the progress read from it");
            } else {
                recovered.reset();
                note("the save file " + path + " is not usable (" + header +
                     (snap.verdict == Verdict::Broken ? "; " + snap.problem.reason : "") +
                     "); moved it to " + moved + " and started a fresh save");
            }
            continue;
        }
        if (v == Verdict::Unavailable && readOnlyError(p.rc)) {
            // The system refuses writes the checks above could not foresee.
            Snapshot snap = snapshot(path, folderWritable);
            std::string cannot = "cannot write " + path + " (" + p.reason + ")";
            if (access == Access::Edit || snap.verdict != Verdict::Ours) {
                closeConnection(snap.memory);
                return withLock(unsaved(cannot));
            }
            return withLock(unsaved(cannot, snap.memory));
        }
        if (v == Verdict::Newer) {
            return withLock(unsaved(path + " is kept as it is: " + p.reason));
        }
        if (v == Verdict::Unavailable) {
            std::string cannot =
                (p.rc & 0xff) == SQLITE_BUSY || (p.rc & 0xff) == SQLITE_LOCKED
                    ? "another program holds " + path + " locked (" + p.reason + ")"
                    : "cannot use " + path + " now (" + p.reason + ")";
            if (access == Access::Edit) return withLock(unsaved(cannot));
            if (recovered) return withLock(unsaved(cannot, recovered.release()));
            Snapshot snap = snapshot(path, folderWritable);
            if (snap.verdict != Verdict::Ours) {
                closeConnection(snap.memory);
                return withLock(unsaved(cannot));
            }
            return withLock(unsaved(cannot, snap.memory));
        }
        if (attempt > 0) {
            return withLock(
                unsaved("cannot start a fresh save in " + path + " (" + p.reason + ")"));
        }
        std::string error;
        std::string moved = moveAside(path, error);
        if (moved.empty()) {
            return withLock(unsaved("the save file " + path + " is not usable (" + p.reason +
                                    ") and could not be moved aside: " + error));
        }
        note("the save file " + path + " is not usable (" + p.reason + "); moved it to " + moved +
             " and started a fresh save");
    }
}

void Store::logOnce(const std::string& key, const std::string& text) const {
    if (quiet_ || !oddKeys_.insert(key).second) return;
    say("key \"" + key + "\" in " + path_ + " " + text + "; it reads as missing");
}

// Records the reason of a failed write and reports the first failure of a
// run of them; the writes themselves stay in `unsaved_`.
void Store::failed(const std::string& what, int rc) {
    lastError_ = what + " in " + path_ + ": " + errorText(db_, rc);
    if (failing_ || quiet_) return;
    failing_ = true;
    say(lastError_ + "; progress stays in memory and is saved again at the next change");
}

// The stored value of `key` as the game sees it. `stored` says a row is
// there even when it reads as missing.
bool Store::lookup(const std::string& key, Value& out, bool& stored) const {
    stored = false;
    if (detached_) {
        auto it = unsaved_.find(key);
        if (it != unsaved_.end()) {
            stored = it->second.has_value();
            if (stored) out = *it->second;
            return stored;
        }
        if (unsavedEraseAll_) return false;
    }
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(select_);
    stored = rc == SQLITE_ROW;
    bool found = stored && decode(select_, 0, out);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && !quiet_) {
        say("read failed in " + path_ + ": " + errorText(db_, rc));
    }
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    if (stored && !found) logOnce(key, "holds a value that does not fit its type");
    return found;
}

bool Store::get(const std::string& key, Value& out) const {
    bool stored = false;
    return lookup(key, out, stored);
}

namespace {
std::string holds(const Store::Value& v) {
    const auto t = static_cast<Store::Type>(v.index());
    return std::string(t == Store::Type::Int ? "holds an " : "holds a ") + Store::typeName(t);
}
}  // namespace

std::int32_t Store::getInt(const std::string& key, std::int32_t def) const {
    Value v;
    if (!get(key, v)) return def;
    if (v.index() == static_cast<std::size_t>(Type::Int)) return std::get<std::int32_t>(v);
    logOnce(key, holds(v) + " and is read as an int");
    return def;
}

float Store::getFloat(const std::string& key, float def) const {
    Value v;
    if (!get(key, v)) return def;
    if (v.index() == static_cast<std::size_t>(Type::Float)) return std::get<float>(v);
    logOnce(key, holds(v) + " and is read as a float");
    return def;
}

std::string Store::getString(const std::string& key, const std::string& def) const {
    Value v;
    if (!get(key, v)) return def;
    if (v.index() == static_cast<std::size_t>(Type::String)) {
        return std::get<std::string>(std::move(v));
    }
    logOnce(key, holds(v) + " and is read as a string");
    return def;
}

bool Store::has(const std::string& key) const {
    Value v;
    return get(key, v);
}

bool Store::beginIfNeeded() {
    if (inTransaction_) return true;
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc != SQLITE_DONE) {
        failed("cannot start a write", rc);
        return false;
    }
    inTransaction_ = true;
    return true;
}

// Runs one bound write statement inside the frame's transaction. A failure
// that rolled the transaction back leaves the writes in `unsaved_` only.
bool Store::write(sqlite3_stmt* stmt, const std::string& key, const char* what) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    failed(std::string(what) + " \"" + key + "\" failed", rc);
    rollback(db_);
    inTransaction_ = false;
    detached_ = true;
    retry_ = true;
    return true;
}

namespace {
void bindValue(sqlite3_stmt* st, const Store::Value& value) {
    sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
    switch (static_cast<Store::Type>(value.index())) {
        case Store::Type::Int:
            sqlite3_bind_int(st, 3, std::get<std::int32_t>(value));
            break;
        case Store::Type::Float:
            sqlite3_bind_double(st, 3, std::get<float>(value));
            break;
        case Store::Type::String: {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            break;
        }
    }
}
}  // namespace

bool Store::set(const std::string& key, const Value& value) {
    unsaved_[key] = value;
    if (detached_) {
        retry_ = true;
        return true;
    }
    if (!beginIfNeeded()) {
        detached_ = retry_ = true;
        return true;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    bindValue(upsert_, value);
    return write(upsert_, key, "writing");
}

bool Store::setInt(const std::string& key, std::int32_t value) { return set(key, Value(value)); }
bool Store::setFloat(const std::string& key, float value) { return set(key, Value(value)); }
bool Store::setString(const std::string& key, const std::string& value) {
    return set(key, Value(value));
}

bool Store::deleteKey(const std::string& key) {
    unsaved_[key] = std::nullopt;
    if (detached_) {
        retry_ = true;
        return true;
    }
    if (!beginIfNeeded()) {
        detached_ = retry_ = true;
        return true;
    }
    sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return write(remove_, key, "deleting");
}

bool Store::deleteAll() {
    unsaved_.clear();
    unsavedEraseAll_ = true;
    if (detached_) {
        retry_ = true;
        return true;
    }
    if (!beginIfNeeded()) {
        detached_ = retry_ = true;
        return true;
    }
    return write(removeAll_, "*", "erasing");
}

// Writes everything since the last commit that reached the file again, in
// a new transaction. False (with the transaction gone) when that fails.
bool Store::replay() {
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc != SQLITE_DONE) {
        lastError_ = "cannot start a write in " + path_ + ": " + errorText(db_, rc);
        return false;
    }
    auto step = [&](sqlite3_stmt* st) {
        int r = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (r != SQLITE_DONE) rc = r;
        return r == SQLITE_DONE;
    };
    bool ok = !unsavedEraseAll_ || step(removeAll_);
    for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* st = it->second ? upsert_ : remove_;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it->second) bindValue(st, *it->second);
        ok = step(st);
    }
    if (ok) ok = step(commit_);
    if (!ok) {
        lastError_ = "saving failed in " + path_ + ": " + errorText(db_, rc);
        rollback(db_);
    }
    return ok;
}

bool Store::flush() {
    bool ok;
    if (detached_) {
        retry_ = false;
        ok = replay();
        inTransaction_ = false;
        if (ok) detached_ = false;
    } else if (!inTransaction_) {
        return true;
    } else {
        int rc = sqlite3_step(commit_);
        sqlite3_reset(commit_);
        ok = rc == SQLITE_DONE;
        if (ok) {
            inTransaction_ = false;
        } else {
            failed("saving failed", rc);
            // A full disk or an I/O error rolls the transaction back; the
            // writes live on in `unsaved_`. Otherwise (busy) the transaction
            // stays open for the next flush.
            if (sqlite3_get_autocommit(db_)) {
                inTransaction_ = false;
                detached_ = true;
            }
        }
    }
    if (!ok) return false;
    unsaved_.clear();
    unsavedEraseAll_ = false;
    lastError_.clear();
    if (failing_) {
        failing_ = false;
        if (!quiet_) say("saving to " + path_ + " works again; every change so far is saved");
    }
    return true;
}

bool Store::checkpoint() {
    if (!flush()) return false;
    if (!saving_) return true;
    // TRUNCATE is the full checkpoint that also empties the log file.
    int logFrames = -1, copied = -1;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                             &copied);
    if (rc != SQLITE_OK) {
        lastError_ = "checkpoint of " + path_ + " failed: " + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::vector<Store::Entry> Store::list() const {
    std::vector<Entry> out;
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
        Entry e{std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(all_, 0))),
                {}};
        if (detached_ && (unsavedEraseAll_ || unsaved_.count(e.key))) continue;
        if (decode(all_, 1, e.value)) out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE && !quiet_) say("listing failed in " + path_ + ": " + errorText(db_, rc));
    sqlite3_reset(all_);
    if (detached_) {
        for (const auto& [key, value] : unsaved_) {
            if (value) out.push_back({key, *value});
        }
        std::sort(out.begin(), out.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
    }
    return out;
}

std::vector<Store::Row> Store::rows() const {
    std::vector<Row> out;
    while (sqlite3_step(all_) == SQLITE_ROW) {
        Row r;
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
        r.key.assign(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(all_, 0)));
        const long long recorded = sqlite3_column_int64(all_, 1);
        r.recorded = recorded >= 0 && recorded <= 2 ? typeName(static_cast<Type>(recorded))
                                                    : std::to_string(recorded);
        Value v;
        r.fits = decode(all_, 1, v);
        if (r.fits) {
            r.type = typeName(static_cast<Type>(v.index()));
            r.value = std::move(v);
            out.push_back(std::move(r));
            continue;
        }
        switch (sqlite3_column_type(all_, 2)) {
            case SQLITE_INTEGER: {
                long long i = sqlite3_column_int64(all_, 2);
                if (i >= std::numeric_limits<std::int32_t>::min() &&
                    i <= std::numeric_limits<std::int32_t>::max()) {
                    r.type = "int";
                    r.value = Value(static_cast<std::int32_t>(i));
                } else {
                    r.type = "integer";
                    r.text = std::to_string(i);
                }
                break;
            }
            case SQLITE_FLOAT:
                r.type = "float";
                r.value = Value(static_cast<float>(sqlite3_column_double(all_, 2)));
                break;
            case SQLITE_TEXT: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(all_, 2));
                r.type = "string";
                r.value = Value(std::string(
                    t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(all_, 2))));
                break;
            }
            case SQLITE_BLOB: {
                static const char* hex = "0123456789abcdef";
                const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(all_, 2));
                const int n = sqlite3_column_bytes(all_, 2);
                r.type = "blob";
                for (int i = 0; i < n; ++i) {
                    r.text += hex[b[i] >> 4];
                    r.text += hex[b[i] & 15];
                }
                break;
            }
            default:
                r.type = "null";
                break;
        }
        out.push_back(std::move(r));
    }
    sqlite3_reset(all_);
    return out;
}

const char* Store::typeName(Type t) {
    switch (t) {
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::String:
            return "string";
    }
    return "?";
}

std::string defaultDataDir() {
    const char* own = std::getenv("MOONWAKE_DATA_DIR");
    if (own && *own) return own;
    // Relative values are invalid for XDG variables and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "moonwake").string() + "/";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw && pw->pw_dir && *pw->pw_dir ? pw->pw_dir : nullptr;
    }
    // No home at all: the same folder the log falls back to, so the save
    // and the log stay together.
    if (!home) {
        std::error_code ec;
        const fs::path here = fs::current_path(ec);
        return ec ? ".moonwake/" : (here / ".moonwake").string() + "/";
    }
    return (fs::path(home) / ".local/share/moonwake").string() + "/";
}

Store& store() {
    if (g_current) return *g_current;
    auto& f = fallbackStore();
    if (!f) f = Store::openInMemory();
    return *f;
}

void setStore(Store* s) { g_current = s; }

void StoreFlushSystem::endFrame() {
    Store& s = store_ ? *store_ : store();
    if (s.dirty()) s.flush();
}

}  // namespace engine
