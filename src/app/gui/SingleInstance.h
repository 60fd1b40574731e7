#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// One program per program directory: two programs writing one shop's file would each take the other's
// backups for their own and count the same cash twice. The first program holds a lock file in the
// directory and listens on a local socket named after the directory; a second start asks it to come to
// the front and ends. A lock left by a program that was killed is taken over (its process is gone).
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Start {
        First,     // this program holds the lock: go on
        Shown,     // the running program took the request and came to the front: end quietly
        NoAnswer,  // another program holds the lock and did not answer: say so and end
        NoLock,    // the lock file could not be made (a folder that cannot be written): go on
    };

    explicit SingleInstance(const QString& programDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the program that holds it to show itself, waiting up to `answerMs`.
    Start start(int answerMs = 3000);

    // The local socket's name for a program directory: the same for every start of this user on it.
    static QString ServerName(const QString& programDir);
    static QString LockPath(const QString& programDir);

Q_SIGNALS:
    // A second start asked this program to come to the front.
    void showRequested();

private:
    bool listen();

    QString m_dir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
