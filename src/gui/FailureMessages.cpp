/*
 * Turns a Failure into the text and icon a window shows. Each kind has default words and an icon.
 * ChooseFailureText prefers a window's own entries, with an exact case before a whole-kind entry,
 * and fills the text's placeholders from the failure's values. SayFailure logs first and then
 * shows the chosen text through the message-box seam.
 */
#include "gui/FailureMessages.h"

#include <QRegularExpression>

#include "data/Log.h"
#include "gui/AppContext.h"
#include "gui/BoxFormats.h"
#include "gui/MessageBoxes.h"

const QString kStaleRecord = QStringLiteral(
    "这条记录刚刚被别的窗口或别的电脑改过了，这次什么也没有改动。列表已经重新读入，请看一下再操作！");

// Every enumerator has its own words; the return after the switch covers any value outside them.
QString FailureKindText(FailureKind kind) {
    switch (kind) {
        case FailureKind::Refused:
            return QStringLiteral("输入的内容不对，什么也没有改动，请检查后再试一次！");
        case FailureKind::NotFound:
            return QStringLiteral("要找的记录已经不在了（可能刚被删除），什么也没有改动！");
        case FailureKind::Stale:
            return kStaleRecord;
        case FailureKind::Conflict:
            return QStringLiteral("这条记录正被别的操作占用，什么也没有改动，请稍等一下再试一次！");
        case FailureKind::Database:
            return kDatabaseTrouble;
        case FailureKind::Damaged:
            return QStringLiteral("数据库文件已损坏，这次什么也没有改动！请用“数据还原”恢复最近的备份。");
        case FailureKind::DiskFull:
            return QStringLiteral("磁盘已满，刚才的操作没有保存（数据库完好）。请腾出磁盘空间后再试一次！");
        case FailureKind::ReadOnly:
            return QStringLiteral(
                "程序目录不能写入（只读），刚才的操作没有保存（数据库完好）。请换一个可以写的目录或去掉只读"
                "！");
    }
    return kDatabaseTrouble;
}

// Critical is used for a damaged database, a full disk and a read-only folder; Warning for the
// rest.
QMessageBox::Icon FailureKindIcon(FailureKind kind) {
    switch (kind) {
        case FailureKind::Refused:
        case FailureKind::NotFound:
        case FailureKind::Stale:
        case FailureKind::Conflict:
        case FailureKind::Database:
            return QMessageBox::Warning;
        case FailureKind::Damaged:
        case FailureKind::DiskFull:
        case FailureKind::ReadOnly:
            return QMessageBox::Critical;
    }
    return QMessageBox::Warning;
}

// Given own entries {Refused, -1} and {Refused, 3}, a Refused failure with code 3 takes the second
// even though it comes later, and one with code 5 takes the first. Among several -1 entries, the
// first one wins.
FailureText ChooseFailureText(const Failure& failure, const QVector<FailureText>& own) {
    const FailureText* chosen = nullptr;
    for (const FailureText& text : own) {
        if (text.kind != failure.kind) continue;
        if (text.code == failure.code) {
            chosen = &text;
            break;
        }
        if (text.code == -1 && !chosen) chosen = &text;
    }
    FailureText result =
        chosen ? *chosen
               : FailureText{failure.kind, -1, FailureKindText(failure.kind), FailureKindIcon(failure.kind)};
    // A text takes as many of the failure's values as it has places for (a kind's own words have none).
    static const QRegularExpression place(QStringLiteral("%[1-9]"));
    // Each arg() call fills the lowest-numbered placeholder left. The loop stops once no %1 to %9
    // remains, so extra values are ignored. A text with only %1 and two values uses the first
    // value only.
    for (const QVariant& value : failure.values) {
        if (!result.text.contains(place)) break;
        result.text = result.text.arg(value.toString());
    }
    return result;
}

void SayFailure(const AppContext& context, QWidget* parent, const QString& title, const QString& doing,
                const Failure& failure, const QVector<FailureText>& own) {
    // The log gets what was being done and the reason before the message box, which waits for the
    // operator, is shown.
    Log::Failed(doing, failure);
    const FailureText text = ChooseFailureText(failure, own);
    context.messages->show(parent, text.icon, title, text.text, QMessageBox::Ok, QMessageBox::Ok);
}
