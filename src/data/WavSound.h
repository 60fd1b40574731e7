#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A PCM sound read from a RIFF/WAVE file held in memory: its format and its sample bytes.
// Only what the program plays is accepted (PCM, 1 or 2 channels, 8-bit unsigned or 16-bit signed
// little-endian samples); anything malformed or truncated is rejected with a reason.
struct WavSound {
    int channels = 0;
    int sampleRate = 0;     // frames per second
    int bitsPerSample = 0;  // 8 or 16
    QByteArray samples;     // the data chunk: whole frames, interleaved

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    qint64 frameCount() const { return bytesPerFrame() > 0 ? samples.size() / bytesPerFrame() : 0; }
    double seconds() const { return sampleRate > 0 ? double(frameCount()) / sampleRate : 0.0; }

    // The sound in `file`, or nothing (with the reason in `error`, when given).
    static std::optional<WavSound> Parse(const QByteArray& file, QString* error = nullptr);
};
