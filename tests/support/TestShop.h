#pragma once

#include <QDate>
#include <QTemporaryDir>

#include "app/SystemTimeSetter.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Settings.h"
#include "gui/AppContext.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedLabelPrinter.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/ScriptedSlipPrinter.h"
#include "support/ScriptedWindowOpener.h"

// A shop in a temporary program directory with a fresh database, a fake clock and the scripted
// message boxes: the fixture every test that needs data starts from.
class TestShop {
public:
    explicit TestShop(const QDate& today = QDate(2026, 3, 10));

    AppContext& context() { return m_context; }
    Database& db() { return m_db; }
    Settings& settings() { return m_settings; }
    FakeClock& clock() { return m_clock; }
    ScriptedMessageBoxes& messages() { return m_messages; }
    ScriptedFileDialogs& fileDialogs() { return m_fileDialogs; }
    ScriptedModalRunner& modals() { return m_modals; }
    ScriptedWindowOpener& windows() { return m_windows; }
    FakeTimeSetter& timeSetter() { return m_timeSetter; }
    RecordingSoundPlayer& sounds() { return m_sounds; }
    ScriptedSlipPrinter& slips() { return m_slips; }
    ScriptedLabelPrinter& labels() { return m_labels; }
    // True when every scripted message, dialog and modal window was used as expected; `problems()` says why
    // not.
    bool seamsSatisfied() const;
    QString problems() const;
    QString dir() const { return m_dir.path(); }

    // Builders for the rows a test needs; each returns the new row's id (or -1 when it failed). A rental
    // is one still out, counted as the counter counts it: the book is out and rented once more, the
    // member (when on record) has rented once more.
    qint64 addBook(const QString& tsid, const QString& title, double dailyRent = 0.5,
                   const QDate& stocked = QDate(2026, 1, 1), const QString& type = QStringLiteral("小说"));
    qint64 addMember(const QString& hyid, const QString& name,
                     const QString& level = QStringLiteral("初级会员"), double balance = 0);
    qint64 addRental(const QString& hyid, const QString& tsid, const QDate& lent, double dailyRent = 0.5,
                     double deposit = 0, const QString& newOld = QStringLiteral("旧"));

private:
    QTemporaryDir m_dir;
    Database m_db;
    Settings m_settings;
    FakeClock m_clock;
    ScriptedMessageBoxes m_messages;
    ScriptedFileDialogs m_fileDialogs;
    ScriptedModalRunner m_modals;
    ScriptedWindowOpener m_windows;  // before the database goes, the windows still open go
    FakeTimeSetter m_timeSetter;
    RecordingSoundPlayer m_sounds;
    ScriptedSlipPrinter m_slips;    // writes its PDF files into the folder 小票 of the program directory
    ScriptedLabelPrinter m_labels;  // and these into the folder 标签
    AppContext m_context;
};
