#pragma once

#include <QDialog>
#include <QString>
#include <memory>

struct AppContext;
class QLabel;
class QLineEdit;

namespace Ui {
class TopUpWindow;
}  // namespace Ui

// The small window in which the operator types the sum to top a member's account up with, or to pay
// back out of it (会员充值［number］ / 会员退钱［number］). It makes one booking, says how it went and
// closes; the member window that opened it reads the balance again when it closes (finished).
class TopUpWindow : public QDialog {
    Q_OBJECT

public:
    TopUpWindow(AppContext& context, const QString& memberNumber, bool refund, QWidget* parent = nullptr);
    ~TopUpWindow() override;

    const QString& memberNumber() const { return m_memberNumber; }
    bool isRefund() const { return m_refund; }

Q_SIGNALS:
    // The sum was booked: the member's balance changed.
    void booked();

protected:
    // Escape closes the window; with a sum typed, after asking.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void book();

    AppContext& m_context;
    const std::unique_ptr<Ui::TopUpWindow> m_ui;
    QLineEdit* m_amountBox = nullptr;  // 编辑框1
    QLabel* m_amountLabel = nullptr;   // 标签1
    const QString m_memberNumber;
    const bool m_refund;
    // The amount the window opens with: anything else was typed.
    QString m_initialAmount;
};
