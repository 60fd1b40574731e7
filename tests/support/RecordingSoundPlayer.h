#pragma once

#include <QString>
#include <QStringList>

#include "data/SoundPlayer.h"

// The sound seam for tests: plays nothing and remembers every sound it was asked to play, in order.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    void play(const QString& resourcePath) override { m_played.append(resourcePath); }

    const QStringList& played() const { return m_played; }
    int count(const QString& resourcePath) const { return int(m_played.count(resourcePath)); }
    void clear() { m_played.clear(); }

private:
    QStringList m_played;
};
