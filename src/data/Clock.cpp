/*
 * Gives the real current time, and starts the stand-still clock at a given moment.
 */
#include "data/Clock.h"

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}
