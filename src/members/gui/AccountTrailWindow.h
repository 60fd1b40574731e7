#pragma once

#include <QDialog>
#include <QString>
#include <memory>

struct AppContext;
class QTreeWidget;

namespace Ui {
class AccountTrailWindow;
}

// 帐户明细: every change of one member's account, newest first (time, kind, amount, balance after,
// operator), modal over the member window.
class AccountTrailWindow : public QDialog {
    Q_OBJECT

public:
    AccountTrailWindow(AppContext& context, const QString& memberNumber, QWidget* parent = nullptr);
    ~AccountTrailWindow() override;

    QTreeWidget* list() const;

private:
    std::unique_ptr<Ui::AccountTrailWindow> m_ui;
};
