/*
 * Builds and reads back the import window's two mapping tables: one row for each field of the
 * kind, with a box choosing its source (not imported, a fixed value or a sheet column) and a box
 * for the fixed value, and for members one row for each level word found in the sheet, with a box
 * for the level it stands for. show() stores the guess and the sheet and fills both tables, and
 * setHeaderRow() retitles the columns and refills the level words. The boxes are found again by
 * the object names given while filling. m_filling keeps the code's own settings from counting as
 * the operator's changes, and mapping() rebuilds an ImportMapping from what the boxes show.
 */
#include "app/gui/ImportMappingTables.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableWidget>

#include "data/Words.h"

using namespace Qt::StringLiterals;

namespace {

// The source box's first two entries; a column is its number from 0.
constexpr int kNotImported = -1;
// Both values are negative, so they never collide with a column number stored as item data, which
// is 0 or more.
constexpr int kFixedValue = -2;
constexpr int kUnknownLevel = 0;  // the level box's first entry: the word means none of the four levels
// The level words the level table lists at most; the others keep the meaning guessed for them.
constexpr int kMostLevelWords = 50;

// The disabled fixed-value box's tooltip, shared by fillFields and the source box's handler so
// both give the same reason.
const QString kNoFixedValue = u"在“取自”里选“固定值”，才能填每一行都一样的值"_s;

// Both words are trimmed and letter case is ignored, so " Gold" and "gold" are one word; the same
// test removes duplicate sheet words and finds a word's guessed meaning.
bool SameWord(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A word that already names a level under SameWord needs no row in the level table.
bool IsLevelName(const QString& word) {
    for (QStringView level : Words::MemberLevels) {
        if (SameWord(word, level.toString())) return true;
    }
    return false;
}

// The level a word stands for in these level words, or empty.
QString LevelOf(const QMap<QString, QString>& words, const QString& word) {
    // This is a scan rather than a map lookup, because a key must match trimmed and
    // case-insensitively, which the map's own ordering does not do; the first match in key order
    // wins.
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        if (SameWord(it.key(), word)) return it.value();
    }
    return {};
}

// Unlike the window's own SetUsable, this clears the tooltip when enabled, since these boxes are
// made here with no tooltip of their own.
void SetUsable(QWidget* box, bool usable, const QString& whyNot) {
    box->setEnabled(usable);
    box->setToolTip(usable ? QString() : whyNot);
}

// The boxes of rows about to go are deleted later: without their names, they are no longer found by them.
void ForgetBoxes(QTableWidget* table) {
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (QWidget* box = table->cellWidget(r, c)) box->setObjectName(QString());
        }
    }
    table->setRowCount(0);
}

}  // namespace

// Only stores the widgets; nothing is filled until show() is called.
ImportMappingTables::ImportMappingTables(QTableWidget* fields, QTableWidget* levels, QLabel* levelTitle,
                                         QObject* parent)
    : QObject(parent), m_fields(fields), m_levels(levels), m_levelTitle(levelTitle) {}

// The fields come first because fillLevelWords reads the level field's source box to find which
// column to scan.
void ImportMappingTables::show(const ImportMapping& guessed, const std::optional<SheetTable>& table) {
    m_guessed = guessed;
    m_table = table;
    fillFields();
    fillLevelWords();
}

// Only entry texts change here, so the columns the operator chose stay selected; the level words
// are read again because with a header row the first row is no longer scanned.
void ImportMappingTables::setHeaderRow(bool headerRow) {
    m_guessed.headerRow = headerRow;
    retitleColumns();
    fillLevelWords();
}

void ImportMappingTables::fillFields() {
    // The rollback holds m_filling true for the whole fill and restores it on return, so the
    // setCurrentIndex calls below neither emit changed nor refill the level words.
    const QScopedValueRollback filling(m_filling, true);
    ForgetBoxes(m_fields);
    const QList<ImportField> fields = FieldsOf(m_guessed.kind);
    m_fields->setRowCount(int(fields.size()));
    // With no sheet the source boxes get only their two fixed entries.
    const int columns = m_table ? int(m_table->columnCount()) : 0;
    for (int r = 0; r < fields.size(); ++r) {
        const ImportField field = fields[r];
        const QString title = FieldTitle(field);
        auto* name = new QTableWidgetItem(title);
        if (IsRequiredField(field)) {
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            name->setToolTip(u"必须有：每一行都要有“%1”"_s.arg(title));
        }
        m_fields->setItem(r, 0, name);

        auto* source = new QComboBox(m_fields);
        source->setObjectName(title + u"来源"_s);
        source->addItem(u"不导入"_s, kNotImported);
        source->addItem(u"固定值"_s, kFixedValue);
        // Column entries start without text; retitleColumns at the end names them, and it is also
        // run on its own when the header row changes.
        for (int c = 0; c < columns; ++c) source->addItem(QString(), c);
        auto* fixed = new QLineEdit(m_fields);
        fixed->setObjectName(title + u"固定值"_s);
        m_fields->setCellWidget(r, 1, source);
        m_fields->setCellWidget(r, 2, fixed);

        // With no sheet the guess is ignored and every field starts as not imported.
        const FieldSource guessed = m_table ? m_guessed.source(field) : FieldSource::None();
        if (guessed.kind == FieldSource::Fixed) {
            source->setCurrentIndex(1);
            fixed->setText(guessed.fixed);
        } else if (guessed.kind == FieldSource::Column && guessed.column >= 0 && guessed.column < columns) {
            source->setCurrentIndex(source->findData(guessed.column));
        }
        SetUsable(fixed, guessed.kind == FieldSource::Fixed, kNoFixedValue);
        SetUsable(source, m_table.has_value(), u"先选择要导入的文件"_s);

        // The fixed box follows the source before the m_filling test, so its state is right
        // however the source was set; focus, the level refill and the signal are kept for the
        // operator's own changes. A new source for the level field can bring other level words.
        connect(source, &QComboBox::currentIndexChanged, this, [this, field, source, fixed] {
            const bool isFixed = source->currentData().toInt() == kFixedValue;
            SetUsable(fixed, isFixed, kNoFixedValue);
            if (m_filling) return;
            if (isFixed) fixed->setFocus();
            if (field == ImportField::Level) fillLevelWords();
            Q_EMIT changed(u"各项取自哪一列改了，请再点“检查”。"_s);
        });
        // Only the level field's fixed value can change the level words.
        connect(fixed, &QLineEdit::textChanged, this, [this, field] {
            if (m_filling) return;
            if (field == ImportField::Level) fillLevelWords();
            Q_EMIT changed(u"固定值改了，请再点“检查”。"_s);
        });
    }
    retitleColumns();
}

void ImportMappingTables::retitleColumns() {
    // Without a sheet the boxes hold only the two fixed entries, which need no title.
    if (!m_table) return;
    for (ImportField field : FieldsOf(m_guessed.kind)) {
        QComboBox* box = sourceBox(field);
        if (!box) continue;
        // Entries from index 2 on carry their column number as data; ColumnTitle is given the
        // header-row flag, so a title can come from the first row.
        for (int i = 2; i < box->count(); ++i)
            box->setItemText(i, ColumnTitle(*m_table, m_guessed.headerRow, box->itemData(i).toInt()));
    }
    m_fields->resizeColumnToContents(1);
}

QStringList ImportMappingTables::levelWordsInSheet() const {
    QStringList words;
    // No words for books or without a sheet, so the level table then stays empty.
    if (!m_table || m_guessed.kind != ImportKind::Members) return words;
    auto take = [&words](const QString& text) {
        const QString word = text.trimmed();
        // Empty text, a word that already names a level and anything past the 50th word are
        // skipped, and a word is kept only if no earlier word matches it, so "gold" and " Gold "
        // make one row.
        if (word.isEmpty() || IsLevelName(word) || words.size() >= kMostLevelWords) return;
        for (const QString& known : words) {
            if (SameWord(known, word)) return;
        }
        words << word;
    };
    const QComboBox* source = sourceBox(ImportField::Level);
    // Without a level source box the column counts as not imported and no words are read.
    const int column = source ? source->currentData().toInt() : kNotImported;
    if (column == kFixedValue) {
        // A fixed value gives at most one word.
        take(fixedBox(ImportField::Level)->text());
    } else if (column >= 0) {
        // Scanning starts below the header row when there is one.
        for (qsizetype r = m_guessed.headerRow ? 1 : 0; r < m_table->rows.size(); ++r)
            take(m_table->cell(r, column).text);
    }
    return words;
}

void ImportMappingTables::fillLevelWords() {
    // The same guard keeps the level boxes' setCurrentIndex from emitting changed.
    const QScopedValueRollback filling(m_filling, true);
    const bool members = m_guessed.kind == ImportKind::Members;
    m_levelTitle->setVisible(members);
    m_levels->setVisible(members);
    ForgetBoxes(m_levels);
    const QStringList words = levelWordsInSheet();
    m_levelTitle->setText(words.isEmpty() ? u"表格里的会员类型：没有要对应的说法（空的算初级会员）。"_s
                                          : u"表格里的会员类型对应为（空的算初级会员）："_s);
    m_levels->setRowCount(int(words.size()));
    for (int r = 0; r < words.size(); ++r) {
        m_levels->setItem(r, 0, new QTableWidgetItem(words[r]));
        auto* level = new QComboBox(m_levels);
        level->setObjectName(u"等级："_s + words[r]);
        // The unknown entry is index 0 (kUnknownLevel), and the levels of Words::MemberLevels
        // follow from index 1 in their order.
        level->addItem(u"不认识（这些行不导入）"_s);
        for (QStringView name : Words::MemberLevels) level->addItem(name.toString());
        // Only a match at index 1 or later counts; a word the guess does not know, or one whose
        // guessed meaning names no listed level, starts at the unknown entry.
        const int known = level->findText(LevelOf(m_guessed.levelWords, words[r]));
        level->setCurrentIndex(known > 0 ? known : kUnknownLevel);
        m_levels->setCellWidget(r, 1, level);
        connect(level, &QComboBox::currentIndexChanged, this,
                [this] { Q_EMIT changed(u"会员类型的对应改了，请再点“检查”。"_s); });
    }
}

// Found by the name fillFields gave it; null when the kind has no row for this field.
QComboBox* ImportMappingTables::sourceBox(ImportField field) const {
    return m_fields->findChild<QComboBox*>(FieldTitle(field) + u"来源"_s);
}

QLineEdit* ImportMappingTables::fixedBox(ImportField field) const {
    return m_fields->findChild<QLineEdit*>(FieldTitle(field) + u"固定值"_s);
}

// The guessed level words are the starting point, so words the table does not show keep their
// guessed meaning.
ImportMapping ImportMappingTables::mapping() const {
    ImportMapping mapping;
    mapping.kind = m_guessed.kind;
    mapping.headerRow = m_guessed.headerRow;
    mapping.levelWords = m_guessed.levelWords;
    for (ImportField field : FieldsOf(mapping.kind)) {
        const QComboBox* source = sourceBox(field);
        // A field whose source is not imported gets no entry in mapping.fields.
        const int chosen = source ? source->currentData().toInt() : kNotImported;
        if (chosen == kFixedValue)
            mapping.fields.insert(field, FieldSource::Value(fixedBox(field)->text()));
        else if (chosen >= 0)
            mapping.fields.insert(field, FieldSource::FromColumn(chosen));
    }
    // The words the table shows stand for what their boxes say, whatever the guess had them mean.
    for (int r = 0; r < m_levels->rowCount(); ++r) {
        const QString word = m_levels->item(r, 0)->text();
        // Every guessed key equal to the word under SameWord is removed, so a key spelled with
        // other case or spaces cannot linger beside the table's choice.
        for (const QString& key : mapping.levelWords.keys()) {
            if (SameWord(key, word)) mapping.levelWords.remove(key);
        }
        const auto* level = qobject_cast<const QComboBox*>(m_levels->cellWidget(r, 1));
        // A word left at the unknown entry ends up with no meaning in levelWords.
        if (level && level->currentIndex() != kUnknownLevel)
            mapping.levelWords.insert(word, level->currentText());
    }
    return mapping;
}
