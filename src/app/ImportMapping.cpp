/*
 * Maps the columns of an imported sheet to book or member fields and remembers that choice in the
 * settings. A fixed table gives each field its title and the normalized header names that point to
 * it. GuessMapping first replays what the settings remember for each field, then matches the
 * remaining fields to header cells. RememberMapping writes the mapping back in the same text
 * forms: a column by header, a column by position, a fixed value, or not imported. Member imports
 * also carry a map from the sheet's level words to the program's level names.
 */
#include <QRegularExpression>
#include <QSet>

#include "app/SheetImport.h"
#include "data/Settings.h"
#include "data/Words.h"

// The fields of an import, their names in a sheet's header row, and the mapping remembered in the settings.

using namespace Qt::StringLiterals;

namespace {

struct FieldInfo {
    ImportField field;
    QString title;
    // Entries must already be in normalized form (case-folded, no blanks or punctuation), because
    // they are compared with Normalized headers without being normalized again.
    QStringList names;  // the headers that name it, as Normalized gives them
};

// InfoOf indexes this list by int(field), so its order must follow ImportField's. IsBookField also
// needs every book field to come no later than Copies. Names such as 编号, id or date appear under
// both kinds; FieldsOf keeps the kinds apart.
const QList<FieldInfo>& Infos() {
    static const QList<FieldInfo> infos = {
        {ImportField::BookNumber,
         QStringLiteral("图书编号"),
         {u"图书编号"_s, u"书号"_s, u"编号"_s, u"图书号"_s, u"bookno"_s, u"booknumber"_s, u"bookid"_s,
          u"number"_s, u"no"_s, u"id"_s}},
        {ImportField::Title,
         QStringLiteral("书名"),
         {u"书名"_s, u"名称"_s, u"图书名称"_s, u"书籍名称"_s, u"title"_s, u"bookname"_s, u"name"_s}},
        {ImportField::BookType,
         QStringLiteral("类型"),
         {u"类型"_s, u"分类"_s, u"图书类型"_s, u"类别"_s, u"type"_s, u"category"_s}},
        {ImportField::Author, QStringLiteral("作者"), {u"作者"_s, u"著者"_s, u"图书作者"_s, u"author"_s}},
        {ImportField::Price,
         QStringLiteral("单价"),
         {u"单价"_s, u"价格"_s, u"定价"_s, u"图书单价"_s, u"price"_s}},
        {ImportField::Rent, QStringLiteral("租金"), {u"租金"_s, u"日租金"_s, u"rent"_s, u"dailyrent"_s}},
        {ImportField::Stocked,
         QStringLiteral("入库日期"),
         {u"入库日期"_s, u"入库时间"_s, u"日期"_s, u"date"_s, u"stocked"_s}},
        {ImportField::Shelf,
         QStringLiteral("书架位置"),
         {u"书架位置"_s, u"位置"_s, u"书架"_s, u"shelf"_s, u"location"_s}},
        {ImportField::Edition, QStringLiteral("版本"), {u"版本"_s, u"图书版本"_s, u"版次"_s, u"edition"_s}},
        {ImportField::Remark,
         QStringLiteral("备注"),
         {u"备注"_s, u"说明"_s, u"remark"_s, u"remarks"_s, u"note"_s, u"notes"_s, u"memo"_s}},
        {ImportField::Copies,
         QStringLiteral("册数"),
         {u"册数"_s, u"数量"_s, u"本数"_s, u"copies"_s, u"count"_s, u"quantity"_s, u"qty"_s}},
        {ImportField::MemberNumber,
         QStringLiteral("会员编号"),
         {u"会员编号"_s, u"编号"_s, u"卡号"_s, u"会员卡号"_s, u"memberno"_s, u"membernumber"_s, u"memberid"_s,
          u"cardno"_s, u"number"_s, u"no"_s}},
        {ImportField::Name, QStringLiteral("姓名"), {u"姓名"_s, u"名字"_s, u"会员姓名"_s, u"name"_s}},
        {ImportField::Sex, QStringLiteral("性别"), {u"性别"_s, u"姓别"_s, u"sex"_s, u"gender"_s}},
        {ImportField::Phone,
         QStringLiteral("联系号码"),
         {u"联系号码"_s, u"电话"_s, u"手机"_s, u"联系电话"_s, u"电话号码"_s, u"手机号"_s, u"手机号码"_s,
          u"phone"_s, u"mobile"_s, u"tel"_s, u"telephone"_s}},
        {ImportField::Document,
         QStringLiteral("有效证件"),
         {u"有效证件"_s, u"证件"_s, u"证件号"_s, u"证件号码"_s, u"身份证"_s, u"身份证号"_s, u"id"_s,
          u"idcard"_s}},
        {ImportField::Address,
         QStringLiteral("联系地址"),
         {u"联系地址"_s, u"地址"_s, u"住址"_s, u"address"_s}},
        {ImportField::Level,
         QStringLiteral("会员类型"),
         {u"会员类型"_s, u"类型"_s, u"级别"_s, u"会员级别"_s, u"等级"_s, u"会员等级"_s, u"level"_s,
          u"type"_s}},
        {ImportField::Balance,
         QStringLiteral("帐户金额"),
         {u"帐户金额"_s, u"账户金额"_s, u"余额"_s, u"金额"_s, u"帐户余额"_s, u"账户余额"_s, u"balance"_s,
          u"amount"_s}},
        {ImportField::Registered,
         QStringLiteral("登记日期"),
         {u"登记日期"_s, u"日期"_s, u"注册日期"_s, u"入会日期"_s, u"registered"_s, u"date"_s}},
    };
    return infos;
}

const FieldInfo& InfoOf(ImportField field) {
    return Infos()[int(field)];
}

// Depends on the enum placing all book fields up to and including Copies, ahead of every member
// field.
bool IsBookField(ImportField field) {
    return field <= ImportField::Copies;
}

// A header as it is compared with the fields' names: letter case, blanks, a colon and a mark of a required
// column taken out, and what stands in brackets after it ("单价（元）" is 单价).
QString Normalized(const QString& header) {
    // Everything from the first opening bracket to the end is dropped; for example, "Book No.:"
    // case-folds to "book no.:", loses the blank, dot and colon, and becomes "bookno", which names
    // BookNumber.
    static const QRegularExpression bracketed(QStringLiteral("[(（\\[【].*$"));
    static const QRegularExpression noise(QStringLiteral("[\\s_.:：*＊]"));
    QString text = header.trimmed().toCaseFolded();
    text.remove(bracketed);
    text.remove(noise);
    return text;
}

// Prefixes and words of the stored setting values; kColumnByPosition reads the "第N列" form that
// RememberMapping writes when a column has no header.
const QString kColumnByName = QStringLiteral("列:");
const QString kFixedValue = QStringLiteral("固定:");
const QString kNotImported = QStringLiteral("不导入");
const QString kLevelWordsKey = QStringLiteral("会员类型对照");
const QRegularExpression kColumnByPosition(QStringLiteral("^第(\\d+)列$"));

QString SectionOf(ImportKind kind) {
    return kind == ImportKind::Books ? QStringLiteral("导入图书") : QStringLiteral("导入会员");
}

// "普通=初级会员;银卡=中级会员"
QString LevelWordsText(const QMap<QString, QString>& words) {
    QStringList pairs;
    // QMap iterates in key order, so the text comes out sorted by sheet word.
    for (auto it = words.cbegin(); it != words.cend(); ++it) pairs << it.key() + u'=' + it.value();
    return pairs.join(u';');
}

// A pair with no '=' or starting with one is skipped, and a repeated key keeps its last value; for
// example, "普通=初级会员;=x;银卡" yields only 普通.
QMap<QString, QString> LevelWordsFrom(const QString& text) {
    QMap<QString, QString> words;
    for (const QString& pair : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals <= 0) continue;
        words.insert(pair.left(equals).trimmed(), pair.mid(equals + 1).trimmed());
    }
    return words;
}

}  // namespace

QString FieldTitle(ImportField field) {
    return InfoOf(field).title;
}

QList<ImportField> FieldsOf(ImportKind kind) {
    QList<ImportField> fields;
    for (const FieldInfo& info : Infos()) {
        // Fields come in table order, which fixes the order in which GuessMapping guesses them.
        if (IsBookField(info.field) == (kind == ImportKind::Books)) fields << info.field;
    }
    return fields;
}

bool IsRequiredField(ImportField field) {
    return field == ImportField::BookNumber || field == ImportField::Title ||
           field == ImportField::MemberNumber || field == ImportField::Name;
}

QMap<QString, QString> DefaultLevelWords() {
    const QString junior = Words::text(Words::JuniorMember);
    const QString middle = Words::text(Words::MiddleMember);
    const QString senior = Words::text(Words::SeniorMember);
    const QString vip = Words::text(Words::VipMember);
    // The default when the settings remember no level words.
    return {
        {u"普通"_s, junior},     {u"普通会员"_s, junior}, {u"初级"_s, junior}, {u"一般"_s, junior},
        {u"一般会员"_s, junior}, {u"铜卡"_s, junior},     {u"中级"_s, middle}, {u"银卡"_s, middle},
        {u"高级"_s, senior},     {u"金卡"_s, senior},     {u"VIP"_s, vip},     {u"贵宾"_s, vip},
        {u"钻石"_s, vip},        {u"钻石卡"_s, vip},
    };
}

// Without a header row, or with a blank header cell, the title is the one-based position, e.g.
// column 2 becomes "第3列".
QString ColumnTitle(const SheetTable& table, bool headerRow, int column) {
    if (headerRow) {
        const QString header = table.cell(0, column).text.trimmed();
        if (!header.isEmpty()) return header;
    }
    return QStringLiteral("第%1列").arg(column + 1);
}

ImportMapping GuessMapping(ImportKind kind, const SheetTable& table, const Settings* remembered) {
    ImportMapping mapping;
    mapping.kind = kind;
    const QList<ImportField> fields = FieldsOf(kind);
    const int width = int(table.columnCount());
    QStringList headers;
    // Row 0 is normalized even when it later proves not to be a header row; the names are then
    // used only to make that decision.
    for (int column = 0; column < width; ++column) headers << Normalized(table.cell(0, column).text);

    const QString section = SectionOf(kind);
    QMap<ImportField, QString> said;
    // Only non-empty remembered values are kept, so a field with nothing stored is simply guessed.
    if (remembered) {
        for (ImportField field : fields) {
            const QString value = remembered->ReadSetting(section, FieldTitle(field));
            if (!value.isEmpty()) said.insert(field, value);
        }
    }
    // The first row is a header row when one of its cells names a field, or a column remembered by name.
    mapping.headerRow = false;
    for (const QString& header : headers) {
        if (header.isEmpty()) continue;
        for (ImportField field : fields) {
            const QString value = said.value(field);
            if (InfoOf(field).names.contains(header) ||
                (value.startsWith(kColumnByName) && Normalized(value.mid(kColumnByName.size())) == header))
                mapping.headerRow = true;
        }
    }

    // Each column serves at most one field; the first field to claim it wins.
    QSet<int> used;
    auto take = [&](ImportField field, int column) {
        mapping.fields.insert(field, FieldSource::FromColumn(column));
        used.insert(column);
    };
    // What the last import said comes first; a column it named that is not here is guessed again.
    QList<ImportField> toGuess;
    for (ImportField field : fields) {
        const QString value = said.value(field);
        // Fields stored as not imported get no source and are not guessed either.
        if (value == kNotImported) continue;
        if (value.startsWith(kFixedValue)) {
            mapping.fields.insert(field, FieldSource::Value(value.mid(kFixedValue.size())));
            continue;
        }
        int column = -1;
        // A column remembered by header is honoured only when the sheet has a header row, and one
        // remembered by position only when it has none. For example, "第3列" gives column 2, and
        // "第9列" on a 5-column sheet becomes -1, so the field is guessed.
        if (value.startsWith(kColumnByName) && mapping.headerRow) {
            column = int(headers.indexOf(Normalized(value.mid(kColumnByName.size()))));
        } else if (const QRegularExpressionMatch m = kColumnByPosition.match(value);
                   m.hasMatch() && !mapping.headerRow) {
            column = m.captured(1).toInt() - 1;
            if (column >= width) column = -1;
        }
        if (column >= 0 && !used.contains(column))
            take(field, column);
        else
            toGuess << field;
    }
    // Without a header row, the fields that are still unplaced stay unmapped.
    if (mapping.headerRow) {
        for (ImportField field : toGuess) {
            // The field's names in their order: 编号 goes to the number before 类型 can take it elsewhere.
            for (const QString& name : InfoOf(field).names) {
                const int column = int(headers.indexOf(name));
                if (column >= 0 && !used.contains(column)) {
                    take(field, column);
                    break;
                }
            }
        }
    }
    // Remembered level words replace the defaults as a whole rather than adding to them.
    mapping.levelWords = DefaultLevelWords();
    if (remembered) {
        const QString words = remembered->ReadSetting(section, kLevelWordsKey);
        if (!words.isEmpty()) mapping.levelWords = LevelWordsFrom(words);
    }
    return mapping;
}

// Every field of the kind is written, so an unmapped field is stored as not imported and
// GuessMapping will not guess it next time.
void RememberMapping(Settings& settings, const ImportMapping& mapping, const SheetTable& table) {
    const QString section = SectionOf(mapping.kind);
    for (ImportField field : FieldsOf(mapping.kind)) {
        const FieldSource source = mapping.source(field);
        QString value = kNotImported;
        if (source.kind == FieldSource::Fixed) {
            value = kFixedValue + source.fixed;
        } else if (source.kind == FieldSource::Column) {
            // Stored trimmed but not normalized; GuessMapping normalizes it when reading. A blank
            // header falls back to the position form.
            const QString header =
                mapping.headerRow ? table.cell(0, source.column).text.trimmed() : QString();
            value =
                header.isEmpty() ? QStringLiteral("第%1列").arg(source.column + 1) : kColumnByName + header;
        }
        settings.WriteSetting(section, FieldTitle(field), value);
    }
    // Level words are only written for member imports.
    if (mapping.kind == ImportKind::Members)
        settings.WriteSetting(section, kLevelWordsKey, LevelWordsText(mapping.levelWords));
}
