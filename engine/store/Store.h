#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/World.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The game's save data: a flat map from text keys to one 32-bit integer,
// 32-bit float or text each, kept in one SQLite file. Everything the game
// writes between two flushes commits as one transaction, so a frame's writes
// reach the file all together or not at all.
//
// Ordinary use reports no errors: a missing key, or a key written with
// another type, reads as the caller's default (logged once per key); a write
// that cannot reach the file is logged once, kept in memory and tried again
// at the next write. Main thread only.
class Store {
public:
    enum class Type { Int, Float, String };
    using Value = std::variant<std::int32_t, float, std::string>;  // index = Type
    struct Entry {
        std::string key;
        Value value;
        Type type() const { return static_cast<Type>(value.index()); }
    };

    // Who opens the save, which decides what may happen to the folder.
    enum class Access {
        // The running game. As Play, and it also holds the folder's game lock
        // while the store lives: a second game on the same folder plays on a
        // copy of the saved progress and saves nothing, and says so.
        Game,
        // Never fails. A readable save of ours is used, read-only when the
        // file or the folder cannot be written (its progress copied into
        // memory). A file that is not a readable save of ours is moved aside
        // with its -wal and -shm files and a fresh save started; so is a save
        // whose header SQLite reads but refuses to write (a damaged header,
        // in a folder that can be written), its entries carried into the
        // fresh save. A save of a newer layout is left untouched and the
        // store starts empty in memory. Whenever progress will not be saved, the reason is logged
        // once and put in `message`.
        Play,
        // `moonwake store set|delete|erase-all`: the file must take writes. A
        // broken file is moved aside as for Play; anything that would leave
        // the writes in memory fails instead: nullptr, `message` says why.
        Edit,
        // `moonwake store list|get`: changes nothing in the folder. Anything
        // but a readable save of ours (or no save at all, read as empty)
        // fails: nullptr, `message` names the file and says what is wrong.
        Read,
    };

    // Opens `<dir>/save.db` for `access`, creating `dir` and the file where
    // the access may write. `message` gets what the caller should know: a
    // file moved aside, why nothing will be saved, or why opening failed.
    static std::unique_ptr<Store> open(const std::string& dir, std::string* message = nullptr,
                                       Access access = Access::Play);
    // A store that lasts as long as the object (SQLite ":memory:").
    static std::unique_ptr<Store> openInMemory();
    // `<dir>/save.db`.
    static std::string fileIn(const std::string& dir);

    // Commits writes not yet flushed; if this is engine::store(), that goes
    // back to the in-memory one.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::int32_t getInt(const std::string& key, std::int32_t def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    // The stored value of any type; nothing when the key is missing.
    bool get(const std::string& key, Value& out) const;
    bool has(const std::string& key) const;

    // A write replaces the key's value, whatever type it held before.
    // The bools say whether the change was applied; the game may ignore them.
    bool setInt(const std::string& key, std::int32_t value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& value);
    bool set(const std::string& key, const Value& value);
    bool deleteKey(const std::string& key);
    bool deleteAll();

    // Commits the writes since the last flush. True when there was nothing to
    // commit or the commit reached the file (or memory, for a store that does
    // not save). On failure the writes stay readable and are committed with
    // the next flush after a write; lastError() says why.
    bool flush();
    // A flush, then a full checkpoint: everything saved so far is copied
    // from the write-ahead log into save.db itself and the log emptied, so
    // the file alone holds the progress. For the moments the app may be
    // killed without another word (sent to the background) or copied (a
    // backup while it sits minimised). False when the flush failed or the
    // log could not be emptied (another reader holds it); nothing is lost
    // either way.
    bool checkpoint();
    // Writes are waiting for a flush.
    bool dirty() const { return inTransaction_ || (detached_ && retry_); }
    // Writes reach a file (false for memory and read-only copies).
    bool saving() const { return saving_; }
    const std::string& lastError() const { return lastError_; }

    // Every entry the game can read, sorted by key (byte order, as keys compare).
    std::vector<Entry> list() const;

    // Every row as the file holds it, for the save tool. A row whose stored
    // value does not fit its recorded type (a file edited by hand) reads as
    // missing in the game; here it shows what it really holds.
    struct Row {
        std::string key;
        std::string type;            // of what is stored: int, float, string, or
                                     // integer (beyond 32 bits), blob, null
        std::optional<Value> value;  // for int, float and string
        std::string text;            // for the others: digits, hex bytes or ""
        bool fits = true;            // the recorded type says the same
        std::string recorded;        // the recorded type's name, or its number
    };
    std::vector<Row> rows() const;

    // Where the data lives: the file's path, or ":memory:".
    const std::string& path() const { return path_; }

    static const char* typeName(Type t);

private:
    explicit Store(sqlite3* db, std::string path, bool saving);
    bool prepare();
    bool beginIfNeeded();
    bool write(sqlite3_stmt* stmt, const std::string& key, const char* what);
    bool replay();
    void failed(const std::string& what, int rc);
    void logOnce(const std::string& key, const std::string& text) const;
    bool lookup(const std::string& key, Value& out, bool& stored) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    bool saving_ = false;
    bool quiet_ = false;  // tools report errors themselves
    int lockFd_ = -1;     // the folder's game lock, held while the store lives
    bool inTransaction_ = false;
    // The writes since the last commit that reached the file, so a commit
    // that fails (a full disk) loses none of them: `detached_` says the
    // database rolled them back, and reads then look here first.
    std::map<std::string, std::optional<Value>> unsaved_;
    bool unsavedEraseAll_ = false;
    bool detached_ = false;
    bool retry_ = false;    // written since the last failed attempt
    bool failing_ = false;  // the failure has been reported
    std::string lastError_;
    mutable std::set<std::string> oddKeys_;  // wrong-typed reads already logged
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeAll_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

// The directory of the save file: $MOONWAKE_DATA_DIR if set, else
// $XDG_DATA_HOME/moonwake/, else ~/.local/share/moonwake/. Store::open
// creates it when it is missing.
std::string defaultDataDir();

// The store the game's components use. The app (and tests) set it; until
// then, or after setStore(nullptr), it is an in-memory store made on first
// use, so components work in tests that never set one.
Store& store();
void setStore(Store* s);

// Joins the frame loop: at the end of every frame that wrote to the store,
// commits those writes.
class StoreFlushSystem : public System {
public:
    // nullptr: whatever engine::store() is at the end of each frame.
    explicit StoreFlushSystem(Store* s = nullptr) : store_(s) {}
    void endFrame() override;

private:
    Store* store_;
};

}  // namespace engine
