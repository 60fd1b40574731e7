/*
 * Builds the test shop: a temporary program directory holding the settings file, the folder 备份 and
 * the printers' folders, a fake clock at ten o'clock on the given day, and an AppContext whose
 * every seam points at this shop's members. The row builders write straight into the database with
 * SQL. seamsSatisfied() and problems() gather the verdicts of the message boxes, file dialogs and
 * modal runner.
 */
#include "support/TestShop.h"

#include <QtTest>

#include "data/Pinyin.h"

TestShop::TestShop(const QDate& today)
    : m_settings(m_dir.path() + QStringLiteral("/配置.ini")),
      m_clock(QDateTime(today, QTime(10, 0))),
      m_slips(m_dir.path() + QStringLiteral("/小票")),
      m_labels(m_dir.path() + QStringLiteral("/标签")) {
    // Only 备份 is made here; the slip and label printers make their own folders with mkpath when
    // they first print.
    QDir(m_dir.path()).mkdir(QStringLiteral("备份"));
    // Every context pointer refers to a member of this shop, so the shop must outlive each window
    // made from context().
    m_context.programDir = m_dir.path();
    m_context.db = &m_db;
    m_context.settings = &m_settings;
    m_context.clock = &m_clock;
    m_context.messages = &m_messages;
    m_context.fileDialogs = &m_fileDialogs;
    m_context.modals = &m_modals;
    m_context.windows = &m_windows;
    m_context.timeSetter = &m_timeSetter;
    m_context.sounds = &m_sounds;
    m_context.slips = &m_slips;
    m_context.labels = &m_labels;
    // The database is opened only after the context is filled, because its path is read from
    // context().databasePath(); if it cannot be opened, qFatal ends the test process.
    QString error;
    if (!m_db.OpenDatabase(m_context.databasePath(), QStringLiteral("7351"), &error))
        qFatal("test shop database: %s", qPrintable(error));
}

qint64 TestShop::addBook(const QString& tsid, const QString& title, double dailyRent, const QDate& stocked,
                         const QString& type) {
    // PinyinInitials of the title goes into smpy beside it, and dj is always 20.0; a failed insert
    // gives -1.
    if (!m_db.Execute(
            QStringLiteral("INSERT INTO tsk (tsid, sm, smpy, rkrq, lx, zj, dj) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {tsid, title, PinyinInitials(title), stocked, type, dailyRent, 20.0}))
        return -1;
    return m_db.lastInsertId();
}

qint64 TestShop::addMember(const QString& hyid, const QString& name, const QString& level, double balance) {
    // A member is registered on the fake clock's day, with hyxb always '男'.
    if (!m_db.Execute(QStringLiteral("INSERT INTO hyk (hyid, hyxm, xmpy, hyxb, hylx, zfje, djrq) "
                                     "VALUES (?, ?, ?, '男', ?, ?, ?)"),
                      {hyid, name, PinyinInitials(name), level, balance, m_clock.today()}))
        return -1;
    return m_db.lastInsertId();
}

qint64 TestShop::addRental(const QString& hyid, const QString& tsid, const QDate& lent, double dailyRent,
                           double deposit, const QString& newOld) {
    // Three statements run in turn: the rental row, then the book marked '出借' with bjcs raised by
    // one, then the member's jsbs raised by one. The first failure returns -1.
    if (!m_db.Execute(
            QStringLiteral("INSERT INTO zjk (hyid, tsid, rzj, jsrq, bsyj, xjs) VALUES (?, ?, ?, ?, ?, ?)"),
            {hyid, tsid, dailyRent, lent, deposit, newOld}) ||
        !m_db.Execute(QStringLiteral("UPDATE tsk SET cjh = '出借', bjcs = bjcs + 1 WHERE tsid = ?"),
                      {tsid}) ||
        !m_db.Execute(QStringLiteral("UPDATE hyk SET jsbs = jsbs + 1 WHERE hyid = ?"), {hyid}))
        return -1;
    return m_db.lastInsertId();
}

bool TestShop::seamsSatisfied() const {
    // Only these three seams hold scripted expectations; sounds, windows and printers are checked
    // by the tests themselves.
    return m_messages.allAnswered() && m_fileDialogs.allAnswered() && m_modals.allUsed();
}

QString TestShop::problems() const {
    QStringList all;
    // Empty reports are skipped so the joined text has no blank lines; when all three seams are
    // satisfied, the result is empty.
    for (const QString& p : {m_messages.problems(), m_fileDialogs.problems(), m_modals.problems()}) {
        if (!p.isEmpty()) all << p;
    }
    return all.join(QLatin1Char('\n'));
}
