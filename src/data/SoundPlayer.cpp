#include "data/SoundPlayer.h"

#include <QFile>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "data/WavSound.h"

#ifdef QINGLAN_HAVE_PULSE
#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>
#include <pulse/timeval.h>
#endif

// The worker thread and what it shares with the user-interface thread, all under `mutex`.
struct PulseSoundPlayer::Worker {
    std::mutex mutex;
    std::condition_variable wake;  // a sound is waiting, or the player is stopping
    std::condition_variable idle;  // nothing waits and nothing plays
    std::optional<WavSound> pending;
    QString pendingName;
    bool playing = false;
    std::atomic<bool> stopping{false};
    QString lastError;
    std::thread thread;

    void run();
    // Plays one sound to its end (or until the player stops); returns why it was not heard, or empty.
    QString playNow(const WavSound& sound, const QString& name);
    void setError(const QString& error) {
        std::lock_guard lock(mutex);
        lastError = error;
    }
};

PulseSoundPlayer::PulseSoundPlayer() : m_worker(std::make_unique<Worker>()) {}

PulseSoundPlayer::~PulseSoundPlayer() {
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
    }
    m_worker->wake.notify_all();
    if (m_worker->thread.joinable()) m_worker->thread.join();
}

bool PulseSoundPlayer::isAvailable() {
#ifdef QINGLAN_HAVE_PULSE
    return true;
#else
    return false;
#endif
}

void PulseSoundPlayer::play(const QString& resourcePath) {
    // Reading and checking the file is quick (resources are in memory) and happens here, so that a
    // bad file is reported at once and the worker only ever sees good sounds.
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_worker->setError(QStringLiteral("%1: cannot be read").arg(resourcePath));
        return;
    }
    QString error;
    std::optional<WavSound> sound = WavSound::Parse(file.readAll(), &error);
    if (!sound) {
        m_worker->setError(QStringLiteral("%1: %2").arg(resourcePath, error));
        return;
    }
    if (!isAvailable()) return;
    {
        std::lock_guard lock(m_worker->mutex);
        if (m_worker->playing || m_worker->stopping) return;  // one sound at a time
        m_worker->pending = std::move(sound);
        m_worker->pendingName = resourcePath;
        if (!m_worker->thread.joinable()) m_worker->thread = std::thread([w = m_worker.get()] { w->run(); });
    }
    m_worker->wake.notify_one();
}

bool PulseSoundPlayer::waitForIdle(int timeoutMs) {
    std::unique_lock lock(m_worker->mutex);
    return m_worker->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return !m_worker->playing && !m_worker->pending; });
}

QString PulseSoundPlayer::lastError() const {
    std::lock_guard lock(m_worker->mutex);
    return m_worker->lastError;
}

void PulseSoundPlayer::Worker::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || pending.has_value(); });
        if (stopping) break;
        const WavSound sound = std::move(*pending);
        const QString name = pendingName;
        pending.reset();
        playing = true;
        lock.unlock();
        const QString error = playNow(sound, name);
        lock.lock();
        playing = false;
        lastError = error;
        idle.notify_all();
    }
    pending.reset();
    playing = false;
    idle.notify_all();
}

QString PulseSoundPlayer::Worker::playNow(const WavSound& sound, const QString& name) {
#ifdef QINGLAN_HAVE_PULSE
    pa_sample_spec spec{};
    spec.format = sound.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = quint32(sound.sampleRate);
    spec.channels = quint8(sound.channels);
    // A short server-side buffer (about 200 ms): writes then block at the pace of playback, so that the
    // final drain waits only for that and the device's own latency.
    pa_buffer_attr buffer{};
    buffer.maxlength = quint32(-1);
    buffer.tlength = quint32(pa_usec_to_bytes(200 * PA_USEC_PER_MSEC, &spec));
    buffer.prebuf = quint32(-1);
    buffer.minreq = quint32(-1);
    buffer.fragsize = quint32(-1);
    int error = 0;
    // Fails at once when there is no sound server (no socket to connect to).
    pa_simple* stream = pa_simple_new(nullptr, "青岚阁租书管理系统", PA_STREAM_PLAYBACK, nullptr,
                                      name.toUtf8().constData(), &spec, nullptr, &buffer, &error);
    if (!stream)
        return QStringLiteral("%1: no sound server (%2)").arg(name, QString::fromUtf8(pa_strerror(error)));
    // Written in pieces of about 50 ms, so that the destructor can cut a sound short between two.
    const qint64 chunk = qMax<qint64>(sound.bytesPerFrame(), sound.sampleRate / 20 * sound.bytesPerFrame());
    QString result;
    for (qint64 at = 0; at < sound.samples.size() && !stopping; at += chunk) {
        const qint64 n = qMin(chunk, sound.samples.size() - at);
        if (pa_simple_write(stream, sound.samples.constData() + at, size_t(n), &error) < 0) {
            result = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(pa_strerror(error)));
            break;
        }
    }
    if (stopping || !result.isEmpty())
        pa_simple_flush(stream, nullptr);
    else
        pa_simple_drain(stream, nullptr);
    pa_simple_free(stream);
    return result;
#else
    Q_UNUSED(sound);
    return QStringLiteral("%1: built without sound").arg(name);
#endif
}
