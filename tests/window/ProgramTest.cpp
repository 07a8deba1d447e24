// Start-up order, event delivery and shut-down, driven in-process.
#include "QtTestMain.h"
#include "WhenShown.h"
#include "app/Handlers.h"
#include "desk/qt/Program.h"

#include <QTimer>

#include <functional>

namespace {
// A table of recorders: each event appends its name to the log, with what the test
// wants to know at that moment.
struct Recorder {
    // Event names in the order the handlers ran.
    QStringList log;
    // Set after the Program is built, so the destroying handler can check program->window().
    Program* program = nullptr;
    // The defaults are the opposite of what the tests expect, so a handler that never ran fails
    // the checks.
    bool visibleAtCreated = true;
    bool windowAliveAtDestroying = false;
    bool visibleAtDestroying = true;
    // Applied to the clock in the created handler. With 0, the clock stays stopped.
    int tickPeriod = 0;

    EventTable table(MainWindow& window) {
        // Builds a handler that appends a fixed name; the name points to a string literal, so it
        // outlives the handler.
        const auto record = [this](const char* name) { return [this, name] { log << name; }; };
        return EventTable{
            .onWindowCreated =
                [this, &window] {
                    log << "created";
                    visibleAtCreated = window.isVisible();
                    window.clockTimer.setPeriodMs(tickPeriod);
                },
            .onWindowDestroying =
                [this, &window] {
                    log << "destroying";
                    // The window still counts as alive only if the program still points at it and
                    // its children are still attached.
                    windowAliveAtDestroying = program->window() == &window &&
                                              window.qqNumberEdit.parentWidget() == &window;
                    visibleAtDestroying = window.isVisible();
                },
            .onClockTick = record("tick"),
            .onViewAvatarClicked = record("viewAvatar"),
            .onViewGroupIconClicked = record("viewGroupIcon"),
            .onSaveAvatarClicked = record("saveAvatar"),
            .onSaveGroupIconClicked = record("saveGroupIcon"),
        };
    }

    ProgramSeams seams() {
        // Starts from the default seams and replaces only the event table and the load-failure
        // report.
        ProgramSeams result = programSeams();
        result.makeEventTable = [this](MainWindow& window) { return table(window); };
        // QFAIL inside this lambda returns only from the lambda, though the failure is still
        // recorded.
        result.reportLoadFailure = [] { QFAIL("the window should load"); };
        return result;
    }
};

int ticksIn(const QStringList& log) { return int(log.count(QStringLiteral("tick"))); }
}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void nothingIsDeliveredWhileTheWindowIsBuilt() {
        Recorder recorder;
        ProgramSeams seams = recorder.seams();
        // Two clicks and a 1 ms clock running for 20 ms, all during building, must leave only
        // "created" in the log.
        seams.createWindow = [](MainWindow& window) {
            // Clicks and ticks while the window is being built reach no handler.
            window.viewAvatarButton.click();
            window.saveGroupIconButton.click();
            window.clockTimer.setPeriodMs(1);
            QTest::qWait(20);
            window.clockTimer.setPeriodMs(0);
            // The native window's creation result becomes the success flag for loading.
            return window.createNativeWindow();
        };
        Program program(seams);
        recorder.program = &program;
        QVERIFY(program.loadMainWindow());
        QCOMPARE(recorder.log, QStringList({"created"}));
        QCOMPARE(program.eventsSuppressed(), 0);
        program.window()->close();
        QCOMPARE(program.runMessageLoop(), 0);
    }

    void createdRunsHiddenThenTheWindowIsShownWithItsFocus() {
        Recorder recorder;
        Program program(recorder.seams());
        recorder.program = &program;
        QVERIFY(program.loadMainWindow());
        // The created handler runs while the window is still hidden; after loading, the window is
        // shown, active and focused on viewAvatarButton.
        QCOMPARE(recorder.visibleAtCreated, false);
        MainWindow* window = program.window();
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(QApplication::focusWidget(), &window->viewAvatarButton);
        // Space on the focused button is a click of it.
        QTest::keyClick(&window->viewAvatarButton, Qt::Key_Space);
        QCOMPARE(recorder.log, QStringList({"created", "viewAvatar"}));
        window->close();
        QCOMPARE(program.runMessageLoop(), 0);
    }

    void eachButtonReachesItsHandler() {
        Recorder recorder;
        Program program(recorder.seams());
        recorder.program = &program;
        whenShown(program, [](MainWindow& window) {
            // The buttons are clicked in order, and the log must show each handler once in that
            // order, with destroying last.
            for (QPushButton* button : {&window.viewAvatarButton, &window.viewGroupIconButton,
                                        &window.saveAvatarButton, &window.saveGroupIconButton})
                QTest::mouseClick(button, Qt::LeftButton);
            window.close();
        });
        QCOMPARE(program.run(), 0);
        QCOMPARE(recorder.log, QStringList({"created", "viewAvatar", "viewGroupIcon", "saveAvatar",
                                            "saveGroupIcon", "destroying"}));
    }

    void closing_data() {
        QTest::addColumn<std::function<void(MainWindow&)>>("closeIt");
        using Close = std::function<void(MainWindow&)>;
        // Every close path must give exactly one destroying, as the last entry.
        QTest::newRow("close box or Alt+F4 (the window system's close)")
            << Close([](MainWindow& w) { w.windowHandle()->close(); });
        QTest::newRow("close()") << Close([](MainWindow& w) { w.close(); });
        QTest::newRow("Esc on a button") << Close([](MainWindow& w) { QTest::keyClick(&w.viewAvatarButton, Qt::Key_Escape); });
        QTest::newRow("Esc in a number box") << Close([](MainWindow& w) {
            w.groupNumberEdit.setFocus();
            QTest::keyClick(&w.groupNumberEdit, Qt::Key_Escape);
        });
        QTest::newRow("several requests") << Close([](MainWindow& w) {
            QTest::keyClick(&w.qqNumberEdit, Qt::Key_Escape);
            w.close();
            w.windowHandle()->close();
        });
    }
    void closing() {
        QFETCH(std::function<void(MainWindow&)>, closeIt);
        Recorder recorder;
        // A 5 ms clock and a 30 ms wait make sure some ticks are logged before the close.
        recorder.tickPeriod = 5;
        Program program(recorder.seams());
        recorder.program = &program;
        whenShown(program, [closeIt](MainWindow& window) {
            QTest::qWait(30);  // a few ticks first
            closeIt(window);
        });
        QCOMPARE(program.run(), 0);
        QCOMPARE(recorder.log.count(QStringLiteral("destroying")), 1);
        QCOMPARE(recorder.log.last(), QStringLiteral("destroying"));
        QVERIFY(recorder.windowAliveAtDestroying);
        // The window is already hidden when the destroying handler runs.
        QCOMPARE(recorder.visibleAtDestroying, false);
        QVERIFY(ticksIn(recorder.log) > 0);
        // After shutdown the program no longer points at a window.
        QVERIFY(program.window() == nullptr);
        // The clock timer went with the window: no tick follows.
        const int ticks = ticksIn(recorder.log);
        QTest::qWait(30);
        QCOMPARE(ticksIn(recorder.log), ticks);
    }

    void windowThatCannotBeCreatedEndsWithMinusOne() {
        Recorder recorder;
        ProgramSeams seams = recorder.seams();
        int reported = 0;
        // Failed creation makes run() return −1 and report the failure once. No handler runs, not
        // even created.
        seams.createWindow = [](MainWindow&) { return false; };
        seams.reportLoadFailure = [&reported] { ++reported; };
        Program program(seams);
        QCOMPARE(program.run(), -1);
        QCOMPARE(reported, 1);
        QVERIFY(recorder.log.isEmpty());
        QVERIFY(program.window() == nullptr);
    }

    void programTableStartsTheClock() {
        ProgramSeams seams = programSeams();
        int destroying = 0;
        seams.makeEventTable = [&destroying](MainWindow& window) {
            EventTable table = programEventTable(window);
            table.onWindowDestroying = [&destroying] { ++destroying; };  // opens no browser here
            return table;
        };
        Program program(seams);
        QVERIFY(program.loadMainWindow());
        // The default program table starts a 1000 ms clock. Only its destroying handler is
        // replaced, and that handler is counted once at shutdown.
        QCOMPARE(program.window()->clockTimer.periodMs(), 1000);
        QVERIFY(program.window()->clockTimer.isRunning());
        program.window()->close();
        QCOMPARE(program.runMessageLoop(), 0);
        QCOMPARE(destroying, 1);
    }
};

TAVIMOR_QTEST_MAIN(ProgramTest)
#include "ProgramTest.moc"
