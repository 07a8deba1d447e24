/*
 * Shows the load failure text in a modal critical message box that has no parent window.
 */
#include "desk/qt/LoadFailureBox.h"

#include "desk/qt/Cp936.h"
#include "ui/Texts.h"

#include <QMessageBox>

void showLoadFailureBox() {
    QMessageBox::critical(nullptr, QLatin1String(texts::windowTitle), fromCp936(texts::loadFailure));
}
