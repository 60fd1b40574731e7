#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <utility>

#include "app/ImportRows.h"
#include "app/SheetImport.h"
#include "catalogue/BookTypes.h"
#include "data/Database.h"
#include "data/Numbers.h"
#include "data/Pinyin.h"
#include "data/RecordNumbers.h"
#include "data/Words.h"
#include "members/Accounts.h"

// The dry run of an import: every row read and checked against the file and the database.

using namespace Qt::StringLiterals;
using namespace ImportRows;
using BookRecords::BookFields;
using Members::MemberFields;

namespace {

// A sum written as the shop writes it: "12.5", "¥12.50", "￥12.5", "12元"; nullopt for other text.
std::optional<QString> NumberText(const QString& text) {
    QString plain = text.trimmed();
    if (plain.startsWith(u'¥') || plain.startsWith(u'￥')) plain = plain.mid(1).trimmed();
    if (plain.endsWith(u'元')) plain.chop(1);
    plain = plain.trimmed();
    if (!IsValidNumberText(plain)) return std::nullopt;
    return plain;
}

// A date as the shop writes it (2024-03-05, 2024/3/5, 2024.3.5, 20240305, 2024年3月5日), or as the readers
// give a date cell (2024-03-05, maybe with its time); an invalid date for other text.
QDate DateOf(const QString& text) {
    static const QRegularExpression withSeparators(
        QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?:\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression chinese(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日$"));
    const QString trimmed = text.trimmed();
    if (const QRegularExpressionMatch m = withSeparators.match(trimmed); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    for (const QRegularExpression* form : {&digitsOnly, &chinese}) {
        if (const QRegularExpressionMatch m = form->match(trimmed); m.hasMatch())
            return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    return {};
}

// The copies a row gives: a count ("3": 1 to 3) or a range ("3-5", "3~5", "3至5"); nullopt when it is
// neither or more than one run of the book window takes.
std::optional<std::pair<long long, long long>> CopiesOf(const QString& text) {
    static const QRegularExpression count(QStringLiteral("^\\d{1,9}$"));
    static const QRegularExpression range(QStringLiteral("^(\\d{1,9})\\s*[-~～—–至到]\\s*(\\d{1,9})$"));
    const QString trimmed = text.trimmed();
    long long first = 1;
    long long last = 0;
    if (count.match(trimmed).hasMatch()) {
        last = trimmed.toLongLong();
    } else if (const QRegularExpressionMatch m = range.match(trimmed); m.hasMatch()) {
        first = m.captured(1).toLongLong();
        last = m.captured(2).toLongLong();
    } else {
        return std::nullopt;
    }
    if (first < 1 || last < first || last - first >= BookRecords::kMostCopiesPerRun) return std::nullopt;
    return std::pair{first, last};
}

// A book number that ends in its copy number ("0012-3"): the book number and the copy.
std::optional<std::pair<QString, long long>> SplitCopyNumber(const QString& number) {
    static const QRegularExpression withCopy(QStringLiteral("^(.+)-(0*[1-9]\\d{0,8})$"));
    const QRegularExpressionMatch m = withCopy.match(number);
    if (!m.hasMatch()) return std::nullopt;
    return std::pair{m.captured(1), m.captured(2).toLongLong()};
}

QString SexOf(const QString& text) {
    const QString word = text.trimmed().toCaseFolded();
    if (word == u"m" || word == u"male" || word == u"男性") return QStringLiteral("男");
    if (word == u"f" || word == u"female" || word == u"女性") return QStringLiteral("女");
    return text.trimmed();
}

// The level a word stands for: one of the four by its name, else by the mapping's level words; empty when
// it stands for none.
QString LevelOf(const QString& word, const QMap<QString, QString>& levelWords) {
    const QString key = word.trimmed().toCaseFolded();
    auto levelNamed = [](const QString& folded) {
        for (QStringView level : Words::MemberLevels) {
            if (level.toString().toCaseFolded() == folded) return level.toString();
        }
        return QString();
    };
    if (const QString level = levelNamed(key); !level.isEmpty()) return level;
    for (auto it = levelWords.cbegin(); it != levelWords.cend(); ++it) {
        if (it.key().trimmed().toCaseFolded() == key) return levelNamed(it.value().trimmed().toCaseFolded());
    }
    return {};
}

bool RowHoldsValue(const SheetRow& row) {
    for (const SheetCell& cell : row) {
        if (!cell.isEmpty() && !cell.text.trimmed().isEmpty()) return true;
    }
    return false;
}

// A CSV cell without the apostrophe that CSV files written by this program (CsvWriter) and many
// spreadsheets put before a text a spreadsheet would take for a formula ("'=1+2", "'-3 号"): the text
// as it was stored.
QString WithoutFormulaGuard(const QString& text) {
    if (text.size() < 2 || text.front() != u'\'') return text;
    const QChar next = text.at(1);
    if (next == u'=' || next == u'+' || next == u'-' || next == u'@' || next == u'\t' || next == u'\r')
        return text.mid(1);
    return text;
}

// The values of one row as the mapping takes them.
class RowReader {
public:
    RowReader(const SheetTable& table, const ImportMapping& mapping, int row)
        : m_table(table), m_mapping(mapping), m_row(row) {}

    // Never a null text: an empty field is stored as the empty text the windows store, not as NULL.
    // Whether the mapping gives the field any source (a column or a fixed value).
    bool given(ImportField field) const { return m_mapping.source(field).kind != FieldSource::NotImported; }
    QString text(ImportField field) const {
        const FieldSource source = m_mapping.source(field);
        QString value;
        if (source.kind == FieldSource::Column) {
            value = m_table.cell(m_row, source.column).text;
            if (m_table.format == SheetFormat::Csv) value = WithoutFormulaGuard(value);
            value = value.trimmed();
        } else if (source.kind == FieldSource::Fixed)
            value = source.fixed.trimmed();
        return value.isNull() ? u""_s : value;
    }

private:
    const SheetTable& m_table;
    const ImportMapping& m_mapping;
    int m_row;
};

// Marks the row refused for the first reason found; later reasons are not looked at.
void Refuse(PlannedRow& row, RowRefusal why, const QString& detail = {}) {
    if (row.refusal != RowRefusal::None) return;
    row.refusal = why;
    row.detail = detail;
}

void ReadBookRow(PlannedRow& planned, const RowReader& reader, const QDate& today) {
    BookFields& book = planned.book;
    const QString typed = CleanRecordNumber(reader.text(ImportField::BookNumber));
    const QString copiesText = reader.text(ImportField::Copies);
    if (typed.isEmpty()) Refuse(planned, RowRefusal::NoNumber);
    if (const std::optional<std::pair<QString, long long>> split = SplitCopyNumber(typed)) {
        planned.number = split->first;
        planned.firstCopy = planned.lastCopy = split->second;
        // The number is one copy already: a count of 1 or its own range may stand beside it.
        const std::optional<std::pair<long long, long long>> copies = CopiesOf(copiesText);
        if (!copiesText.isEmpty() && copies != std::pair{1LL, 1LL} &&
            copies != std::pair{split->second, split->second})
            Refuse(planned, RowRefusal::BadCopies, copiesText);
    } else if (!reader.given(ImportField::Copies)) {
        // No count of copies anywhere: the number is the copy's own, as a list this program exported has
        // it, or as the labels on the shop's books carry it (TS000001); it is stored as it stands.
        planned.number = typed;
        planned.asTyped = true;
    } else {
        planned.number = typed;
        if (!copiesText.isEmpty()) {
            if (const std::optional<std::pair<long long, long long>> copies = CopiesOf(copiesText)) {
                planned.firstCopy = copies->first;
                planned.lastCopy = copies->second;
            } else {
                Refuse(planned, RowRefusal::BadCopies, copiesText);
            }
        }
    }
    book.title = reader.text(ImportField::Title);
    if (book.title.isEmpty()) Refuse(planned, RowRefusal::NoName);
    book.pinyin = PinyinInitials(book.title);
    book.type = reader.text(ImportField::BookType);
    book.author = reader.text(ImportField::Author);
    book.shelf = reader.text(ImportField::Shelf);
    book.edition = reader.text(ImportField::Edition);
    book.remark = reader.text(ImportField::Remark);
    auto number = [&](ImportField field, RowRefusal bad, const QString& empty) {
        const QString text = reader.text(field);
        if (text.isEmpty()) return empty;
        const std::optional<QString> plain = NumberText(text);
        if (!plain) Refuse(planned, bad, text);
        return plain.value_or(empty);
    };
    // Empty boxes as the book window starts them.
    book.priceText = number(ImportField::Price, RowRefusal::BadPrice, QStringLiteral("0.00"));
    book.rentText = number(ImportField::Rent, RowRefusal::BadRent, QStringLiteral("1.00"));
    const QString stocked = reader.text(ImportField::Stocked);
    book.stocked = stocked.isEmpty() ? today : DateOf(stocked);
    if (!book.stocked.isValid()) Refuse(planned, RowRefusal::BadDate, stocked);
}

void ReadMemberRow(PlannedRow& planned, const RowReader& reader, const ImportMapping& mapping,
                   const QDate& today) {
    MemberFields& member = planned.member;
    member.number = planned.number = CleanRecordNumber(reader.text(ImportField::MemberNumber));
    if (member.number.isEmpty()) Refuse(planned, RowRefusal::NoNumber);
    member.name = reader.text(ImportField::Name);
    if (member.name.isEmpty()) Refuse(planned, RowRefusal::NoName);
    member.pinyin = PinyinInitials(member.name);
    member.sex = SexOf(reader.text(ImportField::Sex));
    member.phone = reader.text(ImportField::Phone);
    member.document = reader.text(ImportField::Document);
    member.address = reader.text(ImportField::Address);
    const QString amount = reader.text(ImportField::Balance);
    member.balanceText = QStringLiteral("0");
    if (!amount.isEmpty()) {
        const std::optional<QString> plain = NumberText(amount);
        if (plain && Members::MoneyFromText(*plain))
            member.balanceText = *plain;
        else
            Refuse(planned, RowRefusal::BadAmount, amount);
    }
    const QString registered = reader.text(ImportField::Registered);
    member.registered = registered.isEmpty() ? today : DateOf(registered);
    if (!member.registered.isValid()) Refuse(planned, RowRefusal::BadDate, registered);
    const QString word = reader.text(ImportField::Level);
    member.level = word.isEmpty() ? Words::text(Words::JuniorMember) : LevelOf(word, mapping.levelWords);
    if (member.level.isEmpty()) Refuse(planned, RowRefusal::UnknownLevel, word);
}

}  // namespace

RowOutcome OutcomeOf(const PlannedRow& row, const ImportChoices& choices) {
    if (row.refusal != RowRefusal::None) return RowOutcome::Refuse;
    if (row.newType && !choices.addNewTypes) return RowOutcome::Refuse;
    if (row.taken) return choices.taken == TakenNumbers::Update ? RowOutcome::Update : RowOutcome::Refuse;
    return RowOutcome::Import;
}

QString RefusalText(const PlannedRow& row, const ImportChoices& choices) {
    const bool books = row.kind == ImportKind::Books;
    switch (row.refusal) {
        case RowRefusal::None:
            break;
        case RowRefusal::NoNumber:
            return books ? QStringLiteral("图书编号是空的") : QStringLiteral("会员编号是空的");
        case RowRefusal::NoName:
            return books ? QStringLiteral("书名是空的") : QStringLiteral("姓名是空的");
        case RowRefusal::NumberTwice:
            return QStringLiteral("编号%1与第%2行重复").arg(row.detail).arg(row.earlierRow + 1);
        case RowRefusal::BadPrice:
            return QStringLiteral("单价不是数字：%1").arg(row.detail);
        case RowRefusal::BadRent:
            return QStringLiteral("租金不是数字：%1").arg(row.detail);
        case RowRefusal::BadAmount:
            return QStringLiteral("帐户金额不是金额：%1").arg(row.detail);
        case RowRefusal::BadDate:
            return (books ? QStringLiteral("入库日期不是日期：%1") : QStringLiteral("登记日期不是日期：%1"))
                .arg(row.detail);
        case RowRefusal::BadCopies:
            return QStringLiteral("册数不对：%1").arg(row.detail);
        case RowRefusal::UnknownLevel:
            return QStringLiteral("会员类型“%1”不是四种会员之一").arg(row.detail);
    }
    if (row.newType && !choices.addNewTypes)
        return QStringLiteral("类型“%1”不在图书类型中").arg(row.book.type);
    if (row.taken && choices.taken == TakenNumbers::Skip)
        return QStringLiteral("编号%1已在数据库中").arg(row.takenNumber);
    return {};
}

ImportSummary ImportPlan::preview(const ImportChoices& choices) const {
    ImportSummary summary;
    for (const PlannedRow& row : rows) {
        switch (OutcomeOf(row, choices)) {
            case RowOutcome::Import:
                ++summary.imported;
                break;
            case RowOutcome::Update:
                ++summary.updated;
                break;
            case RowOutcome::Refuse:
                ++summary.skipped;
                continue;
        }
        if (kind == ImportKind::Books) summary.copies += row.copyCount();
    }
    return summary;
}

Result<ImportPlan> PlanImport(Database& db, const SheetTable& table, const ImportMapping& mapping,
                              const QDate& today) {
    for (ImportField field : FieldsOf(mapping.kind)) {
        if (IsRequiredField(field) && mapping.source(field).kind == FieldSource::NotImported)
            return Failure::Of(FailureKind::Refused, ImportCase::FieldMissing,
                               QStringLiteral("no column gives the field %1").arg(FieldTitle(field)),
                               {FieldTitle(field)});
    }
    ImportPlan plan;
    plan.kind = mapping.kind;
    plan.headerRow = mapping.headerRow;
    QList<ImportField> given;
    for (ImportField field : FieldsOf(mapping.kind)) {
        if (mapping.source(field).kind != FieldSource::NotImported) given << field;
    }

    QHash<QString, int> firstRowOf;  // a number's key (of a book: each copy's) and the row it came first in
    for (int r = mapping.headerRow ? 1 : 0; r < table.rows.size(); ++r) {
        if (!RowHoldsValue(table.rows[r])) continue;
        const RowReader reader(table, mapping, r);
        PlannedRow planned;
        planned.kind = mapping.kind;
        planned.row = r;
        for (ImportField field : given) {
            if (!reader.text(field).isEmpty()) planned.given << field;
        }
        if (mapping.kind == ImportKind::Books)
            ReadBookRow(planned, reader, today);
        else
            ReadMemberRow(planned, reader, mapping, today);
        if (!planned.number.isEmpty()) {
            const QStringList numbers =
                mapping.kind == ImportKind::Books ? CopyNumbersOf(planned) : QStringList{planned.number};
            for (const QString& number : numbers) {
                const auto earlier = firstRowOf.constFind(KeyOf(number));
                if (earlier == firstRowOf.cend()) {
                    firstRowOf.insert(KeyOf(number), r);
                } else if (planned.refusal == RowRefusal::None) {
                    Refuse(planned, RowRefusal::NumberTwice, number);
                    planned.earlierRow = *earlier;
                }
            }
        }
        plan.rows << planned;
    }

    // The numbers in the database.
    QStringList numbers;
    for (const PlannedRow& row : std::as_const(plan.rows)) {
        if (row.number.isEmpty()) continue;
        if (plan.kind == ImportKind::Books)
            numbers << CopyNumbersOf(row);
        else
            numbers << row.number;
    }
    QHash<QString, QString> stored;  // key → the number as stored
    if (plan.kind == ImportKind::Books) {
        const Result<QVector<BookRecords::StoredBook>> books = BookRecords::StoredBooks(db, numbers);
        if (!books) return StatementFailure(books.failure());
        for (const BookRecords::StoredBook& book : books.value())
            stored.insert(KeyOf(book.number), book.number);
    } else {
        const Result<QVector<MemberFields>> members = Members::StoredMembers(db, numbers);
        if (!members) return StatementFailure(members.failure());
        for (const MemberFields& member : members.value()) stored.insert(KeyOf(member.number), member.number);
    }
    for (PlannedRow& row : plan.rows) {
        if (row.number.isEmpty()) continue;
        for (const QString& key : KeysOf(row)) {
            if (const auto found = stored.constFind(key); found != stored.cend()) {
                row.taken = true;
                row.takenNumber = *found;
                break;
            }
        }
    }

    // The types not yet in 图书类型.
    if (plan.kind == ImportKind::Books) {
        bool read = false;
        const QStringList names = BookTypes::TypeNames(db, &read);
        if (!read)
            return db.failure(ImportCase::Statement, QStringLiteral("the book types could not be read"));
        QHash<QString, QString> known;
        for (const QString& name : names) known.insert(name.toCaseFolded(), name);
        QSet<QString> listed;
        for (PlannedRow& row : plan.rows) {
            if (row.book.type.isEmpty()) continue;
            const QString key = row.book.type.toCaseFolded();
            if (const auto found = known.constFind(key); found != known.cend()) {
                row.book.type = *found;  // spelt as the list spells it
                continue;
            }
            row.newType = true;
            // Listed for the rows it decides: a row refused anyway adds no type.
            if (row.refusal == RowRefusal::None && !listed.contains(key)) {
                listed.insert(key);
                plan.newTypes << row.book.type;
            }
        }
    }
    return plan;
}
