/*
 * Reads a RIFF/WAVE file held in memory into a WavSound by walking the chunks after its 12-byte
 * header. The "fmt " chunk gives the format, the "data" chunk gives the sample bytes, and any
 * other chunk is skipped. Every rejection goes through Fail, which fills the optional error text
 * and returns nothing; on success the error text is cleared.
 */
#include "data/WavSound.h"

#include <QtEndian>

namespace {

constexpr quint16 kFormatPcm = 1;

quint32 U32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}
quint16 U16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}

std::optional<WavSound> Fail(QString* error, const QString& reason) {
    if (error) *error = reason;
    return std::nullopt;
}

}  // namespace

std::optional<WavSound> WavSound::Parse(const QByteArray& file, QString* error) {
    const char* data = file.constData();
    const qint64 size = file.size();
    if (size < 12 || file.left(4) != "RIFF" || file.mid(8, 4) != "WAVE")
        return Fail(error, QStringLiteral("not a RIFF/WAVE file"));
    // The RIFF chunk may claim less than the file holds (trailing bytes are ignored), never more.
    const qint64 riffEnd = 8 + qint64(U32(data + 4));
    if (riffEnd > size) return Fail(error, QStringLiteral("the file is shorter than its RIFF header says"));

    bool haveFormat = false;
    bool haveData = false;
    WavSound sound;
    int blockAlign = 0;
    qint64 pos = 12;
    // Fewer than 8 bytes left before riffEnd cannot hold a chunk header and are ignored.
    while (pos + 8 <= riffEnd) {
        const QByteArray id = file.mid(pos, 4);
        const qint64 chunkSize = U32(data + pos + 4);
        const qint64 body = pos + 8;
        // Checking the body against riffEnd before reading it keeps every later read inside the
        // file.
        if (body + chunkSize > riffEnd)
            return Fail(
                error,
                QStringLiteral("chunk '%1' runs past the end of the file").arg(QString::fromLatin1(id)));
        if (id == "fmt ") {
            if (haveFormat) return Fail(error, QStringLiteral("two format chunks"));
            if (chunkSize < 16) return Fail(error, QStringLiteral("format chunk too short"));
            const quint16 format = U16(data + body);
            sound.channels = U16(data + body + 2);
            sound.sampleRate = int(U32(data + body + 4));
            const quint32 byteRate = U32(data + body + 8);
            blockAlign = U16(data + body + 12);
            sound.bitsPerSample = U16(data + body + 14);
            if (format != kFormatPcm) return Fail(error, QStringLiteral("not PCM (format %1)").arg(format));
            if (sound.channels < 1 || sound.channels > 2)
                return Fail(error, QStringLiteral("%1 channels").arg(sound.channels));
            if (sound.bitsPerSample != 8 && sound.bitsPerSample != 16)
                return Fail(error, QStringLiteral("%1 bits per sample").arg(sound.bitsPerSample));
            if (sound.sampleRate < 1000 || sound.sampleRate > 192000)
                return Fail(error, QStringLiteral("sample rate %1").arg(sound.sampleRate));
            // Example: 2 channels of 16 bits make 4 bytes per frame, so at 44100 Hz the byte rate
            // must be 176400.
            if (blockAlign != sound.bytesPerFrame() ||
                byteRate != quint32(sound.sampleRate) * quint32(blockAlign))
                return Fail(error, QStringLiteral("inconsistent block alignment or byte rate"));
            haveFormat = true;
        } else if (id == "data") {
            if (haveData) return Fail(error, QStringLiteral("two data chunks"));
            sound.samples = file.mid(body, chunkSize);
            haveData = true;
        }
        // Example: a 3-byte chunk at pos 12 has its body at 20, so the next chunk starts at 24.
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to an even length
    }
    if (!haveFormat) return Fail(error, QStringLiteral("no format chunk"));
    if (!haveData) return Fail(error, QStringLiteral("no data chunk"));
    if (sound.samples.isEmpty()) return Fail(error, QStringLiteral("no samples"));
    // blockAlign is at least 1 here, because a format chunk was accepted only when it equalled
    // bytesPerFrame.
    if (sound.samples.size() % blockAlign != 0)
        return Fail(error, QStringLiteral("a partial frame at the end"));
    if (error) error->clear();
    return sound;
}
