#pragma once

#include <QDateTime>

// Sets the computer's clock. Only main() hands out the real setter; everything else, tests above
// all, gets a fake that records what it was asked.
class SystemTimeSetter {
public:
    virtual ~SystemTimeSetter() = default;
    // True when the system accepted the new time; a refusal is no error of the program's.
    virtual bool setDateTime(const QDateTime& when) = 0;
};

// Asks the system through `timedatectl set-time`, which authorises or refuses the change.
class TimedatectlTimeSetter final : public SystemTimeSetter {
public:
    bool setDateTime(const QDateTime& when) override;
};

class FakeTimeSetter final : public SystemTimeSetter {
public:
    bool setDateTime(const QDateTime& when) override {
        m_requested = when;
        ++m_calls;
        return m_accept;
    }
    void setAccept(bool accept) { m_accept = accept; }
    QDateTime requested() const { return m_requested; }
    int calls() const { return m_calls; }

private:
    QDateTime m_requested;
    int m_calls = 0;
    bool m_accept = true;
};
