#pragma once

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <utility>

// Archives made by the tests: the program's own zip readers (backups, workbooks) must take or refuse
// them. Each entry is a name and its contents, stored exactly as given.
using ZipEntries = QList<std::pair<QByteArray, QByteArray>>;  // name, contents

// Writes a zip archive with exactly these entries. Names go in as UTF-8, or (`rawNames`) as the bytes
// given, for names no well-made archive would hold.
inline bool MakeZip(const QString& path, const ZipEntries& entries, bool rawNames = false) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return false;
    for (const auto& [name, contents] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, contents.constData(), zip_uint64_t(contents.size()), 0);
        if (!source || zip_file_add(archive, name.constData(), source,
                                    rawNames ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}
