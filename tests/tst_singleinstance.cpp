#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/gui/SingleInstance.h"

using namespace Qt::Literals::StringLiterals;

// One program per program directory: a second start brings the first forward and ends, opening nothing;
// a lock left by a killed program is taken over.
class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondStartAsksTheFirst();
    void lockWithoutAnswerEndsTheSecond();
    void staleLockIsTakenOver();
    void theProgramRunsOncePerDirectory();
};

void TestSingleInstance::secondStartAsksTheFirst() {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.start(), SingleInstance::Start::First);
    QVERIFY(QFile::exists(SingleInstance::LockPath(dir.path())));
    QSignalSpy asked(&first, &SingleInstance::showRequested);

    SingleInstance second(dir.path());
    QCOMPARE(second.start(), SingleInstance::Start::Shown);
    QCOMPARE(asked.count(), 1);

    // Another directory is another shop.
    QTemporaryDir other;
    SingleInstance elsewhere(other.path());
    QCOMPARE(elsewhere.start(), SingleInstance::Start::First);
    QCOMPARE(asked.count(), 1);
}

void TestSingleInstance::lockWithoutAnswerEndsTheSecond() {
    // A program that holds the lock but does not answer (hung, or another user's).
    QTemporaryDir dir;
    QLockFile held(SingleInstance::LockPath(dir.path()));
    QVERIFY(held.tryLock(0));
    SingleInstance second(dir.path());
    QCOMPARE(second.start(300), SingleInstance::Start::NoAnswer);
    QVERIFY(QFile::exists(SingleInstance::LockPath(dir.path())));  // the holder's lock stays
}

void TestSingleInstance::staleLockIsTakenOver() {
    // The lock of a program that was killed names a process that is gone.
    QTemporaryDir dir;
    QProcess gone;
    gone.start(u"true"_s);
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile lock(SingleInstance::LockPath(dir.path()));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nqinglan\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstance next(dir.path());
    QCOMPARE(next.start(300), SingleInstance::Start::First);
}

void TestSingleInstance::theProgramRunsOncePerDirectory() {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    auto start = [&](QProcess& program) {
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QINGLAN_PROGRAM), {u"--program-dir"_s, dir.path()});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    };
    const QString lockPath = SingleInstance::LockPath(dir.path());
    auto lockPid = [&] {
        QFile lock(lockPath);
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    };

    // The first start takes the lock, makes the shop and waits at its login.
    QProcess first;
    start(first);
    QTRY_VERIFY_WITH_TIMEOUT(lockPid() == first.processId(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(u"zsx.db"_s)), 20000);

    // The second asks the first to come forward and ends at once, without a database of its own.
    QProcess second;
    start(second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(lockPid(), first.processId());
    QFile log(dir.filePath(u"qinglan.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(u"已经在运行"_s));

    // Killed, the first leaves its lock behind; the next start takes it over and runs.
    first.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY(QFile::exists(lockPath));
    QProcess third;
    start(third);
    QTRY_VERIFY_WITH_TIMEOUT(lockPid() == third.processId(), 20000);
    QVERIFY(!third.waitForFinished(2000));  // at its login, not ended
    third.kill();
    QVERIFY(third.waitForFinished());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
