/*
 * Carries out the scripted file dialogs: each of the five dialog methods hands its kind, start
 * folder and proposed name to answer(), which records the call and takes the next queued answer.
 * The save, export and PDF dialogs then pass that answer through the program's own completion
 * functions. Answers are taken strictly in queue order. A mismatch or an empty queue becomes a
 * problem string instead of stopping the test, so a test runs on and reads problems() at the end.
 */
#include "support/ScriptedFileDialogs.h"

#include <QFileInfo>

namespace {

// Names a kind for the problem texts; the empty return after the switch is reached only by a value
// outside the enum.
QString kindName(ScriptedFileDialogs::Kind kind) {
    switch (kind) {
        case ScriptedFileDialogs::Kind::Open:
            return QStringLiteral("open");
        case ScriptedFileDialogs::Kind::Save:
            return QStringLiteral("save");
        case ScriptedFileDialogs::Kind::Export:
            return QStringLiteral("export");
        case ScriptedFileDialogs::Kind::Pdf:
            return QStringLiteral("pdf");
        case ScriptedFileDialogs::Kind::Sheet:
            return QStringLiteral("sheet");
    }
    return {};
}

}  // namespace

QString ScriptedFileDialogs::openFileName(QWidget*, const QString& startDir, const QString& proposedName) {
    return answer(Kind::Open, startDir, proposedName);
}

QString ScriptedFileDialogs::saveFileName(QWidget*, const QString& startDir, const QString& proposedName) {
    // The scripted answer is what the operator typed, so it passes through CompleteBackupFileName
    // just as a real dialog's answer would.
    return CompleteBackupFileName(answer(Kind::Save, startDir, proposedName));
}

QString ScriptedFileDialogs::exportFileName(QWidget*, const QString& startDir, const QString& proposedName) {
    // The dialog starts with the kind of the proposed name, whose suffix a name typed without one gets.
    const QString proposed = QFileInfo(proposedName).suffix();
    // Example: proposed "books.xlsx" gives "xlsx" for an answer typed without a suffix; a proposed
    // name with no suffix falls back to kExportFileSuffix.
    return CompleteExportFileName(answer(Kind::Export, startDir, proposedName),
                                  proposed.isEmpty() ? QString::fromUtf16(kExportFileSuffix) : proposed);
}

QString ScriptedFileDialogs::pdfFileName(QWidget*, const QString& startDir, const QString& proposedName) {
    return CompletePdfFileName(answer(Kind::Pdf, startDir, proposedName));
}

QString ScriptedFileDialogs::sheetFileName(QWidget*, const QString& startDir) {
    // The import dialog proposes no name, so its call is recorded with a null proposedName.
    return answer(Kind::Sheet, startDir, QString());
}

// Every call is recorded before the queue is looked at, so calls() also lists unexpected dialogs.
// A wrong kind is noted, but its queued answer is still taken and returned, so one misplaced
// expectation shifts the rest: queue [Open, Save] met by Save then Open gives two problems.
QString ScriptedFileDialogs::answer(Kind kind, const QString& startDir, const QString& proposedName) {
    m_calls.append({kind, startDir, proposedName});
    if (m_queue.isEmpty()) {
        m_problems << QStringLiteral("unexpected %1 dialog in %2").arg(kindName(kind), startDir);
        return {};  // cancelled
    }
    const Expected next = m_queue.takeFirst();
    if (next.kind != kind) {
        m_problems << QStringLiteral("expected a %1 dialog but got a %2 dialog")
                          .arg(kindName(next.kind), kindName(kind));
    }
    return next.answer;
}

// Lists the problems met so far, then each queued answer never taken, one per line; the result is
// empty exactly when allAnswered() holds.
QString ScriptedFileDialogs::problems() const {
    QStringList all = m_problems;
    for (const Expected& e : m_queue)
        all << QStringLiteral("expected %1 dialog never came (answer %2)").arg(kindName(e.kind), e.answer);
    return all.join(QLatin1Char('\n'));
}

// Queue, calls and problems are reset together, so a test can start a fresh script on the same
// shop.
void ScriptedFileDialogs::clear() {
    m_queue.clear();
    m_calls.clear();
    m_problems.clear();
}
