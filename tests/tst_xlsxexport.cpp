#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "data/Database.h"
#include "data/SettingKeys.h"
#include "data/TableWriter.h"
#include "data/XlsxWriter.h"
#include "data/sheets/SheetReader.h"
#include "data/sheets/SheetValues.h"
#include "data/sheets/ZipPackage.h"
#include "demo-shop/DemoShop.h"
#include "gui/CsvExportRunner.h"
#include "gui/FileDialogs.h"
#include "lists/ListColumns.h"
#include "lists/ListExport.h"
#include "lists/ListStatements.h"
#include "support/FileSizeLimit.h"
#include "support/TestShop.h"
#include "support/ZipFixture.h"

using namespace Qt::StringLiterals;

namespace {

using Row = TableWriter::Row;

// A row source handing out `rows` in chunks of `chunkSize`.
TableWriter::RowSource ChunksOf(const QVector<Row>& rows, int chunkSize) {
    auto position = std::make_shared<qsizetype>(0);
    return [rows, chunkSize, position](QVector<Row>& chunk) -> Result<> {
        for (int n = 0; n < chunkSize && *position < rows.size(); ++n) chunk << rows.at((*position)++);
        return Done{};
    };
}

SheetCell Text(const QString& text) {
    return SheetCell::Of(CellKind::Text, text);
}
SheetCell Number(const QString& text) {
    return SheetCell::Of(CellKind::Number, text);
}
SheetCell Date(const QString& text) {
    return SheetCell::Of(CellKind::Date, text);
}

// One part of a written workbook, as text.
QString PartText(const QString& path, const QString& part) {
    const Result<std::shared_ptr<ZipPackage>> package = ZipPackage::Open(path);
    if (!package.ok()) return {};
    Result<std::unique_ptr<ZipPackage::Part>> opened = package.value()->open(part, 64 << 20);
    if (!opened.ok()) return {};
    return QString::fromUtf8(opened.value()->readAll());
}

// The widths of the columns a sheet sets, by column (from 1).
QMap<int, double> ColumnWidths(const QString& sheetXml) {
    static const QRegularExpression col(uR"re(<col min="(\d+)" max="(\d+)" width="([\d.]+)")re"_s);
    QMap<int, double> widths;
    for (const QRegularExpressionMatch& match : col.globalMatch(sheetXml)) {
        for (int c = match.captured(1).toInt(); c <= match.captured(2).toInt(); ++c)
            widths[c] = match.captured(3).toDouble();
    }
    return widths;
}

// The files a folder holds, hidden ones included.
QStringList FilesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// What a value of the database must come back as from a workbook: a text as text, a date as a date, a
// number as a number, nothing as an empty cell.
SheetCell ExpectedCell(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().isValid() && value.toDate() != QDate(100, 1, 1)
                       ? Date(value.toDate().toString(Qt::ISODate))
                       : SheetCell();
        case QMetaType::Double:
        case QMetaType::LongLong:
            return Number(NumberCellText(value.toDouble()));
        default:
            return value.toString().isEmpty() ? SheetCell() : Text(value.toString());
    }
}

}  // namespace

// The Excel workbooks of the exports: typed cells that read back as they went in, the header frozen, and
// the file whole or not at all.
class TestXlsxExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsKeepTheirTypes();
    void longTableGoesOnInFurtherSheets();
    void listsReadBackAsStored_data();
    void listsReadBackAsStored();
    void cancelLeavesNoFile();
    void fullDiskLeavesNoFile_data();
    void fullDiskLeavesNoFile();
    void folderNotThere();
    void incompletePackage_data();
    void incompletePackage();
    void runnerWritesTheChosenKind();
    void dialogOffersBothKinds();
};

void TestXlsxExport::cellsKeepTheirTypes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"图书列表-2026-03-10.xlsx"_s);
    const QStringList header = {u"编号"_s, u"书名"_s,     u"电话"_s, u"单价"_s,
                                u"次数"_s, u"入库日期"_s, u"时间"_s};
    const QVector<Row> rows = {
        {u"0012-1"_s, u"青岚阁租书管理系统使用手册"_s, u"13812345678"_s, 12.5, 42, QDate(2026, 3, 10),
         QDateTime(QDate(2026, 3, 4), QTime(12, 0, 5))},
        {u"007"_s, u"=1+1"_s, u"02788886666"_s, -2.5, qlonglong(0), QDate(1899, 5, 1), QDateTime()},
        {u"1e5"_s, u"两行\n第二行"_s, QString(), 0.1 + 0.2, QVariant(), QDate(100, 1, 1), QVariant()},
        {u"0"_s, QString(), u"+86 138"_s, 1234567.89, qlonglong(10000000000LL), QDate(), QDateTime()},
    };
    const Result<qint64> written = XlsxWriter::Write(path, header, ChunksOf(rows, 3), rows.size(), {});
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().describe()));
    QCOMPARE(written.value(), rows.size());
    QCOMPARE(FilesIn(dir.path()), QStringList{u"图书列表-2026-03-10.xlsx"_s});

    const Result<SheetTable> table = ReadSheet(path);
    QVERIFY2(table.ok(), qPrintable(table.ok() ? QString() : table.failure().describe()));
    QCOMPARE(table->format, SheetFormat::Xlsx);
    QCOMPARE(table->sheetName, u"图书列表-2026-03-10"_s);
    const QList<SheetRow> expected = {
        {Text(u"编号"_s), Text(u"书名"_s), Text(u"电话"_s), Text(u"单价"_s), Text(u"次数"_s),
         Text(u"入库日期"_s), Text(u"时间"_s)},
        {Text(u"0012-1"_s), Text(u"青岚阁租书管理系统使用手册"_s), Text(u"13812345678"_s), Number(u"12.5"_s),
         Number(u"42"_s), Date(u"2026-03-10"_s), Date(u"2026-03-04 12:00:05"_s)},
        // Before 1900-03-01 Excel counts no days: the date goes as its text.
        {Text(u"007"_s), Text(u"=1+1"_s), Text(u"02788886666"_s), Number(u"-2.5"_s), Number(u"0"_s),
         Text(u"1899-05-01"_s)},
        // The empty date of the old files, null and empty texts leave their cells empty.
        {Text(u"1e5"_s), Text(u"两行\n第二行"_s), SheetCell(), Number(u"0.3"_s)},
        {Text(u"0"_s), SheetCell(), Text(u"+86 138"_s), Number(u"1234567.89"_s), Number(u"10000000000"_s)},
    };
    QCOMPARE(table->rows, expected);

    // Money shows two decimals, dates yyyy-mm-dd, times to the second.
    const QString styles = PartText(path, u"xl/styles.xml"_s);
    for (const QString& code : {u"0.00"_s, u"yyyy-mm-dd"_s, u"yyyy-mm-dd hh:mm:ss"_s})
        QVERIFY2(styles.contains(u"formatCode=\"%1\""_s.arg(code)), qPrintable(code));
    // The header row is bold and frozen.
    QVERIFY(styles.contains(u"<b/>"_s));
    const QString sheet = PartText(path, u"xl/worksheets/sheet1.xml"_s);
    QVERIFY(sheet.contains(
        u"<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"_s));
    QVERIFY(sheet.contains(u"<c r=\"A1\" s=\"1\" t=\"inlineStr\">"_s));
    // Each column as wide as its widest text, a Chinese character as two digits: the 13 characters of
    // the title against 11 digits of a phone number, as many as a count; a price of 10 characters as wide
    // as a date, a time wider.
    const QMap<int, double> widths = ColumnWidths(sheet);
    QCOMPARE(widths.size(), header.size());
    QCOMPARE(widths[2] - widths[3], 26 - 11);
    QCOMPARE(widths[3], widths[5]);
    QCOMPARE(widths[4], widths[6]);
    QCOMPARE(widths[7] - widths[6], 19 - 10);
    QCOMPARE(widths[6] - widths[1], 10 - 6);
}

// A table longer than a sheet goes on in the next sheet, under the header again.
void TestXlsxExport::longTableGoesOnInFurtherSheets() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"租借列表.xlsx"_s);
    QVector<Row> rows;
    for (int n = 1; n <= 7; ++n) rows << Row{n, u"第%1行"_s.arg(n)};
    const Result<qint64> written =
        XlsxWriter::Write(path, {u"号"_s, u"内容"_s}, ChunksOf(rows, 2), rows.size(), {}, 4);
    QVERIFY(written.ok());
    QCOMPARE(written.value(), 7);
    const Result<QStringList> names = SheetNames(path);
    QVERIFY(names.ok());
    QCOMPARE(names.value(), (QStringList{u"租借列表"_s, u"租借列表 (2)"_s, u"租借列表 (3)"_s}));
    int number = 0;
    for (const QString& name : names.value()) {
        SheetOptions options;
        options.sheet = name;
        const Result<SheetTable> table = ReadSheet(path, options);
        QVERIFY(table.ok());
        QCOMPARE(table->rowTexts(0), (QStringList{u"号"_s, u"内容"_s}));
        for (qsizetype r = 1; r < table->rows.size(); ++r)
            QCOMPARE(table->rowTexts(r), (QStringList{QString::number(++number), u"第%1行"_s.arg(number)}));
        QVERIFY(PartText(path, u"xl/worksheets/sheet%1.xml"_s.arg(names->indexOf(name) + 1))
                    .contains(u"state=\"frozen\""_s));
    }
    QCOMPARE(number, 7);
    // Cut to Excel's 31 characters with room for the number, and without the characters it refuses.
    QCOMPARE(XlsxWriter::SheetName(u"/x/a[b]:c*d?e.xlsx"_s), u"a_b__c_d_e"_s);
    QCOMPARE(XlsxWriter::SheetName(u"/x/"_s + QString(40, u'书') + u".xlsx"_s, 12),
             QString(26, u'书') + u" (12)"_s);
}

void TestXlsxExport::listsReadBackAsStored_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("图书列表") << int(ListKind::Books);
    QTest::newRow("会员列表") << int(ListKind::Members);
}

// The book and member lists of a demo shop, exported to a workbook, read back cell by cell as the
// database holds them: book numbers and phone numbers as text, prices and balances as numbers, dates as
// dates, the Chinese intact.
void TestXlsxExport::listsReadBackAsStored() {
    QFETCH(int, kind);
    const ListKind listKind = ListKind(kind);
    TestShop shop;
    QString error;
    QVERIFY2(DemoShop::Fill(shop.db(), {300, 200, 1000}, QDate(2026, 3, 10), 5, false, &error),
             qPrintable(error));
    // Numbers a spreadsheet would take for numbers if it were let to.
    QVERIFY(shop.addBook(u"0012-1"_s, u"三国演义（第1卷）"_s, 1.25) > 0);
    QVERIFY(shop.addBook(u"00123"_s, u"红楼梦"_s, 0.5, QDate(2026, 2, 28)) > 0);
    QVERIFY(shop.addMember(u"00077"_s, u"欧阳小明"_s, u"高级会员"_s, 88.8) > 0);
    QVERIFY(shop.db().Execute(u"UPDATE hyk SET lxhm = ? WHERE hyid = ?"_s, {u"02788886666"_s, u"00077"_s}));

    const ListSource source = ListStatements::ModeSource(listKind);
    const QVector<ListColumn> shown = ListExport::ShownColumns(ListColumns::Read(shop.db(), listKind));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"列表.xlsx"_s);
    const Result<qint64> written =
        ListExport::Write(shop.db(), source, ListColumns::Read(shop.db(), listKind), path, {}, 97);
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().describe()));

    QList<SheetRow> expected;
    SheetRow titles;
    for (const ListColumn& column : shown) titles << Text(column.title);
    expected << titles;
    ResultSet records = shop.db().Query(source.rows.sql + u" ORDER BY "_s + source.order, source.rows.params);
    QVERIFY(records.ok());
    for (records.MoveFirst(); !records.AtEnd(); records.MoveNext()) {
        SheetRow row;
        for (const ListColumn& column : shown) row << ExpectedCell(records.ReadField(column.field));
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
        expected << row;
    }
    QCOMPARE(written.value(), expected.size() - 1);
    QVERIFY(expected.size() > 200);

    const Result<SheetTable> table = ReadSheet(path);
    QVERIFY2(table.ok(), qPrintable(table.ok() ? QString() : table.failure().describe()));
    QCOMPARE(table->rows.size(), expected.size());
    for (qsizetype r = 0; r < expected.size(); ++r) QCOMPARE(table->rows.at(r), expected.at(r));

    // Every kind of cell came back, and the records made above as they went in.
    QList<CellKind> kinds;
    for (const SheetRow& row : table->rows) {
        for (const SheetCell& cell : row) {
            if (!kinds.contains(cell.kind)) kinds << cell.kind;
        }
    }
    for (CellKind kind : {CellKind::Text, CellKind::Number, CellKind::Date}) QVERIFY(kinds.contains(kind));
    const QString number = listKind == ListKind::Books ? u"0012-1"_s : u"00077"_s;
    const auto found = std::find_if(table->rows.begin(), table->rows.end(),
                                    [&](const SheetRow& row) { return row.contains(Text(number)); });
    QVERIFY(found != table->rows.end());
    if (listKind == ListKind::Members) {
        QVERIFY(found->contains(Text(u"02788886666"_s)));
        QVERIFY(found->contains(Number(u"88.8"_s)));
        QVERIFY(found->contains(Text(u"欧阳小明"_s)));
    } else {
        QVERIFY(found->contains(Text(u"三国演义（第1卷）"_s)));
        QVERIFY(found->contains(Number(u"1.25"_s)));
    }
}

// Cancelled, a workbook leaves nothing in its folder, and an earlier file of its name as it was.
void TestXlsxExport::cancelLeavesNoFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"list.xlsx"_s);
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    QVector<Row> rows;
    for (int n = 0; n < 3000; ++n) rows << Row{n, u"第%1行"_s.arg(n), 0.5 * n, QDate(2026, 1, 1).addDays(n)};

    QVector<qint64> done;
    const Result<qint64> cancelled =
        XlsxWriter::Write(path, {u"号"_s}, ChunksOf(rows, 1000), rows.size(), [&done](qint64 rows, qint64) {
            done << rows;
            return rows < 2000;
        });
    QVERIFY(cancelled.failedWith(TableWriter::Case::Cancelled));
    QCOMPARE(cancelled.kind(), FailureKind::Refused);
    QCOMPARE(done, (QVector<qint64>{1000, 2000}));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier"));
    QCOMPARE(FilesIn(dir.path()), QStringList{u"list.xlsx"_s});

    // Rows that could not be read fail it the same way, with the source's kind.
    const QString fresh = dir.filePath(u"新.xlsx"_s);
    int calls = 0;
    const Result<qint64> failed =
        XlsxWriter::Write(fresh, {},
                          [&calls](QVector<Row>& chunk) -> Result<> {
                              if (++calls == 2)
                                  return Failure::Of(FailureKind::Conflict, TableWriter::Case::RowsNotRead,
                                                     u"database is locked"_s);
                              chunk << Row{1};
                              return Done{};
                          },
                          -1, {});
    QVERIFY(failed.failedWith(TableWriter::Case::RowsNotRead));
    QCOMPARE(failed.kind(), FailureKind::Conflict);
    QCOMPARE(FilesIn(dir.path()), QStringList{u"list.xlsx"_s});
}

void TestXlsxExport::fullDiskLeavesNoFile_data() {
    QTest::addColumn<int>("limit");  // bytes a file may hold; below 0: that much less than the sheet's part
    QTest::newRow("一开始就满") << 1024;
    QTest::newRow("写行时满") << 32 * 1024;
    // The rows fit, the sheet's part made of them while the workbook is packed does not.
    QTest::newRow("打包时满") << -64;
}

// A disk that fills up during the export, wherever in the writing: DiskFull, and no file is left.
void TestXlsxExport::fullDiskLeavesNoFile() {
    QFETCH(int, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVector<Row> rows;
    for (int n = 0; n < 5000; ++n)
        rows << Row{n, u"第%1行，写满磁盘为止"_s.arg(n), u"%1-1"_s.arg(n, 4, 10, QLatin1Char('0')), 0.25 * n};
    const QString path = dir.filePath(u"满.xlsx"_s);
    if (limit < 0) {
        QVERIFY(XlsxWriter::Write(path, {u"号"_s, u"内容"_s}, ChunksOf(rows, 1000), rows.size(), {}).ok());
        limit += PartText(path, u"xl/worksheets/sheet1.xml"_s).toUtf8().size();
        QVERIFY(QFile::remove(path));
    }
    Result<qint64> written = qint64(0);
    {
        const FileSizeLimit sizeLimit(limit);
        QVERIFY(sizeLimit.set());
        written = XlsxWriter::Write(path, {u"号"_s, u"内容"_s}, ChunksOf(rows, 1000), rows.size(), {});
    }
    QVERIFY(!written.ok());
    QVERIFY2(written.failedWith(TableWriter::Case::NotWritten), qPrintable(written.failure().describe()));
    QCOMPARE(written.kind(), FailureKind::DiskFull);
    QVERIFY(!written.failure().values.value(0).toString().isEmpty());
    QCOMPARE(FilesIn(dir.path()), QStringList());
}

void TestXlsxExport::folderNotThere() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Result<qint64> failed =
        XlsxWriter::Write(dir.filePath(u"无此目录/list.xlsx"_s), {u"号"_s}, ChunksOf({}, 1), 0, {});
    QVERIFY(failed.failedWith(TableWriter::Case::NotOpened));
    QCOMPARE(failed.kind(), FailureKind::NotFound);
    QVERIFY(!failed.failure().values.value(0).toString().isEmpty());
}

void TestXlsxExport::incompletePackage_data() {
    QTest::addColumn<QByteArray>("sheet");  // the sheet's part; null: no zip at all
    QTest::addColumn<QString>("incomplete");
    const QByteArray head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"x\">";
    const QByteArray rows =
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>青岚阁</t></is></c></row>";
    QTest::newRow("完整") << head + rows + "</sheetData></worksheet>\n" << QString();
    QTest::newRow("行写了一半") << head + rows.left(40) << u"xl/worksheets/sheet1.xml"_s;
    QTest::newRow("缺结尾") << head + rows + "</sheetData>" << u"xl/worksheets/sheet1.xml"_s;
    QTest::newRow("空的") << QByteArray("") << u"xl/worksheets/sheet1.xml"_s;
    QTest::newRow("不是压缩包") << QByteArray() << u"the package"_s;
}

// The check of a written package before it is put in place: a part that a failed write of the library's
// temporary files left cut short is found.
void TestXlsxExport::incompletePackage() {
    QFETCH(QByteArray, sheet);
    QFETCH(QString, incomplete);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"book.xlsx"_s);
    if (sheet.isNull()) {
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("号,内容\r\n");
    } else {
        QVERIFY(MakeZip(path, {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"t\"></Types>"},
                               {"xl/worksheets/sheet1.xml", sheet}}));
    }
    QCOMPARE(XlsxWriter::IncompletePart(path), incomplete);
}

// The runner writes the kind of file the name chosen has, and proposes that kind the next time.
void TestXlsxExport::runnerWritesTheChosenKind() {
    TestShop shop;
    QWidget parent;
    CsvExportRunner runner(shop.context(), &parent);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QVector<Row> rows = {{u"0012-1"_s, 1.5, QDate(2026, 3, 1)}, {u"0013-1"_s, 2.0, QDate(2026, 3, 2)}};
    const QStringList header = {u"图书编号"_s, u"单价"_s, u"日期"_s};

    // CSV unless the workbook is chosen.
    shop.fileDialogs().expectExport(dir.filePath(u"一"_s));
    shop.messages().expect(QMessageBox::Information, u"已导出 2 行到 %1。"_s.arg(dir.filePath(u"一.csv"_s)));
    QVERIFY(runner.runRows(u"图书"_s, u"图书"_s, header, rows).ok());
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, u"图书-2026-03-10.csv"_s);
    QCOMPARE(ReadSheet(dir.filePath(u"一.csv"_s))->format, SheetFormat::Csv);

    const QString workbook = dir.filePath(u"二.xlsx"_s);
    shop.fileDialogs().expectExport(workbook);
    shop.messages().expect(QMessageBox::Information, u"已导出 2 行到 %1。"_s.arg(workbook));
    QVERIFY(runner.runRows(u"图书"_s, u"图书"_s, header, rows).ok());
    const Result<SheetTable> table = ReadSheet(workbook);
    QVERIFY(table.ok());
    QCOMPARE(table->format, SheetFormat::Xlsx);
    QCOMPARE(table->cell(2, 0), Text(u"0013-1"_s));
    QCOMPARE(table->cell(2, 1), Number(u"2"_s));
    QCOMPARE(table->cell(2, 2), Date(u"2026-03-02"_s));
    QCOMPARE(shop.settings().ReadSetting(SettingKeys::ExportFormat), u"xlsx"_s);

    // The workbook is proposed now; a name typed without a suffix becomes one.
    shop.fileDialogs().expectExport(dir.filePath(u"三"_s));
    shop.messages().expect(QMessageBox::Information, u"已导出 2 行到 %1。"_s.arg(dir.filePath(u"三.xlsx"_s)));
    QVERIFY(runner.runRows(u"图书"_s, u"图书"_s, header, rows).ok());
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, u"图书-2026-03-10.xlsx"_s);
    QCOMPARE(ReadSheet(dir.filePath(u"三.xlsx"_s))->format, SheetFormat::Xlsx);

    // A full disk says so in the export's words.
    shop.fileDialogs().expectExport(dir.filePath(u"满.xlsx"_s));
    shop.messages().expect(QMessageBox::Critical,
                           u"导出失败，文件没有写入：磁盘已满。请腾出磁盘空间后再试一次！"_s, QMessageBox::Ok,
                           u"提示信息："_s);
    QVector<Row> many;
    for (int n = 0; n < 5000; ++n) many << Row{n, u"第%1行，写满磁盘为止"_s.arg(n)};
    Result<qint64> full = qint64(0);
    {
        const FileSizeLimit limit(16 * 1024);
        QVERIFY(limit.set());
        full = runner.runRows(u"满"_s, u"行"_s, {u"号"_s, u"内容"_s}, many);
    }
    QCOMPARE(full.kind(), FailureKind::DiskFull);
    QVERIFY(!QFile::exists(dir.filePath(u"满.xlsx"_s)));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The real save dialog offers both kinds, starts with the proposed one, and choosing the other changes
// the suffix of the name in its box.
void TestXlsxExport::dialogOffersBothKinds() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WidgetFileDialogs dialogs;
    QStringList filters;
    QString selected, typedAfter;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        auto* kinds = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s);
        QVERIFY(kinds);
        QTest::keyClick(kinds, Qt::Key_Down);  // as the operator picks it
        QCOMPARE(kinds->currentIndex(), 1);
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        QVERIFY(name);
        typedAfter = name->text();
        static_cast<QDialog*>(dialog)->accept();  // as the save button does
    });
    const QString chosen = dialogs.exportFileName(nullptr, dir.path(), u"图书列表-2026-03-10.csv"_s);
    QCOMPARE(filters, (QStringList{u"CSV 文件 (*.csv)"_s, u"Excel 工作簿 (*.xlsx)"_s}));
    QCOMPARE(selected, u"CSV 文件 (*.csv)"_s);
    QCOMPARE(typedAfter, u"图书列表-2026-03-10.xlsx"_s);
    QCOMPARE(chosen, dir.filePath(u"图书列表-2026-03-10.xlsx"_s));

    // Proposed as a workbook, it starts with the workbook.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        selected = dialog->selectedNameFilter();
        dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(u"会员"_s);
        static_cast<QDialog*>(dialog)->accept();  // as the save button does
    });
    QCOMPARE(dialogs.exportFileName(nullptr, dir.path(), u"会员列表-2026-03-10.xlsx"_s),
             dir.filePath(u"会员.xlsx"_s));
    QCOMPARE(selected, u"Excel 工作簿 (*.xlsx)"_s);
}

QTEST_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
