#pragma once

#include <QDialog>
#include <QHash>
#include <memory>

#include "accounts/ShopRules.h"

struct AppContext;
class QKeyEvent;
class QLineEdit;

namespace Ui {
class SettingsWindow;
}

// The settings window (设置窗口): every rule of the shop on two pages, 系统设置 and 会员设置, loaded
// from the settings file when the window is made and written back by 确 定; 取 消 writes nothing. A
// box that the rent rules read as a number must hold one before anything is written. The status bar
// explains the field being worked on: an edit box or the style list when it takes the focus, a check
// box or a payment list when the mouse moves over it. Escape closes the window as 取 消 does; with a
// setting changed, after asking.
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

    AppContext& m_context;
    std::unique_ptr<Ui::SettingsWindow> m_ui;
    long long m_loadedStyle = 1;
    QString m_loadedState;
    QHash<QObject*, QString> m_focusHints;
    QHash<QObject*, QString> m_hoverHints;
};
