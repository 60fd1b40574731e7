#include <xlsxwriter.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "app/gui/CommandEntries.h"
#include "app/gui/ImportWindow.h"
#include "app/gui/MainWindow.h"
#include "catalogue/BookTypes.h"
#include "data/sheets/SheetReader.h"
#include "demo-shop/DemoShop.h"
#include "gui/FailureMessages.h"
#include "lists/gui/ListModes.h"
#include "lists/gui/MainList.h"
#include "support/DrivenWindow.h"
#include "support/StorageFaults.h"
#include "support/TestShop.h"
#include "support/WindowDriver.h"

using namespace Qt::StringLiterals;
using StorageFaults::Fault;

namespace {

const QString kPrompt = u"提示信息："_s;
const QString kCancelled = u"导入已取消，什么也没有写入。"_s;

QString WriteFile(TestShop& shop, const QString& name, const QByteArray& bytes) {
    const QString path = shop.dir() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray Gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder(text);
    if (encoder.hasError() || !encoder.isValid()) qFatal("no GBK");
    return bytes;
}

QStringList Column(Database& db, const QString& sql, const QVariantList& params = {}) {
    QStringList values;
    for (ResultSet r = db.Query(sql, params); !r.AtEnd(); r.MoveNext()) {
        QStringList fields;
        for (int f = 1; f <= r.fieldCount(); ++f) fields << r.FieldText(f);
        values << fields.join(u'|');
    }
    return values;
}

// Drives one import window the way the operator does.
class ImportDriver {
public:
    ImportDriver(QWidget* window, TestShop& shop) : m_shop(shop), m_driver(window, &shop.messages()) {}

    WindowDriver& driver() { return m_driver; }
    template <typename T = QWidget>
    T* find(const QString& name) {
        return m_driver.find<T>(name);
    }
    QString text(const QString& name) { return m_driver.text(name); }

    void open(const QString& path) {
        m_shop.fileDialogs().expectSheet(path);
        m_driver.press(u"选择文件"_s);
    }
    // The field `title` takes a fixed value.
    void fixed(const QString& title, const QString& value) {
        QComboBox* source = find<QComboBox>(title + u"来源"_s);
        source->setCurrentIndex(source->findText(u"固定值"_s));
        m_driver.fill(title + u"固定值"_s, value);
    }
    // Picks an entry of a drop-down, as the operator's click does.
    void choose(const QString& box, const QString& item) {
        QComboBox* combo = find<QComboBox>(box);
        const int index = combo->findText(item);
        QVERIFY2(index >= 0, qPrintable(box + u": "_s + item));
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // The rows the check refuses: sheet row, number and reason.
    QList<QStringList> refused() {
        QList<QStringList> rows;
        auto* list = find<QTreeWidget>(u"不导入列表"_s);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            rows << QStringList{item->text(0), item->text(1), item->text(2)};
        }
        return rows;
    }
    bool usable(const QString& name) { return find(name)->isEnabled(); }

private:
    TestShop& m_shop;
    WindowDriver m_driver;
};

class ImportForm : public DrivenWindow<ImportWindow> {
public:
    explicit ImportForm(TestShop& shop) : DrivenWindow(shop), m_import(&window(), shop) {}
    ImportDriver* operator->() { return &m_import; }

private:
    ImportDriver m_import;
};

}  // namespace

class TestImportWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gbkBooksFromTheMenuMakeCopiesAndShowInTheList();
    void membersFromAWorkbookWithLevelWordsAndOpeningAmounts();
    void encodingAndSeparatorChosenReadTheFileAgain();
    void dryRunListsRefusedRowsAndSavesThem();
    void cancelWhileWritingLeavesNothing();
    void writeFailureSaysWhatHappened_data();
    void writeFailureSaysWhatHappened();
    void numberTakenSinceTheCheckAsksForANewOne();
    void unreadableFileIsRefused_data();
    void unreadableFileIsRefused();
    void demoShopsExportedBooksComeInWhole();
};

// A shop's book list in GBK, as Excel in a Chinese Windows saves CSV: read as GB18030, each number with a
// count of copies, one type new to the shop. Imported from the menu, the book list shows the copies at once.
void TestImportWindow::gbkBooksFromTheMenuMakeCopiesAndShowInTheList() {
    TestShop shop;
    QVERIFY(BookTypes::AddType(shop.db(), u"1"_s, u"小说"_s));
    QVERIFY(shop.addBook(u"0001-1"_s, u"旧书"_s) > 0);
    const QString path = WriteFile(shop, u"图书.csv"_s,
                                   Gbk(u"书号,书名,分类,作者,定价,册数\r\n"
                                       "0100,天龙八部,武侠,金庸,25.5,3\r\n"
                                       "0101,围城,小说,钱钟书,18,2\r\n"_s));
    MainWindow main(shop.context());
    main.show();
    main.resize(1100, 600);
    main.lists()->ShowBookList();

    shop.modals().expect([&](QDialog* dialog) {
        ImportDriver form(dialog, shop);
        form.driver().showActive();
        form.open(path);
        QCOMPARE(form.text(u"识别标签"_s), u"识别为：GB18030 / GBK，逗号分隔"_s);
        QCOMPARE(form.text(u"书名来源"_s), u"书名"_s);
        QCOMPARE(form.text(u"册数来源"_s), u"册数"_s);
        QVERIFY(!form.usable(u"导入按钮"_s));
        QCOMPARE(form.find(u"导入按钮"_s)->toolTip(), u"先点“检查”，看过结果再导入"_s);

        form.driver().press(u"检查"_s);
        // The new type is refused until the operator lets it be added.
        QCOMPARE(form.refused().size(), 1);
        QCOMPARE(form.refused().first().mid(0, 2), (QStringList{u"2"_s, u"0100"_s}));
        QVERIFY(form.text(u"新类型标签"_s).contains(u"武侠"_s));
        form.driver().tick(u"新类型选择框"_s);
        QCOMPARE(form.refused(), QList<QStringList>());
        QCOMPARE(form.text(u"结果标签"_s),
                 u"检查完毕：新增 2 行，更新 0 行，不导入 0 行（共写入图书 5 册）。"_s);

        form.driver().expectMessage(QMessageBox::Information,
                                    u"导入完成！新增 2 行，更新 0 行，跳过 0 行（共写入图书 5 册）。"_s);
        form.driver().press(u"导入按钮"_s);
        // Done: nothing left to import twice.
        QVERIFY(!form.usable(u"导入按钮"_s));
        dialog->reject();
    });
    main.commands()->menuEntry(u"导入…(&I)"_s)->trigger();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));

    QCOMPARE(Column(shop.db(),
                    u"SELECT tsid, sm, lx, zz, dj, cjh FROM tsk WHERE tsid LIKE '010%' ORDER BY tsid"_s),
             (QStringList{u"0100-1|天龙八部|武侠|金庸|25.5|在库"_s, u"0100-2|天龙八部|武侠|金庸|25.5|在库"_s,
                          u"0100-3|天龙八部|武侠|金庸|25.5|在库"_s, u"0101-1|围城|小说|钱钟书|18|在库"_s,
                          u"0101-2|围城|小说|钱钟书|18|在库"_s}));
    QVERIFY(BookTypes::TypeNames(shop.db()).contains(u"武侠"_s));
    QStringList listed;
    for (int i = 0; i < main.mainList()->topLevelItemCount(); ++i)
        listed << MainList::rowKey(main.mainList()->topLevelItem(i));
    for (const QString& copy : {u"0001-1"_s, u"0100-3"_s, u"0101-2"_s})
        QVERIFY2(listed.contains(copy), qPrintable(copy));
}

// A workbook whose members are on its second sheet, with the shop's own level words (one it must be told)
// and opening amounts: the amounts are booked as 开户, and the level words chosen are offered next time.
void TestImportWindow::membersFromAWorkbookWithLevelWordsAndOpeningAmounts() {
    TestShop shop;
    const QString path = shop.dir() + u"/会员.xlsx"_s;
    {
        lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* notes = workbook_add_worksheet(book, "说明");
        worksheet_write_string(notes, 0, 0, "这一页不是会员", nullptr);
        lxw_worksheet* members = workbook_add_worksheet(book, "会员");
        const char* header[] = {"卡号", "姓名", "级别", "余额", "电话"};
        for (int c = 0; c < 5; ++c) worksheet_write_string(members, 0, lxw_col_t(c), header[c], nullptr);
        const struct {
            const char *number, *name, *level;
            double amount;
        } rows[] = {{"HY001", "张三", "金卡", 100},
                    {"HY002", "李四", "普通", 0},
                    {"HY003", "王五", "铁杆书友", 50.5}};
        for (int r = 0; r < 3; ++r) {
            worksheet_write_string(members, lxw_row_t(r + 1), 0, rows[r].number, nullptr);
            worksheet_write_string(members, lxw_row_t(r + 1), 1, rows[r].name, nullptr);
            worksheet_write_string(members, lxw_row_t(r + 1), 2, rows[r].level, nullptr);
            worksheet_write_number(members, lxw_row_t(r + 1), 3, rows[r].amount, nullptr);
        }
        worksheet_write_number(members, 1, 4, 13800138000, nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    }
    {
        ImportForm form(shop);
        form->driver().tick(u"会员选项"_s);
        // Before a file: the member's fields, each saying why it cannot be chosen yet.
        QVERIFY(!form->usable(u"会员编号来源"_s));
        QCOMPARE(form->find(u"会员编号来源"_s)->toolTip(), u"先选择要导入的文件"_s);
        form->open(path);
        QCOMPARE(form->text(u"工作表框"_s), u"说明"_s);
        QVERIFY(!form->usable(u"编码框"_s));
        form->choose(u"工作表框"_s, u"会员"_s);
        QCOMPARE(form->text(u"会员编号来源"_s), u"卡号"_s);
        QCOMPARE(form->text(u"帐户金额来源"_s), u"余额"_s);
        // The shop's words: one the program knows, one it must be told.
        QCOMPARE(form->text(u"等级：金卡"_s), u"高级会员"_s);
        QCOMPARE(form->text(u"等级：铁杆书友"_s), u"不认识（这些行不导入）"_s);
        form->driver().press(u"检查"_s);
        QCOMPARE(form->refused().size(), 1);
        QCOMPARE(form->refused().first().mid(0, 2), (QStringList{u"4"_s, u"HY003"_s}));
        QVERIFY(form->refused().first().at(2).contains(u"铁杆书友"_s));

        form->choose(u"等级：铁杆书友"_s, u"VIP会员"_s);
        QVERIFY(!form->usable(u"导入按钮"_s));  // the mapping changed since the check
        form->driver().press(u"检查"_s);
        QCOMPARE(form->refused(), QList<QStringList>());
        form->driver().expectMessage(QMessageBox::Information,
                                     u"导入完成！新增 3 行，更新 0 行，跳过 0 行。"_s);
        form->driver().press(u"导入按钮"_s);
    }
    QCOMPARE(Column(shop.db(), u"SELECT hyid, hyxm, hylx, zfje, lxhm FROM hyk ORDER BY hyid"_s),
             (QStringList{u"HY001|张三|高级会员|100|13800138000"_s, u"HY002|李四|初级会员|0|"_s,
                          u"HY003|王五|VIP会员|50.5|"_s}));
    QCOMPARE(Column(shop.db(), u"SELECT hyid, lb, je, ye FROM zhmx WHERE je <> 0 ORDER BY hyid"_s),
             (QStringList{u"HY001|开户|100|100"_s, u"HY003|开户|50.5|50.5"_s}));

    // The next import of this kind offers the words as the operator had them.
    ImportForm again(shop);
    again->driver().tick(u"会员选项"_s);
    again->open(path);
    again->choose(u"工作表框"_s, u"会员"_s);
    QCOMPARE(again->text(u"等级：铁杆书友"_s), u"VIP会员"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// "小说" in GBK is also valid UTF-8, so the file is read as UTF-8 at first: choosing GBK reads it again
// right, and so does choosing another separator.
void TestImportWindow::encodingAndSeparatorChosenReadTheFileAgain() {
    TestShop shop;
    const QString path = WriteFile(shop, u"types.txt"_s, Gbk(u"小说;小说\r\n小说;小说\r\n"_s));
    ImportForm form(shop);
    form->open(path);
    auto* preview = form->find<QTableWidget>(u"预览表"_s);
    QCOMPARE(form->text(u"识别标签"_s), u"识别为：UTF-8，分号分隔"_s);
    QVERIFY(preview->item(0, 0)->text() != u"小说"_s);

    form->choose(u"编码框"_s, u"GB18030 / GBK"_s);
    QCOMPARE(form->text(u"识别标签"_s), u"按所选读入：GB18030 / GBK，分号分隔"_s);
    QCOMPARE(preview->columnCount(), 2);
    QCOMPARE(preview->item(1, 1)->text(), u"小说"_s);

    form->choose(u"分隔符框"_s, u"逗号 ,"_s);
    QCOMPARE(form->text(u"编码框"_s), u"GB18030 / GBK"_s);  // the encoding chosen stays
    QCOMPARE(preview->columnCount(), 1);
    QCOMPARE(preview->item(0, 0)->text(), u"小说;小说"_s);
    QVERIFY(!form->usable(u"工作表框"_s));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The dry run lists each refused row with its reason beside the counts and writes nothing; the choice for
// taken numbers moves a row between refused and updated; the refused rows are saved with their reasons.
void TestImportWindow::dryRunListsRefusedRowsAndSavesThem() {
    TestShop shop;
    QVERIFY(BookTypes::AddType(shop.db(), u"1"_s, u"小说"_s));
    QVERIFY(shop.addBook(u"0001-1"_s, u"旧书"_s) > 0);
    const QString path = WriteFile(shop, u"books.csv"_s,
                                   u"图书编号,书名,租金,册数\n"
                                   "0200,甲,0.5,1\n"
                                   "0201,,0.5,1\n"
                                   "0202,丙,abc,1\n"
                                   "0200,丁,0.5,1\n"
                                   "0001,戊,0.8,1\n"
                                   "0203,己,0.5,2\n"_s.toUtf8());
    ImportForm form(shop);
    form->open(path);
    form->fixed(u"类型"_s, u"小说"_s);
    form->driver().press(u"检查"_s);
    QCOMPARE(form->text(u"结果标签"_s),
             u"检查完毕：新增 2 行，更新 0 行，不导入 4 行（共写入图书 3 册）。"_s);
    const QList<QStringList> refused = form->refused();
    QCOMPARE(refused.size(), 4);
    QStringList rows;
    for (const QStringList& row : refused) rows << row[0] + u' ' + row[1];
    QCOMPARE(rows, (QStringList{u"3 0201"_s, u"4 0202"_s, u"5 0200"_s, u"6 0001"_s}));
    QVERIFY(refused[0][2].contains(u"书名"_s));
    QVERIFY(refused[1][2].contains(u"abc"_s));
    for (const QStringList& row : refused) QVERIFY2(!row[2].isEmpty(), qPrintable(row.join(u' ')));
    QCOMPARE(shop.db().Query(u"SELECT COUNT(*) FROM tsk"_s).Number(), 1.0);  // a dry run

    // Updating the taken number takes it out of the refused rows.
    form->driver().tick(u"更新选项"_s);
    QCOMPARE(form->refused().size(), 3);
    QCOMPARE(form->text(u"结果标签"_s),
             u"检查完毕：新增 2 行，更新 1 行，不导入 3 行（共写入图书 4 册）。"_s);

    // They are written in the kind the export's dialog gives: here a workbook.
    const QString saved = shop.dir() + u"/未导入.xlsx"_s;
    shop.fileDialogs().expectExport(saved);
    form->driver().expectMessage(
        QMessageBox::Information,
        u"已把 3 行未导入的行存到 %1。改好以后可以再导入这个文件。"_s.arg(QDir::toNativeSeparators(saved)));
    form->driver().press(u"保存未导入"_s);
    QCOMPARE(shop.fileDialogs().calls().last().proposedName, u"未导入的图书-2026-03-10.csv"_s);
    const Result<SheetTable> back = ReadSheet(saved);
    QVERIFY2(back.ok(), qPrintable(back.ok() ? QString() : back.failure().describe()));
    QCOMPARE(back->format, SheetFormat::Xlsx);
    QCOMPARE(back->rows.size(), 4);
    QCOMPARE(back->rowTexts(0).first(4), (QStringList{u"图书编号"_s, u"书名"_s, u"租金"_s, u"册数"_s}));
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(back->cell(r, 0).text, form->refused()[r - 1][1]);
        QCOMPARE(back->cell(r, back->columnCount() - 1).text, form->refused()[r - 1][2]);
    }

    // Escape with a checked plan asks first.
    form->driver().expectMessage(QMessageBox::Question,
                                 u"检查过的行还没有导入，关闭窗口就不导入了。真的要关闭吗？"_s,
                                 QMessageBox::No);
    QTest::keyClick(&form.window(), Qt::Key_Escape);
    QVERIFY(form.window().isVisible());
    form->driver().expectMessage(QMessageBox::Question,
                                 u"检查过的行还没有导入，关闭窗口就不导入了。真的要关闭吗？"_s,
                                 QMessageBox::Yes);
    QTest::keyClick(&form.window(), Qt::Key_Escape);
    QVERIFY(!form.window().isVisible());
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// The progress dialog's cancel rolls the whole write back; the checked rows can then be imported still.
void TestImportWindow::cancelWhileWritingLeavesNothing() {
    TestShop shop;
    QString text = u"会员编号,姓名,帐户金额\n"_s;
    for (int i = 1; i <= 300; ++i) text += u"M%1,会员%1,10\n"_s.arg(i, 3, 10, QChar(u'0'));
    const QString path = WriteFile(shop, u"members.csv"_s, text.toUtf8());
    ImportForm form(shop);
    form->driver().tick(u"会员选项"_s);
    form->open(path);
    form->driver().press(u"检查"_s);

    int reports = 0;
    const QMetaObject::Connection cancel =
        QObject::connect(&form.window(), &ImportWindow::progressed, [&](int done, int total) {
            QCOMPARE(total, 300);
            QVERIFY(done <= total);
            if (++reports == 1) form.window().progressDialog()->cancel();
        });
    form->driver().expectMessage(QMessageBox::Information, kCancelled);
    form->driver().press(u"导入按钮"_s);
    QObject::disconnect(cancel);
    QCOMPARE(reports, 1);
    QVERIFY(!form.window().progressDialog());
    for (const QString& table : {u"hyk"_s, u"zhmx"_s})
        QCOMPARE(shop.db().Query(u"SELECT COUNT(*) FROM "_s + table).Number(), 0.0);

    form->driver().expectMessage(QMessageBox::Information,
                                 u"导入完成！新增 300 行，更新 0 行，跳过 0 行。"_s);
    form->driver().press(u"导入按钮"_s);
    QCOMPARE(shop.db().Query(u"SELECT COUNT(*) FROM hyk"_s).Number(), 300.0);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// A write the disk or another program stops is said as what happened, and leaves nothing.
void TestImportWindow::writeFailureSaysWhatHappened_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::newRow("磁盘已满") << Fault::DiskFull << FailureKindText(FailureKind::DiskFull)
                              << int(QMessageBox::Critical);
    QTest::newRow("只读") << Fault::ReadOnly << FailureKindText(FailureKind::ReadOnly)
                          << int(QMessageBox::Critical);
    QTest::newRow("被占用") << Fault::Busy
                            << u"数据库正被别的程序占用，这次什么也没有导入，请稍等一下再试一次！"_s
                            << int(QMessageBox::Warning);
    QTest::newRow("语句出错") << Fault::Statement
                              << u"导入失败，什么也没有写入！可能是数据库正在被其它程序占用！"_s
                              << int(QMessageBox::Warning);
}

void TestImportWindow::writeFailureSaysWhatHappened() {
    QFETCH(Fault, fault);
    QFETCH(QString, text);
    QFETCH(int, icon);
    TestShop shop;
    const QString path =
        WriteFile(shop, u"m.csv"_s, u"会员编号,姓名,帐户金额\nM1,甲,5\nM2,乙,0\n"_s.toUtf8());
    ImportForm form(shop);
    form->driver().tick(u"会员选项"_s);
    form->open(path);
    form->driver().press(u"检查"_s);
    StorageFaults::Inject(shop.db(), fault);
    form->driver().expectMessage(QMessageBox::Icon(icon), text, QMessageBox::Ok, u"出错信息："_s);
    form->driver().press(u"导入按钮"_s);
    StorageFaults::Inject(shop.db(), Fault::None);
    QCOMPARE(shop.db().Query(u"SELECT COUNT(*) FROM hyk"_s).Number(), 0.0);
    QVERIFY(form->usable(u"导入按钮"_s));  // the check still holds: the operator can try again
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// A member registered at the counter between the check and the import: nothing is written, and the import
// waits for a new check.
void TestImportWindow::numberTakenSinceTheCheckAsksForANewOne() {
    TestShop shop;
    const QString path = WriteFile(shop, u"m.csv"_s, u"会员编号,姓名\nM1,甲\nM2,乙\n"_s.toUtf8());
    ImportForm form(shop);
    form->driver().tick(u"会员选项"_s);
    form->open(path);
    form->driver().press(u"检查"_s);
    QVERIFY(shop.addMember(u"M2"_s, u"柜台登记的"_s) > 0);
    form->driver().expectMessage(
        QMessageBox::Warning,
        u"检查以后，编号［M2］被别的窗口或别的电脑改动了，这次什么也没有导入。请再点“检查”！"_s,
        QMessageBox::Ok, u"出错信息："_s);
    form->driver().press(u"导入按钮"_s);
    QCOMPARE(Column(shop.db(), u"SELECT hyid, hyxm FROM hyk"_s), QStringList{u"M2|柜台登记的"_s});
    QVERIFY(!form->usable(u"导入按钮"_s));
    QCOMPARE(form->find(u"导入按钮"_s)->toolTip(), u"先点“检查”，看过结果再导入"_s);
    form->driver().press(u"检查"_s);
    QCOMPARE(form->refused().size(), 1);
    QVERIFY(form->usable(u"更新选项"_s));
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// A file that cannot be read is refused with what is wrong with it, and nothing of it stays in the window.
void TestImportWindow::unreadableFileIsRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("不是表格") << u"picture.csv"_s << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                              << u"这个文件不是表格，不能导入！请选 .csv、.txt、.xlsx 或 .xls 文件。"_s;
    QTest::newRow("空文件") << u"empty.csv"_s << QByteArray() << u"这个文件（或这个工作表）里什么也没有！"_s;
    QTest::newRow("坏了的工作簿") << u"broken.xlsx"_s << QByteArray("PK\x03\x04 broken", 11)
                                  << u"这个文件已损坏或格式不对，读不出来！"_s;
    QTest::newRow("不存在") << QString() << QByteArray() << u"找不到这个文件，可能已经被移走或删除了！"_s;
}

void TestImportWindow::unreadableFileIsRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TestShop shop;
    const QString path = name.isEmpty() ? shop.dir() + u"/不在了.csv"_s : WriteFile(shop, name, bytes);
    ImportForm form(shop);
    form->driver().expectMessage(QMessageBox::Warning, text, QMessageBox::Ok, kPrompt);
    form->open(path);
    QCOMPARE(form->text(u"文件框"_s), QString());
    QVERIFY(!form->usable(u"检查"_s));
    QCOMPARE(form->find(u"检查"_s)->toolTip(), u"先选择要导入的文件"_s);
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
}

// A shop moving to a new computer without its database: the book list of a shop with 3,000 books, exported
// from the main window as CSV, imported through the windows into a new shop gives the same books, each
// copy with its own number, in stock.
void TestImportWindow::demoShopsExportedBooksComeInWhole() {
    TestShop old;
    QString error;
    QVERIFY2(
        DemoShop::Fill(old.db(), DemoShopSize{3000, 40, 200}, old.clock().today(), 20261213, false, &error),
        qPrintable(error));
    const QString fields =
        u"SELECT tsid, sm, smpy, lx, zz, dj, zj, rkrq, wz, bb, bz FROM tsk ORDER BY tsid"_s;
    const QStringList books = Column(old.db(), fields);
    QCOMPARE(books.size(), 3000);
    const QString path = old.dir() + u"/图书列表.csv"_s;
    {
        MainWindow main(old.context());
        main.show();
        main.commands()->menuEntry(u"图书管理(&T)"_s)->trigger();
        old.fileDialogs().expectExport(path);
        old.messages().expect(QMessageBox::Information, u"已导出 3000 行到 %1。"_s.arg(path));
        main.commands()->menuEntry(u"导出…(&D)"_s)->trigger();
        QVERIFY2(old.seamsSatisfied(), qPrintable(old.problems()));
    }

    TestShop shop;
    MainWindow main(shop.context());
    main.show();
    shop.modals().expect([&](QDialog* dialog) {
        ImportDriver form(dialog, shop);
        form.driver().showActive();
        form.open(path);
        form.driver().press(u"检查"_s);
        // The new shop has none of the old one's types yet.
        if (form.find(u"新类型选择框"_s)->isEnabled()) form.driver().tick(u"新类型选择框"_s);
        QCOMPARE(form.refused(), QList<QStringList>());
        form.driver().expectMessage(
            QMessageBox::Information,
            u"导入完成！新增 3000 行，更新 0 行，跳过 0 行（共写入图书 3000 册）。"_s);
        form.driver().press(u"导入按钮"_s);
        dialog->reject();
    });
    main.commands()->menuEntry(u"导入…(&I)"_s)->trigger();
    QVERIFY2(shop.seamsSatisfied(), qPrintable(shop.problems()));
    QCOMPARE(Column(shop.db(), fields), books);
    QCOMPARE(Column(shop.db(), u"SELECT DISTINCT cjh, bjcs FROM tsk"_s), QStringList{u"在库|0"_s});
}

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
