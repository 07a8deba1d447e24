#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QStringDecoder>

namespace {

// Code page 936 bytes as a Qt string (GB18030 is its superset).
QString fromCodePage936(const std::string& bytes) {
    QStringDecoder decoder("GB18030");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

void showMessageBox(const std::string& textCp936, const std::string& titleCp936, unsigned) {
    // No owner window; application modal is how Qt blocks every top-level window of
    // the program, as a task-modal box does.
    QMessageBox box(QMessageBox::NoIcon, fromCodePage936(titleCp936), fromCodePage936(textCp936),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    // Some styles give dialog buttons standard icons: the box's one button has none.
    for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
    box.exec();
}
