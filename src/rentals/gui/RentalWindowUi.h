#pragma once

#include <QIcon>

class QComboBox;
class QDateEdit;
class QDialog;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStatusBar;
class QTreeWidget;
class QWidget;

// The controls of the counter window, built and laid out in one place. Each control carries the
// objectName the rest of the program and the tests know it by.
class RentalWindowUi {
public:
    void setup(QDialog* window);

    // Puts the book-number row into the panel that is on show, so that it stays visible in both modes.
    void placeBookNumberRow(bool renting);

    // Member panel.
    QGroupBox* memberPanel = nullptr;   // 分组框2
    QLineEdit* memberNumber = nullptr;  // 会员编号
    QPushButton* findMember = nullptr;  // 查找会员
    QDateEdit* registered = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* sex = nullptr;
    QLineEdit* namePinyin = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* document = nullptr;
    QLineEdit* address = nullptr;
    QComboBox* level = nullptr;    // 会员类型组合框
    QLineEdit* balance = nullptr;  // 帐户金额框

    // Book panel, and the book-number row that belongs to the window.
    QGroupBox* bookPanel = nullptr;  // 分组框图书信息
    QWidget* bookNumberRow = nullptr;
    QLineEdit* bookNumber = nullptr;  // 图书编号框
    QPushButton* findBook = nullptr;  // 查找图书
    QLineEdit* title = nullptr;
    QLineEdit* titlePinyin = nullptr;
    QDateEdit* stocked = nullptr;  // 入库日期框
    QLineEdit* edition = nullptr;
    QLineEdit* baseRent = nullptr;  // 租金框
    QLineEdit* price = nullptr;     // 单价框
    QLineEdit* shelf = nullptr;
    QLineEdit* author = nullptr;
    QComboBox* bookType = nullptr;  // 组合框1

    // Rental-info panel.
    QGroupBox* infoPanel = nullptr;  // 分组框租借信息
    QLabel* outCount = nullptr;
    QLabel* returningCount = nullptr;
    QLabel* owed = nullptr;
    QLabel* collect = nullptr;
    QLabel* depositTotal = nullptr;
    QLabel* rentTotal = nullptr;
    QRadioButton* payAccount = nullptr;  // 帐户单选框
    QRadioButton* payCash = nullptr;     // 现金单选框
    QRadioButton* payOwe = nullptr;      // 欠帐单选框

    // Terms row, and the greeting that covers it while settling.
    QStackedWidget* termsArea = nullptr;
    QGroupBox* termsRow = nullptr;   // 分组框5
    QLineEdit* deposit = nullptr;    // 押金框
    QLineEdit* dailyRent = nullptr;  // 日租金框
    QDateEdit* rentalDay = nullptr;  // 租书日期框
    QLabel* greeting = nullptr;      // 提示标签

    // Rental list and the bottom row.
    QTreeWidget* list = nullptr;          // 超级列表框1
    QRadioButton* tickAll = nullptr;      // 全选
    QRadioButton* untickAll = nullptr;    // 全清
    QPushButton* rentButton = nullptr;    // 租借按钮
    QPushButton* returnButton = nullptr;  // 归还按钮
    QPushButton* exitButton = nullptr;    // 退出按钮
    QStatusBar* statusBar = nullptr;      // 状态条1
    QLabel* statusOperator = nullptr;     // part 0
    QLabel* statusClock = nullptr;        // part 1

    QIcon newBookIcon;  // image 0
    QIcon oldBookIcon;  // image 1

private:
    void setupMemberPanel(QDialog* window);
    void setupBookPanel(QDialog* window);
    void setupInfoPanel();
    void setupTermsArea();
    void setupList();
    QWidget* setupBottomRow();

    QHBoxLayout* bookNumberSlotInBook = nullptr;
    QHBoxLayout* bookNumberSlotInInfo = nullptr;
};
