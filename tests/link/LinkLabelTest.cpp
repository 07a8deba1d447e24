// The link label on the real window with a recording shell: its colours in each state,
// the mouse capture while hovering, the press (not the release) opening the address,
// double clicks, and the page opened once per close of the running program but not at
// the end of the session.
#include "RecordingShell.h"
#include "desk/qt/Program.h"
#include "tests/window/QtTestMain.h"
#include "tests/window/WhenShown.h"
#include "desk/qt/MainWindow.h"

#include <QCloseEvent>
#include <QWindow>

#include <functional>
#include <memory>

namespace {
const std::vector<std::string> pageOnce{"https://orvinta.example/"};

int colourDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// The colour of the text: the drawn pixel farthest from the white background.
QColor inkColour(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    QColor ink = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (colourDistance(image.pixelColor(x, y), Qt::white) > colourDistance(ink, Qt::white))
                ink = image.pixelColor(x, y);
    return ink;
}

// Empty when the text is drawn in the colour, else what is wrong.
QString drawnIn(QWidget& widget, QColor expected) {
    const QColor ink = inkColour(widget);
    for (QColor other :
         {LinkLabel::normalColour(), LinkLabel::hoverColour(), LinkLabel::visitedColour()})
        if (other != expected && colourDistance(ink, other) <= colourDistance(ink, expected))
            return QStringLiteral("text drawn in %1, expected %2").arg(ink.name(), expected.name());
    if (colourDistance(ink, expected) > 60)
        return QStringLiteral("text drawn in %1, expected %2").arg(ink.name(), expected.name());
    return {};
}

#define CHECK_DRAWN_IN(widget, colour)                                                             \
    do {                                                                                           \
        const QString wrong_ = drawnIn(widget, colour);                                            \
        QVERIFY2(wrong_.isEmpty(), qPrintable(wrong_));                                            \
    } while (false)

} // namespace

class LinkLabelTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindow> window;
    RecordingShell shell;

    LinkLabel& link() { return window->makerLink; }
    QWindow* screenWindow() { return window->windowHandle(); }
    // A point of the link, or one beside it, in the window's coordinates.
    QPoint onLink() { return link().geometry().center(); }
    QPoint offLink() { return link().geometry().topRight() + QPoint(30, -20); }
    void moveTo(QPoint at) { QTest::mouseMove(screenWindow(), at); }

private slots:
    void init() {
        shell = RecordingShell{};
        window = std::make_unique<MainWindow>();
        link().setShell(&shell);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Start with the pointer away from the link.
        moveTo(QPoint(5, 5));
    }
    void cleanup() { window.reset(); }

    void settings() {
        QCOMPARE(link().focusPolicy(), Qt::NoFocus);
        QCOMPARE(link().cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link().settings().kind, LinkKind::WebPage);
        QCOMPARE(link().settings().webAddress, std::string("https://orvinta.example/"));
        QVERIFY(!link().isHovering());
        QVERIFY(!link().isVisited());
        CHECK_DRAWN_IN(link(), LinkLabel::normalColour());
    }

    void hoverTakesTheCaptureAndLeavingGivesItBack() {
        moveTo(onLink());
        QVERIFY(link().isHovering());
        QCOMPARE(QWidget::mouseGrabber(), &link());
        CHECK_DRAWN_IN(link(), LinkLabel::hoverColour());
        // Held by the capture, the link hears of the pointer outside it.
        moveTo(offLink());
        QVERIFY(!link().isHovering());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        CHECK_DRAWN_IN(link(), LinkLabel::normalColour());
        QVERIFY(shell.opened.empty());
    }

    void aSuccessfulPressLeavesItVisited() {
        moveTo(onLink());
        QTest::mousePress(screenWindow(), Qt::LeftButton, {}, onLink());
        QCOMPARE(shell.opened, pageOnce);
        QVERIFY(link().isVisited());
        CHECK_DRAWN_IN(link(), LinkLabel::hoverColour()); // still under the pointer
        QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, onLink());
        moveTo(offLink());
        CHECK_DRAWN_IN(link(), LinkLabel::visitedColour());
        // A failed press clears it: back to the normal colour.
        shell.opens = false;
        moveTo(onLink());
        QTest::mouseClick(screenWindow(), Qt::LeftButton, {}, onLink());
        QVERIFY(!link().isVisited());
        QCOMPARE(shell.registryReads, 1);
        moveTo(offLink());
        CHECK_DRAWN_IN(link(), LinkLabel::normalColour());
    }

    void thePressOpensNotTheRelease() {
        moveTo(onLink());
        QTest::mousePress(screenWindow(), Qt::LeftButton, {}, onLink());
        QCOMPARE(shell.opened, pageOnce);
        QTest::mouseRelease(screenWindow(), Qt::LeftButton, {}, onLink());
        QCOMPARE(shell.opened, pageOnce);
        // The window was not dragged by the press.
        QCOMPARE(QWidget::mouseGrabber(), &link());
    }

    void aDoubleClickOpensOnce() {
        moveTo(onLink());
        QTest::mouseDClick(screenWindow(), Qt::LeftButton, {}, onLink());
        QCOMPARE(shell.opened, pageOnce);
    }

    void otherButtonsAndKeysOpenNothing() {
        moveTo(onLink());
        QTest::mouseClick(screenWindow(), Qt::RightButton, {}, onLink());
        QTest::mouseClick(screenWindow(), Qt::MiddleButton, {}, onLink());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTest::keyClick(window.get(), Qt::Key_Space);
        QVERIFY(shell.opened.empty());
        QVERIFY(!link().isVisited());
    }

    void withoutAShellNothingOpens() {
        link().setShell(nullptr);
        moveTo(onLink());
        QTest::mouseClick(screenWindow(), Qt::LeftButton, {}, onLink());
        QVERIFY(!link().isVisited());
    }

    void closingOpensThePageOnce_data() {
        QTest::addColumn<std::function<void(MainWindow&)>>("closeIt");
        QTest::addColumn<int>("clicksFirst");
        using Close = std::function<void(MainWindow&)>;
        QTest::newRow("Esc") << Close([](MainWindow& w) {
            QTest::keyClick(&w.qqNumberEdit, Qt::Key_Escape);
        }) << 0;
        QTest::newRow("close box") << Close([](MainWindow& w) { w.windowHandle()->close(); }) << 0;
        // Alt+F4 is the window manager's: it reaches the window as a close request.
        QTest::newRow("Alt+F4") << Close([](MainWindow& w) {
            QCloseEvent request;
            QGuiApplication::sendEvent(w.windowHandle(), &request);
        }) << 0;
        QTest::newRow("Esc after a click opened it")
            << Close([](MainWindow& w) { QTest::keyClick(&w.viewAvatarButton, Qt::Key_Escape); })
            << 1;
        QTest::newRow("several close requests") << Close([](MainWindow& w) {
            QTest::keyClick(&w.qqNumberEdit, Qt::Key_Escape);
            w.windowHandle()->close();
            w.close();
        }) << 0;
    }
    void closingOpensThePageOnce() {
        QFETCH(std::function<void(MainWindow&)>, closeIt);
        QFETCH(int, clicksFirst);
        window.reset();
        RecordingShell programShell;
        ProgramSeams seams = programSeams();
        seams.linkShell = &programShell;
        Program program(seams);
        whenShown(program, [&](MainWindow& w) {
            for (int i = 0; i < clicksFirst; ++i) {
                const QPoint at = w.makerLink.geometry().center();
                QTest::mouseMove(w.windowHandle(), at);
                QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
            }
            QCOMPARE(programShell.opened.size(), std::size_t(clicksFirst));
            closeIt(w);
        });
        QCOMPARE(program.run(), 0);
        QVERIFY(program.window() == nullptr);
        QCOMPARE(programShell.opened, std::vector<std::string>(clicksFirst + 1, pageOnce.front()));
    }

    void theEndOfTheSessionOpensNothing() {
        window.reset();
        RecordingShell programShell;
        ProgramSeams seams = programSeams();
        seams.linkShell = &programShell;
        Program program(seams);
        whenShown(program, [](MainWindow&) {
            // What the session manager does once the session is over: ask the
            // application to quit.
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        });
        QCOMPARE(program.run(), 0);
        QVERIFY(programShell.opened.empty());
        // The window was left alone: it is still there, not destroyed.
        QVERIFY(program.window() != nullptr);
        QVERIFY(program.window()->isVisible());
    }
};

TAVIMOR_QTEST_MAIN(LinkLabelTest)
#include "LinkLabelTest.moc"
