/*
 * Runs each dialog modally with exec and returns its result.
 */
#include "gui/ModalRunner.h"

#include <QDialog>

int ExecModalRunner::run(QDialog* dialog) {
    return dialog->exec();
}
