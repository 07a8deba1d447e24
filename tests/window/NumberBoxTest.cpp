// Integer entry of the number boxes: typing, pasting, normalising when the focus leaves.
#include "QtTestMain.h"
#include "desk/qt/Cp936.h"
#include "desk/qt/MainWindow.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>

#include <memory>

class NumberBoxTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindow> window;
    // Points at the edit under test. init() sets it to the first number box, and
    // bothBoxesBehaveAlike switches it to the other.
    NumberEdit* box = nullptr;

    void typeText(const QString& keys) {
        // Each character is sent with Key_unknown and the character as its text, so any filtering
        // must go by the text, not the key code.
        for (const QChar c : keys) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), {});
    }

private slots:
    // The box starts focused in an active window, because normalising happens when focus leaves
    // it.
    void init() {
        window = std::make_unique<MainWindow>();
        box = &window->qqNumberEdit;
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        box->setFocus();
    }
    void cleanup() { window.reset(); }

    void startsEmpty() {
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->cursorPosition(), 0);
        QVERIFY(!box->hasSelectedText());
    }

    void typing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        // Filtering works per character: digits and '-' are kept anywhere, while everything else
        // is dropped, '+' included. A result such as "1-2-" waits for focus to leave before it is
        // normalised.
        QTest::newRow("letters are dropped") << "12a3" << "123";
        QTest::newRow("space and full stop") << " ." << "";
        QTest::newRow("plus sign") << "+5" << "5";
        QTest::newRow("minus anywhere") << "1-2-" << "1-2-";
        QTest::newRow("Chinese") << "群1号" << "1";
    }
    void typing() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        typeText(typed);
        QCOMPARE(box->text(), text);
    }

    void editingKeysStillWork() {
        // Backspace turns "1234" into "123", then Home and Delete remove the leading "1", leaving
        // "23".
        QTest::keyClicks(box, "1234");
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QStringLiteral("23"));
        // Ctrl+A and Ctrl+C still reach the edit's default handling, so the clipboard receives
        // "23".
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("23"));
    }

    void inputMethodCommitIsFiltered() {
        QInputMethodEvent commit;
        // Committed input-method text passes the same filter: "1群2a" becomes "12".
        commit.setCommitString(QStringLiteral("1群2a"));
        QApplication::sendEvent(box, &commit);
        QCOMPARE(box->text(), QStringLiteral("12"));
    }

    void pasteIsNotFilteredButNormalisedOnTab() {
        QGuiApplication::clipboard()->setText(QStringLiteral(" 42abc"));
        // A paste goes in unfiltered. Only leaving the box with Tab normalises it, and Tab then
        // lands on the next stop in the cycle.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->text(), QStringLiteral(" 42abc"));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->text(), QStringLiteral("42"));
        QCOMPARE(QApplication::focusWidget(), &window->viewGroupIconButton);
    }

    void normalisedWhenTheFocusLeaves_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        // None of these texts holds a nonzero number, so each one normalises to empty.
        for (const char* empty : {"0", "-0", "000", "--5", "-", "abc"}) QTest::newRow(empty) << empty << "";
        QTest::newRow("007") << "007" << "7";
        QTest::newRow("1-2") << "1-2" << "1";
        QTest::newRow("+5") << "+5" << "5";
        QTest::newRow("-5") << "-5" << "-5";
        QTest::newRow("2147483648") << "2147483648" << "2147483647";
        QTest::newRow("99999999999") << "99999999999" << "2147483647";
        QTest::newRow("-2147483649") << "-2147483649" << "-2147483648";
        QTest::newRow("20 digits") << "18446744073709551615" << "-1";
        QTest::newRow("Chinese after digits") << "12群" << "12";
    }
    void normalisedWhenTheFocusLeaves() {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        box->setText(text);
        // Focus leaving by mouse normalises the text too, not only focus leaving by Tab.
        window->groupNumberEdit.setFocus(Qt::MouseFocusReason);
        QCOMPARE(box->text(), normalised);
        // currentText() returns the code-page bytes of the normalised text.
        QCOMPARE(box->currentText(), toCp936(normalised));
    }

    void buttonPressNormalisesBeforeTheClick() {
        box->setText(QStringLiteral("3000000000"));
        std::string textAtClick;
        connect(&window->viewAvatarButton, &QPushButton::clicked, this,
                [&] { textAtClick = window->qqNumberEdit.currentText(); });
        // Focus moves to the button on press, which normalises the box. clicked fires only on
        // release, so the handler sees the clamped value.
        QTest::mousePress(&window->viewAvatarButton, Qt::LeftButton);
        QCOMPARE(box->text(), QStringLiteral("2147483647"));
        QVERIFY(textAtClick.empty());
        QTest::mouseRelease(&window->viewAvatarButton, Qt::LeftButton);
        QCOMPARE(textAtClick, std::string("2147483647"));
    }

    void caretGoesWhereTheSelectionBegan_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectLength");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<int>("caret");
        // The caret goes to the selection's lower end, capped at the new length. "0042" with the
        // caret at 3 ends at 2, and "12abc" selected from 4 ends at 2.
        QTest::newRow("caret only") << "0042" << 3 << 0 << "42" << 2;
        QTest::newRow("caret at the start") << "007" << 0 << 0 << "7" << 0;
        QTest::newRow("selection forwards") << "  12x" << 1 << 3 << "12" << 1;
        // A backwards selection from 4 with length −3 covers 1 to 4, so its lower end is 1.
        QTest::newRow("selection backwards") << "  12x" << 4 << -3 << "12" << 1;
        QTest::newRow("beyond the new end") << "12abc" << 4 << 1 << "12" << 2;
    }
    void caretGoesWhereTheSelectionBegan() {
        QFETCH(QString, text);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(QString, normalised);
        QFETCH(int, caret);
        box->setText(text);
        if (selectLength == 0)
            box->setCursorPosition(selectFrom);
        else
            box->setSelection(selectFrom, selectLength);
        window->viewGroupIconButton.setFocus(Qt::TabFocusReason);
        QCOMPARE(box->text(), normalised);
        QCOMPARE(box->cursorPosition(), caret);
        QVERIFY(!box->hasSelectedText());
    }

    void normalTextIsLeftAlone() {
        QTest::keyClicks(box, QStringLiteral("-5"));
        box->setCursorPosition(1);
        // For text that is already normal, there is no textChanged, the caret stays put and undo
        // history is kept. Calling QLineEdit::setText would clear that history.
        QSignalSpy changed(box, &QLineEdit::textChanged);
        window->viewGroupIconButton.setFocus(Qt::TabFocusReason);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(box->cursorPosition(), 1);
        QVERIFY(box->isUndoAvailable());
    }

    void normalisedWhenTheWindowIsDeactivated() {
        // Deactivating the window also normalises the box. Focus is still back in the box when the
        // window is reactivated.
        box->setText(QStringLiteral("007"));
        QWidget other;
        other.setGeometry(0, 0, 50, 50);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(box->text(), QStringLiteral("7"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), box);
    }

    void bothBoxesBehaveAlike() {
        box = &window->groupNumberEdit;
        box->setFocus();
        // The other box filters "0a1-" to "01-", and moving focus away normalises that to "1".
        typeText(QStringLiteral("0a1-"));
        QCOMPARE(box->text(), QStringLiteral("01-"));
        window->qqNumberEdit.setFocus();
        QCOMPARE(box->text(), QStringLiteral("1"));
    }
};

TAVIMOR_QTEST_MAIN(NumberBoxTest)
#include "NumberBoxTest.moc"
