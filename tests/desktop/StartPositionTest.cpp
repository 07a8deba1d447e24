// The window's outer frame starts centred on the whole primary screen, wherever that
// screen lies on the desktop: the screen's own origin plus half the room left over,
// the halves rounded toward zero.
#include "tests/window/QtTestMain.h"
#include "desk/qt/MainWindow.h"

class StartPositionTest : public QObject {
    Q_OBJECT
private slots:
    void centredOnTheScreenItself_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("1024x768 at 0,0") << QRect(0, 0, 1024, 768) << QPoint(395, 252);
        QTest::newRow("1280x1024 at 0,0") << QRect(0, 0, 1280, 1024) << QPoint(523, 380);
        QTest::newRow("right of another screen") << QRect(1920, 0, 1024, 768) << QPoint(2315, 252);
        QTest::newRow("below and left of another")
            << QRect(-1280, 1080, 1280, 1024) << QPoint(-757, 1460);
        QTest::newRow("odd sizes round toward zero")
            << QRect(10, 20, 1025, 769) << QPoint(406, 272);
        QTest::newRow("smaller than the window") << QRect(100, 100, 200, 200) << QPoint(84, 68);
    }
    void centredOnTheScreenItself() {
        QFETCH(QRect, screen);
        QFETCH(QPoint, origin);
        QCOMPARE(MainWindow::centredOrigin(screen), origin);
    }

    // The window built on the offscreen platform starts where the rule puts it on the
    // primary screen's geometry (position and size). The test runs a second time on a
    // screen placed at 1920, 0 (TAVIMOR_EXPECTED_ORIGIN tells where the window goes).
    void theWindowStartsThere() {
        MainWindow window;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(window.pos(), MainWindow::centredOrigin(screen));
        const QStringList expected =
            qEnvironmentVariable("TAVIMOR_EXPECTED_ORIGIN").split(QLatin1Char(','));
        if (expected.size() == 2)
            QCOMPARE(window.pos(), QPoint(expected[0].toInt(), expected[1].toInt()));
    }
};

TAVIMOR_QTEST_MAIN(StartPositionTest)
#include "StartPositionTest.moc"
