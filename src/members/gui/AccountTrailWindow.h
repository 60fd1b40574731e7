#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class QTreeWidget;

// 帐户明细: every change of one member's account, newest first (time, kind, amount, balance after,
// operator), modal over the member window.
class AccountTrailWindow : public QDialog {
    Q_OBJECT

public:
    AccountTrailWindow(AppContext& context, const QString& memberNumber, QWidget* parent = nullptr);

    QTreeWidget* list() const { return m_list; }

private:
    QTreeWidget* m_list = nullptr;
};
