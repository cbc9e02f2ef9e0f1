#include "engine/store/Store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {
namespace {

// Marks the file as ours: "Moon" in the header's application_id field.
constexpr int kApplicationId = 0x4D6F6F6E;
// The layout of the entries table; a file with any other number is moved
// aside rather than guessed at.
constexpr int kSchemaVersion = 1;

// `type` holds Store::Type as a number; `value` has no declared type, so
// SQLite keeps exactly what was bound (no affinity conversions): INTEGER for
// ints, REAL for floats (a double holds every float exactly), TEXT for texts.
// Keys use the default BINARY collation, so they compare byte for byte.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS entries("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  value) WITHOUT ROWID;"
    "PRAGMA application_id = 1299148654;"  // kApplicationId
    "PRAGMA user_version = 1;"             // kSchemaVersion
    "COMMIT;";
static_assert(kApplicationId == 1299148654);

// The busy wait only matters when `moonwake store` changes the file while
// the game runs: each side holds the write lock for one commit at most.
constexpr int kBusyTimeoutMs = 2000;

void log(const std::string& text) { std::cerr << "moonwake: store: " << text << '\n'; }

std::string errorText(sqlite3* db, int rc) {
    std::string s = sqlite3_errstr(rc);
    if (db && sqlite3_errcode(db) == rc) {
        const char* m = sqlite3_errmsg(db);
        if (m && s != m) s += std::string(" (") + m + ")";
    }
    return s;
}

// Errors that say nothing about the file itself: another process holds a
// lock, or the machine is short of memory or disk. Such a file is left where
// it is; everything else means the file cannot serve as our save.
bool transient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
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
    if (rc != SQLITE_OK) {
        p = {rc, msg ? msg : sqlite3_errstr(rc)};
        // A failed multi-statement script may leave its BEGIN open.
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

// Settings of every connection to a save file.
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
bool configure(sqlite3* db, Problem& p) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &st, nullptr);
    std::string mode;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        mode = t ? reinterpret_cast<const char*>(t) : "";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        p = {rc, "cannot switch to WAL mode: " + errorText(db, rc)};
        return false;
    }
    if (mode != "wal" && mode != "memory") {
        p = {SQLITE_OK, "journal mode stays \"" + mode + "\" instead of WAL"};
        return false;
    }
    return exec(db, "PRAGMA synchronous = FULL", p);
}

enum class Verdict { Ours, Fresh, Broken, Unavailable };

// Looks at an existing file before anything is written to it, so a file
// that turns out not to be ours is moved aside exactly as it was found.
Verdict inspect(sqlite3* db, Problem& p) {
    long long appId = 0, version = 0, objects = 0;
    if (!queryInt(db, "PRAGMA application_id", appId, p) ||
        !queryInt(db, "PRAGMA user_version", version, p) ||
        !queryInt(db, "SELECT count(*) FROM sqlite_schema", objects, p)) {
        return transient(p.rc) ? Verdict::Unavailable : Verdict::Broken;
    }
    // An empty database (a zero-length file, or one whose first commit never
    // happened because the game was killed) holds nothing to lose.
    if (appId == 0 && version == 0 && objects == 0) return Verdict::Fresh;
    if (appId != kApplicationId) {
        p = {SQLITE_OK, "not a Moonwake save (application_id " + std::to_string(appId) + ")"};
        return Verdict::Broken;
    }
    if (version != kSchemaVersion) {
        p = {SQLITE_OK, "unknown save layout " + std::to_string(version) + " (this build reads " +
                            std::to_string(kSchemaVersion) + ")"};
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
        return transient(rc) ? Verdict::Unavailable : Verdict::Broken;
    }
    if (rows != 1 || first != "ok") {
        p = {SQLITE_OK, "integrity check failed: " + first};
        return Verdict::Broken;
    }
    rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM entries LIMIT 0", -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        p = {rc, "no usable entries table: " + errorText(db, rc)};
        return transient(rc) ? Verdict::Unavailable : Verdict::Broken;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        p = {SQLITE_READONLY, "the file cannot be written"};
        return Verdict::Broken;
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

Store* g_current = nullptr;
std::unique_ptr<Store>& fallbackStore() {
    static std::unique_ptr<Store> s;
    return s;
}

}  // namespace

Store::Store(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

Store::~Store() {
    if (g_current == this) g_current = nullptr;
    if (inTransaction_) flush();
    for (sqlite3_stmt* st : {select_, upsert_, remove_, removeAll_, all_, begin_, commit_}) {
        sqlite3_finalize(st);
    }
    closeConnection(db_);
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
        log("cannot create an in-memory store: " + p.reason);
        std::abort();
    }
    std::unique_ptr<Store> s(new Store(db, ":memory:"));
    if (!s->prepare()) {
        log("cannot create an in-memory store: " + errorText(db, sqlite3_errcode(db)));
        std::abort();
    }
    return s;
}

std::unique_ptr<Store> Store::open(const std::string& dir, std::string* message) {
    std::string msg;
    auto inMemory = [&](const std::string& why) {
        if (!msg.empty()) msg += "; ";
        msg += why + "; progress is kept in memory only and is lost when the game ends";
        return openInMemory();
    };
    auto finish = [&](std::unique_ptr<Store> s) {
        if (!msg.empty()) log(msg);
        if (message) *message = msg;
        return s;
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        return finish(inMemory("cannot create the data directory " + dir + ": " + ec.message()));
    }
    const std::string path = (fs::path(dir) / "save.db").string();

    // A WAL without its database would be replayed into the fresh file.
    if (!exists(path) && (exists(path + "-wal") || exists(path + "-shm"))) {
        std::string error;
        std::string moved = moveAside(path, error);
        if (moved.empty()) return finish(inMemory(error));
        msg = "found " + path + "-wal/-shm without " + path + "; moved them to " + moved +
              "-wal/-shm";
    }

    Problem p;
    if (exists(path)) {
        // Opening a WAL-mode file creates empty -wal and -shm files; those
        // are ours to remove again if the file then goes aside.
        const bool hadWal = exists(path + "-wal"), hadShm = exists(path + "-shm");
        // SQLITE_OPEN_READWRITE without CREATE: the file must already be there.
        sqlite3* db = openConnection(path, SQLITE_OPEN_READWRITE, p);
        Verdict v = Verdict::Broken;
        if (db) {
            // Closing a file we then move aside must leave its WAL untouched
            // rather than fold it into the file and delete it.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            v = inspect(db, p);
        } else if (transient(p.rc)) {
            v = Verdict::Unavailable;
        }
        if (v == Verdict::Ours || v == Verdict::Fresh) {
            if ((v == Verdict::Fresh && !exec(db, kCreateSchema, p)) || !configure(db, p)) {
                v = transient(p.rc) ? Verdict::Unavailable : Verdict::Broken;
            }
        }
        if (v == Verdict::Ours || v == Verdict::Fresh) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            std::unique_ptr<Store> s(new Store(db, path));
            if (s->prepare()) return finish(std::move(s));
            p = {SQLITE_OK, "no usable entries table: " + errorText(db, sqlite3_errcode(db))};
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            s.reset();  // closes db
            db = nullptr;
            v = Verdict::Broken;
        }
        closeConnection(db);
        if (v == Verdict::Unavailable) {
            return finish(inMemory("cannot open " + path + " now (" + p.reason + ")"));
        }
        if (!hadWal && fs::file_size(path + "-wal", ec) == 0 && !ec) fs::remove(path + "-wal", ec);
        if (!hadShm) fs::remove(path + "-shm", ec);
        std::string error;
        std::string moved = moveAside(path, error);
        if (moved.empty()) {
            return finish(inMemory("the save file " + path + " is not usable (" + p.reason +
                                   ") and could not be moved aside: " + error));
        }
        if (!msg.empty()) msg += "; ";
        msg += "the save file " + path + " is not usable (" + p.reason + "); moved it to " + moved +
               " and started a fresh save";
    }

    sqlite3* db = openConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, p);
    if (!db || !configure(db, p) || !exec(db, kCreateSchema, p)) {
        closeConnection(db);
        return finish(inMemory("cannot create " + path + " (" + p.reason + ")"));
    }
    std::unique_ptr<Store> s(new Store(db, path));
    if (!s->prepare()) {
        std::string why = errorText(db, sqlite3_errcode(db));
        s.reset();
        return finish(inMemory("cannot use " + path + " (" + why + ")"));
    }
    return finish(std::move(s));
}

void Store::logError(const char* what) const {
    log(std::string(what) + " in " + path_ + ": " + errorText(db_, sqlite3_errcode(db_)));
}

bool Store::get(const std::string& key, Value& out) const {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(select_);
    bool found = rc == SQLITE_ROW && decode(select_, 0, out);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) logError("read failed");
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return found;
}

std::int32_t Store::getInt(const std::string& key, std::int32_t def) const {
    Value v;
    if (get(key, v) && v.index() == static_cast<std::size_t>(Type::Int)) {
        return std::get<std::int32_t>(v);
    }
    return def;
}

float Store::getFloat(const std::string& key, float def) const {
    Value v;
    if (get(key, v) && v.index() == static_cast<std::size_t>(Type::Float)) {
        return std::get<float>(v);
    }
    return def;
}

std::string Store::getString(const std::string& key, const std::string& def) const {
    Value v;
    if (get(key, v) && v.index() == static_cast<std::size_t>(Type::String)) {
        return std::get<std::string>(std::move(v));
    }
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
        logError("cannot start a write");
        return false;
    }
    inTransaction_ = true;
    return true;
}

// Runs one bound write statement inside the frame's transaction.
bool Store::write(sqlite3_stmt* stmt, const std::string& key, const char* what) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    log(std::string(what) + " \"" + key + "\" failed in " + path_ + ": " + errorText(db_, rc));
    // Some errors (disk full, I/O) roll the whole transaction back.
    if (inTransaction_ && sqlite3_get_autocommit(db_)) {
        inTransaction_ = false;
        log("the writes since the last flush were lost");
    }
    return false;
}

bool Store::set(const std::string& key, const Value& value) {
    if (!beginIfNeeded()) return false;
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
    switch (static_cast<Type>(value.index())) {
        case Type::Int:
            sqlite3_bind_int(upsert_, 3, std::get<std::int32_t>(value));
            break;
        case Type::Float:
            sqlite3_bind_double(upsert_, 3, std::get<float>(value));
            break;
        case Type::String: {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            break;
        }
    }
    return write(upsert_, key, "writing");
}

bool Store::setInt(const std::string& key, std::int32_t value) { return set(key, Value(value)); }
bool Store::setFloat(const std::string& key, float value) { return set(key, Value(value)); }
bool Store::setString(const std::string& key, const std::string& value) {
    return set(key, Value(value));
}

bool Store::deleteKey(const std::string& key) {
    if (!beginIfNeeded()) return false;
    sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return write(remove_, key, "deleting");
}

bool Store::deleteAll() {
    if (!beginIfNeeded()) return false;
    return write(removeAll_, "*", "erasing");
}

bool Store::flush() {
    if (!inTransaction_) return true;
    int rc = sqlite3_step(commit_);
    sqlite3_reset(commit_);
    if (rc == SQLITE_DONE) {
        inTransaction_ = false;
        return true;
    }
    log("flush failed in " + path_ + ": " + errorText(db_, rc));
    if (sqlite3_get_autocommit(db_)) {
        inTransaction_ = false;
        log("the writes since the last flush were lost");
    }
    // Otherwise (e.g. busy) the transaction stays open for the next flush.
    return false;
}

std::vector<Store::Entry> Store::list() const {
    std::vector<Entry> out;
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
        Entry e{std::string(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(all_, 0))),
                {}};
        if (decode(all_, 1, e.value)) out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) logError("listing failed");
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
    if (!home) return ".moonwake/";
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
