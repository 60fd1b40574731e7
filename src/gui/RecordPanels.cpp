/*
 * Copies named fields of a result set's current record into the controls of a member or book
 * panel, with one helper per kind of control, and each helper skips a control left null.
 */
#include "gui/RecordPanels.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include "data/Database.h"
#include "gui/DatePickers.h"

namespace {

void SetText(QLineEdit* box, const ResultSet& record, const char* column) {
    if (box) box->setText(record.FieldText(QLatin1String(column)));
}

void SetDate(QDateEdit* picker, const ResultSet& record, const char* column) {
    // A null or empty field converts to an invalid QDate, and that is passed to DatePickers::Show
    // unchanged.
    if (picker) DatePickers::Show(picker, record.ReadField(QLatin1String(column)).toDate());
}

void SetCombo(QComboBox* combo, const ResultSet& record, const char* column) {
    if (combo) SetComboText(combo, record.FieldText(QLatin1String(column)));
}

}  // namespace

// Needs a non-null combo, unlike the helpers above. In a fixed list findText gives -1 for a text
// it lacks, and index -1 leaves no item selected.
void SetComboText(QComboBox* combo, const QString& text) {
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text));
}

void FillMemberPanel(const MemberPanelControls& c, const ResultSet& record) {
    SetDate(c.registered, record, "djrq");
    SetText(c.name, record, "hyxm");
    SetCombo(c.sex, record, "hyxb");
    SetText(c.pinyin, record, "xmpy");
    SetText(c.phone, record, "lxhm");
    SetText(c.document, record, "yxzj");
    SetText(c.address, record, "lxdz");
    SetCombo(c.level, record, "hylx");
    SetText(c.balance, record, "zfje");
}

void FillBookPanel(const BookPanelControls& c, const ResultSet& record) {
    SetText(c.number, record, "tsid");
    SetText(c.title, record, "sm");
    SetText(c.pinyin, record, "smpy");
    SetDate(c.stocked, record, "rkrq");
    SetText(c.edition, record, "bb");
    SetText(c.rent, record, "zj");
    SetText(c.price, record, "dj");
    SetText(c.shelf, record, "wz");
    SetText(c.author, record, "zz");
    SetCombo(c.type, record, "lx");
}
