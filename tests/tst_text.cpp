/*
 * Checks the program's text helpers for numbers, money, dates, pinyin initials and record numbers,
 * each by calling the free function directly with no shared state between tests. Data-driven tests
 * put their cases in named rows, so a failure report names the case that broke. Two tests also
 * check round trips between helpers: a plain number written by PlainNumberText reads back through
 * NumberFromText, and a date written by SqlDateText reads back through DateFromSqlText.
 */
#include <QDate>
#include <QTest>
#include <cmath>

#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Pinyin.h"
#include "data/RecordNumbers.h"

using namespace Qt::StringLiterals;

// Number and date forms, the pinyin initials stored beside titles and names, and record numbers.
class TestText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each slot whose name ends in _data adds the columns and rows for the slot of the same name
    // without it; Qt Test runs that slot once per row, and QFETCH takes the row's values by column
    // name. Slots without a _data partner run once.
    void numberFromText_data();
    void numberFromText();
    void truncationAndTolerance();
    void roundToCent_data();
    void roundToCent();
    void plainNumberText_data();
    void plainNumberText();
    void moneyText_data();
    void moneyText();
    void isValidNumberText_data();
    void isValidNumberText();
    void sqlDateText();
    void dateFromSqlText_data();
    void dateFromSqlText();
    void displayDateText_data();
    void displayDateText();
    void pinyinInitials_data();
    void pinyinInitials();
    void pinyinOfCharacterOutsideBasicPlane();
    void cleanRecordNumber_data();
    void cleanRecordNumber();
    void nextProposedNumber_data();
    void nextProposedNumber();
};

// NumberFromText reads the longest leading number after blanks and tabs and gives 0 when there is
// none. For example, "12abc" gives 12, "1.2.3" stops at the second point and gives 1.2, and "1e5"
// gives 1 because no exponent is read. A sign followed by a blank or by nothing gives 0, and
// full-width digits do not count as digits.
void TestText::numberFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("数字后跟文字") << u"12abc"_s << 12.0;
    QTest::newRow("不是数字") << u"abc"_s << 0.0;
    QTest::newRow("空文本") << QString() << 0.0;
    QTest::newRow("前导空格和小数") << u" 5.5x"_s << 5.5;
    QTest::newRow("前导制表符") << u"\t 8天"_s << 8.0;
    QTest::newRow("负数") << u"-3"_s << -3.0;
    QTest::newRow("正号") << u"+7"_s << 7.0;
    QTest::newRow("两个小数点") << u"1.2.3"_s << 1.2;
    QTest::newRow("只有小数部分") << u".5"_s << 0.5;
    QTest::newRow("负的小数部分") << u"-.5"_s << -0.5;
    QTest::newRow("小数点结尾") << u"5."_s << 5.0;
    QTest::newRow("只有符号") << u"-"_s << 0.0;
    QTest::newRow("只有小数点") << u"."_s << 0.0;
    QTest::newRow("符号后有空格") << u"- 5"_s << 0.0;
    QTest::newRow("不认指数") << u"1e5"_s << 1.0;
    QTest::newRow("全角数字") << u"７"_s << 0.0;
    QTest::newRow("设置值原样") << u"5.00"_s << 5.0;
}

void TestText::numberFromText() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(NumberFromText(text), expected);
}

// TruncateTowardZero drops the fraction toward zero, so -7.9 becomes -7. It gives 0 for NaN and
// for values beyond the long long range. The NearlyEqual cases near 1.0 pass a difference of
// 0.5e-7 but not 2e-7, so the tolerance lies between those two.
void TestText::truncationAndTolerance() {
    QCOMPARE(TruncateTowardZero(7.9), 7LL);
    QCOMPARE(TruncateTowardZero(-7.9), -7LL);
    QCOMPARE(TruncateTowardZero(-0.5), 0LL);
    QCOMPARE(TruncateTowardZero(1e30), 0LL);
    QCOMPARE(TruncateTowardZero(std::nan("")), 0LL);

    QVERIFY(NearlyEqual(0.1 + 0.2, 0.3));
    QVERIFY(NearlyEqual(1.0, 1.0 + 0.5e-7));
    QVERIFY(!NearlyEqual(1.0, 1.0 + 2e-7));
    QVERIFY(!NearlyEqual(0.8, 1.0));
}

// RoundToCent rounds halves away from zero even where binary storage puts the value just under the
// half. For example, 2.675 is stored slightly below 2.675 yet still gives 2.68, and 1.005 × 100
// lands under 100.5 yet still gives 1.01. A value as large as 123456789012.34 keeps its cents
// unchanged.
void TestText::roundToCent_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("半分进位") << 0.125 << 0.13;
    QTest::newRow("二进制略小于半分") << 2.675 << 2.68;
    QTest::newRow("乘一百后略小于半分") << 1.005 << 1.01;
    QTest::newRow("负数远离零") << -2.675 << -2.68;
    QTest::newRow("加法误差") << 0.1 + 0.2 << 0.3;
    QTest::newRow("不足半分舍去") << 1.2349 << 1.23;
    QTest::newRow("超过半分进位") << 1.2351 << 1.24;
    QTest::newRow("大金额半分") << 1234567.885 << 1234567.89;
    QTest::newRow("很大的金额不变") << 123456789012.34 << 123456789012.34;
    QTest::newRow("整数") << 100.0 << 100.0;
    QTest::newRow("折扣乘积") << 0.8 * 3 * 1.15 << 2.76;
}

void TestText::roundToCent() {
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundToCent(value), expected);
}

// PlainNumberText writes no thousands separators, no exponent and no trailing zeros or decimal
// point. For example, -0.0 prints as "0", 1e20 prints in full, and 0.1 + 0.2 prints as "0.3"
// without its binary tail.
void TestText::plainNumberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("一位小数") << 1.5 << u"1.5"_s;
    QTest::newRow("整数无小数点") << 2.0 << u"2"_s;
    QTest::newRow("小于一") << 0.9 << u"0.9"_s;
    QTest::newRow("十二块五") << 12.5 << u"12.5"_s;
    QTest::newRow("一百") << 100.0 << u"100"_s;
    QTest::newRow("无千位分隔") << 1234567.89 << u"1234567.89"_s;
    QTest::newRow("负数") << -3.0 << u"-3"_s;
    QTest::newRow("负零") << -0.0 << u"0"_s;
    QTest::newRow("零") << 0.0 << u"0"_s;
    QTest::newRow("加法误差不显示") << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("无指数大数") << 1e20 << u"100000000000000000000"_s;
    QTest::newRow("无指数小数") << 0.0005 << u"0.0005"_s;
}

void TestText::plainNumberText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(PlainNumberText(value), expected);
    // What goes into a statement reads back as the same number.
    QVERIFY(NearlyEqual(NumberFromText(PlainNumberText(value)), value));
}

void TestText::moneyText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("twoDecimals");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("整数") << 5.0 << u"5.00"_s << u"5.00"_s;
    QTest::newRow("一角") << 0.1 << u"0.10"_s << u"0.10"_s;
    QTest::newRow("零") << 0.0 << u"0.00"_s << u"0.00"_s;
    QTest::newRow("百万") << 1234567.89 << u"1234567.89"_s << u"1,234,567.89"_s;
    QTest::newRow("负一千") << -1000.0 << u"-1000.00"_s << u"-1,000.00"_s;
    QTest::newRow("刚好三位") << 999.0 << u"999.00"_s << u"999.00"_s;
    QTest::newRow("半分进到千") << 999.995 << u"1000.00"_s << u"1,000.00"_s;
    QTest::newRow("二进制半分") << 2.675 << u"2.68"_s << u"2.68"_s;
    QTest::newRow("很小的负数不显示负号") << -0.001 << u"0.00"_s << u"0.00"_s;
}

void TestText::moneyText() {
    QFETCH(double, value);
    QFETCH(QString, twoDecimals);
    QFETCH(QString, grouped);
    QCOMPARE(TwoDecimalText(value), twoDecimals);
    QCOMPARE(GroupedMoneyText(value), grouped);
}

// IsValidNumberText is stricter than NumberFromText: after trimming outer blanks, the whole text
// must be one number with an optional sign. So "1a" and "1 2" fail, where NumberFromText would
// read 1. A lone sign or a lone point fails, while ".5" and "5." pass.
void TestText::isValidNumberText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("空") << QString() << false;
    QTest::newRow("只有空格") << u"  "_s << false;
    QTest::newRow("文字") << u"abc"_s << false;
    QTest::newRow("数字后有文字") << u"1a"_s << false;
    QTest::newRow("单引号") << u"'"_s << false;
    QTest::newRow("只有小数点") << u"."_s << false;
    QTest::newRow("只有负号") << u"-"_s << false;
    QTest::newRow("两个小数点") << u"1.2.3"_s << false;
    QTest::newRow("指数") << u"1e5"_s << false;
    QTest::newRow("中间有空格") << u"1 2"_s << false;
    QTest::newRow("整数") << u"5"_s << true;
    QTest::newRow("两位小数") << u"5.00"_s << true;
    QTest::newRow("负数") << u"-2"_s << true;
    QTest::newRow("正号") << u"+3"_s << true;
    QTest::newRow("只有小数部分") << u".5"_s << true;
    QTest::newRow("小数点结尾") << u"5."_s << true;
    QTest::newRow("两边空格") << u" 7 "_s << true;
}

void TestText::isValidNumberText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidNumberText(text), valid);
}

// SqlDateText writes yyyy-MM-dd with zero padding and gives empty text for an invalid QDate. The
// last line checks that a leap day survives the round trip through DateFromSqlText.
void TestText::sqlDateText() {
    QCOMPARE(SqlDateText(QDate(2005, 3, 7)), u"2005-03-07"_s);
    QCOMPARE(SqlDateText(QDate(2026, 12, 31)), u"2026-12-31"_s);
    // The empty date of old records keeps four digits, so stored dates sort as text.
    QCOMPARE(SqlDateText(QDate(100, 1, 1)), u"0100-01-01"_s);
    QVERIFY(SqlDateText(QDate()).isEmpty());
    QCOMPARE(DateFromSqlText(SqlDateText(QDate(2024, 2, 29))), QDate(2024, 2, 29));
}

// DateFromSqlText accepts an unpadded month and day and a time after a blank. It gives an invalid
// QDate for impossible days such as 30 February, for other field orders, and for text joined
// straight onto the date.
void TestText::dateFromSqlText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("标准") << u"2005-03-07"_s << QDate(2005, 3, 7);
    QTest::newRow("不补零") << u"2005-3-7"_s << QDate(2005, 3, 7);
    QTest::newRow("带时间") << u"2005-03-07 14:30:00"_s << QDate(2005, 3, 7);
    QTest::newRow("空日期") << u"0100-01-01"_s << QDate(100, 1, 1);
    QTest::newRow("空文本") << QString() << QDate();
    QTest::newRow("乱码") << u"abc"_s << QDate();
    QTest::newRow("不存在的日子") << u"2005-02-30"_s << QDate();
    QTest::newRow("其他格式") << u"07/03/2005"_s << QDate();
    QTest::newRow("后面有文字") << u"2005-03-07abc"_s << QDate();
}

void TestText::dateFromSqlText() {
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(DateFromSqlText(text), expected);
}

// DisplayDateText drops the leading zeros of month and day, while LongDateText pads them to two
// digits. Neither pads the year, so year 100 shows three digits, and an invalid date gives empty
// text in both forms.
void TestText::displayDateText_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("longForm");
    QTest::newRow("个位月日") << QDate(2005, 3, 7) << u"2005年3月7日"_s << u"2005年03月07日"_s;
    QTest::newRow("两位月日") << QDate(2026, 12, 31) << u"2026年12月31日"_s << u"2026年12月31日"_s;
    QTest::newRow("空日期") << QDate(100, 1, 1) << u"100年1月1日"_s << u"100年01月01日"_s;
    QTest::newRow("无效日期") << QDate() << QString() << QString();
}

void TestText::displayDateText() {
    QFETCH(QDate, date);
    QFETCH(QString, display);
    QFETCH(QString, longForm);
    QCOMPARE(DisplayDateText(date), display);
    QCOMPARE(LongDateText(date), longForm);
}

// PinyinInitials turns each Han character into the upper-case first letter of its first reading.
// So a two-letter initial yields only its first letter, and a character with several readings
// takes the first. ASCII letters are upper-cased. Everything else is copied unchanged, including
// full-width letters, accented Latin letters, emoji and an unpaired surrogate.
void TestText::pinyinInitials_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("空文本") << QString() << QString();
    QTest::newRow("姓名") << u"张三"_s << u"ZS"_s;
    QTest::newRow("书名") << u"程序设计"_s << u"CXSJ"_s;
    QTest::newRow("双字母声母只取首字母") << u"沈"_s << u"S"_s;
    QTest::newRow("零声母") << u"安"_s << u"A"_s;
    QTest::newRow("多音字取第一读音") << u"长"_s << u"Z"_s;
    QTest::newRow("字母数字空格") << u"abc 12"_s << u"ABC 12"_s;
    QTest::newRow("全角标点照抄") << u"《三国》"_s << u"《SG》"_s;
    QTest::newRow("中英混合") << u"Qt编程abc"_s << u"QTBCABC"_s;
    QTest::newRow("数字夹汉字") << u"第2版"_s << u"D2B"_s;
    QTest::newRow("半角符号照抄") << u"C++入门!"_s << u"C++RM!"_s;
    QTest::newRow("非汉字字母照抄") << u"café"_s << u"CAFé"_s;
    QTest::newRow("全角字母照抄") << u"ａ书"_s << u"ａS"_s;
    QTest::newRow("表情符号照抄") << u"书😀"_s << u"S😀"_s;
    QTest::newRow("孤立代理照抄") << (u"书"_s + QChar(0xD800)) << (u"S"_s + QChar(0xD800));
}

void TestText::pinyinInitials() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PinyinInitials(text), expected);
}

void TestText::pinyinOfCharacterOutsideBasicPlane() {
    // 𠀀 (U+20000) is a Han character written as two UTF-16 units; it gives one letter.
    const QString initials = PinyinInitials(u"𠀀书"_s);
    QCOMPARE(initials.size(), 2);
    // Only that the letter falls in A to Z is checked, not which letter it is.
    QVERIFY2(initials[0] >= u'A' && initials[0] <= u'Z', qPrintable(initials));
    QCOMPARE(initials[1], u'S');
}

// CleanRecordNumber removes blanks anywhere in the text, including the ideographic space, tab and
// no-break space, and keeps every other character as it is. Text made only of blanks gives empty
// text.
void TestText::cleanRecordNumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("两边和中间的空格") << u" 00 12 "_s << u"0012"_s;
    QTest::newRow("全角空格和制表符") << u"\u3000A\t001\u00A0"_s << u"A001"_s;
    QTest::newRow("只有空格") << u" \u3000 "_s << QString();
    QTest::newRow("字母和汉字照抄") << u"书A-7"_s << u"书A-7"_s;
}

void TestText::cleanRecordNumber() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(CleanRecordNumber(typed), expected);
}

// NextProposedNumber adds one to text made only of ASCII digits and keeps its width with leading
// zeros. It grows by one digit only when every digit is 9, so "0099" becomes "0100" but "99"
// becomes "100". Numbers longer than long long can hold still step correctly. Any other text,
// empty included, comes back unchanged.
void TestText::nextProposedNumber_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("补零保宽") << u"0012"_s << u"0013"_s;
    QTest::newRow("进位不丢位") << u"0099"_s << u"0100"_s;
    QTest::newRow("全是9多一位") << u"99"_s << u"100"_s;
    QTest::newRow("一位数") << u"7"_s << u"8"_s;
    QTest::newRow("全零") << u"000"_s << u"001"_s;
    QTest::newRow("比long long长") << u"99999999999999999999999"_s << u"100000000000000000000000"_s;
    QTest::newRow("字母开头照旧") << u"A001"_s << u"A001"_s;
    QTest::newRow("带小数点照旧") << u"12.5"_s << u"12.5"_s;
    QTest::newRow("负号照旧") << u"-3"_s << u"-3"_s;
    QTest::newRow("全角数字照旧") << u"１２"_s << u"１２"_s;
    QTest::newRow("空") << QString() << QString();
}

void TestText::nextProposedNumber() {
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(NextProposedNumber(number), expected);
}

// QTEST_GUILESS_MAIN builds only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
