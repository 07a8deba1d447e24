// The message box is OK only with no icon anywhere: not on the box, not on its window,
// and not on its button, also under a style that gives dialog buttons standard icons.
#include "platform/MessageBox.h"
#include "tests/window/QtTestMain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTimer>
#include <functional>

namespace {

// A style like those of some desktops: dialog buttons carry standard icons.
class ButtonsWithIcons : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

struct Seen {
    bool shown = false;
    int buttons = 0;
    bool buttonHasIcon = true;
    QString buttonText;
    QMessageBox::Icon icon = QMessageBox::Critical;
    bool pixmap = true;
    bool windowIcon = true;
};

// Shows the box and looks at it from inside its own loop, then presses its button.
Seen showAndLook() {
    Seen seen;
    std::function<void()> look = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(10, look);
            return;
        }
        seen.shown = true;
        const QList<QAbstractButton*> buttons = box->buttons();
        seen.buttons = static_cast<int>(buttons.size());
        seen.buttonHasIcon = !buttons.isEmpty() && !buttons.front()->icon().isNull();
        seen.buttonText =
            buttons.isEmpty() ? QString() : buttons.front()->text().remove(QLatin1Char('&'));
        seen.icon = box->icon();
        seen.pixmap = !box->iconPixmap().isNull();
        seen.windowIcon = !box->windowIcon().isNull();
        if (!buttons.isEmpty())
            buttons.front()->click();
    };
    QTimer::singleShot(0, look);
    showMessageBox("\xC7\xEB\xCA\xE4\xC8\xEBQQ\xBA\xC5\xC2\xEB\xA3\xA1", "\xCC\xE1\xD0\xD1",
                   0x2000);
    return seen;
}

} // namespace

class MessageBoxLookTest : public QObject {
    Q_OBJECT
private slots:
    void okOnlyAndNoIconUnderEitherStyle_data() {
        QTest::addColumn<bool>("iconStyle");
        QTest::newRow("the platform's style") << false;
        QTest::newRow("buttons with icons") << true;
    }
    void okOnlyAndNoIconUnderEitherStyle() {
        QFETCH(bool, iconStyle);
        if (iconStyle)
            QApplication::setStyle(new ButtonsWithIcons);
        const Seen seen = showAndLook();
        QVERIFY(seen.shown);
        QCOMPARE(seen.buttons, 1);
        QCOMPARE(seen.buttonText, QStringLiteral("OK"));
        QCOMPARE(seen.buttonHasIcon, false);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(seen.pixmap, false);
        QCOMPARE(seen.windowIcon, false);
    }
};

TAVIMOR_QTEST_MAIN(MessageBoxLookTest)
#include "MessageBoxLookTest.moc"
