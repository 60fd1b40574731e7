#include "accounts/gui/SettlementCommand.h"

#include "accounts/Settlement.h"
#include "data/Clock.h"
#include "data/Numbers.h"
#include "data/Words.h"
#include "gui/AppContext.h"
#include "gui/FailureMessages.h"
#include "gui/MessageBoxes.h"

QVector<FailureText> SettlementFailureTexts() {
    // A statement the database refused: the old words. A full disk, a read-only file, a busy or damaged
    // file say what they are (the program's words for them); nothing was changed either way.
    return {FailureText{FailureKind::Database, -1,
                        QStringLiteral("帐簿清算时出错！可能是数据库出问题，请退出重来！"),
                        QMessageBox::Warning}};
}

bool RunAccountSettlement(AppContext& ctx, QWidget* parent) {
    const QString title = QStringLiteral("提示信息：");
    if (ctx.currentOperator == Words::Employee) {
        ctx.messages->warning(parent, title, QStringLiteral("您无权对系统进行设置！"));
        return false;
    }
    if (!ctx.messages->askYesNo(parent, QMessageBox::Warning, title,
                                QStringLiteral("帐簿结算将清除所有今天以前帐已结清的租借记录？是否继续？")))
        return false;
    const Result<AccountSettlement> settled = SettleAccounts(*ctx.db, ctx.clock->now(), ctx.currentOperator);
    if (!settled.ok()) {
        SayFailure(ctx, parent, title, QStringLiteral("帐簿清算"), settled.failure(),
                   SettlementFailureTexts());
        return false;
    }
    ctx.messages->warning(parent, title,
                          QStringLiteral("恭喜！恭喜！这次您又赚了 ") + PlainNumberText(settled->amount) +
                              QStringLiteral("元钱"));
    return true;
}
