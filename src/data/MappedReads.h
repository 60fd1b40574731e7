#pragma once

#include <atomic>

// SQLite reads a file one page at a time, one system call per page. For a file that only this process
// reads and nobody changes meanwhile (the private copy a backup checks), the pages can come from a
// mapping of the whole file instead: on a large shop the check then takes about half as long.
//
// The name of that way of opening files, for sqlite3_open_v2's zVfs; registered on first use. The main
// database file is mapped read-only when it is opened; reads beyond the mapping, and every other file
// (journals), go to the system as usual. Never for a file another connection may write or shorten while it
// is open: a mapped file that shrinks faults on the next read.
const char* MappedReadsVfs();

// The way of opening files for a reader that must let go of the file at once when asked (the session's
// check of its file): once *stop is set, every read of the files opened fails (SQLITE_IOERR_READ), so
// even PRAGMA quick_check, one long step that SQLite 3.15 neither interrupts nor asks its progress
// handler in, ends within a page. Nothing is mapped. The flag applies to the files the calling thread
// opens from now on, until it is called again (with nullptr when done).
const char* StoppableReadsVfs(const std::atomic<bool>* stop);
