#pragma once

#include <QString>
#include <memory>

// Plays the program's short sounds (the login chime, the roll-up menu's tick). The windows only
// ask; whether anything is heard is the player's business, and never an error of the program's.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing the WAV file at `resourcePath` (":/login.wav") and returns at once.
    virtual void play(const QString& resourcePath) = 0;
};

// Hears nothing.
class SilentSoundPlayer final : public SoundPlayer {
public:
    void play(const QString&) override {}
};

// The real player: reads the WAV from the Qt resource, checks it, and plays it through PulseAudio's
// simple API on a worker thread that the player owns (started at the first sound, joined on
// destruction). One sound at a time: a request while a sound plays is dropped. Without a sound server
// or device the sound is silently skipped; built without libpulse-simple it is always silent.
class PulseSoundPlayer final : public SoundPlayer {
public:
    PulseSoundPlayer();
    ~PulseSoundPlayer() override;  // cuts a sound short and joins the worker
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    void play(const QString& resourcePath) override;

    // True when the program was built with PulseAudio.
    static bool isAvailable();
    // For tests: waits until no sound is waiting or playing; true if that happened within `timeoutMs`.
    bool waitForIdle(int timeoutMs);
    // Why the latest sound was not heard (unreadable resource, malformed file, no sound server), or empty.
    QString lastError() const;

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};
