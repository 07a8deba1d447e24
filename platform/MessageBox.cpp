#include "platform/MessageBox.h"

#include "platform/Cp936.h"

#include <QMessageBox>

void showMessageBox(const std::string& textCp936, const std::string& titleCp936, unsigned) {
    // No owner window; application modal is how Qt blocks every top-level window of
    // the program, as a task-modal box does.
    QMessageBox box(QMessageBox::NoIcon, fromCp936(titleCp936), fromCp936(textCp936),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
