#pragma once

#include <functional>

// The moments at which killing the counter loop can leave the files in different states: every write,
// truncation and sync of the database, its rollback journal or its write-ahead log (zsx.db-wal), and every
// deletion of a file. The shared-memory index (zsx.db-shm) is not among them: it is rebuilt from the log
// by the first connection after every connection is gone, whatever it held. A SIGKILL between two
// of them leaves the same files whichever instant it hits, so stopping at the n-th one reaches every
// state a kill can leave there, and the same n reaches the same state again. (The loop adds the moment
// between a commit and its report line itself, with StopHere.)
//
// Install() makes a file system shim SQLite's default, before the database is opened: it counts the
// file operations and, at the chosen one, calls `stop` before the operation is carried out. With
// `loseUnsynced` set, every tracked file is first put back to what it held at its last sync (or when it
// was first opened), as a power cut would leave it if the disk kept nothing it was not made to keep.
// Deleting and creating files count as kept at once: the folder itself is never rolled back.
namespace CrashPoints {

// `stopAt` 0: never stop at a file operation.
bool Install(long long stopAt, bool loseUnsynced, std::function<void(long long)> stop);

// Stops now, as at the chosen file operation.
void StopHere();

}  // namespace CrashPoints
