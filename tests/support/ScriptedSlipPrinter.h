#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "gui/SlipPrinter.h"

// The slip printer for tests: prints each slip through the program's own PrintSlip into a PDF file
// of its folder (slip-1.pdf, slip-2.pdf, …) and keeps the slips in order. A failure set with
// failNext() answers the next slip instead of printing it.
class ScriptedSlipPrinter final : public SlipPrinter {
public:
    struct Printed {
        Slip slip;
        QString pdfPath;  // empty when the slip was answered with a failure
    };

    explicit ScriptedSlipPrinter(QString dir) : m_dir(std::move(dir)) {}

    Result<> print(QWidget* parent, const Slip& slip) override;
    void failNext(const QString& error) { m_failure = error; }

    const QList<Printed>& printed() const { return m_printed; }
    // The text of the last PDF as `pdftotext -layout` reads it; empty when there is none.
    QString lastText() const;
    void clear() { m_printed.clear(); }

private:
    QString m_dir;
    QString m_failure;
    QList<Printed> m_printed;
};

// Whether pdftotext is there to read a PDF back.
bool HavePdfToText();
// The text of a PDF file as `pdftotext -layout` reads it (its pages apart by form feeds).
QString PdfText(const QString& path);
// Whether a line of a slip's text holds these pieces in this order, apart only by blanks (a sheet puts a
// colon where a roll puts blanks: "合计租金：3.00", "合计租金      3.00").
bool HasLine(const QString& text, const QStringList& pieces);
