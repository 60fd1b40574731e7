/*
 * Wraps SQLite's default file system so that every write, truncation and sync of a main database,
 * rollback journal or write-ahead log, and every deletion, counts as one moment; at the chosen
 * moment it stops before the operation runs. Each tracked path has an entry in a shared map
 * holding the bytes it had at its last successful sync, or at its first open, and the handle
 * SQLite currently has open on it. When asked, a stop first rolls every tracked file back to those
 * bytes and then hands the moment count to the caller's callback. Install registers the shim as
 * the default, so only connections opened after it go through it.
 */
#include "crashkill/CrashPoints.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <QByteArray>
#include <QHash>

namespace CrashPoints {
namespace {

// SQLite allocates one block of the shim's szOsFile for each open file: this struct sits at the
// start, with base first so SQLite's pointer can be cast to it, and the real file's state fills
// the rest of the block.
struct ShimFile {
    sqlite3_file base;  // first, as SQLite sees it
    sqlite3_file* real;
    const char* path;  // SQLite keeps the name alive until the file is closed
    // Only the main database, journal and WAL files are tracked; other files are passed through
    // without counting moments or keeping content.
    bool tracked;
};

// What a tracked file held at its last sync, and its handle while it is open.
struct Durable {
    QByteArray content;
    ShimFile* open = nullptr;
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;
sqlite3_io_methods g_methods;
QHash<QByteArray, Durable> g_durable;
// Starts at 0 and is incremented before the comparison, so the first moment is 1 and a stopAt of 0
// is never reached.
long long g_count = 0;
long long g_stopAt = 0;
bool g_loseUnsynced = false;
std::function<void(long long)> g_stop;

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<ShimFile*>(file)->real;
}

// On a failed size query it returns an empty array, so the file is treated as empty.
QByteArray ReadWhole(sqlite3_file* real) {
    sqlite3_int64 size = 0;
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) return {};
    QByteArray bytes(qsizetype(size), '\0');
    if (size > 0) real->pMethods->xRead(real, bytes.data(), int(size), 0);
    return bytes;
}

// Puts every tracked file back to its durable content: through SQLite's own handle while the file is
// open (a second descriptor closed again would drop the process's locks on it), directly otherwise.
void LoseUnsynced() {
    // Files removed by Delete have no entry left, so they are not brought back here.
    for (auto it = g_durable.cbegin(); it != g_durable.cend(); ++it) {
        const QByteArray& content = it.value().content;
        if (ShimFile* file = it.value().open) {
            sqlite3_file* real = file->real;
            // The file is written before it is truncated: with 4096 durable bytes and 8192 bytes
            // on disk, the first 4096 are overwritten and the truncation then cuts it to 4096.
            // With empty content it is only truncated to zero.
            if (!content.isEmpty()) real->pMethods->xWrite(real, content.constData(), int(content.size()), 0);
            real->pMethods->xTruncate(real, content.size());
            continue;
        }
        // No O_CREAT, so a file that no longer exists stays missing.
        const int fd = ::open(it.key().constData(), O_WRONLY);
        if (fd < 0) continue;  // gone: a deletion is kept at once
        if (!content.isEmpty() && ::pwrite(fd, content.constData(), size_t(content.size()), 0) < 0) {
            ::close(fd);
            continue;
        }
        if (::ftruncate(fd, content.size()) != 0) {
            // Nothing more can be done for this file; the checks after the stop will see what it holds.
        }
        ::close(fd);
    }
}

void Stop() {
    // The rollback comes before the callback, so whatever the callback does, the files already
    // hold their last synced state.
    if (g_loseUnsynced) LoseUnsynced();
    g_stop(g_count);
}

void Moment() {
    // Callers run this before forwarding the operation, so a stop sees the files as they were just
    // before the n-th operation.
    if (++g_count == g_stopAt) Stop();
}

int Close(sqlite3_file* file) {
    ShimFile* shim = reinterpret_cast<ShimFile*>(file);
    if (shim->tracked) {
        auto it = g_durable.find(QByteArray(shim->path));
        // Only cleared when this handle is the one recorded: if the same path was opened again,
        // the later handle is the one the map keeps, and closing the earlier one leaves it in
        // place.
        if (it != g_durable.end() && it->open == shim) it->open = nullptr;
    }
    return shim->real->pMethods->xClose(shim->real);
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (reinterpret_cast<ShimFile*>(file)->tracked) Moment();
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    if (reinterpret_cast<ShimFile*>(file)->tracked) Moment();
    return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
    ShimFile* shim = reinterpret_cast<ShimFile*>(file);
    // The moment comes before the sync, so stopping here leaves the earlier durable content in
    // force.
    if (shim->tracked) Moment();
    const int rc = shim->real->pMethods->xSync(shim->real, flags);
    // Only a sync that succeeded replaces the durable bytes, by reading the whole file back
    // through SQLite's handle.
    if (rc == SQLITE_OK && shim->tracked) g_durable[QByteArray(shim->path)].content = ReadWhole(shim->real);
    return rc;
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    Real(file)->pMethods->xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    ShimFile* shim = reinterpret_cast<ShimFile*>(file);
    // The real file's state lies directly after the ShimFile in the same block, which Install
    // sized for both.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->path = name;
    // Files opened without a name are never tracked.
    shim->tracked = name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL));
    const int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    if (rc != SQLITE_OK || !shim->real->pMethods) {
        // With pMethods left null, SQLite will not call xClose on a file whose open failed.
        shim->base.pMethods = nullptr;
        return rc;
    }
    shim->base.pMethods = &g_methods;
    if (shim->tracked) {
        const QByteArray key(name);
        auto it = g_durable.find(key);
        // The content read at the first open is kept across later reopenings, so a reopen never
        // replaces what the last sync recorded.
        if (it == g_durable.end()) it = g_durable.insert(key, Durable{ReadWhole(shim->real), nullptr});
        it->open = shim;
    }
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    // Every deletion counts, tracked or not, and it counts before the file is gone.
    Moment();
    const int rc = g_real->xDelete(g_real, name, syncDir);
    // Once deleted, the path is no longer rolled back, matching the rule that the folder is never
    // restored.
    if (rc == SQLITE_OK) g_durable.remove(QByteArray(name));
    return rc;
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    g_real->xDlError(g_real, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_real->xDlSym(g_real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_real->xDlClose(g_real, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_real->xRandomness(g_real, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return g_real->xSleep(g_real, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    // This entry may be null on the underlying file system, so it is checked before the call.
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

}  // namespace

bool Install(long long stopAt, bool loseUnsynced, std::function<void(long long)> stop) {
    g_real = sqlite3_vfs_find(nullptr);
    // Version 2 is required because the shim forwards xCurrentTimeInt64, which version 1 file
    // systems lack; Install reports failure and registers nothing.
    if (!g_real || g_real->iVersion < 2) return false;
    g_stopAt = stopAt;
    g_loseUnsynced = loseUnsynced;
    g_stop = std::move(stop);

    g_methods = sqlite3_io_methods{};
    // Version 3 of the methods includes the shared-memory and memory-mapping entries, all
    // forwarded unchanged.
    g_methods.iVersion = 3;
    g_methods.xClose = Close;
    g_methods.xRead = Read;
    g_methods.xWrite = Write;
    g_methods.xTruncate = Truncate;
    g_methods.xSync = Sync;
    g_methods.xFileSize = FileSize;
    g_methods.xLock = Lock;
    g_methods.xUnlock = Unlock;
    g_methods.xCheckReservedLock = CheckReservedLock;
    g_methods.xFileControl = FileControl;
    g_methods.xSectorSize = SectorSize;
    g_methods.xDeviceCharacteristics = DeviceCharacteristics;
    g_methods.xShmMap = ShmMap;
    g_methods.xShmLock = ShmLock;
    g_methods.xShmBarrier = ShmBarrier;
    g_methods.xShmUnmap = ShmUnmap;
    g_methods.xFetch = Fetch;
    g_methods.xUnfetch = Unfetch;

    g_shim = sqlite3_vfs{};
    g_shim.iVersion = 2;
    g_shim.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
    g_shim.mxPathname = g_real->mxPathname;
    g_shim.zName = "crashpoints";
    g_shim.xOpen = Open;
    g_shim.xDelete = Delete;
    g_shim.xAccess = Access;
    g_shim.xFullPathname = FullPathname;
    g_shim.xDlOpen = DlOpen;
    g_shim.xDlError = DlError;
    g_shim.xDlSym = DlSym;
    g_shim.xDlClose = DlClose;
    g_shim.xRandomness = Randomness;
    g_shim.xSleep = Sleep;
    g_shim.xCurrentTime = CurrentTime;
    g_shim.xGetLastError = GetLastError;
    g_shim.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes this file system the default for every later open.
    return sqlite3_vfs_register(&g_shim, 1) == SQLITE_OK;
}

void StopHere() {
    // Runs the same rollback and callback as a file-operation stop, without advancing the moment
    // count.
    Stop();
}

}  // namespace CrashPoints
