// A lookup that waits on a silent server (the classic host answers nothing, so the
// download waits out its 5 s receive time-out), with the real program offscreen: the
// window goes on painting, so the group icon's GIF keeps changing on the screen, while
// no tick, click or key reaches a handler. Input made meanwhile waits and is handled
// after the lookup; one tick follows it. Everything is told apart by the order of
// events, never by how long they took.
#include "QtTestMain.h"
#include "desk/qt/Program.h"
#include "lookup/PictureService.h"
#include "standin/StandinServer.h"
#include "tests/fixtures/GifWriter.h"

#include <QBackingStore>
#include <QTimer>
#include <qpa/qplatformbackingstore.h>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

namespace {

// Two solid frames, red and blue, 50 ms each, for ever.
ByteBlock blinkingGif() {
    GifSpec spec;
    spec.width = 8;
    spec.height = 8;
    spec.globalColours = {{255, 0, 0}, {0, 0, 255}};
    for (const std::uint8_t index : {std::uint8_t{0}, std::uint8_t{1}}) {
        GifFrameSpec frame;
        frame.width = 8;
        frame.height = 8;
        frame.indices.assign(64, index);
        frame.delay = 5;
        spec.frames.push_back(frame);
    }
    return writeGif(spec);
}

// What happened, in order: handler entries, and what a watcher saw on the screen.
struct EventLog {
    QStringList entries;
    bool lookupRunning = false;

    qsizetype indexOf(const QString& entry, qsizetype from = 0) const {
        return entries.indexOf(entry, from);
    }
    QStringList between(qsizetype first, qsizetype last) const {
        return entries.mid(first + 1, last - first - 1);
    }
};

// Looks at the window as a person would, every 10 ms: the group icon box's pixels as
// the window last painted them (the backing store, no repaint forced) and the clock
// line. While the lookup runs it clicks the other view button and presses Space (on
// that button, which the press gives the focus), as window-system input: queued, not
// sent straight to the widget.
class ScreenWatcher {
public:
    ScreenWatcher(MainWindow& shown, EventLog& events) : window(shown), log(events) {
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
        timer.start(10);
    }

private:
    void look() {
        QImage screen = window.backingStore()->handle()->toImage();
        const QRect box(window.groupIconPicture.mapTo(&window, QPoint(0, 0)),
                        window.groupIconPicture.size());
        const QImage boxPixels = screen.copy(box);
        if (!lastBox.isNull() && boxPixels != lastBox) log.entries << "frame";
        lastBox = boxPixels;
        const std::string clockLine = window.clockLabel.text();
        if (!lastClockLine.empty() && clockLine != lastClockLine) log.entries << "clock line";
        lastClockLine = clockLine;
        if (log.lookupRunning && !inputMade) makeInput();
    }

    void makeInput() {
        inputMade = true;
        QWindow* native = window.windowHandle();
        const QPointF at = window.viewGroupIconButton.geometry().center();
        const QPointF global = window.mapToGlobal(at.toPoint());
        using Queue = QWindowSystemInterface::AsynchronousDelivery;
        QWindowSystemInterface::handleMouseEvent<Queue>(native, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Queue>(native, at, global, Qt::NoButton,
                                                        Qt::LeftButton, QEvent::MouseButtonRelease);
        QWindowSystemInterface::handleKeyEvent<Queue>(native, QEvent::KeyPress, Qt::Key_Space,
                                                      Qt::NoModifier, QStringLiteral(" "));
        QWindowSystemInterface::handleKeyEvent<Queue>(native, QEvent::KeyRelease, Qt::Key_Space,
                                                      Qt::NoModifier, QStringLiteral(" "));
        log.entries << "input made";
    }

    MainWindow& window;
    EventLog& log;
    QTimer timer;
    QImage lastBox;
    std::string lastClockLine;
    bool inputMade = false;
};

} // namespace

class BlockingLookupTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        server = std::make_unique<standin::StandinServer>();
        QVERIFY2(server->start(), server->lastError().c_str());
        server->setMisbehaviour(standin::Service::Classic, standin::Misbehaviour::Silent);
        for (const char* name : {"no_proxy", "NO_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        // Without certificates the stand-in refuses the tunnel to the current service
        // at once: the lookup's wait is the classic host's silence.
        qputenv("http_proxy", QByteArray::fromStdString(server->proxyAddress()));
        qputenv("https_proxy", QByteArray::fromStdString(server->proxyAddress()));
        usePictureService(PictureService::Both);
    }

    void cleanup() {
        program.reset();
        server.reset();
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
    }

    void theWindowPaintsButTakesNothingWhileALookupWaits() {
        EventLog log;
        ProgramSeams seams = programSeams();
        seams.makeEventTable = [&log, real = seams.makeEventTable](MainWindow& window) {
            EventTable table = real(window);
            table.onWindowDestroying = [] {};
            table.onClockTick = [&log, tick = table.onClockTick] {
                log.entries << "tick";
                tick();
            };
            table.onViewAvatarClicked = [&log, view = table.onViewAvatarClicked] {
                log.entries << "lookup begins";
                log.lookupRunning = true;
                view();
                log.lookupRunning = false;
                log.entries << "lookup ends";
            };
            table.onViewGroupIconClicked = [&log] { log.entries << "view group icon"; };
            return table;
        };
        program = std::make_unique<Program>(seams);
        QVERIFY(program->loadMainWindow());
        MainWindow& window = *program->window();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.groupIconPicture.setPicture(blinkingGif());
        window.qqNumberEdit.setText(QStringLiteral("7"));
        window.clockTimer.setPeriodMs(20);
        ScreenWatcher watcher(window, log);
        // Ticks are delivered and the GIF plays before the lookup.
        QTRY_VERIFY(log.entries.count("tick") >= 2 && log.entries.count("frame") >= 2);

        // The handler returns only when the lookup has ended.
        QTest::mouseClick(&window.viewAvatarButton, Qt::LeftButton);

        const qsizetype begins = log.indexOf("lookup begins");
        const qsizetype ends = log.indexOf("lookup ends");
        QVERIFY(begins >= 0 && ends > begins);
        const QStringList during = log.between(begins, ends);
        QVERIFY2(during.count("frame") >= 3, qPrintable(during.join(' ')));
        QVERIFY2(during.contains("input made"), qPrintable(during.join(' ')));
        for (const char* held : {"tick", "clock line", "view group icon", "lookup begins"})
            QVERIFY2(!during.contains(held), qPrintable(during.join(' ')));
        const auto requests = server->requests();
        QVERIFY(!requests.empty());
        QVERIFY(requests[0].target.ends_with("type=1&me=271828182&uin=7"));

        // Afterwards the click and the key come through, and the ticks go on.
        QTRY_COMPARE(log.entries.count("view group icon"), 2);
        QVERIFY(log.indexOf("view group icon") > ends);
        QTRY_VERIFY(log.indexOf("tick", ends) > ends);
        QCOMPARE(log.entries.count("lookup begins"), 1);
    }

private:
    std::unique_ptr<standin::StandinServer> server;
    std::unique_ptr<Program> program;
};

TAVIMOR_QTEST_MAIN(BlockingLookupTest)
#include "BlockingLookupTest.moc"
