// The save buttons with the real Qt save dialog, offscreen: the dialog as it comes up
// over the window, names typed and accepted, the replace question, Cancel and a name
// that cannot be kept, each checked in the files the folder ends up with.
#include "app/Handlers.h"
#include "desk/qt/Cp936.h"
#include "tests/fixtures/PictureWriters.h"
#include "tests/window/QtTestMain.h"
#include "desk/qt/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Plays one step on each modal widget that comes up, in order. A step answers false
// while the widget up is not the one it waits for.
class ModalDriver {
public:
    using Step = std::function<bool(QWidget*)>;
    // The timer polls every 20 ms. The driver has to exist before the click, because its timer
    // must also fire inside the nested loop of the dialog that the click opens.
    explicit ModalDriver(std::vector<Step> playedSteps) : steps(std::move(playedSteps)) {
        QObject::connect(&timer, &QTimer::timeout, [this] { playNext(); });
        timer.start(20);
    }
    // True once every step has returned true.
    bool finished() const { return next == steps.size(); }

private:
    // A step that returns false leaves next unchanged, so the same step is tried on the next tick.
    // The lastPlayed check keeps a widget whose queued action has not run yet from being given to
    // the following step. A dialog that comes back after a message box can be played again,
    // because lastPlayed is then the box.
    void playNext() {
        QWidget* modal = QApplication::activeModalWidget();
        if (finished() || modal == nullptr || !modal->isVisible() || modal == lastPlayed)
            return;
        if (steps[next](modal)) {
            lastPlayed = modal;
            ++next;
        }
    }
    std::vector<Step> steps;
    std::size_t next = 0;
    // Only ever compared, never dereferenced, so it can be left pointing at a widget that is gone.
    QWidget* lastPlayed = nullptr;
    QTimer timer;
};

// Looks the box up by its object name and returns null when the dialog has no such child.
QLineEdit* nameEdit(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Each action is queued: a dialog it opens runs its own loop, in which this timer,
// still inside its own call, would not fire again.
void later(QWidget* modal, std::function<void()> action) {
    // The widget is the timer's context object, so the action is dropped if the widget is
    // destroyed before the timer fires.
    QTimer::singleShot(0, modal, std::move(action));
}

// Types the name into the dialog's name box and presses Return.
ModalDriver::Step typeName(const QString& name) {
    // The step only checks that it has a file dialog with a name box. The typing and the Return
    // key happen in the queued action, after the step has returned.
    return [name](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr || nameEdit(dialog) == nullptr)
            return false;
        later(dialog, [dialog, name] {
            nameEdit(dialog)->setText(name);
            QTest::keyClick(nameEdit(dialog), Qt::Key_Return);
        });
        return true;
    };
}

// Answers a message box with the button given and keeps its text.
ModalDriver::Step answerBox(QMessageBox::StandardButton button, QString* text) {
    // The text is taken at once, while the box is known to be up; only the click is queued.
    return [button, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr || box->button(button) == nullptr)
            return false;
        *text = box->text();
        later(box, [box, button] { box->button(button)->click(); });
        return true;
    };
}

// A file that cannot be opened reads as an empty block.
ByteBlock readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return ByteBlock(bytes.begin(), bytes.end());
}

} // namespace

class SaveDialogQtTest : public QObject {
    Q_OBJECT
private slots:
    // Each test runs with the temporary folder as the current directory, which is the folder the
    // dialog is expected to open in. Each test also gets a new window with both buttons connected
    // to their handlers.
    void init() {
        QVERIFY(folder.isValid());
        startFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        window = std::make_unique<MainWindow>();
        QObject::connect(&window->saveAvatarButton, &QPushButton::clicked,
                         [this] { onSaveAvatarClicked(*window); });
        QObject::connect(&window->saveGroupIconButton, &QPushButton::clicked,
                         [this] { onSaveGroupIconClicked(*window); });
        // Far enough from the screen's top-left corner that a dialog centred over the
        // window starts on the screen: the offscreen platform pushes a window whose
        // frame would start left of or above the screen onto it.
        window->move(300, 200);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // The window goes first, and the current directory is restored before the folder's contents
    // are removed. The folder is then made again because the one QTemporaryDir serves every test,
    // and the next init checks that it is valid.
    void cleanup() {
        window.reset();
        QDir::setCurrent(startFolder);
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
    }

    // The step rejects the dialog directly rather than through later: rejecting opens no further
    // modal, so the dialog's loop just ends.
    void theDialogAsItComesUpOverTheWindow() {
        QStringList filters;
        QString proposed, directory, title;
        QPoint dialogCentre;
        bool ownedByWindow = false;
        Qt::WindowModality modality = Qt::NonModal;
        ModalDriver driver({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr)
                return false;
            filters = dialog->nameFilters();
            proposed = nameEdit(dialog)->text();
            directory = dialog->directory().absolutePath();
            dialogCentre = dialog->frameGeometry().center();
            ownedByWindow = dialog->parentWidget() == window.get();
            modality = dialog->windowModality();
            dialog->reject();
            return true;
        }});
        // The checks right after this rely on the click returning only once the dialog's loop has
        // ended.
        QTest::mouseClick(&window->saveGroupIconButton, Qt::LeftButton);
        QVERIFY(driver.finished());
        QCOMPARE(filters, QStringList{QStringLiteral("BMP图像文件(*.bmp)")});
        QCOMPARE(proposed, QStringLiteral("群图标"));
        QCOMPARE(directory, QDir(folder.path()).absolutePath());
        QVERIFY(ownedByWindow);
        QCOMPARE(modality, Qt::WindowModal);
        const QPoint windowCentre = window->frameGeometry().center();
        // Allows 2 pixels in total for rounding, for example centres 1 pixel apart on each axis.
        QVERIFY2((dialogCentre - windowCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("dialog centre %1,%2, window centre %3,%4")
                                .arg(dialogCentre.x())
                                .arg(dialogCentre.y())
                                .arg(windowCentre.x())
                                .arg(windowCentre.y())));
        // Cancelled: nothing written, the name kept.
        QVERIFY(QDir(folder.path()).isEmpty());
        QCOMPARE(fromCp936(window->groupIconSaveDialog.fileName), QStringLiteral("群图标"));
    }

    // The JPEG bytes must come back exactly under a .bmp name, so the box's bytes are written with
    // no conversion.
    void aTypedNameWithoutExtensionGetsBmpAndTheBoxsBytes() {
        const ByteBlock jpeg = writeJpeg(patternImage(40, 30), 80, false);
        window->avatarPicture.setPicture(jpeg);
        ModalDriver driver({typeName(QStringLiteral("图片"))});
        QTest::mouseClick(&window->saveAvatarButton, Qt::LeftButton);
        QVERIFY(driver.finished());

        const QString saved = QDir(folder.path()).absoluteFilePath(QStringLiteral("图片.bmp"));
        // Hidden is included so that a leftover hidden file, such as a temporary, would also make
        // the list differ.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("图片.bmp")});
        QVERIFY(readFile(saved) == jpeg);
        QCOMPARE(fromCp936(window->avatarSaveDialog.fileName), saved);
        QCOMPARE(fromCp936(window->groupIconSaveDialog.fileName), QStringLiteral("群图标"));
        // Focus returns through the event loop, so the check is retried until it holds. On failure
        // the message names the focused widget, or says none.
        QTRY_VERIFY2(window->saveAvatarButton.hasFocus(),
                     QApplication::focusWidget()
                         ? qPrintable(QApplication::focusWidget()->objectName())
                         : "none");

        // The next dialog of the same button proposes that path.
        QString proposed, directory;
        ModalDriver again({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr)
                return false;
            proposed = nameEdit(dialog)->text();
            directory = dialog->directory().absolutePath();
            dialog->reject();
            return true;
        }});
        QTest::mouseClick(&window->saveAvatarButton, Qt::LeftButton);
        QVERIFY(again.finished());
        QCOMPARE(proposed, QStringLiteral("图片.bmp"));
        QCOMPARE(directory, QDir(folder.path()).absolutePath());
    }

    // Return is pressed directly on the proposed name. The empty box then gives a file named with
    // the added extension and 0 bytes.
    void theProposedNameAcceptedSavesAnEmptyBoxAsNoBytes() {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr)
                return false;
            QTest::keyClick(nameEdit(dialog), Qt::Key_Return);
            return true;
        }});
        QTest::mouseClick(&window->saveGroupIconButton, Qt::LeftButton);
        QVERIFY(driver.finished());
        const QString saved = QDir(folder.path()).absoluteFilePath(QStringLiteral("群图标.bmp"));
        QVERIFY(QFile::exists(saved));
        QCOMPARE(QFileInfo(saved).size(), qint64{0});
    }

    // The old file is 5000 bytes and the new content 6, so equal bytes show the file was cut, not
    // only overwritten at its start.
    void anExistingFileIsReplacedAfterTheQuestion() {
        const QString saved = QDir(folder.path()).absoluteFilePath(QStringLiteral("old.bmp"));
        {
            QFile old(saved);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(5000, 'x'));
        }
        const ByteBlock gif{'G', 'I', 'F', '8', '9', 'a'};
        window->groupIconPicture.setPicture(gif);
        QString question;
        ModalDriver driver(
            {typeName(QStringLiteral("old.bmp")), answerBox(QMessageBox::Yes, &question)});
        QTest::mouseClick(&window->saveGroupIconButton, Qt::LeftButton);
        QVERIFY(driver.finished());
        QVERIFY(question.contains(QStringLiteral("old.bmp")));
        QVERIFY(readFile(saved) == gif);
    }

    // Three steps are played on two dialogs: the file dialog, the refusal box, then the same file
    // dialog again. That dialog can be played a second time because lastPlayed is the box by then.
    void aNameThatCannotBeKeptIsRefusedAndAnotherTaken() {
        const ByteBlock bytes{1, 2, 3};
        window->avatarPicture.setPicture(bytes);
        QString refusal;
        ModalDriver driver({typeName(QStringLiteral("bad") + QChar(QChar::ReplacementCharacter)),
                            answerBox(QMessageBox::Ok, &refusal),
                            typeName(QStringLiteral("good"))});
        QTest::mouseClick(&window->saveAvatarButton, Qt::LeftButton);
        QVERIFY(driver.finished());
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("good.bmp")});
        QVERIFY(readFile(QDir(folder.path()).absoluteFilePath(QStringLiteral("good.bmp"))) ==
                bytes);
    }

    void aMissingFolderOrAPathTooLongForTheBufferIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("missing folder") << QStringLiteral("nowhere/a");
        // Fine for the file system (a name under 255 bytes), but the full path passes 259.
        QTest::newRow("path of 260 bytes or more") << QString(250, u'a');
    }

    // The dialog returns after the refusal is answered, so the third step rejects it. The name
    // then stays the start name.
    void aMissingFolderOrAPathTooLongForTheBufferIsRefused() {
        QFETCH(QString, typed);
        QString refusal;
        ModalDriver driver(
            {typeName(typed), answerBox(QMessageBox::Ok, &refusal), [](QWidget* modal) {
                 auto* dialog = qobject_cast<QFileDialog*>(modal);
                 if (dialog == nullptr)
                     return false;
                 later(dialog, [dialog] { dialog->reject(); });
                 return true;
             }});
        QTest::mouseClick(&window->saveAvatarButton, Qt::LeftButton);
        QVERIFY(driver.finished());
        QVERIFY(!refusal.isEmpty());
        QVERIFY(QDir(folder.path()).isEmpty());
        QCOMPARE(fromCp936(window->avatarSaveDialog.fileName), QStringLiteral("QQ头像"));
    }

    void aCurrentFolderThatCannotBeWrittenOpensTheHomeFolder() {
        const QString locked = QDir(folder.path()).absoluteFilePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        // Read and search only, for everyone, so the process cannot write in the folder it is told
        // to start in.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QDir::setCurrent(locked));
        QString directory;
        ModalDriver driver({[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr)
                return false;
            directory = dialog->directory().absolutePath();
            later(dialog, [dialog] { dialog->reject(); });
            return true;
        }});
        QTest::mouseClick(&window->saveAvatarButton, Qt::LeftButton);
        QVERIFY(driver.finished());
        // Owner write is restored before the comparison, because a failed QCOMPARE leaves the test
        // at once and cleanup would then have to remove a folder it cannot write into.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(directory, QDir(QDir::homePath()).absolutePath());
    }

private:
    // Made once for the test object and emptied by cleanup between tests.
    QTemporaryDir folder;
    QString startFolder;
    std::unique_ptr<MainWindow> window;
};

TAVIMOR_QTEST_MAIN(SaveDialogQtTest)
#include "SaveDialogQtTest.moc"
