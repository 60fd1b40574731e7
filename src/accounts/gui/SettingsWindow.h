#pragma once

#include <QDialog>
#include <QHash>
#include <memory>

#include "accounts/ShopRules.h"
#include "data/labels/LabelLayouts.h"

struct AppContext;
class QKeyEvent;
class QLineEdit;

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QStatusBar;
class QTabWidget;

namespace Ui {
class SettingsWindow;
}  // namespace Ui

// The settings window (设置窗口): every rule of the shop on its pages (系统设置, 会员设置, the slips'
// 小票设置 and the label sheets' 标签纸), loaded from the settings file when the window is made and written
// back by 确 定; 取 消 writes nothing. A box that the rent rules read as a number must hold one before
// anything is written. The status bar explains the field being worked on: an edit box or the style list when
// it takes the focus, a check box or a payment list when the mouse moves over it. Escape closes the window as
// 取 消 does; with a setting changed, after asking.
class SettingsWindow : public QDialog {
    Q_OBJECT

public:
    explicit SettingsWindow(AppContext& context, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // What the controls hold, as the settings would store it.
    ShopRules rulesFromForm() const;

Q_SIGNALS:
    // 确 定 stored another visual style than the window had loaded: the program takes it on at once.
    void styleChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRules(const ShopRules& rules);
    void store();
    QLineEdit* box(ShopRuleField field) const;
    // What the controls hold, to tell a changed setting from what the window loaded.
    QString formState() const;
    // 标签纸: the shipped layouts (to start a new one from) and the owner's, which may be changed.
    void fillLayoutList(const QString& select = QString());
    // The owner's layout chosen in the list, -1 when a shipped one or none is.
    int chosenCustomLayout() const;
    void newLayout();
    void changeLayout();
    void removeLayout();
    bool editLayout(LabelLayout& layout, const QString& ownName);

    AppContext& m_context;
    std::unique_ptr<Ui::SettingsWindow> m_ui;
    QCheckBox* m_autoBackupBox = nullptr;      // 选择框1
    QCheckBox* m_oldBookBillingBox = nullptr;  // 选择框2
    QCheckBox* m_printSlipsBox = nullptr;      // 选择框3
    QComboBox* m_juniorPaymentBox = nullptr;   // 组合框1
    QComboBox* m_middlePaymentBox = nullptr;   // 组合框2
    QComboBox* m_seniorPaymentBox = nullptr;   // 组合框3
    QComboBox* m_vipPaymentBox = nullptr;      // 组合框4
    QLineEdit* m_juniorDiscountBox = nullptr;  // 折扣1
    QLineEdit* m_middleDiscountBox = nullptr;  // 折扣2
    QLineEdit* m_seniorDiscountBox = nullptr;  // 折扣3
    QLineEdit* m_juniorDepositBox = nullptr;   // 押金1
    QLineEdit* m_middleDepositBox = nullptr;   // 押金2
    QLineEdit* m_seniorDepositBox = nullptr;   // 押金3
    QTabWidget* m_pages = nullptr;             // 高级选择夹1
    QLabel* m_hintPart = nullptr;              // 状态条1部分0
    QStatusBar* m_statusBar = nullptr;         // 状态条1
    long long m_loadedStyle = 1;
    QString m_loadedState;
    QHash<QObject*, QString> m_focusHints;
    QHash<QObject*, QString> m_hoverHints;
    QListWidget* m_layoutList = nullptr;   // 标签版式列表
    QVector<LabelLayout> m_customLayouts;  // the owner's label layouts, as the window will store them
};
