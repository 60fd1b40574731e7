#include "data/sheets/CompoundFile.h"

#include <QFile>
#include <QtEndian>
#include <array>
#include <string_view>

namespace {

constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr qsizetype kEntrySize = 128;

// The directory entry at `entry` names a stream (type 2) called `name`.
bool IsStreamEntry(const char* entry, const char16_t* name, qsizetype length) {
    const quint16 nameBytes = qFromLittleEndian<quint16>(entry + 64);
    if (nameBytes != (length + 1) * 2 || entry[66] != 2) return false;
    for (qsizetype i = 0; i < length; ++i)
        if (qFromLittleEndian<quint16>(entry + 2 * i) != name[i]) return false;
    return true;
}

}  // namespace

bool IsCompoundFile(const QByteArray& head) {
    return head.startsWith(QByteArrayView(kSignature, 8));
}

bool HoldsEncryptedPackage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(512);
    if (header.size() < 512 || !IsCompoundFile(header)) return false;
    // The sector size is 2 to the power at offset 30: 512 (version 3) or 4096 (version 4). The header
    // takes the first sector.
    const quint16 shift = qFromLittleEndian<quint16>(header.constData() + 30);
    if (shift != 9 && shift != 12) return false;
    const qint64 sectorSize = qint64(1) << shift;
    static constexpr std::array<std::u16string_view, 2> kNames{u"EncryptionInfo", u"EncryptedPackage"};
    constexpr qint64 kChunk = 1 << 20;  // a multiple of both sector sizes
    for (qint64 at = sectorSize;; at += kChunk) {
        if (!file.seek(at)) return false;
        const QByteArray chunk = file.read(kChunk);
        for (qsizetype entry = 0; entry + kEntrySize <= chunk.size(); entry += kEntrySize)
            for (std::u16string_view name : kNames)
                if (IsStreamEntry(chunk.constData() + entry, name.data(), qsizetype(name.size())))
                    return true;
        if (chunk.size() < kChunk) return false;
    }
}
