#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "gui/FileDialogs.h"

// The file-dialog seam for tests: answers from a queue that the test fills, records where each
// dialog started and which name it proposed, and reports any dialog the test did not expect and
// any answer left unused. An empty answer is the operator cancelling.
class ScriptedFileDialogs final : public FileDialogs {
public:
    enum class Kind { Open, Save, Export, Pdf, Sheet };
    struct Call {
        Kind kind;
        QString startDir;
        QString proposedName;
    };

    // The next dialog must be an open (save) dialog; it answers with `answer` (empty: cancelled).
    // A save dialog's answer is what the operator typed: like the real dialog, it gets ".bf" when it
    // has no extension.
    void expectOpen(const QString& answer) { m_queue.append({Kind::Open, answer}); }
    void expectSave(const QString& answer) { m_queue.append({Kind::Save, answer}); }
    // The next dialog must be the export's save dialog; its answer gets the proposed name's extension
    // (".csv" unless the workbook was proposed) when it has none.
    void expectExport(const QString& answer) { m_queue.append({Kind::Export, answer}); }
    // The next dialog must be the slip's PDF save dialog; its answer gets ".pdf" when it has no extension.
    void expectPdf(const QString& answer) { m_queue.append({Kind::Pdf, answer}); }
    // The next dialog must be the import's open dialog.
    void expectSheet(const QString& answer) { m_queue.append({Kind::Sheet, answer}); }

    QString openFileName(QWidget* parent, const QString& startDir, const QString& proposedName) override;
    QString saveFileName(QWidget* parent, const QString& startDir, const QString& proposedName) override;
    QString exportFileName(QWidget* parent, const QString& startDir, const QString& proposedName) override;
    QString pdfFileName(QWidget* parent, const QString& startDir, const QString& proposedName) override;
    QString sheetFileName(QWidget* parent, const QString& startDir) override;

    const QList<Call>& calls() const { return m_calls; }
    // True when every expected dialog came, in order, and nothing else did; `problems()` says what not.
    bool allAnswered() const { return m_problems.isEmpty() && m_queue.isEmpty(); }
    QString problems() const;
    void clear();

private:
    struct Expected {
        Kind kind;
        QString answer;
    };
    QString answer(Kind kind, const QString& startDir, const QString& proposedName);

    QList<Expected> m_queue;
    QList<Call> m_calls;
    QStringList m_problems;
};
