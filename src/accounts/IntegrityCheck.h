#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "data/Failure.h"

// The one full check of the shop's database file a session makes (PRAGMA quick_check, seconds on a
// large shop): started at start-up on a connection and a thread of its own, so that the login does not
// wait for it; the backups of the session use its result instead of reading the whole file again.
//
// While it reads, the file cannot be written: a write that finds the file busy asks the check to step
// aside (yieldToWriter), and the check reads the file again from the start a moment later.
class IntegrityCheck {
public:
    enum class State { NotRun, Running, Intact, Damaged, Unknown };

    IntegrityCheck() = default;
    ~IntegrityCheck();  // stops a check still running
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    // Starts checking the file (stopping a check still running). `done` is called on the check's own
    // thread once the result is there.
    void start(const QString& path, const QString& password, std::function<void()> done = {});
    // The state as it is now: Running until the check has ended.
    State state() const;
    // The state once a running check has ended (waits for it).
    State wait();
    // What was found wrong, when the file is damaged.
    QString detail() const;
    // The check's answer as a result: Done when the file is intact; else why it is not known to be:
    // Damaged (kind Damaged, what was found wrong as the reason) or NotChecked (kind Database: the file
    // could not be read whole, or the check has not ended).
    enum class Case { Damaged = 1, NotChecked };
    Result<> result() const;
    // What became known otherwise: a restored file was checked before it replaced the database, a
    // statement met a damaged page. A running check is stopped: its result no longer applies.
    void setState(State state, const QString& detail = QString());
    // A write is waiting for the file: the running check lets go of it at once (within the page it
    // reads) and starts again later. Any thread may call it.
    void yieldToWriter() { m_yield = true; }

    // How long the check waits after stepping aside before it reads the file again.
    static constexpr int kPauseAfterYieldMs = 2000;

private:
    void stop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::atomic<bool> m_yield = false;
    bool m_stopping = false;
    State m_state = State::NotRun;
    QString m_detail;
};
