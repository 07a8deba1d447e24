// The clock timer's period rules through the window's control, the clock line of the
// running program, and the window font that shows every caption whole.
#include "desk/qt/Program.h"
#include "desk/qt/Cp936.h"
#include "desk/qt/DefaultFont.h"
#include "platform/LocalClock.h"
#include "tests/window/QtTestMain.h"
#include "desk/qt/CaptionFont.h"
#include "ui/FormatDateTime.h"
#include "desk/qt/MainWindow.h"
#include "ui/Texts.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalSpy>

#include <climits>
#include <ctime>

namespace {
// The label holds exactly this text until the first tick, and every later clock line begins with
// it; it is in the same bytes as TextLabel::text(), not in UTF-8.
const std::string prefix = texts::clockLabel;

// The full line the program should show at `time`, comparable byte for byte with the label's text.
std::string lineFor(const DateTime& time) {
    return prefix + formatDateTime(time);
}

// Steps back one second with mktime, which normalises a seconds field of -1. For example,
// 2011-01-01 00:00:00 becomes 2010-12-31 23:59:59.
DateTime oneSecondBefore(const DateTime& time) {
    std::tm t{};
    t.tm_year = time.year - 1900;
    t.tm_mon = time.month - 1;
    t.tm_mday = time.day;
    t.tm_hour = time.hour;
    t.tm_min = time.minute;
    t.tm_sec = time.second - 1;
    // A value of -1 lets mktime decide whether daylight saving applies, so the result is the same
    // local wall time the program would show.
    t.tm_isdst = -1;
    const std::time_t at = std::mktime(&t);
    std::tm local{};
    localtime_r(&at, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

int remainingMs(const IntervalTimer& timer) {
    // QTimer::remainingTime gives the milliseconds until the next timeout, or -1 when the timer is
    // inactive.
    return timer.tickSource()->remainingTime();
}

// The rightmost column holding a pixel of ink (far from white); -1 when there is none.
int rightmostInk(const QImage& image) {
    // Columns are scanned from the right, so the first inked column found is the rightmost.
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // White sums to 765, so this counts a pixel as ink when it is more than 120 away from
            // white in total. Grey 200,200,200 (165 away) counts; grey 230,230,230 (75 away) does
            // not.
            if (765 - c.red() - c.green() - c.blue() > 120)
                return x;
        }
    return -1;
}

// The label's text drawn as the label draws it, on a canvas wide enough to cut nothing.
QImage drawnWithoutEdge(const TextLabel& label) {
    // The extra 100 px catches any text that runs past the label's width. If the grab's rightmost
    // ink then matches this canvas, the label clipped nothing.
    QImage canvas(label.width() + 100, label.height(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(label.font());
    painter.setPen(label.textColour());
    painter.drawText(QRect(0, 0, canvas.width(), label.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fromCp936(label.text()));
    return canvas;
}

QString describe(const QString& text, const QRect& ink, const QWidget& control) {
    // The failure message: the ink span, the font's line height, the control's size and the font's
    // pixel size.
    return QStringLiteral("\"%1\": ink %2..%3 (height %4) in %5 x %6, font %7 px")
        .arg(text)
        .arg(ink.left())
        .arg(ink.right())
        .arg(QFontMetrics(control.font()).height())
        .arg(control.width())
        .arg(control.height())
        .arg(QFontInfo(control.font()).pixelSize());
}
} // namespace

class ClockWindowTest : public QObject {
    Q_OBJECT
private slots:
    void negativePeriodCountsAsZero() {
        MainWindow window;
        IntervalTimer& timer = window.clockTimer;
        // A new window's clock timer starts with period 0 and is not running.
        QCOMPARE(timer.periodMs(), 0);
        QVERIFY(!timer.isRunning());
        timer.setPeriodMs(-5);
        QCOMPARE(timer.periodMs(), 0);
        QVERIFY(!timer.isRunning());
        timer.setPeriodMs(1000);
        QVERIFY(timer.isRunning());
        // Each negative value, down to INT_MIN, is applied to a running timer, so it must both
        // read back as 0 and stop that timer.
        for (int negative : {-1, INT_MIN}) {
            timer.setPeriodMs(1000);
            timer.setPeriodMs(negative);
            QCOMPARE(timer.periodMs(), 0);
            QVERIFY(!timer.isRunning());
        }
    }

    void theSamePeriodDoesNotRestartTheTimer() {
        MainWindow window;
        IntervalTimer& timer = window.clockTimer;
        timer.setPeriodMs(1000);
        // Let part of the period pass, then set the same period again.
        QTRY_VERIFY_WITH_TIMEOUT(remainingMs(timer) < 700, 30000);
        const int remaining = remainingMs(timer);
        timer.setPeriodMs(1000);
        QCOMPARE(timer.periodMs(), 1000);
        // Remaining time can only fall unless the timer was restarted, so this fails exactly when
        // the repeated period restarted it.
        QVERIFY2(remainingMs(timer) <= remaining,
                 qPrintable(QStringLiteral("restarted: %1 ms left, %2 before")
                                .arg(remainingMs(timer))
                                .arg(remaining)));
        // Another period starts afresh from now.
        timer.setPeriodMs(2000);
        // More than 1000 ms left can only come from a fresh 2000 ms period.
        QVERIFY(remainingMs(timer) > 1000);
        timer.setPeriodMs(0);
        QVERIFY(!timer.isRunning());
    }

    void ticksFollowThePeriodAndStopAtZero() {
        MainWindow window;
        IntervalTimer& timer = window.clockTimer;
        QSignalSpy ticks(timer.tickSource(), &QTimer::timeout);
        timer.setPeriodMs(10);
        // The period is short enough for three ticks to arrive quickly; the 30 s timeout only
        // covers a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 30000);
        timer.setPeriodMs(0);
        const auto counted = ticks.count();
        QTest::qWait(50);
        // No tick may arrive in the 50 ms after period 0, which shows that 0 stops the timer
        // rather than firing continuously.
        QCOMPARE(ticks.count(), counted);
    }

    void lineReadsThePrefixAloneUntilTheFirstTick() {
        ProgramSeams seams = programSeams();
        seams.linkShell = nullptr; // closing opens nothing here
        Program program(seams);
        QElapsedTimer sinceStart;
        // Started before the window loads, so the time of the first tick is measured from program
        // start.
        sinceStart.start();
        QVERIFY(program.loadMainWindow());
        MainWindow& window = *program.window();
        QVERIFY(window.isVisible());
        QCOMPARE(window.clockLabel.text(), prefix);
        // The running program ticks once a second.
        QCOMPARE(window.clockTimer.periodMs(), 1000);

        qint64 msAtTick = -1;
        std::string lineAtTick;
        DateTime timeAtTick;
        bool changedEarly = false;
        // Connected after the program's own handler: runs right after it at the tick.
        QObject::connect(window.clockTimer.tickSource(), &QTimer::timeout, &program, [&] {
            // Only the first tick is recorded; closing the window there is what allows the message
            // loop below to finish.
            if (msAtTick >= 0)
                return;
            msAtTick = sinceStart.elapsed();
            lineAtTick = window.clockLabel.text();
            timeAtTick = currentDateTime();
            window.close();
        });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Polling every 5 ms, this catches the label changing away from the bare prefix at any
            // time before the first tick.
            changedEarly |= msAtTick < 0 && window.clockLabel.text() != prefix;
        });
        watch.start(5);
        QCOMPARE(program.runMessageLoop(), 0);

        QVERIFY(!changedEarly);
        // A tick cannot come much before a full 1000 ms period after start.
        QVERIFY2(msAtTick >= 990, qPrintable(QString::number(msAtTick)));
        // The program's handler and this test read the clock at different moments, so the line may
        // show the second before the one read here.
        QVERIFY2(lineAtTick == lineFor(timeAtTick) ||
                     lineAtTick == lineFor(oneSecondBefore(timeAtTick)),
                 qPrintable(fromCp936(lineAtTick)));
    }

    void captionsFitTheirControls_data() {
        QTest::addColumn<QString>("family");
        // An empty family leaves the application's default font in place.
        QTest::newRow("application default") << QString();
        QTest::newRow("fontconfig's Chinese font") << chineseFontFamily();
    }
    void captionsFitTheirControls() {
        QFETCH(QString, family);
        // chineseFontFamily() returns empty when fontconfig has none. Only the data tag tells that
        // case apart from the default row, so the second row is skipped rather than run twice.
        if (family.isEmpty() && QByteArray(QTest::currentDataTag()) != "application default")
            QSKIP("fontconfig has no font for Chinese text");
        // The application font is restored after the window, which lives in its own scope, is
        // destroyed, so later tests see the font they started with.
        const QFont saved = QApplication::font();
        useApplicationFontFamily(family);
        {
            MainWindow window;
            checkCaptions(window);
        }
        QApplication::setFont(saved);
    }

private:
    void checkCaptions(MainWindow& window) {
        // Every caption is checked in the window's own font, which must be at least 9 px and
        // unhinted.
        QVERIFY(QFontInfo(window.font()).pixelSize() >= 9);
        QCOMPARE(window.font().hintingPreference(), QFont::PreferNoHinting);
        // The clock label is checked with the fixed longest worked line and with each line from
        // widestClockLines, not only its current text.
        std::vector<std::pair<QWidget*, QString>> leftAligned{
            {&window.qqNumberLabel, fromCp936(window.qqNumberLabel.text())},
            {&window.groupNumberLabel, fromCp936(window.groupNumberLabel.text())},
            {&window.versionLabel, fromCp936(window.versionLabel.text())},
            {&window.clockLabel, QStringLiteral("现在时间：2010年12月31日23时59分59秒")}};
        for (const QString& line : widestClockLines(prefix))
            leftAligned.emplace_back(&window.clockLabel, line);
        for (const auto& [control, text] : leftAligned) {
            QCOMPARE(control->font(), window.font());
            const QFontMetrics metrics(control->font());
            const QRect ink = metrics.boundingRect(text);
            // Ink must start at or after x 0 and end inside the width, and one line of the font
            // must fit the height.
            QVERIFY2(ink.left() >= 0 && ink.right() < control->width() &&
                         metrics.height() <= control->height(),
                     qPrintable(describe(text, ink, *control)));
        }
        const QString link = fromCp936(window.makerLink.text());
        const QRect linkInk = QFontMetrics(window.makerLink.font()).boundingRect(link);
        QVERIFY2(linkInk.width() <= window.makerLink.width(),
                 qPrintable(describe(link, linkInk, window.makerLink)));
        // Button text gets 8 px less than the button width, leaving room for the button's frame
        // and margins.
        for (QPushButton* button : {&window.viewAvatarButton, &window.viewGroupIconButton,
                                    &window.saveAvatarButton, &window.saveGroupIconButton})
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width() - 8,
                     qPrintable(button->text()));

        // Drawn: the longest real line and each fixed caption end inside their labels.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The label is given the long real line before grabbing, so the drawn check covers the
        // widest clock text.
        window.clockLabel.setText(toCp936(QStringLiteral("现在时间：2010年12月31日23时59分59秒")));
        for (TextLabel* label : {&window.qqNumberLabel, &window.groupNumberLabel,
                                 &window.versionLabel, &window.clockLabel}) {
            const int lastInk = rightmostInk(label->grab().toImage());
            const int uncut = rightmostInk(drawnWithoutEdge(*label));
            // A positive rightmost ink that matches the uncut drawing shows that text was drawn
            // and that the label's edge cut none of it.
            QVERIFY2(lastInk > 0 && lastInk == uncut,
                     qPrintable(QStringLiteral("%1: ink up to %2 of %3, %4 when nothing is cut")
                                    .arg(label->objectName())
                                    .arg(lastInk)
                                    .arg(label->width())
                                    .arg(uncut)));
        }
    }
};

TAVIMOR_QTEST_MAIN(ClockWindowTest)
#include "ClockWindowTest.moc"
