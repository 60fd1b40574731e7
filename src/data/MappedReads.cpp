/*
 * Registers, once per process, two SQLite VFSes that copy the default VFS but open every file
 * through openFile, which wraps the system's file object in a MappedFile. All I/O methods forward
 * to the wrapped file except read. On the mapped VFS, a main database file is mapped whole and
 * reads inside the mapping are copied from memory. On the stoppable VFS nothing is mapped, but
 * reads fail once the stop flag given for the opening thread is true.
 */
#include "data/MappedReads.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace {

constexpr char kName[] = "qinglan-mapped-reads";
constexpr char kStoppableName[] = "qinglan-stoppable-reads";

sqlite3_vfs* g_system = nullptr;
sqlite3_vfs g_vfs;
sqlite3_vfs g_stoppableVfs;
sqlite3_io_methods g_methods;
// Thread-local, so each checking thread hands its own flag to the files it opens; openFile copies
// it into the file, so later changes do not reach files already open.
thread_local const std::atomic<bool>* t_stop = nullptr;

// The file SQLite holds: the system's own file object after our fields, and the mapping.
struct MappedFile {
    sqlite3_file base;  // first, as SQLite expects
    sqlite3_file* real;
    const char* map;
    sqlite3_int64 size;
    const std::atomic<bool>* stop;  // reads fail once it is set
};

sqlite3_file* real(sqlite3_file* file) {
    return reinterpret_cast<MappedFile*>(file)->real;
}

int closeFile(sqlite3_file* file) {
    auto* mapped = reinterpret_cast<MappedFile*>(file);
    if (mapped->map) ::munmap(const_cast<char*>(mapped->map), size_t(mapped->size));
    const int rc = mapped->real->pMethods ? mapped->real->pMethods->xClose(mapped->real) : SQLITE_OK;
    // Frees the system file object allocated in openFile.
    sqlite3_free(mapped->real);
    return rc;
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    auto* mapped = reinterpret_cast<MappedFile*>(file);
    // Checked before every read, so a long check ends at its next page read with an I/O error.
    if (mapped->stop && mapped->stop->load()) return SQLITE_IOERR_READ;
    // Only reads wholly inside the mapping use it; anything past the size seen at open, such as a
    // file that has since grown, goes to the real file.
    if (mapped->map && offset >= 0 && offset + amount <= mapped->size) {
        std::memcpy(buffer, mapped->map + offset, size_t(amount));
        return SQLITE_OK;
    }
    return mapped->real->pMethods->xRead(mapped->real, buffer, amount, offset);
}

int writeFile(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int truncateFile(sqlite3_file* f, sqlite3_int64 size) {
    return real(f)->pMethods->xTruncate(real(f), size);
}
int syncFile(sqlite3_file* f, int flags) {
    return real(f)->pMethods->xSync(real(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return real(f)->pMethods->xFileSize(real(f), size);
}
int lockFile(sqlite3_file* f, int level) {
    return real(f)->pMethods->xLock(real(f), level);
}
int unlockFile(sqlite3_file* f, int level) {
    return real(f)->pMethods->xUnlock(real(f), level);
}
int checkReserved(sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int sectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}
int characteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** at) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, at);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}
int shmUnmap(sqlite3_file* f, int remove) {
    return real(f)->pMethods->xShmUnmap(real(f), remove);
}

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* mapped = reinterpret_cast<MappedFile*>(file);
    const bool stoppable = vfs == &g_stoppableVfs;
    // Kept null until the open succeeds, so SQLite never calls closeFile on a half-made file.
    mapped->base.pMethods = nullptr;
    mapped->map = nullptr;
    mapped->size = 0;
    mapped->stop = stoppable ? t_stop : nullptr;
    // The files themselves are opened the default way as it is now (the system's own, unless one of the
    // program's tests has put a layer of its own in front).
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    // The system VFS's szOsFile sizes this separate object; MappedFile's own size is what this VFS
    // reports.
    mapped->real = static_cast<sqlite3_file*>(sqlite3_malloc(system->szOsFile));
    if (!mapped->real) return SQLITE_NOMEM;
    std::memset(mapped->real, 0, size_t(system->szOsFile));
    const int rc = system->xOpen(system, name, mapped->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (mapped->real->pMethods) mapped->real->pMethods->xClose(mapped->real);
        sqlite3_free(mapped->real);
        return rc;
    }
    // Only the main database file of the mapped VFS is mapped; journals and the stoppable VFS read
    // through the real file.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name && !stoppable) {
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0) {
            // PROT_READ with MAP_PRIVATE never writes back, and MAP_POPULATE reads the pages in
            // ahead of the check's reads.
            void* at = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (at != MAP_FAILED) {
                mapped->map = static_cast<const char*>(at);
                mapped->size = info.st_size;
            }
        }
        if (fd >= 0) ::close(fd);  // the mapping stays; SQLite's locks are on its own descriptor
    }
    mapped->base.pMethods = &g_methods;
    return SQLITE_OK;
}

void registerBoth() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_system = sqlite3_vfs_find(nullptr);
        // The copy keeps every system method but xOpen, and szOsFile is set large enough for a
        // MappedFile.
        g_vfs = *g_system;
        g_vfs.zName = kName;
        g_vfs.szOsFile = int(sizeof(MappedFile));
        g_vfs.xOpen = openFile;
        g_vfs.pNext = nullptr;
        g_methods = sqlite3_io_methods{};
        // Version 2 declares the shared-memory methods that WAL needs, without version 3's
        // memory-mapping ones.
        g_methods.iVersion = 2;
        g_methods.xClose = closeFile;
        g_methods.xRead = readFile;
        g_methods.xWrite = writeFile;
        g_methods.xTruncate = truncateFile;
        g_methods.xSync = syncFile;
        g_methods.xFileSize = fileSize;
        g_methods.xLock = lockFile;
        g_methods.xUnlock = unlockFile;
        g_methods.xCheckReservedLock = checkReserved;
        g_methods.xFileControl = fileControl;
        g_methods.xSectorSize = sectorSize;
        g_methods.xDeviceCharacteristics = characteristics;
        g_methods.xShmMap = shmMap;
        g_methods.xShmLock = shmLock;
        g_methods.xShmBarrier = shmBarrier;
        g_methods.xShmUnmap = shmUnmap;
        // Registered with 0, so neither becomes the default, and sqlite3_vfs_find(nullptr) in
        // openFile still finds the system VFS.
        sqlite3_vfs_register(&g_vfs, 0);
        // A copy of the finished mapped VFS under another name; openFile tells the two apart by
        // address.
        g_stoppableVfs = g_vfs;
        g_stoppableVfs.zName = kStoppableName;
        sqlite3_vfs_register(&g_stoppableVfs, 0);
    });
}

}  // namespace

const char* MappedReadsVfs() {
    registerBoth();
    return kName;
}

const char* StoppableReadsVfs(const std::atomic<bool>* stop) {
    registerBoth();
    // Set for the calling thread only; files opened afterwards on this thread take this flag.
    t_stop = stop;
    return kStoppableName;
}
