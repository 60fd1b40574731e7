#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "catalogue/BookRecords.h"
#include "data/Failure.h"
#include "data/sheets/SheetTable.h"
#include "members/MemberRecords.h"

class Database;
class Settings;

// Bringing a shop's books or members in from its own spreadsheet (a SheetTable read by ReadSheet), in
// three steps that the import window takes one after the other:
//   1. GuessMapping: which column holds which field of the program (by the header's name, or as the last
//      import of the same kind had it), which the operator may change; RememberMapping keeps it.
//   2. PlanImport: a dry run. Every row is read and checked against the file and the database; nothing is
//      written. The plan lists the rows that will be imported and the rows refused with their reasons.
//   3. WriteImport: writes the plan in one transaction, all rows or none, as the operator chose for the
//      numbers already in the database and for the new book types. SaveRefusedRows writes the refused rows
//      to a CSV file or a workbook with their reasons, to be corrected and imported again.
// None of these shows anything: each reports, and the window speaks.

enum class ImportKind { Books, Members };

// The fields of the program a column can fill.
enum class ImportField {
    // Books (table tsk)
    BookNumber,  // 图书编号: the book number; with a copy number already ("0012-3") it is that one copy
    Title,       // 书名
    BookType,    // 类型
    Author,      // 作者
    Price,       // 单价
    Rent,        // 租金
    Stocked,     // 入库日期
    Shelf,       // 书架位置
    Edition,     // 版本
    Remark,      // 备注
    Copies,      // 册数: a count of copies ("3": copies 1 to 3) or a range of copy numbers ("3-5")
    // Members (table hyk)
    MemberNumber,  // 会员编号
    Name,          // 姓名
    Sex,           // 性别
    Phone,         // 联系号码
    Document,      // 有效证件
    Address,       // 联系地址
    Level,         // 会员类型: one of the four levels, through the mapping's level words
    Balance,       // 帐户金额: the opening amount of the account, booked as 开户
    Registered,    // 登记日期
};

// The field's name as the import window shows it: "图书编号", "书名" … "登记日期". It is also the key under
// which RememberMapping stores the field's source.
QString FieldTitle(ImportField field);

// The fields of a kind, in the order the window lists them.
QList<ImportField> FieldsOf(ImportKind kind);

// The fields a row cannot do without: the number and the title (books) or the name (members). A mapping
// that gives no source for one of them is refused by PlanImport.
bool IsRequiredField(ImportField field);

// Where a field's value comes from.
struct FieldSource {
    enum Kind { NotImported, Column, Fixed };
    Kind kind = NotImported;
    int column = -1;  // Column: counted from 0
    QString fixed;    // Fixed: the value every row gets

    static FieldSource None() { return {}; }
    static FieldSource FromColumn(int column) { return {Column, column, {}}; }
    static FieldSource Value(const QString& text) { return {Fixed, -1, text}; }
    bool operator==(const FieldSource&) const = default;
};

struct ImportMapping {
    ImportKind kind = ImportKind::Books;
    // The first row holds the columns' names, not a record.
    bool headerRow = true;
    // A field missing here is not imported.
    QMap<ImportField, FieldSource> fields;
    // Members: the shop's own words for its levels and the level each stands for ("普通" → "初级会员");
    // compared without regard to case and surrounding blanks. The four levels' own names always stand
    // for themselves.
    QMap<QString, QString> levelWords;

    FieldSource source(ImportField field) const { return fields.value(field); }
};

// The level words a shop commonly uses: 普通/初级/一般 → 初级会员, 中级/银卡 → 中级会员, 高级/金卡 →
// 高级会员, VIP/贵宾/钻石 → VIP会员 and the like.
QMap<QString, QString> DefaultLevelWords();

// The name of a column as the window lists it: the header's text when the mapping has a header row and
// the header is not empty, else "第3列" (counted from 1).
QString ColumnTitle(const SheetTable& table, bool headerRow, int column);

// The mapping to offer for this sheet. When `remembered` holds a mapping of this kind (RememberMapping),
// each field takes the column of the same header name again (or the same column, without a header row),
// its fixed value, or stays not imported; a field whose remembered column is not in this sheet, and every
// field when nothing is remembered, takes the column whose header is one of the field's names (Chinese or
// English: 书名/名称/Title, 联系号码/电话/手机/Phone …). The first row counts as a header row when one of
// its cells names a field. The level words are the remembered ones, else DefaultLevelWords().
ImportMapping GuessMapping(ImportKind kind, const SheetTable& table, const Settings* remembered = nullptr);

// Stores the mapping in the settings file, in the section 导入图书 or 导入会员, one key per field
// (FieldTitle): a column by its header's name (by its position when there is no header row), a fixed value,
// or not imported; and for members the level words.
void RememberMapping(Settings& settings, const ImportMapping& mapping, const SheetTable& table);

// Why a row cannot be imported, whatever the operator chooses. A number in the database and a book type
// not yet in 图书类型 are not refusals of their own: they are flags of the row, and the operator's choices
// decide (ImportChoices).
enum class RowRefusal {
    None = 0,
    NoNumber,      // the number is empty
    NoName,        // the title (books) or the name (members) is empty
    NumberTwice,   // the number, or one of its copies' numbers, is in an earlier row of the file
    BadPrice,      // the price is not a number
    BadRent,       // the rent is not a number
    BadAmount,     // the account amount is not a sum of money
    BadDate,       // the date is not a date
    BadCopies,     // the count or range of copies is not one (0, "abc", "5-3", more than one run takes),
                   // or it contradicts the copy number the book number already has
    UnknownLevel,  // the level is none of the four and no level word of the mapping
};

// One data row of the sheet as the plan reads it.
struct PlannedRow {
    ImportKind kind = ImportKind::Books;
    int row = 0;     // its index in SheetTable::rows: the spreadsheet's row row + 1
    QString number;  // the book number (without the copy number) or the member number, as stored
    RowRefusal refusal = RowRefusal::None;
    QString detail;        // what the refusal is about: the text that is no number, date or count, the level
                           // word, the number also in the earlier row
    int earlierRow = -1;   // NumberTwice: the earlier row's index in SheetTable::rows
    bool taken = false;    // the number (of a book: at least one of its copies) is in the database
    QString takenNumber;   // taken: the number in the database (of a book: its first copy there)
    bool newType = false;  // the book's type is not in 图书类型
    // Books: the copies the row stands for, `firstCopy` to `lastCopy` (CopyNumber), and their fields,
    // with the pinyin initials of the title and the numbers' texts as the sheet gives them (without ¥ or 元).
    long long firstCopy = 1;
    long long lastCopy = 1;
    // Books: the number is one copy stored as it stands, without a copy number added: a number without one
    // when the mapping gives no 册数 (a list exported by this program, or labels the books already carry).
    bool asTyped = false;
    BookRecords::BookFields book;
    // Members: the fields with the level as one of the four and the amount as a number text.
    Members::MemberFields member;
    // The fields that have a value in this row (from its cell or a fixed value): updating an existing
    // record writes only these, and keeps what is stored for the others.
    QList<ImportField> given;

    int copyCount() const { return int(lastCopy - firstCopy + 1); }
};

// What the operator decides for the rows that need a decision.
enum class TakenNumbers {
    Skip,    // a row whose number is in the database is refused and left out
    Update,  // it updates the record: its fields, never a member's balance, a book's state or loan count,
             // or any rental; a book's copies not yet in the database are added
};
struct ImportChoices {
    TakenNumbers taken = TakenNumbers::Skip;
    bool addNewTypes = false;  // add the plan's new types to 图书类型; else the rows with one are refused
};

enum class RowOutcome { Import, Update, Refuse };

// What writing does with the row under these choices.
RowOutcome OutcomeOf(const PlannedRow& row, const ImportChoices& choices);

// Why the row is refused under these choices, in the words the window and the refused rows' file show
// ("书名是空的", "租金不是数字：abc", "编号已在数据库中", "类型“武侠”不在图书类型中" …); empty when it is
// not.
QString RefusalText(const PlannedRow& row, const ImportChoices& choices);

// What a write did (or will do, ImportPlan::preview): rows imported as new records, rows that updated a
// record, rows refused and left out, and for books the copies written (added or updated).
struct ImportSummary {
    int imported = 0;
    int updated = 0;
    int skipped = 0;
    int copies = 0;
    bool operator==(const ImportSummary&) const = default;
};

struct ImportPlan {
    ImportKind kind = ImportKind::Books;
    bool headerRow = true;
    QVector<PlannedRow> rows;  // every data row that holds a value, in the sheet's order
    // The book types not yet in 图书类型, each once, in order of first use, of the rows not refused otherwise
    // (a row refused anyway offers no type).
    QStringList newTypes;

    // The counts WriteImport will report under these choices.
    ImportSummary preview(const ImportChoices& choices) const;
};

// The ways an import fails (Failure::code). Nothing is written in any case.
enum class ImportCase {
    FieldMissing = 1,  // Refused (plan): the mapping gives no source for a required field; values: its title
    Cancelled,         // Refused (write): the operator cancelled; what was written is rolled back
    Changed,    // Stale (write): since the plan, a number it found free was taken or one it found taken
                // was removed (another window or program); values: that number
    Statement,  // a statement failed; its kind from the database (full disk, read-only file …)
    NotSaved,   // the refused rows' file could not be written; kind and values from TableWriter
};

// The dry run: reads and checks every row that holds a value (the header row aside), writes nothing. A CSV
// cell loses the apostrophe put before a text that looks like a formula ("'=1+2", "'-12"), as this
// program's CSV files write it. Empty dates become `today`; an empty price, rent or amount 0 (an empty
// rent 1.00, as the book window starts); an empty level 初级会员; the copies of a book number without one 1
// to the count (1 when empty).
Result<ImportPlan> PlanImport(Database& db, const SheetTable& table, const ImportMapping& mapping,
                              const QDate& today);

// Called while writing with the rows written so far and the rows to write; false cancels.
using ImportProgress = std::function<bool(int done, int total)>;

// Writes the plan in one transaction: the new types when chosen, every row the choices import or update,
// each new member's opening amount as an 开户 row of the account trail (by `operatorName` at `when`). All
// rows or none: a failed statement, a number that changed since the plan or a cancel leaves nothing.
Result<ImportSummary> WriteImport(Database& db, const ImportPlan& plan, const ImportChoices& choices,
                                  const QString& operatorName, const QDateTime& when,
                                  const ImportProgress& progress = {});

// Writes the rows refused under these choices to `path` in the format of its name (TableWriter: .xlsx a
// workbook, else a CSV file): the header row when there is one, then each refused row's cells as the sheet
// had them, with a last column 拒绝原因 (RefusalText). The rows written.
Result<int> SaveRefusedRows(const SheetTable& table, const ImportPlan& plan, const ImportChoices& choices,
                            const QString& path);
