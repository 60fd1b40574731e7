/*
 * Keeps one program per program directory. start either takes a QLockFile in the directory and
 * listens on a local socket named by ServerName, or, when another program holds the lock, connects
 * to that socket, sends kShow and waits in a local event loop for kShown or the timeout. The
 * listening side emits showRequested and answers kShown.
 */
#include "app/gui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {

const QByteArray kShow = "show\n";
const QByteArray kShown = "shown\n";

}  // namespace

SingleInstance::SingleInstance(const QString& programDir, QObject* parent)
    : QObject(parent), m_dir(programDir) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockPath(const QString& programDir) {
    return QDir(programDir).filePath(QStringLiteral(".qinglan.lock"));
}

QString SingleInstance::ServerName(const QString& programDir) {
    // canonicalFilePath is empty for a directory that does not exist, so the path as given is
    // hashed instead; for an existing one, two spellings of it give one name.
    const QString dir = QFileInfo(programDir).canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash((dir.isEmpty() ? programDir : dir).toUtf8(), QCryptographicHash::Sha256);
    // The user's name keeps different users on one directory apart; 24 hex digits are the first 12
    // bytes of the SHA-256.
    return QStringLiteral("qinglan-%1-%2")
        .arg(QString::fromLatin1(qgetenv("USER")))
        .arg(QString::fromLatin1(hash.toHex().left(24)));
}

SingleInstance::Start SingleInstance::start(int answerMs) {
    m_lock = std::make_unique<QLockFile>(LockPath(m_dir));
    // Never stale by age: a program runs all day. A lock whose process is gone is taken over by tryLock.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return Start::First;
    }
    // Any error other than a held lock, such as a file that cannot be made, gives NoLock without a
    // lock.
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_lock.reset();
        return Start::NoLock;
    }

    // Another program has the shop: ask it to show itself, and wait for its answer.
    QLocalSocket socket;
    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    bool shown = false;
    connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &socket, [&socket] { socket.write(kShow); });
    connect(&socket, &QLocalSocket::readyRead, &wait, [&] {
        // The first data received ends the wait, whatever it holds; only data containing "shown"
        // counts as an answer.
        if (socket.readAll().contains(kShown.trimmed())) shown = true;
        wait.quit();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &wait, &QEventLoop::quit);
    socket.connectToServer(ServerName(m_dir));
    timeout.start(answerMs);
    // An already unconnected socket means the attempt is over, so there is nothing to wait for.
    if (socket.state() != QLocalSocket::UnconnectedState) wait.exec();
    m_lock.reset();
    return shown ? Start::Shown : Start::NoAnswer;
}

bool SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName(m_dir);
    // A socket file left by a killed program would stop the listening; the lock says it is not in use.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Takes every pending connection; each client deletes itself once disconnected.
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->readAll().contains(kShow.trimmed())) return;
                Q_EMIT showRequested();
                client->write(kShown);
                client->flush();
            });
        }
    });
    return true;
}
