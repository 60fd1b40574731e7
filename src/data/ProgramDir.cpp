/*
 * Picks the shop's data folder from Places in a fixed order and readies it. The order is a
 * requested folder, then the executable's folder of a copy that is not installed, then the
 * per-user folder. A folder that already holds zsx.db but fails the write test is returned
 * read-only, and nothing is created in it. Only a writable choice gets its backup folder and the
 * list background copy. Writing is tested through Places::writable when set, otherwise by
 * IsWritable's probe file.
 */
#include "data/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "data/ShopFiles.h"

namespace {

const QString kListBackground = QStringLiteral("1.jpg");

// A copy of the program is an installed one when its data folder (share/qinglan beside bin/) is there.
bool IsInstallation(const ProgramDir::Places& places) {
    return !places.installedDataDir.isEmpty() && QFileInfo(places.installedDataDir).isDir();
}

// Makes a folder of the shop's own when it is missing (its parents as the user's other folders): open to
// its owner only, as the files the program writes into it. A folder that is there stays as it is.
bool MakeShopFolder(const QString& dir) {
    // An existing folder keeps its modes. Only a newly made one gets owner-only rights; parents
    // made by mkpath get the default modes.
    if (QFileInfo(dir).isDir()) return true;
    const QString parent = QFileInfo(dir).absolutePath();
    return QDir().mkpath(parent) &&
           QDir().mkdir(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Creates the folder (and its parents) and checks that files can be made in it.
bool Ready(const QString& dir, const ProgramDir::Places& places) {
    return !dir.isEmpty() && MakeShopFolder(dir) &&
           (places.writable ? places.writable(dir) : ProgramDir::IsWritable(dir));
}

bool HoldsShop(const QString& dir) {
    return !dir.isEmpty() && QFileInfo(ShopFiles::DatabasePath(dir)).isFile();
}

void CopyListBackground(const ProgramDir::Places& places, const QString& dir) {
    const QString target = ShopFiles::ListBackgroundPath(dir);
    if (QFileInfo::exists(target)) return;
    // The installed data folder is tried first, then the executable's. The first successful copy
    // ends the loop, and a failed copy moves on to the next source.
    for (const QString& from : {places.installedDataDir, places.executableDir}) {
        const QString source = QDir(from).filePath(kListBackground);
        if (from.isEmpty() || !QFileInfo(source).isFile()) continue;
        if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).absoluteFilePath()) return;
        if (QFile::copy(source, target)) {
            // A copy keeps the source's modes; an installed file is read-only for the user.
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
            return;
        }
    }
}

}  // namespace

bool ProgramDir::IsWritable(const QString& dir) {
    if (!QFileInfo(dir).isDir()) return false;
    // NewOnly refuses a file that is already there instead of overwriting it, and the random name
    // keeps that case unlikely.
    const QString probe =
        QDir(dir).filePath(QStringLiteral(".qinglan-probe-") + QUuid::createUuid().toString(QUuid::Id128));
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const bool written = file.write("probe", 5) == 5;
    file.close();
    // The probe is removed even when the write fell short. The folder counts as writable only if
    // both the write and the removal succeed.
    return QFile::remove(probe) && written;
}

ProgramDir::Choice ProgramDir::Choose(const Places& places) {
    Choice choice;
    const auto writable = [&places](const QString& dir) {
        return places.writable ? places.writable(dir) : IsWritable(dir);
    };
    const auto readOnlyShop = [&](const QString& dir) {
        // A folder is taken read-only only when it holds a shop and fails the write test. A
        // writable folder, or one without zsx.db, falls through to the other choices.
        if (!HoldsShop(dir) || writable(dir)) return false;
        choice.dir = dir;
        choice.readOnly = true;
        return true;
    };
    if (!places.requested.isEmpty()) {
        const QString dir = QDir::cleanPath(QDir(places.requested).absolutePath());
        if (readOnlyShop(dir)) return choice;
        if (!Ready(dir, places)) {
            choice.error = QStringLiteral(
                               "程序目录 %1 无法写入：不能在那里建立文件夹或文件。\n"
                               "请换一个文件夹，或检查这个文件夹的权限。")
                               .arg(QDir::toNativeSeparators(dir));
            return choice;
        }
        choice.dir = dir;
    } else if (!IsInstallation(places) && writable(places.executableDir)) {
        choice.dir = places.executableDir;
    } else if (!IsInstallation(places) && readOnlyShop(places.executableDir)) {
        return choice;
    } else if (Ready(places.userDataDir, places)) {
        choice.dir = places.userDataDir;
    } else {
        choice.error = QStringLiteral(
                           "无法建立程序目录 %1：这个文件夹不能写入。\n"
                           "可以用 --program-dir 指定另一个文件夹。")
                           .arg(QDir::toNativeSeparators(places.userDataDir));
        return choice;
    }
    // Each writable choice needs its backup folder. When that folder cannot be made, dir is
    // cleared so the caller sees only the error.
    if (!MakeShopFolder(ShopFiles::BackupDir(choice.dir))) {
        choice.error =
            QStringLiteral("无法在程序目录 %1 中建立备份文件夹。").arg(QDir::toNativeSeparators(choice.dir));
        choice.dir.clear();
        return choice;
    }
    CopyListBackground(places, choice.dir);
    return choice;
}

QString ProgramDir::RequestedDir(const QStringList& arguments, QString* error) {
    QString dir;
    // Index 0 is the program's name. A later --program-dir replaces an earlier one, and any other
    // argument is refused with an empty result.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QStringLiteral("--program-dir")) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                if (error) *error = QStringLiteral("--program-dir 后面要跟一个文件夹。");
                return QString();
            }
            dir = arguments.at(++i);
        } else if (argument.startsWith(QStringLiteral("--program-dir="))) {
            // sizeof counts the terminating zero, hence the minus one; the 14 characters of the
            // prefix are skipped.
            dir = argument.mid(qsizetype(sizeof("--program-dir=") - 1));
            if (dir.isEmpty()) {
                if (error) *error = QStringLiteral("--program-dir 后面要跟一个文件夹。");
                return QString();
            }
        } else {
            if (error) *error = QStringLiteral("不认识的参数：%1").arg(argument);
            return QString();
        }
    }
    return dir;
}

QString ProgramDir::Usage() {
    return QStringLiteral(
        "用法：qinglan [--program-dir 文件夹]\n"
        "  --program-dir 文件夹  把数据（zsx.db、配置.ini、备份/）放在这个文件夹里，没有时自动建立。\n"
        "不指定时，程序所在的文件夹可以写入就用它，否则用 ~/.local/share/qinglan。\n");
}
