// The main window's layout, keys and dragging.
#include "QtTestMain.h"
#include "desk/qt/Cp936.h"
#include "desk/qt/MainWindow.h"

#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <memory>

namespace {
// Gets a control's visible caption by its kind: button text, group box title or line edit
// contents. The two label kinds hold code-page bytes, which fromCp936 turns back into a QString.
// Any other widget, such as a picture box, gives an empty string, which is what the rows' ""
// expect.
QString labelText(const QWidget* control) {
    if (const auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) return frame->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (const auto* label = dynamic_cast<const TextLabel*>(control)) return fromCp936(label->text());
    if (const auto* link = dynamic_cast<const LinkLabel*>(control)) return fromCp936(link->text());
    return {};
}

// Sums the per-channel differences and ignores alpha, so the result runs from 0 to 765; for
// example, black against pure red gives 0 + 255 + 0 = 0 + 255 = 255.
int colourDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How far the drawn pixel nearest to the colour is from it (0: drawn exactly).
int nearestDrawnDistance(const QImage& image, QColor colour) {
    // Starts at 765, the largest possible distance. Measured against black, the result stays 765
    // only if every pixel is pure white or the image has no pixels.
    int nearest = 3 * 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nearest = std::min(nearest, colourDistance(image.pixelColor(x, y), colour));
    return nearest;
}

// Checks whether the widget's font has a glyph for this one character. The text-colour check in
// control() runs only when it does.
bool hasCJKFont(const QWidget& widget) { return widget.fontMetrics().inFont(QChar(0x53F7)); }
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private:
    // init() and cleanup() replace this window before and after every test function and every data
    // row. Focus, text and position set by one case therefore never reach the next.
    std::unique_ptr<MainWindow> window;

    // findChild searches recursively by object name, so it also finds the pictures nested inside
    // the frames. It returns null when no child matches.
    QWidget* control(const QString& name) { return window->findChild<QWidget*>(name); }
    // A failed QVERIFY here returns only from this helper. The failure is still recorded, but the
    // calling test goes on running.
    void showActive() {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

private slots:
    void init() { window = std::make_unique<MainWindow>(); }
    void cleanup() { window.reset(); }

    // The row tag is also the object name that control() looks up. Geometry is relative to the
    // parent named in the row.
    void control_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("textColour");  // invalid: the toolkit's own colours
        QTest::addColumn<bool>("tabStop");
        const QColor none;
        // The window itself has an empty object name, so rows with this parent name direct
        // children of the window.
        const QString top = QStringLiteral("");
        // Only the rows with a real colour go on to the pixel check; the others end at the early
        // return.
        QTest::newRow("qqNumberLabel") << top << QRect(8, 11, 44, 24) << "QQ号码：" << QColor(0, 0, 0) << false;
        QTest::newRow("qqNumberEdit") << top << QRect(56, 10, 96, 24) << "" << none << true;
        QTest::newRow("viewAvatarButton") << top << QRect(158, 10, 64, 24) << "查看" << none << true;
        QTest::newRow("groupNumberLabel") << top << QRect(8, 43, 44, 24) << "群号码：" << QColor(0, 0, 0) << false;
        QTest::newRow("groupNumberEdit") << top << QRect(56, 42, 96, 24) << "" << none << true;
        QTest::newRow("viewGroupIconButton") << top << QRect(158, 42, 64, 24) << "查看" << none << true;
        QTest::newRow("avatarFrame") << top << QRect(23, 74, 88, 80) << "QQ头像" << none << false;
        // Frame-relative: (23 + 8, 74 + 16) gives (31, 90) in window coordinates, which
        // stackingAndNesting checks.
        QTest::newRow("avatarPicture") << "avatarFrame" << QRect(8, 16, 72, 56) << "" << none << false;
        QTest::newRow("groupIconFrame") << top << QRect(119, 74, 88, 80) << "群图标" << none << false;
        QTest::newRow("groupIconPicture") << "groupIconFrame" << QRect(8, 16, 72, 56) << "" << none << false;
        QTest::newRow("saveAvatarButton") << top << QRect(26, 164, 80, 24) << "保存QQ头像" << none << true;
        QTest::newRow("saveGroupIconButton") << top << QRect(123, 164, 80, 24) << "保存群图标" << none << true;
        // Runs from x 4 to 225, ending one pixel inside the 227-wide window.
        QTest::newRow("clockLabel") << top << QRect(4, 194, 221, 16) << "现在时间：" << QColor(255, 0, 0) << false;
        QTest::newRow("makerLink") << top << QRect(0, 213, 114, 16) << "开发：Orvinta" << QColor(0, 0, 255) << false;
        QTest::newRow("versionLabel") << top << QRect(129, 213, 84, 16) << "版本号：Ver1.0" << QColor(0, 136, 255) << false;
    }
    void control() {
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QColor, textColour);
        QFETCH(bool, tabStop);
        // currentDataTag() is the row name, which by construction is the control's object name.
        QWidget* widget = control(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(widget);
        // Compares the parent's object name, so "" means the parent is the top window.
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(labelText(widget), text);
        // isVisibleTo judges visibility relative to the window, so it works before the window is
        // ever shown.
        QCOMPARE(widget->isVisibleTo(window.get()), true);
        QCOMPARE(widget->isEnabled(), true);
        // Only the TabFocus bit counts: edits and buttons must take focus from Tab, while labels
        // and frames must not.
        QCOMPARE(bool(widget->focusPolicy() & Qt::TabFocus), tabStop);
        if (!textColour.isValid()) return;
        // Drawn: white over the whole label, the text in its colour.
        showActive();
        // grab() paints the widget alone at its own size, so pixel (0, 0) is the label's top-left
        // corner.
        const QImage drawn = widget->grab().toImage();
        // White in two opposite corners shows the background fills the whole label rectangle.
        QCOMPARE(drawn.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(drawn.pixelColor(drawn.width() - 1, drawn.height() - 1), QColor(Qt::white));
        // The threshold lets anti-aliased text count. For a colour of (0, 136, 255), a drawn pixel
        // of (20, 150, 240) scores 20 + 14 + 15 = 49 and passes.
        if (hasCJKFont(*widget)) QVERIFY(nearestDrawnDistance(drawn, textColour) < 90);
    }

    void componentsThatShowNothing() {
        // Right after construction the clock has a period of 0 and is not running; starting it is
        // left to whoever creates the window.
        QCOMPARE(window->clockTimer.periodMs(), 0);
        QVERIFY(!window->clockTimer.isRunning());
        // The dialog settings hold code-page bytes, so they are compared after conversion;
        // defaultExtension is compared as plain bytes.
        QCOMPARE(fromCp936(window->avatarSaveDialog.fileName), QStringLiteral("QQ头像"));
        QCOMPARE(fromCp936(window->groupIconSaveDialog.fileName), QStringLiteral("群图标"));
        for (const SaveDialogSettings* dialog : {&window->avatarSaveDialog, &window->groupIconSaveDialog}) {
            QCOMPARE(fromCp936(dialog->filter), QStringLiteral("BMP图像文件(*.bmp)"));
            QCOMPARE(dialog->defaultExtension, std::string("bmp"));
        }
    }

    void window_settings() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Tavimor"));
        // Equal minimum and maximum fix the size at 227×239, which matches the missing maximize
        // hint.
        QCOMPARE(window->minimumSize(), QSize(227, 239));
        QCOMPARE(window->maximumSize(), QSize(227, 239));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
        // The window-type bits must be plain Qt::Window, not a dialog or tool type.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
        showActive();
        QCOMPARE(window->size(), QSize(227, 239));
        // Centring uses the primary screen's full geometry, not its available geometry.
        QCOMPARE(window->pos(), MainWindow::centredOrigin(QGuiApplication::primaryScreen()->geometry().size()));
        const QImage drawn = window->grab().toImage();
        // Each sample point lies outside every control's rectangle. For example, (113, 70) is
        // below the group-number row, which ends at y 67, and above the frames, which start at y
        // 74.
        for (const QPoint background : {QPoint(0, 0), QPoint(226, 238), QPoint(2, 236), QPoint(113, 70)})
            QCOMPARE(drawn.pixelColor(background), QColor(Qt::white));
    }

    // The expected values fit (screen − 234×264) / 2 with integer division cut toward zero. For
    // example, (1024 − 234) / 2 = 395, and (767 − 264) / 2 = 251.5 becomes 251.
    void centredOrigin_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(395, 252);
        QTest::newRow("1280x1024") << QSize(1280, 1024) << QPoint(523, 380);
        QTest::newRow("odd") << QSize(1366, 767) << QPoint(566, 251);
        // Here (201 − 234) / 2 = −16.5 becomes −16, and (101 − 264) / 2 = −81.5 becomes −81. The
        // origin is not clamped onto the screen.
        QTest::newRow("smaller than the window") << QSize(201, 101) << QPoint(-16, -81);
    }
    void centredOrigin() {
        QFETCH(QSize, screen);
        QFETCH(QPoint, origin);
        QCOMPARE(MainWindow::centredOrigin(screen), origin);
    }

    void stackingAndNesting() {
        QStringList backToFront;
        // children() lists widgets back to front. Non-widget children, such as the clock timer,
        // are filtered out by isWidgetType.
        for (QObject* child : window->children())
            if (child->isWidgetType()) backToFront << child->objectName();
        QCOMPARE(backToFront, QStringList({"viewAvatarButton", "qqNumberEdit", "qqNumberLabel",
                                           "viewGroupIconButton", "groupNumberEdit", "groupNumberLabel",
                                           "avatarFrame", "groupIconFrame", "saveAvatarButton",
                                           "saveGroupIconButton", "makerLink", "clockLabel", "versionLabel"}));
        // children() counts every QObject, so exactly one means the frame holds its picture and
        // nothing else, not even a layout.
        QCOMPARE(window->avatarFrame.children().count(), 1);
        QCOMPARE(window->groupIconFrame.children().count(), 1);
        // Frame origin plus picture offset: (23, 74) + (8, 16) gives (31, 90), and (119, 74) + (8,
        // 16) gives (127, 90).
        QCOMPARE(window->avatarPicture.mapTo(window.get(), QPoint(0, 0)), QPoint(31, 90));
        QCOMPARE(window->groupIconPicture.mapTo(window.get(), QPoint(0, 0)), QPoint(127, 90));
    }

    void focusCycle_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("visited");
        // Six stops, labels and frames skipped. Starting from viewAvatarButton, six presses come
        // back to it, and Shift+Tab walks the same cycle in reverse.
        QTest::newRow("Tab") << int(Qt::Key_Tab)
                             << QStringList({"qqNumberEdit", "viewGroupIconButton", "groupNumberEdit",
                                             "saveAvatarButton", "saveGroupIconButton", "viewAvatarButton"});
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab)
                                   << QStringList({"saveGroupIconButton", "saveAvatarButton", "groupNumberEdit",
                                                   "viewGroupIconButton", "qqNumberEdit", "viewAvatarButton"});
    }
    void focusCycle() {
        QFETCH(int, key);
        QFETCH(QStringList, visited);
        showActive();
        window->viewAvatarButton.setFocus();
        QStringList seen;
        for (int i = 0; i < visited.size(); ++i) {
            // Key_Backtab is sent together with Shift, as a real Shift+Tab press arrives.
            const Qt::KeyboardModifiers shift = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
            // Each press goes to whatever has focus now, so the window's own focus chain decides
            // every step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), shift);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, visited);
    }

    void keys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("closes");
        // Only a plain Esc closes, from a button or from either box. Enter and keypad Enter click
        // nothing, and Space clicks the focused button once.
        QTest::newRow("Esc on a button") << "viewAvatarButton" << int(Qt::Key_Escape) << 0 << 0 << true;
        QTest::newRow("Esc in a number box") << "qqNumberEdit" << int(Qt::Key_Escape) << 0 << 0 << true;
        QTest::newRow("Esc in the other box") << "groupNumberEdit" << int(Qt::Key_Escape) << 0 << 0 << true;
        QTest::newRow("Ctrl+Esc is not plain") << "viewAvatarButton" << int(Qt::Key_Escape) << int(Qt::ControlModifier) << 0 << false;
        QTest::newRow("Enter on a button") << "viewAvatarButton" << int(Qt::Key_Return) << 0 << 0 << false;
        QTest::newRow("keypad Enter") << "viewAvatarButton" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0 << false;
        QTest::newRow("Enter in a number box") << "qqNumberEdit" << int(Qt::Key_Return) << 0 << 0 << false;
        QTest::newRow("F1") << "viewAvatarButton" << int(Qt::Key_F1) << 0 << 0 << false;
        QTest::newRow("Space presses the button") << "viewAvatarButton" << int(Qt::Key_Space) << 0 << 1 << false;
    }
    void keys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        QFETCH(bool, closes);
        showActive();
        QWidget* focused = control(focus);
        focused->setFocus();
        // The spies are made after focus is set, so they count only what the key press causes.
        QSignalSpy clicked(&window->viewAvatarButton, &QPushButton::clicked);
        QSignalSpy closed(window.get(), &MainWindow::closeAccepted);
        QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(window->isVisible(), !closes);
        // Keys that do not close the window must also leave focus where it was.
        if (!closes) QCOMPARE(QApplication::focusWidget(), focused);
    }

    // Three close requests in a row, starting with Esc, must still give exactly one closeAccepted.
    void closeIsReportedOnce() {
        showActive();
        QSignalSpy closed(window.get(), &MainWindow::closeAccepted);
        QTest::keyClick(&window->qqNumberEdit, Qt::Key_Escape);
        window->windowHandle()->close();
        window->close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window->isVisible());
    }

    void focusComesBackAfterSwitchingWindows() {
        showActive();
        window->groupNumberEdit.setFocus();
        // A second top-level window, activated to take activation away from the main window.
        QWidget other;
        other.setGeometry(0, 0, 50, 50);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!window->groupNumberEdit.hasFocus());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Reactivation must give focus back to the box that held it, not to the first tab stop.
        QCOMPARE(QApplication::focusWidget(), &window->groupNumberEdit);
    }

    void dragging_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("moves");
        QTest::newRow("clock label") << "clockLabel" << true;
        QTest::newRow("number label") << "groupNumberLabel" << true;
        QTest::newRow("version label") << "versionLabel" << true;
        QTest::newRow("group box") << "avatarFrame" << true;
        QTest::newRow("picture box") << "groupIconPicture" << true;
        // An empty target means pressing at (2, 236), a background point also checked as white in
        // window_settings.
        QTest::newRow("background") << "" << true;
        QTest::newRow("number box") << "qqNumberEdit" << false;
        QTest::newRow("button") << "viewAvatarButton" << false;
        QTest::newRow("link") << "makerLink" << false;
    }
    void dragging() {
        QFETCH(QString, target);
        QFETCH(bool, moves);
        showActive();
        QWindow* handle = window->windowHandle();
        const QWidget* pressed = target.isEmpty() ? nullptr : control(target);
        // (3, 3) inside the control is mapped into window coordinates. For the nested
        // groupIconPicture this gives (127 + 3, 90 + 3) = (130, 93).
        const QPoint at = pressed ? pressed->mapTo(window.get(), QPoint(3, 3)) : QPoint(2, 236);
        const QPoint start = window->pos();
        const QPoint step(30, 20);
        // Events go to the QWindow handle with window-local positions, the way the window system
        // delivers them.
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseMove(handle, at + step);
        const QPoint moved = window->pos();
        // Released where the pointer is, in the window's coordinates after the move.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at + step - (moved - start));
        QCOMPARE(moved, moves ? start + step : start);
        // After the release the window stays where it is.
        QTest::mouseMove(handle, at);
        QCOMPARE(window->pos(), moved);
    }

    void emptyLabelShowsOnlyItsBackground() {
        showActive();
        window->clockLabel.setText("");
        const QImage drawn = window->clockLabel.grab().toImage();
        // A distance of 765 from black means every pixel is pure white, so no text or border is
        // drawn.
        QCOMPARE(nearestDrawnDistance(drawn, QColor(Qt::black)), 3 * 255);
    }

    void longClockTextIsCutAtTheLabelsEdge() {
        showActive();
        // 200 characters are far wider than the label's 221 pixels.
        const std::string longText(200, '8');
        window->clockLabel.setText(longText);
        // The label keeps its geometry instead of growing to fit the text.
        QCOMPARE(window->clockLabel.geometry(), QRect(4, 194, 221, 16));
        // The stored text is kept whole; only the drawing is cut off.
        QCOMPARE(window->clockLabel.text(), longText);
        // One line over the full width: the label's right end is written on, not elided.
        const QImage drawn = window->clockLabel.grab().toImage();
        bool inkNearRightEdge = false;
        // Scans the last 12 columns. A pixel differing from white by more than 200 counts as ink.
        for (int x = drawn.width() - 12; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                inkNearRightEdge |= colourDistance(drawn.pixelColor(x, y), Qt::white) > 200;
        QVERIFY(inkNearRightEdge);
    }
};

TAVIMOR_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
