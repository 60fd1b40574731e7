#pragma once

#include <QMessageBox>
#include <QString>
#include <QVector>

#include "data/Failure.h"

struct AppContext;
class QWidget;

// A window's own text for a failure: the words its rules give for one kind (and, when `code` is set, one
// case of the service). %1, %2 … take the failure's values.
struct FailureText {
    FailureKind kind;
    int code = -1;  // -1: every case of the kind
    QString text;
    QMessageBox::Icon icon = QMessageBox::Warning;

    template <typename Case>
    static FailureText For(FailureKind kind, Case why, QString text,
                           QMessageBox::Icon icon = QMessageBox::Warning) {
        return FailureText{kind, static_cast<int>(why), std::move(text), icon};
    }
};

// What a record changed meanwhile is told.
extern const QString kStaleRecord;

// The program's own words and icon for each kind of failure, for a window that has none of its own.
QString FailureKindText(FailureKind kind);
QMessageBox::Icon FailureKindIcon(FailureKind kind);

// The text and icon a window shows for a failure: its own text for the failure's kind and case when it
// gives one (a text for the case before one for the whole kind), else the program's.
FailureText ChooseFailureText(const Failure& failure, const QVector<FailureText>& own = {});

// The one way a window tells a failure: writes what was being done and the failure's reason to the log,
// and shows the chosen text in a message box with the window's title.
void SayFailure(const AppContext& context, QWidget* parent, const QString& title, const QString& doing,
                const Failure& failure, const QVector<FailureText>& own = {});
