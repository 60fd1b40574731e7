/*
 * Reads back what a rental or a return did and lays it out as a slip. ReadRentalReceipt and
 * ReadReturnReceipt fill a Receipt through ReadBook for each rental, then through ReadMember,
 * which needs the member number the rentals set and so runs last. ReceiptLines writes the Receipt
 * onto a RollLines of a fixed column count, and ReceiptHtml gives the same figures as an HTML page
 * with the books in tables.
 */
#include "rentals/Receipt.h"

#include <optional>

#include "data/Database.h"
#include "data/Dates.h"
#include "data/Numbers.h"
#include "data/Settings.h"

namespace {

const QString kDefaultShopName = QStringLiteral("青岚阁书店");

// A rental with its book's title, as a slip shows it.
const QString kRentalColumns = QStringLiteral(
    "SELECT z.id, z.hyid, z.tsid, z.jsrq, z.zjts, z.hjzj, z.rzj, z.bsyj, "
    "(SELECT sm FROM tsk WHERE tsk.tsid = z.tsid ORDER BY tsk.id LIMIT 1) "
    "FROM zjk AS z WHERE z.id = ?");

// Fills `book` from rental `id` and writes its member number through `member`, overwriting what an
// earlier call put there. Fields are read by position in kRentalColumns (1 is z.id, 9 the title),
// so the select list and these indexes must change together. Returns no failure on success, a
// Statement failure when the query fails, and a NotFound failure when the id has no row.
std::optional<Failure> ReadBook(Database& db, qint64 id, ReceiptBook* book, QString* member) {
    const ResultSet row = db.Query(kRentalColumns, {id});
    if (!row.ok())
        return db.failure(ReceiptCase::Statement, QStringLiteral("rental %1 could not be read").arg(id));
    if (row.AtEnd())
        return Failure::Of(FailureKind::NotFound, ReceiptCase::NoSuchRental,
                           QStringLiteral("rental %1 has no record").arg(id));
    book->rentalId = id;
    *member = row.FieldText(2);
    book->bookNumber = row.FieldText(3);
    book->lent = row.ReadField(4).toDate();
    book->days = row.ReadField(5).toLongLong();
    book->rent = row.Number(6);
    book->dailyRent = row.Number(7);
    book->deposit = row.Number(8);
    book->title = row.FieldText(9);
    return std::nullopt;
}

// The member's name and balance.
std::optional<Failure> ReadMember(Database& db, Receipt* receipt) {
    const ResultSet member =
        db.Query(QStringLiteral("SELECT hyxm, zfje FROM hyk WHERE hyid = ?"), {receipt->memberNumber});
    if (!member.ok())
        return db.failure(ReceiptCase::Statement, QStringLiteral("the member could not be read"));
    // A member no longer on record keeps the number the rentals hold.
    receipt->memberName = member.FieldText(1);
    // The balance as stored now, after any debit the settlement made; the slip shows it only when
    // the rent was taken from the account.
    receipt->balanceAfter = member.Number(2);
    return std::nullopt;
}

QString MoneyText(double value) {
    return TwoDecimalText(value);
}

QString DateText(const QDate& date) {
    return SqlDateText(date);
}

// None prints as cash, the same choice ReadReturnReceipt stores for it, so a slip always names a
// way of paying.
QString PaymentText(PaymentChoice payment) {
    switch (payment) {
        case PaymentChoice::Account:
            return QStringLiteral("帐户扣");
        case PaymentChoice::Owe:
            return QStringLiteral("欠着先");
        case PaymentChoice::Cash:
        case PaymentChoice::None:
            break;
    }
    return QStringLiteral("现金");
}

// Two lines per book: its number and title, wrapped at the paper's width, then a row indented by
// two with the date in ten columns and the two figures sharing the rest, the odd column going to
// the last. With 32 columns, rest = 32 − 2 − 10 = 20 and the widths are {10, 10, 10}; with 33 they
// are {10, 10, 11}. ReceiptLines builds its heading row with the same widths.
void BookLines(RollLines& out, const ReceiptBook& book, Receipt::Kind kind, int columns) {
    out.plain(book.bookNumber + QLatin1Char(' ') + book.title);
    const int rest = columns - 2 - 10;  // after the indent and the date
    if (kind == Receipt::Kind::Return)
        out.row({DateText(book.lent), QString::number(book.days), MoneyText(book.rent)},
                {10, rest / 2, rest - rest / 2}, 2);
    else
        out.row({DateText(book.lent), MoneyText(book.dailyRent), MoneyText(book.deposit)},
                {10, rest / 2, rest - rest / 2}, 2);
}

}  // namespace

QString Receipt::kindText() const {
    return kind == Kind::Rental ? QStringLiteral("租书") : QStringLiteral("还书结帐");
}

// The setting is trimmed first, so a name of spaces alone also falls back to the default.
QString ShopName(const Settings& settings) {
    const QString name = settings.ReadSetting(SettingKeys::ShopName).trimmed();
    return name.isEmpty() ? kDefaultShopName : name;
}

// A rental slip holds exactly one book, and the slip's deposit is that book's. The member is read
// after the book because its number comes from the rental row.
Result<Receipt> ReadRentalReceipt(Database& db, const ReceiptHead& head, qint64 rentalId) {
    Receipt receipt;
    receipt.kind = Receipt::Kind::Rental;
    receipt.shopName = head.shopName;
    receipt.when = head.when;
    receipt.operatorName = head.operatorName;
    ReceiptBook book;
    if (auto failure = ReadBook(db, rentalId, &book, &receipt.memberNumber)) return *failure;
    receipt.books << book;
    receipt.deposit = book.deposit;
    if (auto failure = ReadMember(db, &receipt)) return *failure;
    return receipt;
}

Result<Receipt> ReadReturnReceipt(Database& db, const ReceiptHead& head, const QVector<qint64>& returned,
                                  const QVector<qint64>& settled, PaymentChoice payment,
                                  double depositReturned) {
    Receipt receipt;
    receipt.kind = Receipt::Kind::Return;
    receipt.shopName = head.shopName;
    receipt.when = head.when;
    receipt.operatorName = head.operatorName;
    // None becomes cash, so the payment lines of the slip never rest on an unselected choice.
    receipt.payment = payment == PaymentChoice::None ? PaymentChoice::Cash : payment;
    receipt.deposit = depositReturned;
    // Returned rentals go to `books` and settled ones to `debts`, in that order, and both add to
    // rentTotal; the first rental that cannot be read ends the whole slip with its failure. The
    // member number left is the one of the last rental read.
    for (const auto& [ids, books] :
         {std::pair{&returned, &receipt.books}, std::pair{&settled, &receipt.debts}}) {
        for (qint64 id : *ids) {
            ReceiptBook book;
            if (auto failure = ReadBook(db, id, &book, &receipt.memberNumber)) return *failure;
            // Rounded to the cent after each addition, so a sum of many two-decimal rents carries
            // no binary fractions onto the slip.
            receipt.rentTotal = RoundToCent(receipt.rentTotal + book.rent);
            *books << book;
        }
    }
    if (auto failure = ReadMember(db, &receipt)) return *failure;
    return receipt;
}

// Each wrapped piece gets half the columns it leaves free, rounded down: a 10-column piece on 32
// columns gets 11 spaces before it.
void RollLines::centred(const QString& text) {
    for (const QString& piece : WrapToColumns(text, m_columns))
        m_lines << QString((m_columns - DisplayColumns(piece)) / 2, QLatin1Char(' ')) + piece;
}

void RollLines::plain(const QString& text, int indent) {
    const QString pad(indent, QLatin1Char(' '));
    for (const QString& piece : WrapToColumns(text, m_columns - indent)) m_lines << pad + piece;
}

void RollLines::right(const QString& text) {
    for (const QString& piece : WrapToColumns(text, m_columns))
        m_lines << QString(m_columns - DisplayColumns(piece), QLatin1Char(' ')) + piece;
}

// The gap fills the line exactly: a 6-column label and a 19-column value on 32 columns are 7
// spaces apart. With no room for even one space, the label goes alone on a line and the value
// right-aligned on the next.
void RollLines::pair(const QString& label, const QString& value) {
    const int gap = m_columns - DisplayColumns(label) - DisplayColumns(value);
    if (gap >= 1) {
        m_lines << label + QString(gap, QLatin1Char(' ')) + value;
        return;
    }
    plain(label);
    right(value);
}

// The first cell is left-aligned and padded to its width; each later cell is right-aligned with at
// least one space before it. Indent 2 with cells of 10, 4 and 5 columns in widths {10, 10, 10}: 2
// + 10 + (6 + 4) + (5 + 5) = 32 columns.
void RollLines::row(const QStringList& cells, const QVector<int>& widths, int indent) {
    QString line(indent, QLatin1Char(' '));
    for (int i = 0; i < cells.size(); ++i) {
        const int pad = qMax(i == 0 ? 0 : 1, widths[i] - DisplayColumns(cells[i]));
        line +=
            i == 0 ? cells[i] + QString(pad, QLatin1Char(' ')) : QString(pad, QLatin1Char(' ')) + cells[i];
    }
    if (DisplayColumns(line) <= m_columns) {
        m_lines << line;
        return;
    }
    // Figures too long for their columns: one per line rather than past the paper's edge.
    for (const QString& cell : cells) plain(cell, indent);
}

// The slip top to bottom: shop and kind centred, time, operator and member, the column heading,
// the books, any debts under their own caption, then the totals of the slip's kind and a closing
// line, with rules between the sections.
QStringList ReceiptLines(const Receipt& r, int columns) {
    RollLines out(columns);
    out.centred(r.shopName);
    out.centred(r.kindText() + QStringLiteral("小票"));
    out.rule();
    out.pair(QStringLiteral("时间"), r.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    out.pair(QStringLiteral("操作员"), r.operatorName);
    out.pair(QStringLiteral("会员"), r.memberNumber + QLatin1Char(' ') + r.memberName);
    out.rule();
    const int rest = columns - 2 - 10;
    const QVector<int> widths{10, rest / 2, rest - rest / 2};
    const bool returning = r.kind == Receipt::Kind::Return;
    out.plain(QStringLiteral("图书编号 书名"));
    out.row({QStringLiteral("借出日期"), returning ? QStringLiteral("天数") : QStringLiteral("日租金"),
             returning ? QStringLiteral("租金") : QStringLiteral("押金")},
            widths, 2);
    out.rule();
    for (const ReceiptBook& book : r.books) BookLines(out, book, r.kind, columns);
    if (!r.debts.isEmpty()) {
        out.plain(QStringLiteral("结清以前欠的租金："));
        for (const ReceiptBook& book : r.debts) BookLines(out, book, r.kind, columns);
    }
    out.rule();
    if (returning) {
        // Counts only the books taken back; the debts paid are listed but not counted here, though
        // their rent is in the total.
        out.pair(QStringLiteral("还书本数"), QString::number(r.books.size()));
        out.pair(QStringLiteral("合计租金"), MoneyText(r.rentTotal));
        out.pair(QStringLiteral("付款方式"), PaymentText(r.payment));
        if (r.payment == PaymentChoice::Account)
            out.pair(QStringLiteral("帐户余额"), MoneyText(r.balanceAfter));
        if (r.payment == PaymentChoice::Owe) out.pair(QStringLiteral("欠租"), MoneyText(r.rentTotal));
        out.pair(QStringLiteral("退还押金"), MoneyText(r.deposit));
    } else {
        out.pair(QStringLiteral("租书本数"), QString::number(r.books.size()));
        out.pair(QStringLiteral("收取押金"), MoneyText(r.deposit));
    }
    out.rule();
    out.centred(QStringLiteral("谢谢惠顾，欢迎下次再来！"));
    return out.lines();
}

// Every stored text passes through toHtmlEscaped before it goes into the page; dates and figures
// are formatted here and go in as they are.
QString ReceiptHtml(const Receipt& r) {
    auto e = [](const QString& text) { return text.toHtmlEscaped(); };
    const bool returning = r.kind == Receipt::Kind::Return;
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2 align=\"center\">") + e(r.shopName) + QStringLiteral("</h2>");
    html += QStringLiteral("<h3 align=\"center\">") + e(r.kindText()) + QStringLiteral("小票</h3>");
    html += QStringLiteral("<p>时间：") + e(r.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) +
            QStringLiteral("&nbsp;&nbsp;&nbsp;操作员：") + e(r.operatorName) +
            QStringLiteral("&nbsp;&nbsp;&nbsp;会员：") + e(r.memberNumber) + QLatin1Char(' ') +
            e(r.memberName) + QStringLiteral("</p>");
    auto table = [&](const QVector<ReceiptBook>& books) {
        QString t = QStringLiteral(
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr>"
            "<th>图书编号</th><th>书名</th><th>借出日期</th>");
        t += returning ? QStringLiteral("<th>天数</th><th>租金</th></tr>")
                       : QStringLiteral("<th>日租金</th><th>押金</th></tr>");
        for (const ReceiptBook& b : books) {
            t += QStringLiteral("<tr><td>") + e(b.bookNumber) + QStringLiteral("</td><td>") + e(b.title) +
                 QStringLiteral("</td><td>") + DateText(b.lent) +
                 QStringLiteral("</td><td align=\"right\">") +
                 (returning ? QString::number(b.days) : MoneyText(b.dailyRent)) +
                 QStringLiteral("</td><td align=\"right\">") +
                 (returning ? MoneyText(b.rent) : MoneyText(b.deposit)) + QStringLiteral("</td></tr>");
        }
        return t + QStringLiteral("</table>");
    };
    html += table(r.books);
    if (!r.debts.isEmpty()) html += QStringLiteral("<p>结清以前欠的租金：</p>") + table(r.debts);
    QStringList sums;
    if (returning) {
        sums << QStringLiteral("还书本数：") + QString::number(r.books.size())
             << QStringLiteral("合计租金：") + MoneyText(r.rentTotal)
             << QStringLiteral("付款方式：") + PaymentText(r.payment);
        if (r.payment == PaymentChoice::Account)
            sums << QStringLiteral("帐户余额：") + MoneyText(r.balanceAfter);
        if (r.payment == PaymentChoice::Owe) sums << QStringLiteral("欠租：") + MoneyText(r.rentTotal);
        sums << QStringLiteral("退还押金：") + MoneyText(r.deposit);
    } else {
        sums << QStringLiteral("租书本数：") + QString::number(r.books.size())
             << QStringLiteral("收取押金：") + MoneyText(r.deposit);
    }
    html += QStringLiteral("<p>") + sums.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    html += QStringLiteral("<p align=\"center\">谢谢惠顾，欢迎下次再来！</p></body></html>");
    return html;
}
