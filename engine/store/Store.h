#pragma once
#include <cstdint>
#include <memory>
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
// another type, reads as the caller's default; a failing write is logged to
// stderr. Main thread only.
class Store {
public:
    enum class Type { Int, Float, String };
    using Value = std::variant<std::int32_t, float, std::string>;  // index = Type
    struct Entry {
        std::string key;
        Value value;
        Type type() const { return static_cast<Type>(value.index()); }
    };

    // Opens (or creates) `<dir>/save.db`, creating `dir` if missing. A file
    // that is unreadable or not a Moonwake save is moved aside together with
    // its -wal and -shm files, and the store starts empty; `message` (and
    // stderr) then names both paths. Never fails: if the directory cannot be
    // used at all, the store lives in memory for this run and says so.
    static std::unique_ptr<Store> open(const std::string& dir, std::string* message = nullptr);
    // A store that lasts as long as the object (SQLite ":memory:").
    static std::unique_ptr<Store> openInMemory();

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
    // commit or the commit reached the file.
    bool flush();
    // Writes are waiting for a flush.
    bool dirty() const { return inTransaction_; }

    // Every entry, sorted by key (byte order, as keys compare).
    std::vector<Entry> list() const;

    // Where the data lives: the file's path, or ":memory:".
    const std::string& path() const { return path_; }

    static const char* typeName(Type t);

private:
    explicit Store(sqlite3* db, std::string path);
    bool prepare();
    bool beginIfNeeded();
    bool write(sqlite3_stmt* stmt, const std::string& key, const char* what);
    void logError(const char* what) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    bool inTransaction_ = false;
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
