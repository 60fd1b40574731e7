#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Where the shop's files (zsx.db, 配置.ini, 备份/, 1.jpg) live: the program directory.
//
// A copy of the program in a folder of its own (the build tree, or that folder copied elsewhere) keeps its
// data beside the executable, as long as it may write there. An installed program never writes into the
// installation: its data goes to the user's data folder (~/.local/share/qinglan). `--program-dir DIR`
// names the folder explicitly, for a shop that keeps its data on a second disk.
namespace ProgramDir {

// The places the choice is made from; main() fills them in, tests give temporary folders.
struct Places {
    QString requested;         // from --program-dir; empty when not given
    QString executableDir;     // the folder of the executable
    QString installedDataDir;  // the installed program's data folder (share/qinglan); absent in a build tree
    QString userDataDir;       // the per-user folder used when the executable's folder is not usable
    // How a folder is tried for writing: IsWritable when not set (tests stand in for a read-only disk).
    std::function<bool(const QString& dir)> writable;
};

// The outcome: the folder in use, or (dir empty) an error text for the operator.
struct Choice {
    QString dir;
    QString error;
    bool readOnly = false;  // the folder holds a shop but cannot be written: the shop opens to be viewed
};

// True when files can be created in `dir`: a probe file is created and removed again (permissions
// alone do not tell, e.g. on a read-only mount or for root).
bool IsWritable(const QString& dir);

// Chooses the program directory and readies it: the folder and its 备份/ are created when missing (open
// to their owner only), and a missing list background 1.jpg is copied from the installed data folder or
// the executable's folder. Existing files and folders are never replaced nor their rights changed.
// A folder that holds a shop (zsx.db) but cannot be written (a locked USB stick, a folder of another
// user) is still the shop's folder: it is chosen as it is, read-only, never swapped for an empty one.
Choice Choose(const Places& places);

// The folder given by --program-dir in `arguments` (the program's name first), or an empty string when
// there is none; `error` is set when the arguments cannot be understood.
QString RequestedDir(const QStringList& arguments, QString* error);

// The text of --help.
QString Usage();

}  // namespace ProgramDir
