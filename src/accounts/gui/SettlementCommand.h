#pragma once

#include <QVector>

class QWidget;
struct AppContext;
struct FailureText;

// 帐簿清算(&L): the owner's alone. Refuses 书店员工, asks before it starts, settles the books in one
// transaction (accounts/Settlement.h) and tells the amount, or that it failed and nothing changed (through
// SayFailure: the reason in the log). Every message goes through ctx.messages. True when the books were
// settled.
bool RunAccountSettlement(AppContext& ctx, QWidget* parent);

// The command's own texts for a failed settlement.
QVector<FailureText> SettlementFailureTexts();
