// The message box: code page 936 texts reach the box as Chinese, with one OK button,
// no icon, no owner, and the whole program blocked while it is up.
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheTextsWithOkOnlyAndWaits() {
        QString text, title;
        int buttons = -1;
        QMessageBox::Icon icon = QMessageBox::Critical;
        Qt::WindowModality modality = Qt::NonModal;
        bool hadOwner = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            text = box->text();
            title = box->windowTitle();
            buttons = static_cast<int>(box->buttons().size());
            icon = box->icon();
            modality = box->windowModality();
            hadOwner = box->parentWidget() != nullptr;
            box->button(QMessageBox::Ok)->click();
        });
        // 请输入QQ号码！ and 提醒 in code page 936
        showMessageBox("\xC7\xEB\xCA\xE4\xC8\xEBQQ\xBA\xC5\xC2\xEB\xA3\xA1", "\xCC\xE1\xD0\xD1", 0x2000);
        QCOMPARE(text, QString::fromUtf8("请输入QQ号码！"));
        QCOMPARE(title, QString::fromUtf8("提醒"));
        QCOMPARE(buttons, 1);
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(modality, Qt::ApplicationModal);
        QVERIFY(!hadOwner);
    }
};

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    MessageBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MessageBoxTest.moc"
