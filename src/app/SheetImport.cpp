#include "app/SheetImport.h"

// Being written: the header is settled, the bodies below are placeholders that import nothing.

QString FieldTitle(ImportField) {
    return {};
}

QList<ImportField> FieldsOf(ImportKind) {
    return {};
}

bool IsRequiredField(ImportField) {
    return false;
}

QMap<QString, QString> DefaultLevelWords() {
    return {};
}

QString ColumnTitle(const SheetTable&, bool, int) {
    return {};
}

ImportMapping GuessMapping(ImportKind kind, const SheetTable&, const Settings*) {
    ImportMapping mapping;
    mapping.kind = kind;
    return mapping;
}

void RememberMapping(Settings&, const ImportMapping&, const SheetTable&) {}

RowOutcome OutcomeOf(const PlannedRow&, const ImportChoices&) {
    return RowOutcome::Refuse;
}

QString RefusalText(const PlannedRow&, const ImportChoices&) {
    return {};
}

ImportSummary ImportPlan::preview(const ImportChoices&) const {
    return {};
}

Result<ImportPlan> PlanImport(Database&, const SheetTable&, const ImportMapping&, const QDate&) {
    return Failure::Of(FailureKind::Database, ImportCase::Statement, QStringLiteral("not written yet"));
}

Result<ImportSummary> WriteImport(Database&, const ImportPlan&, const ImportChoices&, const QString&,
                                  const QDateTime&, const ImportProgress&) {
    return Failure::Of(FailureKind::Database, ImportCase::Statement, QStringLiteral("not written yet"));
}

Result<int> SaveRefusedRows(const SheetTable&, const ImportPlan&, const ImportChoices&, const QString&) {
    return Failure::Of(FailureKind::Database, ImportCase::NotSaved, QStringLiteral("not written yet"));
}
