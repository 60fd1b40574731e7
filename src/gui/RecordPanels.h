#pragma once

#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class ResultSet;

// The controls that show one member's record. Any of them may be left out (null).
struct MemberPanelControls {
    QDateEdit* registered = nullptr;  // djrq
    QLineEdit* name = nullptr;        // hyxm
    QComboBox* sex = nullptr;         // hyxb
    QLineEdit* pinyin = nullptr;      // xmpy
    QLineEdit* phone = nullptr;       // lxhm
    QLineEdit* document = nullptr;    // yxzj
    QLineEdit* address = nullptr;     // lxdz
    QComboBox* level = nullptr;       // hylx
    QLineEdit* balance = nullptr;     // zfje
};

// The controls that show one book's record. Any of them may be left out (null).
struct BookPanelControls {
    QLineEdit* number = nullptr;   // tsid
    QLineEdit* title = nullptr;    // sm
    QLineEdit* pinyin = nullptr;   // smpy
    QDateEdit* stocked = nullptr;  // rkrq
    QLineEdit* edition = nullptr;  // bb
    QLineEdit* rent = nullptr;     // zj
    QLineEdit* price = nullptr;    // dj
    QLineEdit* shelf = nullptr;    // wz
    QLineEdit* author = nullptr;   // zz
    QComboBox* type = nullptr;     // lx
};

// Copy the current record of a member or book query (fields found by column name) into the controls:
// texts unchanged, numbers in their plain form, dates into the date pickers (an empty date as an empty
// picker, see DatePickers), and the sex, level and type as the combo boxes' texts.
void FillMemberPanel(const MemberPanelControls& controls, const ResultSet& record);
void FillBookPanel(const BookPanelControls& controls, const ResultSet& record);

// Shows a text in a combo box: as its edit text when it is editable, else by selecting the item with
// that text (no item when none has it).
void SetComboText(QComboBox* combo, const QString& text);
