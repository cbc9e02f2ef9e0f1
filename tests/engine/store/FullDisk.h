/*
 * Puts a thin layer between SQLite and its real file system that can refuse writes on request. The
 * constructor copies the default VFS, swaps in its own open and registers the copy as the default;
 * open then gives each file one shared method table that forwards to the real file kept beside it.
 * The table's functions reach the flag through a static pointer, so one object at a time can be in
 * use. Connections opened through it must be closed before it is destroyed, as their files point
 * into it.
 */
#pragma once
#include <sqlite3.h>

#include <cstring>

// A disk that fills up on demand: while installed it is SQLite's default
// file layer for this process, passing everything to the real one, except
// that while full() is set every write and every growth of a file fails as
// a full disk does (SQLITE_FULL, which is what the real layer makes of
// ENOSPC). Shared memory is not written through files and keeps working, as
// it does on a real full disk.
class FullDisk {
public:
    FullDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "moonwake-full-disk";
        // SQLite allocates this many bytes for a file handle, so it has to cover our header and
        // the real layer's own handle behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
        self() = this;
    }
    ~FullDisk() {
        // The real layer becomes the default again before ours is removed, so SQLite is never left
        // to pick some other default.
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
        self() = nullptr;
    }
    // SQLite holds the address of vfs_, and pAppData holds this, so a copy would still lead back
    // to the first object.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void setFull(bool full) { full_ = full; }
    bool full() const { return full_; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // right after this struct, in the same block
    };
    // The method table takes plain function pointers, so its lambdas cannot capture the object and
    // look it up here instead.
    static FullDisk*& self() {
        static FullDisk* s = nullptr;
        return s;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out) {
        auto* disk = static_cast<FullDisk*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        std::memset(file->real, 0, static_cast<std::size_t>(disk->real_->szOsFile));
        // SQLite calls xClose after a failed open only if pMethods is set. Leaving it null until
        // the real open has succeeded keeps our table off a file that was never opened.
        file->base.pMethods = nullptr;
        int rc = disk->real_->xOpen(disk->real_, name, file->real, flags, out);
        if (rc != SQLITE_OK) return rc;
        const sqlite3_io_methods* m = file->real->pMethods;
        // The table is filled once, from the first file opened. Copying the real one first keeps
        // its iVersion, which tells SQLite how many of the later methods it may call; every
        // forwarder then uses the table of its own real file.
        if (!disk->methodsReady_) {
            disk->methods_ = *m;
            disk->methods_.xClose = [](sqlite3_file* f) {
                sqlite3_file* r = real(f);
                return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
            };
            disk->methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
                return real(f)->pMethods->xRead(real(f), b, n, o);
            };
            disk->methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                // Refused before the real layer is reached, so a failed write leaves the file's
                // bytes as they were.
                if (self()->full_) return SQLITE_FULL;
                return real(f)->pMethods->xWrite(real(f), b, n, o);
            };
            // Passed on even while full, as are syncs, locks and reads: a full disk still lets a
            // file be cut, and SQLite needs that to clean up.
            disk->methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return real(f)->pMethods->xTruncate(real(f), size);
            };
            disk->methods_.xSync = [](sqlite3_file* f, int flags) {
                return real(f)->pMethods->xSync(real(f), flags);
            };
            disk->methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            disk->methods_.xLock = [](sqlite3_file* f, int l) {
                return real(f)->pMethods->xLock(real(f), l);
            };
            disk->methods_.xUnlock = [](sqlite3_file* f, int l) {
                return real(f)->pMethods->xUnlock(real(f), l);
            };
            disk->methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            disk->methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                // Growing a file in advance is a write too.
                if (op == SQLITE_FCNTL_SIZE_HINT && self()->full_) return SQLITE_FULL;
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            disk->methods_.xSectorSize = [](sqlite3_file* f) {
                return real(f)->pMethods->xSectorSize(real(f));
            };
            disk->methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            disk->methods_.xShmMap = [](sqlite3_file* f, int pg, int sz, int extend,
                                        void volatile** p) {
                return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, p);
            };
            disk->methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            disk->methods_.xShmBarrier = [](sqlite3_file* f) {
                real(f)->pMethods->xShmBarrier(real(f));
            };
            disk->methods_.xShmUnmap = [](sqlite3_file* f, int del) {
                return real(f)->pMethods->xShmUnmap(real(f), del);
            };
            disk->methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
                return real(f)->pMethods->xFetch(real(f), o, n, p);
            };
            disk->methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), o, p);
            };
            disk->methodsReady_ = true;
        }
        file->base.pMethods = &disk->methods_;
        return SQLITE_OK;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    bool methodsReady_ = false;
    bool full_ = false;
};
