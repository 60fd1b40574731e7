/*
 * Runs Database::CheckFileIntegrity on a worker thread and keeps its outcome for later readers.
 * m_state and m_detail are read and written under m_mutex. The check itself polls the atomic
 * m_yield to let go of the file. stop sets both flags, wakes a pausing worker, joins it and resets
 * the flags. start, setState and the destructor all call stop first, so at most one worker runs
 * and none can overwrite a newer state.
 */
#include "accounts/IntegrityCheck.h"

#include <chrono>

#include "data/Database.h"

IntegrityCheck::~IntegrityCheck() {
    stop();
}

void IntegrityCheck::stop() {
    {
        std::lock_guard lock(m_mutex);
        // Setting m_yield as well makes a reading in progress give up quickly instead of running
        // to its end before the join.
        m_stopping = true;
        m_yield = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    // m_stopping is cleared so a later start's worker does not return at once. A Running state is
    // put back to NotRun because the stopped check left no result.
    m_stopping = false;
    if (m_state == State::Running) m_state = State::NotRun;
}

void IntegrityCheck::start(const QString& path, const QString& password, std::function<void()> done) {
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_state = State::Running;
        m_detail.clear();
    }
    // The worker captures this, so the object must outlive it; the destructor's stop joins before
    // members go away.
    m_thread = std::thread([this, path, password, done = std::move(done)] {
        for (;;) {
            {
                // Under the lock: a stop asked before this reading began is not forgotten.
                std::lock_guard lock(m_mutex);
                if (m_stopping) return;
                // m_yield is cleared before each reading, so a yield from a previous pass does not
                // cut short the new one.
                m_yield = false;
            }
            QString detail;
            const FileHealth health = Database::CheckFileIntegrity(path, password, &detail, &m_yield);
            std::unique_lock lock(m_mutex);
            if (m_stopping) return;
            // An Unknown result with m_yield set means the check stepped aside for a writer. An
            // Unknown result without it is a real failure and is stored as the state.
            if (health == FileHealth::Unknown && m_yield) {
                // A write needed the file: it has it now; read the whole file again in a moment.
                m_wake.wait_for(lock, std::chrono::milliseconds(kPauseAfterYieldMs),
                                [this] { return m_stopping; });
                if (m_stopping) return;
                continue;
            }
            m_state = health == FileHealth::Intact    ? State::Intact
                      : health == FileHealth::Damaged ? State::Damaged
                                                      : State::Unknown;
            m_detail = detail;
            break;
        }
        // done runs only after the state is stored, outside the lock. A stopped check returns
        // early and never calls it.
        if (done) done();
    });
}

IntegrityCheck::State IntegrityCheck::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

IntegrityCheck::State IntegrityCheck::wait() {
    // The join happens without the lock, which the worker needs to finish.
    if (m_thread.joinable()) m_thread.join();
    return state();
}

QString IntegrityCheck::detail() const {
    std::lock_guard lock(m_mutex);
    return m_detail;
}

void IntegrityCheck::setState(State state, const QString& detail) {
    stop();
    std::lock_guard lock(m_mutex);
    m_state = state;
    m_detail = detail;
}

Result<> IntegrityCheck::result() const {
    std::lock_guard lock(m_mutex);
    switch (m_state) {
        case State::Intact:
            return Done{};
        case State::Damaged:
            return Failure::Of(FailureKind::Damaged, Case::Damaged,
                               QStringLiteral("the database file is damaged: ") + m_detail);
        case State::Unknown:
            return Failure::Of(FailureKind::Database, Case::NotChecked,
                               QStringLiteral("the database file could not be read whole: ") + m_detail);
        // A check that never ran and one still running both give the same not-checked failure.
        case State::NotRun:
        case State::Running:
            break;
    }
    return Failure::Of(FailureKind::Database, Case::NotChecked,
                       QStringLiteral("the database file was not checked"));
}
