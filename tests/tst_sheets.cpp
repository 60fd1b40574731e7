/*
 * Exercises the spreadsheet reader on CSV and TXT text, .xlsx workbooks and .xls workbooks. It
 * checks cell texts, cell kinds, the detected encoding and separator, row limits, and the failure
 * case, kind and reason for refused or damaged input. Each test builds its input in a temporary
 * directory: text is encoded and written as a file, .xlsx files are written with libxlsxwriter or
 * zipped from hand-written XML parts, and compound files are assembled byte by byte. Rendered and
 * RenderedKinds turn a table into a single string, so a failed QCOMPARE shows the whole
 * difference. Each _data function feeds the slot of the same name.
 */
#include <xlsxwriter.h>
#include <zip.h>

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <utility>

#include "data/sheets/SheetReader.h"
#include "data/sheets/SheetValues.h"
#include "support/ZipFixture.h"

using namespace Qt::StringLiterals;

using Entries = QList<std::pair<QByteArray, QByteArray>>;  // part name, contents
// These declarations let QTest::addColumn and QFETCH carry the part lists and the reader's enums
// as row data.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(SheetCase)
Q_DECLARE_METATYPE(FailureKind)
Q_DECLARE_METATYPE(NumberFormatKind)

namespace {

// The table as text, a row a line and its cells between "|", for comparisons that show the difference.
QString Rendered(const SheetTable& table) {
    QStringList lines;
    // A row with no cells joins to an empty string, so an empty row shows as a blank line between
    // its neighbours.
    for (qsizetype r = 0; r < table.rows.size(); ++r) lines << table.rowTexts(r).join(u'|');
    return lines.join(u'\n');
}

// The kinds of the cells the same way: - empty, T text, N number, D date, B boolean.
QString RenderedKinds(const SheetTable& table) {
    QStringList lines;
    for (const SheetRow& row : table.rows) {
        QString line;
        // The index uses the numeric value of CellKind, so the kinds must run 0 to 4 in the order
        // of the comment above. A new or reordered kind would be rendered as the wrong letter or
        // fall outside the five-character string.
        for (const SheetCell& cell : row) line += QStringLiteral("-TNDB").at(int(cell.kind));
        lines << line;
    }
    return lines.join(u'\n');
}

// Encodes text in a named encoding, as a text file written by another program would hold it.
QByteArray Encoded(const QString& text, const char* encoding) {
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder(text);
    // If the text cannot be encoded, the result is empty rather than partly encoded bytes. A test
    // using it then fails visibly instead of reading half a file.
    return encoder.hasError() ? QByteArray() : bytes;
}

// Shared by every root element below. There is no trailing space, so callers follow it directly
// with ">".
const QByteArray kSheetNamespaces =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// The parts of a workbook of one sheet ("表1") written by hand: the sheet's <sheetData> content, the
// shared strings' <si> items, the styles' <numFmts> and <cellXfs> content, the workbookPr attributes.
Entries HandMadeWorkbook(const QByteArray& sheetData, const QByteArray& strings = {},
                         const QByteArray& numFmts = {}, const QByteArray& cellXfs = {},
                         const QByteArray& workbookPr = {}) {
    // Parts are appended in a fixed order: workbook, relationships, sheet, then the optional
    // shared strings, and styles last. The bomb row in workbookRefusals_data relies on styles
    // being the last entry.
    Entries parts;
    // The single sheet's r:id "rId1" must match the Id in the relationships part that points to
    // worksheets/sheet1.xml.
    parts << std::pair{QByteArray("xl/workbook.xml"),
                       "<workbook " + kSheetNamespaces + "><workbookPr " + workbookPr +
                           "/><sheets><sheet name=\"表1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"};
    parts << std::pair{
        QByteArray("xl/_rels/workbook.xml.rels"),
        QByteArray(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                   R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml" )"
                   R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>)"
                   R"(</Relationships>)")};
    parts << std::pair{
        QByteArray("xl/worksheets/sheet1.xml"),
        "<worksheet " + kSheetNamespaces + "><sheetData>" + sheetData + "</sheetData></worksheet>"};
    // The shared strings part is written only when items are given, so a workbook without text
    // cells has no such part at all.
    if (!strings.isEmpty())
        parts << std::pair{QByteArray("xl/sharedStrings.xml"),
                           "<sst " + kSheetNamespaces + ">" + strings + "</sst>"};
    // The styles part is written only when cellXfs is given. numFmts passed without cellXfs is
    // therefore dropped along with it.
    if (!cellXfs.isEmpty())
        parts << std::pair{QByteArray("xl/styles.xml"), "<styleSheet " + kSheetNamespaces + "><numFmts>" +
                                                            numFmts + "</numFmts><cellXfs>" + cellXfs +
                                                            "</cellXfs></styleSheet>"};
    return parts;
}

// An OLE compound file as Excel writes a workbook saved with a password: a header and a directory
// whose streams are EncryptionInfo and EncryptedPackage (their contents here are only filler).
QByteArray FakeEncryptedWorkbook() {
    // Three 512-byte blocks: the header, then the directory in the sector after it, then one more
    // sector holding the filler.
    QByteArray file(512 * 3, '\0');
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    qToLittleEndian<quint16>(0x3E, file.data() + 24);
    qToLittleEndian<quint16>(3, file.data() + 26);
    qToLittleEndian<quint16>(0xFFFE, file.data() + 28);
    qToLittleEndian<quint16>(9, file.data() + 30);  // 512-byte sectors
    qToLittleEndian<quint32>(0, file.data() + 48);  // the directory in sector 0
    // Each directory entry is 128 bytes long. The name is written as UTF-16LE code units, its byte
    // length counting a terminating unit is stored at offset 64, and the entry type is stored at
    // offset 66. For example, "EncryptionInfo" has 14 characters, so its length field is (14 + 1)
    // * 2 = 30.
    const auto entry = [&](int index, const QString& name, char type) {
        char* at = file.data() + 512 + 128 * index;
        for (qsizetype i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name.at(i).unicode(), at + 2 * i);
        qToLittleEndian<quint16>(quint16((name.size() + 1) * 2), at + 64);
        at[66] = type;
    };
    entry(0, u"Root Entry"_s, 5);
    entry(1, u"EncryptionInfo"_s, 2);
    entry(2, u"EncryptedPackage"_s, 2);
    // The bytes after the directory are only filler. The reader must recognise the encryption from
    // the stream names alone.
    file.replace(1024, 16, QByteArray(16, '\x5A'));
    return file;
}

}  // namespace

class TestSheets : public QObject {
    Q_OBJECT

private:
    // Every file of the run lives here. Tests reuse names such as "books.csv" from one data row to
    // the next, and write truncates the old file each time.
    QTemporaryDir m_dir;

    // A failed or short write aborts the whole run with qFatal, because every test after it would
    // fail for a reason unrelated to the reader.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Zips the parts into the temporary directory through MakeZip and returns the path. Failure
    // aborts the run, as in write.
    QString zip(const QString& name, const Entries& entries) {
        const QString path = m_dir.filePath(name);
        if (!MakeZip(path, entries)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // Without a usable temporary directory no other test can create its input.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // --- the values of workbook cells ---

    void numberTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // An 11-digit phone number must come back whole, with no exponent and no ".0".
        QTest::newRow("电话号码") << 16645948959.0 << u"16645948959"_s;
        QTest::newRow("整数") << 50.0 << u"50"_s;
        QTest::newRow("负数") << -3.0 << u"-3"_s;
        QTest::newRow("小数") << 12.5 << u"12.5"_s;
        QTest::newRow("0.1") << 0.1 << u"0.1"_s;
        // 0.1 + 0.2 is stored as 0.30000000000000004, so this row requires the text to be
        // shortened to "0.3" rather than printing every stored digit.
        QTest::newRow("二进制的尾数") << 0.1 + 0.2 << u"0.3"_s;
        QTest::newRow("很小") << 0.0000001 << u"0.0000001"_s;
        // Large whole numbers are written out in full rather than as "1e+20".
        QTest::newRow("很大") << 1e20 << u"100000000000000000000"_s;
        // Negative zero loses its sign.
        QTest::newRow("负零") << -0.0 << u"0"_s;
    }
    void numberTexts() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberCellText(value), text);
    }

    void formatKinds_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<NumberFormatKind>("kind");
        const auto date = NumberFormatKind::Date;
        const auto time = NumberFormatKind::Time;
        const auto number = NumberFormatKind::Number;
        QTest::newRow("yyyy-mm-dd") << u"yyyy-mm-dd"_s << date;
        // Text in double quotes is literal, but the y, m and d tokens outside the quotes still
        // make a date.
        QTest::newRow("中文日期") << u"yyyy\"年\"m\"月\"d\"日\""_s << date;
        // The bracketed locale prefix and the text section after ";" must not keep the date tokens
        // from being found.
        QTest::newRow("带区域") << u"[$-804]yyyy\"年\"m\"月\"d\"日\";@"_s << date;
        // A code with both date and time tokens counts as Date, not Time.
        QTest::newRow("日期和时间") << u"m/d/yy h:mm"_s << date;
        QTest::newRow("只有月") << u"mmm"_s << date;
        QTest::newRow("时间") << u"h:mm"_s << time;
        QTest::newRow("累计小时") << u"[h]:mm:ss"_s << time;
        // Here "mm" sits next to seconds, so it means minutes and the code is a pure time.
        QTest::newRow("分秒") << u"mm:ss"_s << time;
        QTest::newRow("General") << u"General"_s << number;
        QTest::newRow("两位小数") << u"0.00"_s << number;
        // The rows from here on hold d or s only inside quotes, a colour bracket, after a
        // backslash or after the "_" padding character. None of these may count as a date or time
        // token.
        QTest::newRow("引号里的 d") << u"0\" days\""_s << number;
        QTest::newRow("颜色里的 d") << u"[Red]0.00"_s << number;
        QTest::newRow("转义的 d") << u"0\\d"_s << number;
        QTest::newRow("占位的 s") << u"0.00_s"_s << number;
        QTest::newRow("元") << u"#,##0.00\"元\""_s << number;
    }
    void formatKinds() {
        QFETCH(QString, code);
        QFETCH(NumberFormatKind, kind);
        QCOMPARE(FormatCodeKind(code), kind);
    }

    void builtInFormats() {
        QCOMPARE(BuiltInFormatKind(0), NumberFormatKind::Number);
        // Built-in format 49 is text, and a text format does not make a number a date.
        QCOMPARE(BuiltInFormatKind(49), NumberFormatKind::Number);  // @, text
        for (int id : {14, 15, 16, 17, 22, 31, 57}) QCOMPARE(BuiltInFormatKind(id), NumberFormatKind::Date);
        for (int id : {18, 19, 20, 21, 45, 46, 47, 32})
            QCOMPARE(BuiltInFormatKind(id), NumberFormatKind::Time);
    }

    void serialDates_data() {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<NumberFormatKind>("kind");
        QTest::addColumn<QString>("text");
        const auto date = NumberFormatKind::Date;
        QTest::newRow("第一天") << 1.0 << false << date << u"1900-01-01"_s;
        QTest::newRow("闰年错误之前") << 59.0 << false << date << u"1900-02-28"_s;
        // Serial 60 is the 29 February 1900 that Excel counts although it never existed. Serials
        // 59 and 61 on either side must land on 28 February and 1 March, so the table pins that
        // one-day offset.
        QTest::newRow("不存在的 2 月 29 日") << 60.0 << false << date << u"1900-02-29"_s;
        QTest::newRow("闰年错误之后") << 61.0 << false << date << u"1900-03-01"_s;
        QTest::newRow("2024-03-05") << 45356.0 << false << date << u"2024-03-05"_s;
        // 14.5 / 24 of a day is 14:30. A time with zero seconds is shown with hours and minutes
        // only.
        QTest::newRow("带时间") << 45356.0 + 14.5 / 24 << false << date << u"2024-03-05 14:30"_s;
        QTest::newRow("带秒") << 45356.0 + (14 * 3600 + 30 * 60 + 15) / 86400.0 << false << date
                              << u"2024-03-05 14:30:15"_s;
        // A fraction this close to 1 rounds up to the next midnight, and the midnight time is then
        // dropped, leaving only the date.
        QTest::newRow("差一点到午夜") << 45356.999999999 << false << date << u"2024-03-06"_s;
        // With a Time format only the time of day is shown: .5 of a day is 12:00.
        QTest::newRow("只有时间的格式") << 45356.5 << false << NumberFormatKind::Time << u"12:00"_s;
        // A serial below 1 has no day, so even a Date format shows only the time: 0.75 * 24 =
        // 18:00.
        QTest::newRow("第 0 天") << 0.75 << false << date << u"18:00"_s;
        QTest::newRow("最后一天") << 2958465.0 << false << date << u"9999-12-31"_s;
        // One past the last serial of 9999, and any negative serial, give an empty text rather
        // than a date.
        QTest::newRow("超出") << 2958466.0 << false << date << QString();
        QTest::newRow("负数") << -1.0 << false << date << QString();
        QTest::newRow("1904 第 0 天") << 0.0 << true << date << u"1904-01-01"_s;
        // The 1904 system counts 1462 fewer days, so 45356 - 1462 = 43894 gives the same date. The
        // hand-made 1904 workbook below uses this serial.
        QTest::newRow("1904 2024-03-05") << 45356.0 - 1462 << true << date << u"2024-03-05"_s;
    }
    void serialDates() {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(NumberFormatKind, kind);
        QFETCH(QString, text);
        QCOMPARE(SerialDateText(serial, date1904, kind), text);
    }

    void freexlDateTexts() {
        QCOMPARE(DateTimeCellText(u"2024-03-05"_s), u"2024-03-05"_s);
        // A midnight time is dropped, and zero seconds are dropped from a time of day. A time on
        // its own keeps its seconds.
        QCOMPARE(DateTimeCellText(u"2024-03-05 00:00:00"_s), u"2024-03-05"_s);
        QCOMPARE(DateTimeCellText(u"2024-03-05 14:30:00"_s), u"2024-03-05 14:30"_s);
        QCOMPARE(DateTimeCellText(u"14:30:15"_s), u"14:30:15"_s);
    }

    // --- CSV and TXT ---

    void textEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        const QString text = u"编号,书名,作者\r\n0098-1,天龙八部,金庸\r\n"_s;
        // GBK text without a BOM is reported under the name GB18030, the wider encoding it is read
        // with.
        QTest::newRow("GBK 无 BOM") << Encoded(text, "GBK") << u"GB18030"_s;
        QTest::newRow("UTF-8 无 BOM") << text.toUtf8() << u"UTF-8"_s;
        // The BOM must not survive as part of the first cell, since the expected first row begins
        // with "编号".
        QTest::newRow("UTF-8 带 BOM") << "\xEF\xBB\xBF" + text.toUtf8() << u"UTF-8"_s;
        QTest::newRow("UTF-16LE 带 BOM") << "\xFF\xFE" + Encoded(text, "UTF-16LE") << u"UTF-16LE"_s;
        QTest::newRow("UTF-16BE 带 BOM") << "\xFE\xFF" + Encoded(text, "UTF-16BE") << u"UTF-16BE"_s;
    }
    void textEncodings() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        const Result<SheetTable> table = ReadSheet(write(u"books.csv"_s, bytes));
        QVERIFY2(table.ok(), qPrintable(table.ok() ? QString() : table.failure().reason));
        QCOMPARE(table->encoding, encoding);
        QCOMPARE(table->format, SheetFormat::Csv);
        QCOMPARE(Rendered(table.value()), u"编号|书名|作者\n0098-1|天龙八部|金庸"_s);
        // Every cell of a text file is Text, even "0098-1".
        QCOMPARE(RenderedKinds(table.value()), u"TTT\nTTT"_s);
    }

    // GB18030 beyond GBK: a character outside the basic plane takes four bytes.
    void gb18030FourByteCharacters() {
        const QByteArray bytes = Encoded(u"书名\n𠮷野家\n"_s, "GB18030");
        // Expected size, counting bytes: two 2-byte characters, a newline, the 4-byte character,
        // two more 2-byte characters and a newline, 4 + 1 + 4 + 4 + 1 = 14. A GBK-only encoder
        // could not produce the 4-byte character, and Encoded would then give an empty array.
        QCOMPARE(bytes.size(), 4 + 1 + 4 + 4 + 1);
        const Result<SheetTable> table = ReadSheet(write(u"gb.txt"_s, bytes));
        QVERIFY(table.ok());
        QCOMPARE(table->encoding, u"GB18030"_s);
        QCOMPARE(Rendered(table.value()), u"书名\n𠮷野家"_s);
    }

    // "小说" in GBK (D0 A1 CB B5) is also valid UTF-8: detection says UTF-8, and the operator's choice reads
    // it right.
    void forcedEncoding() {
        const QString path = write(u"xiaoshuo.csv"_s, Encoded(u"小说\n"_s, "GBK"));
        const Result<SheetTable> detected = ReadSheet(path);
        QVERIFY(detected.ok());
        QCOMPARE(detected->encoding, u"UTF-8"_s);
        // The four bytes read as UTF-8 are two 2-byte sequences, so the detected reading gives two
        // wrong characters and no error.
        QCOMPARE(Rendered(detected.value()), u"С˵"_s);

        SheetOptions options;
        // A forced encoding skips detection, and the table then reports the forced name instead of
        // a detected one.
        options.encoding = u"GBK"_s;
        const Result<SheetTable> forced = ReadSheet(path, options);
        QVERIFY(forced.ok());
        QCOMPARE(forced->encoding, u"GBK"_s);
        QCOMPARE(Rendered(forced.value()), u"小说"_s);

        // Bytes the forced encoding does not have are replaced, not refused.
        options.encoding = u"UTF-8"_s;
        const Result<SheetTable> wrong =
            ReadSheet(write(u"wrong.csv"_s, Encoded(u"天龙八部\n"_s, "GBK")), options);
        QVERIFY(wrong.ok());
        // The file still reads, with U+FFFD in place of each byte sequence that is not valid
        // UTF-8.
        QVERIFY(Rendered(wrong.value()).contains(QChar(0xFFFD)));

        options.encoding = u"no-such-encoding"_s;
        const Result<SheetTable> unknown = ReadSheet(path, options);
        QVERIFY(unknown.failedWith(SheetCase::UnknownEncoding));
        // An unknown encoding name is a refusal of the request, not damage in the file.
        QCOMPARE(unknown.kind(), FailureKind::Refused);
    }

    void separators_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("rendered");
        QTest::newRow("逗号") << u"a,b,c\n1,2,3\n"_s << QChar(u',') << u"a|b|c\n1|2|3"_s;
        QTest::newRow("制表符") << u"a\tb\tc\n1\t2\t3\n"_s << QChar(u'\t') << u"a|b|c\n1|2|3"_s;
        QTest::newRow("分号") << u"a;b;c\n1;2;3\n"_s << QChar(u';') << u"a|b|c\n1|2|3"_s;
        // Commas inside the text must not outvote the tab that separates every line.
        QTest::newRow("制表符, 文字里有逗号")
            << u"书名\t作者\n北京,上海\t张三\n你好\t李四,王五\n"_s << QChar(u'\t')
            << u"书名|作者\n北京,上海|张三\n你好|李四,王五"_s;
        // Decimal commas appear on some lines, but the semicolon is the separator on every line,
        // so it wins.
        QTest::newRow("分号, 小数逗号")
            << u"价格;数量\n12,5;3\n7;1,25\n"_s << QChar(u';') << u"价格|数量\n12,5|3\n7|1,25"_s;
        // Separators inside quotes are not counted during detection, so the semicolons here do not
        // compete with the comma.
        QTest::newRow("引号里的分号不算")
            << u"a,\"x;y;z\"\nb,\"p;q;r\"\n"_s << QChar(u',') << u"a|x;y;z\nb|p;q;r"_s;
        // With no separator in the file at all, the comma is reported.
        QTest::newRow("一列") << u"书名\n天龙八部\n"_s << QChar(u',') << u"书名\n天龙八部"_s;
        // A lone header line without a newline is still enough to detect the separator.
        QTest::newRow("只有表头") << u"编号;书名"_s << QChar(u';') << u"编号|书名"_s;
    }
    void separators() {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(QString, rendered);
        const Result<SheetTable> table = ReadSheet(write(u"sep.txt"_s, text.toUtf8()));
        QVERIFY(table.ok());
        QCOMPARE(table->separator, separator);
        QCOMPARE(Rendered(table.value()), rendered);
    }

    void forcedSeparator() {
        SheetOptions options;
        options.separator = u';';
        // With the separator forced to ";", the comma stays part of the first cell's text.
        const Result<SheetTable> table = ReadSheet(write(u"forced.csv"_s, "a,b;c\n"), options);
        QVERIFY(table.ok());
        QCOMPARE(Rendered(table.value()), u"a,b|c"_s);
    }

    void quoting_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rendered");
        QTest::newRow("引号里的逗号") << QByteArray("\"北京,朝阳\",2\n") << u"北京,朝阳|2"_s;
        QTest::newRow("双写的引号") << QByteArray("\"他说\"\"好\"\"\",x\n") << u"他说\"好\"|x"_s;
        QTest::newRow("引号里的换行 LF")
            << QByteArray("\"第一行\n第二行\",x\ny,z\n") << u"第一行\n第二行|x\ny|z"_s;
        // A CRLF inside quotes becomes a single "\n" in the cell, the same as a quoted LF.
        QTest::newRow("引号里的换行 CRLF") << QByteArray("\"a\r\nb\",x\r\ny,z\r\n") << u"a\nb|x\ny|z"_s;
        QTest::newRow("CRLF") << QByteArray("a,b\r\nc,d\r\n") << u"a|b\nc|d"_s;
        // A lone CR ends a row just as LF and CRLF do.
        QTest::newRow("老式 CR") << QByteArray("a,b\rc,d\r") << u"a|b\nc|d"_s;
        QTest::newRow("最后没有换行") << QByteArray("a,b\nc,d") << u"a|b\nc|d"_s;
        // Blank lines at the end are dropped. Blank lines between rows are kept as empty rows.
        QTest::newRow("结尾的空行不算") << QByteArray("a,b\nc,d\n\n\r\n") << u"a|b\nc|d"_s;
        QTest::newRow("中间的空行留着") << QByteArray("a,b\n\nc,d\n") << u"a|b\n\nc|d"_s;
        // A trailing separator opens an empty last cell, and two separators in a row hold an empty
        // cell between them.
        QTest::newRow("结尾的逗号是空格子") << QByteArray("a,b,\nc,,d\n") << u"a|b|\nc||d"_s;
        QTest::newRow("空的引号") << QByteArray("\"\",x\n") << u"|x"_s;
        // A quote that does not open a field is copied as is instead of starting a quoted section.
        QTest::newRow("字段中间的引号照抄") << QByteArray("5\"寸,x\n") << u"5\"寸|x"_s;
        // Spaces around fields are not trimmed.
        QTest::newRow("空格照留") << QByteArray(" a , b \n") << u" a | b "_s;
    }
    void quoting() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rendered);
        const Result<SheetTable> table = ReadSheet(write(u"quoting.csv"_s, bytes));
        QVERIFY2(table.ok(), qPrintable(table.ok() ? QString() : table.failure().reason));
        QCOMPARE(Rendered(table.value()), rendered);
    }

    void emptyCellsHaveTheEmptyKind() {
        const Result<SheetTable> table = ReadSheet(write(u"empty-cells.csv"_s, "a,,c\n"));
        QVERIFY(table.ok());
        // An empty field is of the Empty kind, not an empty Text.
        QCOMPARE(RenderedKinds(table.value()), u"T-T"_s);
        QCOMPARE(table->cell(0, 1).kind, CellKind::Empty);
        // Reading outside the table gives an Empty cell rather than failing.
        QCOMPARE(table->cell(5, 5).kind, CellKind::Empty);  // beyond the rows read
        QCOMPARE(table->columnCount(), 3);
    }

    void textRefusals_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SheetCase>("why");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("reasonHolds");
        QTest::newRow("空文件") << QByteArray() << SheetCase::Empty << FailureKind::Refused << u"empty"_s;
        // The rows from here to "只有逗号" are refused as Empty, as the empty file is, but with the
        // reason "no value" instead of "empty".
        QTest::newRow("只有换行") << QByteArray("\r\n\n\n") << SheetCase::Empty << FailureKind::Refused
                                  << u"no value"_s;
        QTest::newRow("只有逗号") << QByteArray(",,,\n,,\n") << SheetCase::Empty << FailureKind::Refused
                                  << u"no value"_s;
        // The explicit length is needed because the bytes hold NULs, which would end a plain C
        // string early.
        QTest::newRow("图片") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 24)
                              << SheetCase::NotASpreadsheet << FailureKind::Refused << u"no text"_s;
        QTest::newRow("既不是 UTF-8 也不是 GB18030")
            << QByteArray("abc\x80\xFF\xFE\x80xyz") << SheetCase::NotASpreadsheet << FailureKind::Refused
            << u"not GB18030"_s;
        QTest::newRow("引号没有关") << QByteArray("a,b\nc,\"d\ne,f\n") << SheetCase::Damaged
                                    << FailureKind::Damaged << u"line 2"_s;
        // The BOM and the leading spaces are skipped before HTML is recognised.
        QTest::newRow("网页") << QByteArray("\xEF\xBB\xBF  <html><table><tr><td>1</td></tr></table></html>")
                              << SheetCase::NotASpreadsheet << FailureKind::Refused << u"web page"_s;
    }
    void textRefusals() {
        QFETCH(QByteArray, bytes);
        QFETCH(SheetCase, why);
        QFETCH(FailureKind, kind);
        QFETCH(QString, reasonHolds);
        // Every row uses the name "refused.xls", so the reader must judge by content and not by
        // the extension. Each reason must begin with the file name and ": ".
        const Result<SheetTable> table = ReadSheet(write(u"refused.xls"_s, bytes));
        QVERIFY(!table.ok());
        QCOMPARE(table.failure().as<SheetCase>(), why);
        QCOMPARE(table.kind(), kind);
        QVERIFY2(table.failure().reason.contains(reasonHolds), qPrintable(table.failure().reason));
        QVERIFY2(table.failure().reason.startsWith(u"refused.xls: "_s), qPrintable(table.failure().reason));
    }

    void missingFiles() {
        const Result<SheetTable> missing = ReadSheet(m_dir.filePath(u"no-such.csv"_s));
        QVERIFY(missing.failedWith(SheetCase::Unreadable));
        // A missing file is NotFound, while a directory at the path is Refused. Both share the
        // Unreadable case.
        QCOMPARE(missing.kind(), FailureKind::NotFound);
        const Result<SheetTable> folder = ReadSheet(m_dir.path());
        QVERIFY(folder.failedWith(SheetCase::Unreadable));
        QCOMPARE(folder.kind(), FailureKind::Refused);
        QVERIFY(SheetNames(m_dir.filePath(u"no-such.xlsx"_s)).failedWith(SheetCase::Unreadable));
        // A text file has no sheets, so its names are an empty list rather than a failure.
        const Result<QStringList> csvNames = SheetNames(write(u"names.csv"_s, "a,b\n"));
        QVERIFY(csvNames.ok());
        QVERIFY(csvNames->isEmpty());
    }

    void manyRows() {
        QByteArray bytes = "编号,书名,价格\r\n";
        // The first column is zero-padded to seven digits and must keep its leading zeros. The
        // second holds a quoted comma. The third is i % 50 + 0.5, so row 54,321 has 54321 % 50 +
        // 0.5 = 21.5 and row 100,000 has 0.5.
        for (int i = 1; i <= 100'000; ++i)
            bytes += QStringLiteral("%1,\"书名 %2, 第%2卷\",%3\r\n")
                         .arg(i, 7, 10, QChar(u'0'))
                         .arg(i)
                         .arg(i % 50 + 0.5)
                         .toUtf8();
        const QString path = write(u"many.csv"_s, bytes);
        const Result<SheetTable> table = ReadSheet(path);
        QVERIFY(table.ok());
        // 100,000 data rows plus the header.
        QCOMPARE(table->rows.size(), 100'001);
        QVERIFY(!table->cut);
        QCOMPARE(table->rowTexts(1), (QStringList{u"0000001"_s, u"书名 1, 第1卷"_s, u"1.5"_s}));
        QCOMPARE(table->rowTexts(54'321), (QStringList{u"0054321"_s, u"书名 54321, 第54321卷"_s, u"21.5"_s}));
        QCOMPARE(table->rowTexts(100'000),
                 (QStringList{u"0100000"_s, u"书名 100000, 第100000卷"_s, u"0.5"_s}));

        SheetOptions preview;
        // The row limit counts the header, so ten rows end at data row 9, "0000009". The cut flag
        // tells a caller that rows were left out.
        preview.rowLimit = 10;
        const Result<SheetTable> first = ReadSheet(path, preview);
        QVERIFY(first.ok());
        QCOMPARE(first->rows.size(), 10);
        QVERIFY(first->cut);
        QCOMPARE(first->rowTexts(9).front(), u"0000009"_s);
    }

    void rowLimitOfAWholeFile() {
        SheetOptions preview;
        preview.rowLimit = 2;
        // The limit equals the number of rows that count, because the trailing blank line does not
        // count, so the table is whole and not cut.
        const Result<SheetTable> table = ReadSheet(write(u"two.csv"_s, "a\nb\n\n"), preview);
        QVERIFY(table.ok());
        QCOMPARE(Rendered(table.value()), u"a\nb"_s);
        QVERIFY(!table->cut);
    }

    // --- Excel workbooks (.xlsx) ---

    void xlsxWorkbook() {
        const QString path = m_dir.filePath(u"书单.xlsx"_s);
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_format* dateFormat = workbook_add_format(book);
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        lxw_format* dateTimeFormat = workbook_add_format(book);
        // The date-and-time format with "年月日" text still renders as a plain ISO date and time
        // below, so a cell's format only chooses its kind and never shapes its text.
        format_set_num_format(dateTimeFormat, "yyyy\"年\"m\"月\"d\"日\" hh:mm");
        lxw_format* moneyFormat = workbook_add_format(book);
        // A plain number format does not change the text: 12.5 stays "12.5", not "12.50".
        format_set_num_format(moneyFormat, "0.00");
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);

        lxw_worksheet* books = workbook_add_worksheet(book, "图书");
        const char* header[] = {"编号", "书名", "电话", "价格", "入库", "在架", "合计"};
        for (int c = 0; c < 7; ++c) worksheet_write_string(books, 0, lxw_col_t(c), header[c], nullptr);
        worksheet_write_string(books, 1, 0, "0098-1", nullptr);
        worksheet_write_string(books, 1, 1, "天龙八部", nullptr);
        worksheet_write_number(books, 1, 2, 16645948959.0, nullptr);
        worksheet_write_number(books, 1, 3, 12.5, moneyFormat);
        lxw_datetime day = {2024, 3, 5, 0, 0, 0};
        worksheet_write_datetime(books, 1, 4, &day, dateFormat);
        worksheet_write_boolean(books, 1, 5, 1, nullptr);
        // The reader shows the cached result 25 (D2 * 2 = 12.5 * 2) instead of working out the
        // formula.
        worksheet_write_formula_num(books, 1, 6, "=D2*2", nullptr, 25);
        // Row 3: a cell in the middle left out, a rich text, a time, a false, a text formula.
        worksheet_write_string(books, 2, 0, "0098-2", nullptr);
        // The tuple's string field is a non-const char pointer, hence the casts on the literals.
        lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("射雕")};
        lxw_rich_string_tuple strong = {bold, const_cast<char*>("英雄传")};
        // libxlsxwriter expects the list of runs to end with a null pointer.
        lxw_rich_string_tuple* rich[] = {&plain, &strong, nullptr};
        // Column B (index 1) of this row is left unwritten, so it must read as an Empty cell.
        worksheet_write_rich_string(books, 2, 2, rich, nullptr);
        worksheet_write_number(books, 2, 3, 0.1, nullptr);
        lxw_datetime when = {2024, 2, 29, 14, 30, 0};
        worksheet_write_datetime(books, 2, 4, &when, dateTimeFormat);
        worksheet_write_boolean(books, 2, 5, 0, nullptr);
        // A string formula also gives its cached result, and it is kept as Text.
        worksheet_write_formula_str(books, 2, 6, "=B2&\"!\"", nullptr, "天龙八部!");
        // Row 4 empty; row 5 a value far right.
        worksheet_write_number(books, 4, 6, 7, nullptr);

        lxw_worksheet* members = workbook_add_worksheet(book, "会员");
        worksheet_write_string(members, 0, 0, "姓名", nullptr);
        worksheet_write_string(members, 1, 0, "张三丰", nullptr);
        worksheet_write_number(members, 1, 1, 13800138000.0, nullptr);
        // The file must be completely written before the reader opens it.
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        const Result<QStringList> names = SheetNames(path);
        QVERIFY(names.ok());
        // Sheet names come back in workbook order.
        QCOMPARE(names.value(), (QStringList{u"图书"_s, u"会员"_s}));

        const Result<SheetTable> first = ReadSheet(path);
        QVERIFY2(first.ok(), qPrintable(first.ok() ? QString() : first.failure().reason));
        QCOMPARE(first->format, SheetFormat::Xlsx);
        QCOMPARE(first->sheetName, u"图书"_s);
        QCOMPARE(Rendered(first.value()),
                 u"编号|书名|电话|价格|入库|在架|合计\n"
                 u"0098-1|天龙八部|16645948959|12.5|2024-03-05|TRUE|25\n"
                 u"0098-2||射雕英雄传|0.1|2024-02-29 14:30|FALSE|天龙八部!\n"
                 u"\n"
                 u"||||||7"_s);
        // Kinds per row: booleans are B, the cached formula number is N and the cached formula
        // string is T. The blank row and the five empty cells before the far-right value are all
        // Empty.
        QCOMPARE(RenderedKinds(first.value()), u"TTTTTTT\nTTNNDBN\nT-TNDBT\n\n------N"_s);

        SheetOptions second;
        second.sheet = u"会员"_s;
        // Choosing a sheet by name changes only which sheet is read. The first sheet is the
        // default.
        const Result<SheetTable> chosen = ReadSheet(path, second);
        QVERIFY(chosen.ok());
        QCOMPARE(chosen->sheetName, u"会员"_s);
        QCOMPARE(Rendered(chosen.value()), u"姓名\n张三丰|13800138000"_s);

        second.sheet = u"没有这张表"_s;
        const Result<SheetTable> missing = ReadSheet(path, second);
        QVERIFY(missing.failedWith(SheetCase::NoSuchSheet));
        // An unknown sheet name is NotFound, the same kind as a missing file.
        QCOMPARE(missing.kind(), FailureKind::NotFound);

        SheetOptions preview;
        preview.rowLimit = 2;
        const Result<SheetTable> firstRows = ReadSheet(path, preview);
        QVERIFY(firstRows.ok());
        QCOMPARE(firstRows->rows.size(), 2);
        QVERIFY(firstRows->cut);
    }

    // libxlsxwriter's constant-memory mode writes its texts inline in the sheet (<is>), not shared.
    void xlsxInlineStrings() {
        const QString path = m_dir.filePath(u"inline.xlsx"_s);
        // In libxlsxwriter's options the first field turns constant-memory mode on.
        lxw_workbook_options options = {LXW_TRUE, nullptr, LXW_FALSE};
        lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        // A sheet added without a name gets the default name "Sheet1".
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        worksheet_write_string(sheet, 0, 0, "书名", nullptr);
        worksheet_write_string(sheet, 0, 1, "笑傲江湖", nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
        const Result<SheetTable> table = ReadSheet(path);
        QVERIFY(table.ok());
        QCOMPARE(table->sheetName, u"Sheet1"_s);
        QCOMPARE(Rendered(table.value()), u"书名|笑傲江湖"_s);
    }

    // What Excel and other programs write that libxlsxwriter does not.
    void xlsxHandMade_data() {
        QTest::addColumn<Entries>("parts");
        QTest::addColumn<QString>("rendered");
        QTest::addColumn<QString>("kinds");
        // Style indexes map to formats: s=0 to General, s=1 to built-in 14 (a date), s=2 to custom
        // 164 (a date with Chinese text), s=3 to custom 165 (a number ending in "元") and s=4 to
        // built-in 20 (a time).
        const QByteArray dateXfs =
            R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/>)"
            R"(<xf numFmtId="20"/>)";
        const QByteArray customFormats =
            R"(<numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
            R"(<numFmt numFmtId="165" formatCode="0.00&quot;元&quot;"/>)";
        // Traced against the styles above: A1 and C1 hold the same serial 45356, but only A1's
        // date style makes it "2024-03-05". D1's time style gives 0.75 * 24 = 18:00 and still the
        // Date kind. E1 keeps the number as it is, so the kinds read DDNDN.
        QTest::newRow("日期格式") << HandMadeWorkbook(R"(<row r="1"><c r="A1" s="1"><v>45356</v></c>)"
                                                      R"(<c r="B1" s="2"><v>45356.5</v></c>)"
                                                      R"(<c r="C1" s="3"><v>45356</v></c>)"
                                                      R"(<c r="D1" s="4"><v>0.75</v></c>)"
                                                      R"(<c r="E1" s="0"><v>45356</v></c></row>)",
                                                      {}, customFormats, dateXfs)
                                  << u"2024-03-05|2024-03-05 12:00|45356|18:00|45356"_s << u"DDNDN"_s;
        // The workbookPr attribute switches the reader to the 1904 system. The serial is 45356 -
        // 1462.
        QTest::newRow("1904 日期") << HandMadeWorkbook(R"(<row r="1"><c r="A1" s="1"><v>43894</v></c></row>)",
                                                       {}, {}, dateXfs, R"(date1904="1")")
                                   << u"2024-03-05"_s << u"D"_s;
        QTest::newRow("1900 闰年错误") << HandMadeWorkbook(R"(<row r="1"><c r="A1" s="1"><v>59</v></c>)"
                                                           R"(<c r="B1" s="1"><v>60</v></c>)"
                                                           R"(<c r="C1" s="1"><v>61</v></c></row>)",
                                                           {}, {}, dateXfs)
                                       << u"1900-02-28|1900-02-29|1900-03-01"_s << u"DDD"_s;
        // The runs of a rich string are joined into one text and the phonetic run is dropped.
        // _x000D_ decodes to CR and joins the literal newline that follows it as "\r\n". _x005F_
        // decodes to a literal underscore.
        QTest::newRow("富文本和注音")
            << HandMadeWorkbook(R"(<row r="1"><c r="A1" t="s"><v>0</v></c>)"
                                R"(<c r="B1" t="s"><v>1</v></c></row>)",
                                R"(<si><r><t>金</t></r><r><rPr><b/></rPr><t>庸</t></r>)"
                                R"(<rPh sb="0" eb="1"><t>ジン</t></rPh></si>)"
                                R"(<si><t>第一行_x000D_
第二行 a_x005F_b</t></si>)")
            << u"金庸|第一行\r\n第二行 a_b"_s << u"TT"_s;
        // A cell without r takes the column after the previous cell, and a row without r follows
        // the previous row. So C2 is followed by D2, and row 2 starts with two Empty cells.
        QTest::newRow("没有 r 的格子")
            << HandMadeWorkbook(R"(<row><c><v>1</v></c><c><v>2</v></c></row>)"
                                R"(<row><c r="C2"><v>3</v></c><c><v>4</v></c></row>)")
            << u"1|2\n||3|4"_s << u"NN\n--NN"_s;
        // An error value reads as Text. A formula with no cached value is Empty. A t="b" value of
        // 1 is TRUE.
        QTest::newRow("错误和公式文字")
            << HandMadeWorkbook(R"(<row r="1"><c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c>)"
                                R"(<c r="B1" t="str"><f>A2</f><v>文字</v></c>)"
                                R"(<c r="C1"><f>A2</f></c>)"
                                R"(<c r="D1" t="b"><v>1</v></c></row>)")
            << u"#DIV/0!|文字||TRUE"_s << u"TT-B"_s;
        // The sheet starts at row 2, so the missing row 1 shows as an empty first line. A2 is
        // present but has no value, so it is Empty. Row 4 holds only a valueless cell, and it does
        // not appear at all.
        QTest::newRow("空格子和空行")
            << HandMadeWorkbook(R"(<row r="2" spans="1:3"><c r="A2"/><c r="C2" t="s"><v>0</v></c></row>)"
                                R"(<row r="4"><c r="B4" s="0"/></row>)",
                                R"(<si><t>有</t></si>)")
            << u"\n||有"_s << u"\n--T"_s;
    }
    void xlsxHandMade() {
        QFETCH(Entries, parts);
        QFETCH(QString, rendered);
        QFETCH(QString, kinds);
        const Result<SheetTable> table = ReadSheet(zip(u"hand.xlsx"_s, parts));
        QVERIFY2(table.ok(), qPrintable(table.ok() ? QString() : table.failure().reason));
        QCOMPARE(Rendered(table.value()), rendered);
        QCOMPARE(RenderedKinds(table.value()), kinds);
    }

    void workbookRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // A zip of the parts is used when the bytes are empty. Otherwise the bytes are written as
        // the file.
        QTest::addColumn<Entries>("parts");  // a zip of these when `bytes` is empty
        QTest::addColumn<SheetCase>("why");
        QTest::addColumn<FailureKind>("kind");
        // A valid zip that lacks the workbook parts is not a spreadsheet, whatever the extension
        // says.
        QTest::newRow("不是工作簿的 zip") << u"photos.xlsx"_s << QByteArray()
                                          << Entries{{"photo.jpg", "\xFF\xD8\xFF"}, {"readme.txt", "hello"}}
                                          << SheetCase::NotASpreadsheet << FailureKind::Refused;
        QTest::newRow("ods") << u"books.ods"_s << QByteArray()
                             << Entries{{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                        {"content.xml", "<office:document-content/>"}}
                             << SheetCase::NotASpreadsheet << FailureKind::Refused;
        // The compound file is named .xlsx, and the reader must still identify it as encrypted.
        QTest::newRow("加密的工作簿") << u"secret.xlsx"_s << FakeEncryptedWorkbook() << Entries()
                                      << SheetCase::Encrypted << FailureKind::Refused;
        QTest::newRow("没有表的工作簿")
            << u"nosheet.xlsx"_s << QByteArray()
            << Entries{{"xl/workbook.xml", "<workbook " + kSheetNamespaces + "><sheets/></workbook>"},
                       {"xl/_rels/workbook.xml.rels", "<Relationships/>"}}
            << SheetCase::Empty << FailureKind::Refused;
        // A sheet whose only cell has no value is refused as Empty, like a workbook with no
        // sheets.
        QTest::newRow("没有格子的表")
            << u"blank.xlsx"_s << QByteArray() << HandMadeWorkbook(R"(<row r="1"><c r="A1" s="0"/></row>)")
            << SheetCase::Empty << FailureKind::Refused;
        // The <c> element is never closed, so the sheet XML does not parse.
        QTest::newRow("坏的 XML") << u"badxml.xlsx"_s << QByteArray()
                                  << HandMadeWorkbook(R"(<row r="1"><c r="A1"><v>1</v></row>)")
                                  << SheetCase::Damaged << FailureKind::Damaged;
        // The sheet points to shared string 5, but only item 0 exists.
        QTest::newRow("共享文字不存在")
            << u"badindex.xlsx"_s << QByteArray()
            << HandMadeWorkbook(R"(<row r="1"><c r="A1" t="s"><v>5</v></c></row>)", R"(<si><t>一</t></si>)")
            << SheetCase::Damaged << FailureKind::Damaged;
        // The column AAAA lies past the last column XFD, so the cell reference is invalid.
        QTest::newRow("坏的格子位置") << u"badref.xlsx"_s << QByteArray()
                                      << HandMadeWorkbook(R"(<row r="1"><c r="AAAA1"><v>1</v></c></row>)")
                                      << SheetCase::Damaged << FailureKind::Damaged;
        // There is only one real cell per row, but the table would be as wide as its farthest
        // column: 1,000 rows * 16,384 columns = 16,384,000 cells.
        QByteArray farCells;  // a cell in the last column of 1,000 rows: 16 million cells
        for (int r = 1; r <= 1000; ++r)
            farCells += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c></row>").arg(r).toUtf8();
        QTest::newRow("太多格子") << u"far.xlsx"_s << QByteArray() << HandMadeWorkbook(farCells)
                                  << SheetCase::TooLarge << FailureKind::Refused;
        // A small file that unpacks to a styles part over its limit (32 MB of spaces).
        Entries bomb =
            HandMadeWorkbook(R"(<row r="1"><c r="A1"><v>1</v></c></row>)", {}, {}, R"(<xf numFmtId="0"/>)");
        // The last part is the styles part, because HandMadeWorkbook appends it last when cellXfs
        // is given. 33 << 20 is 34,603,008 bytes, just over 32 MB (33,554,432). Spaces compress
        // well, so the zip stays small while the unpacked part goes past the limit.
        bomb.back().second.insert(bomb.back().second.indexOf("<numFmts>"), QByteArray(33 << 20, ' '));
        QTest::newRow("解压后太大") << u"bomb.xlsx"_s << QByteArray() << bomb << SheetCase::TooLarge
                                    << FailureKind::Refused;
    }
    void workbookRefusals() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Entries, parts);
        QFETCH(SheetCase, why);
        QFETCH(FailureKind, kind);
        const QString path = bytes.isEmpty() ? zip(name, parts) : write(name, bytes);
        const Result<SheetTable> table = ReadSheet(path);
        QVERIFY(!table.ok());
        QVERIFY2(table.failure().is(why), qPrintable(table.failure().describe()));
        QCOMPARE(table.kind(), kind);
        // The reason begins with the file name alone, not the full path.
        QVERIFY2(table.failure().reason.startsWith(name + u": "_s), qPrintable(table.failure().reason));
    }

    void encryptedWorkbookHasNoSheetNames() {
        const Result<QStringList> names = SheetNames(write(u"locked.xlsx"_s, FakeEncryptedWorkbook()));
        QVERIFY(names.failedWith(SheetCase::Encrypted));
        // The reason for an encrypted workbook mentions the password.
        QVERIFY2(names.failure().reason.contains(u"password"_s), qPrintable(names.failure().reason));
    }

    // A workbook cut off in the middle (a copy that did not finish), and one whose compressed sheet has
    // wrong bytes: damaged, each with its reason.
    void damagedWorkbooks() {
        QByteArray rows;
        // Builds a plain 200-row workbook, checks that it reads, and then damages copies of its
        // bytes in two ways.
        for (int r = 1; r <= 200; ++r)
            rows += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c></row>").arg(r).toUtf8();
        const QString whole = zip(u"whole.xlsx"_s, HandMadeWorkbook(rows));
        QVERIFY(ReadSheet(whole).ok());
        QFile file(whole);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        // The first half of the file is kept. The reason must say the file is cut off.
        const Result<SheetTable> cut = ReadSheet(write(u"cut.xlsx"_s, bytes.left(bytes.size() / 2)));
        QVERIFY2(cut.failedWith(SheetCase::Damaged), qPrintable(cut.failure().describe()));
        QCOMPARE(cut.kind(), FailureKind::Damaged);
        QVERIFY2(cut.failure().reason.contains(u"cut off"_s), qPrintable(cut.failure().reason));

        // The sheet's data begins after its local header (30 bytes), its name and its extra field.
        const qsizetype header =
            bytes.indexOf("xl/worksheets/sheet1.xml") - 30;  // the first: its local header
        QVERIFY(header >= 0 && bytes.mid(header, 4) == "PK\x03\x04");
        // The two 16-bit fields at offsets 26 and 28 of a zip local header hold the lengths of the
        // file name and of the extra field.
        const qsizetype data = header + 30 + qFromLittleEndian<quint16>(bytes.constData() + header + 26) +
                               qFromLittleEndian<quint16>(bytes.constData() + header + 28);
        QByteArray broken = bytes;
        // Eight bytes a little way into the sheet's compressed data are inverted, while the zip
        // headers are left untouched. The archive still opens, but that one part fails to unpack,
        // and the reason must name it.
        for (qsizetype i = data + 4; i < data + 12; ++i) broken[i] = char(~broken[i]);
        const Result<SheetTable> wrong = ReadSheet(write(u"wrong.xlsx"_s, broken));
        QVERIFY2(wrong.failedWith(SheetCase::Damaged), qPrintable(wrong.failure().describe()));
        QVERIFY2(wrong.failure().reason.contains(u"cannot unpack the part xl/worksheets/sheet1.xml"_s),
                 qPrintable(wrong.failure().reason));
    }

    // --- Excel 97-2003 workbooks (.xls), made once by tests/sheets/make-xls.py ---

    void xlsWorkbook() {
        // SHEETS_FIXTURES is the directory of stored fixtures.
        const QString path = QStringLiteral(SHEETS_FIXTURES "/members.xls");
        const Result<QStringList> names = SheetNames(path);
        QVERIFY2(names.ok(), qPrintable(names.ok() ? QString() : names.failure().reason));
        QCOMPARE(names.value(), (QStringList{u"会员"_s, u"图书"_s}));

        const Result<SheetTable> table = ReadSheet(path);
        QVERIFY2(table.ok(), qPrintable(table.ok() ? QString() : table.failure().reason));
        QCOMPARE(table->format, SheetFormat::Xls);
        QCOMPARE(table->sheetName, u"会员"_s);
        // The third row has one cell fewer than the header and stays shorter; it is not padded.
        // The fourth row is empty. The fifth has an Empty first cell before "王五".
        QCOMPARE(Rendered(table.value()),
                 u"编号|姓名|电话|入会日期|押金|备注\n"
                 u"HY00146|张三丰|16645948959|2023-03-07|12.5|老会员\n"
                 u"HY00147|李四|13800138000|2024-02-29 14:30|50\n"
                 u"\n"
                 u"|王五"_s);
        QCOMPARE(RenderedKinds(table.value()), u"TTTTTT\nTTNDNT\nTTNDN\n\n-T"_s);

        SheetOptions options;
        options.sheet = u"图书"_s;
        const Result<SheetTable> books = ReadSheet(path, options);
        QVERIFY(books.ok());
        QCOMPARE(Rendered(books.value()), u"书名\n天龙八部"_s);

        options.sheet = u"没有"_s;
        QVERIFY(ReadSheet(path, options).failedWith(SheetCase::NoSuchSheet));

        SheetOptions preview;
        preview.rowLimit = 1;
        const Result<SheetTable> header = ReadSheet(path, preview);
        QVERIFY(header.ok());
        QCOMPARE(header->rows.size(), 1);
        // A limit of one row keeps only the header, and the table is marked cut.
        QVERIFY(header->cut);
    }

    // Compound files that FreeXL cannot read as a workbook: one without a workbook stream (as a Word
    // file), and the fixture cut off.
    void xlsRefused() {
        QByteArray noWorkbook = FakeEncryptedWorkbook();
        // Zeroing the directory sector leaves no streams, so the file is a compound file without a
        // workbook.
        noWorkbook.replace(512, 512, QByteArray(512, '\0'));  // no directory entries
        const Result<SheetTable> other = ReadSheet(write(u"other.xls"_s, noWorkbook));
        QVERIFY2(other.failedWith(SheetCase::NotASpreadsheet), qPrintable(other.failure().describe()));
        QVERIFY2(other.failure().reason.contains(u"no Excel workbook"_s), qPrintable(other.failure().reason));

        QFile fixture(QStringLiteral(SHEETS_FIXTURES "/members.xls"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        // The first 3000 bytes of the fixture are a compound file cut short. The reader reports
        // this as damage, not as a file of another kind.
        const Result<SheetTable> cut = ReadSheet(write(u"cut.xls"_s, fixture.read(3000)));
        QVERIFY2(cut.failedWith(SheetCase::Damaged), qPrintable(cut.failure().describe()));
        QCOMPARE(cut.kind(), FailureKind::Damaged);
    }
};

// Runs the test object with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSheets)
#include "tst_sheets.moc"
