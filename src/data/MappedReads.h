#pragma once

// SQLite reads a file one page at a time, one system call per page. For a file that only this process
// reads and nobody changes meanwhile (the private copy a backup checks), the pages can come from a
// mapping of the whole file instead: on a large shop the check then takes about half as long.
//
// The name of that way of opening files, for sqlite3_open_v2's zVfs; registered on first use. The main
// database file is mapped read-only when it is opened; reads beyond the mapping, and every other file
// (journals), go to the system as usual. Never for a file another connection may write or shorten while it
// is open: a mapped file that shrinks faults on the next read.
const char* MappedReadsVfs();
