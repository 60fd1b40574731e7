/*
 * Names a list after its mode word and hands the export to a CsvExportRunner that the exporter
 * owns and whose progress signal it forwards. run turns away a closed list or empty source with a
 * message, and otherwise gives the runner a writer that, once it has a path, reads the mode's
 * columns and writes the source's rows with ListExport.
 */
#include "lists/gui/ListExporter.h"

#include <QDate>

#include "gui/AppContext.h"
#include "gui/CsvExportRunner.h"
#include "gui/MessageBoxes.h"
#include "lists/ListColumns.h"
#include "lists/ListExport.h"

using namespace Qt::StringLiterals;

namespace {

QString ListName(ListKind kind) {
    // Example: the word "图书" gives "图书列表", used both as the proposed file name's stem and as the
    // runner's titles.
    return ListModeWord(kind) + u"列表"_s;
}

}  // namespace

ListExporter::ListExporter(AppContext& context, QWidget* parent)
    : QObject(parent), m_context(context), m_parent(parent), m_runner(new CsvExportRunner(context, parent)) {
    // Reparented so that the exporter, not the widget, owns and deletes the runner.
    m_runner->setParent(this);
    connect(m_runner, &CsvExportRunner::progressed, this, &ListExporter::progressed);
}

QProgressDialog* ListExporter::progressDialog() const {
    return m_runner->progressDialog();
}

QString ListExporter::ProposedName(ListKind kind, const QDate& today) {
    return CsvExportRunner::ProposedName(ListName(kind), today);
}

Result<qint64> ListExporter::run(ListKind kind, const ListSource& source) {
    if (kind == ListKind::None || source.isEmpty()) {
        m_context.messages->information(m_parent, u"提示信息："_s,
                                        u"请先打开图书、会员或租借列表，再导出。"_s);
        // The message is already shown; the failure carries the same Cancelled case as an
        // operator's cancel.
        return Failure::Of(FailureKind::Refused, TableWriter::Case::Cancelled, u"no list is open"_s);
    }
    return m_runner->run(ListName(kind), ListName(kind),
                         [&](const QString& path, const TableWriter::Progress& progress) {
                             return ListExport::Write(*m_context.db, source,
                                                      ListColumns::Read(*m_context.db, kind), path, progress);
                         });
}
