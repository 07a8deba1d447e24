// The picture lookup end to end: the real program and window, keys and clicks on the
// offscreen platform, the real download over libcurl, and the stand-in service on
// 127.0.0.1 reached as the http proxy for the picture hosts. Run it inside
// scripts/in-loopback-netns.sh.
#include "desk/qt/Program.h"
#include "standin/StandinServer.h"
#include "tests/fixtures/PictureWriters.h"
#include "tests/standin/TempFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

const std::string avatarAddress = "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin=";
const std::string groupIconAddress = "http://face2.qun.qq.com/cgi/svr/face/getface?type=4&me=271828182&uin=";

ByteBlock solidBmp(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return writeBmp(solidImage(40, 30, r, g, b), 24, false);
}

// The real program, except that closing opens nothing.
ProgramSeams seamsWithoutOpener() {
    ProgramSeams seams = programSeams();
    seams.makeEventTable = [real = seams.makeEventTable](MainWindow& window) {
        EventTable table = real(window);
        table.onWindowDestroying = [] {};
        return table;
    };
    return seams;
}

// A port on 127.0.0.1 where nothing listens.
std::uint16_t closedPort() {
    const int socketId = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = ::bind(socketId, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                       ::getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(socketId);
    return bound ? ntohs(address.sin_port) : 0;
}

// Records and dismisses every message box that comes up while it lives.
class MessageBoxWatcher {
public:
    MessageBoxWatcher() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { dismissOpenBox(); });
        timer.start();
    }
    QStringList texts;
    QStringList titles;

private:
    void dismissOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        texts << box->text();
        titles << box->windowTitle();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
        else box->reject();
    }
    QTimer timer;
};

struct KindControls {
    NumberEdit* edit;
    QPushButton* button;
    PictureBox* picture;
    PictureBox* otherPicture;
};

KindControls controlsOf(MainWindow& window, bool avatar) {
    if (avatar)
        return {&window.qqNumberEdit, &window.viewAvatarButton, &window.avatarPicture,
                &window.groupIconPicture};
    return {&window.groupNumberEdit, &window.viewGroupIconButton, &window.groupIconPicture,
            &window.avatarPicture};
}

}  // namespace

class LookupEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        server = std::make_unique<standin::StandinServer>();
        QVERIFY2(server->start(), server->lastError().c_str());
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
        qputenv("http_proxy", QByteArray::fromStdString(server->proxyAddress()));
        program = std::make_unique<Program>(seamsWithoutOpener());
        QVERIFY(program->loadMainWindow());
        window = program->window();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void cleanup() {
        program.reset();
        window = nullptr;
        server.reset();
        qunsetenv("http_proxy");
    }

    void typedNumberIsRequestedAndTheServedPictureShown_data() {
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");
        QTest::newRow("avatar, leading zeros dropped")
            << true << "007" << QString::fromStdString(avatarAddress + "7");
        QTest::newRow("group icon")
            << false << "12345" << QString::fromStdString(groupIconAddress + "12345");
        QTest::newRow("avatar, negative sent as it is")
            << true << "-5" << QString::fromStdString(avatarAddress + "-5");
    }

    void typedNumberIsRequestedAndTheServedPictureShown() {
        QFETCH(bool, avatar);
        QFETCH(QString, typed);
        QFETCH(QString, target);
        const KindControls kind = controlsOf(*window, avatar);
        const ByteBlock otherBytes = solidBmp(10, 220, 40);
        kind.otherPicture->setPicture(otherBytes);
        const ByteBlock served = solidBmp(200, 30, 90);
        server->setReply(standin::Reply::withBody(served));
        MessageBoxWatcher watcher;

        QTest::mouseClick(kind.edit, Qt::LeftButton);
        QTest::keyClicks(kind.edit, typed);
        // The press moves the focus first, so the box normalises before the click.
        QTest::mouseClick(kind.button, Qt::LeftButton);

        const auto requests = server->requests();
        QCOMPARE(requests.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(requests[0].target), target);
        QCOMPARE(requests[0].method, std::string("GET"));
        QVERIFY(kind.picture->getPicture() == served);
        QVERIFY(kind.picture->showsPicture());
        const QImage drawn = kind.picture->grab().toImage();
        QCOMPARE(drawn.pixel(drawn.width() / 2, drawn.height() / 2), qRgb(200, 30, 90));
        QVERIFY(kind.otherPicture->getPicture() == otherBytes);
        QVERIFY(watcher.texts.isEmpty());
    }

    void anEmptyBoxShowsTheReminderAndSendsNothing_data() {
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reminder");
        const QString qqReminder = QString::fromUtf8("请输入QQ号码！");
        const QString groupReminder = QString::fromUtf8("请输入QQ群号码！");
        QTest::newRow("avatar, untouched") << true << QString() << qqReminder;
        QTest::newRow("avatar, 0 normalised away") << true << "0" << qqReminder;
        QTest::newRow("group icon, untouched") << false << QString() << groupReminder;
        QTest::newRow("group icon, -0 normalised away") << false << "-0" << groupReminder;
    }

    void anEmptyBoxShowsTheReminderAndSendsNothing() {
        QFETCH(bool, avatar);
        QFETCH(QString, typed);
        QFETCH(QString, reminder);
        const KindControls kind = controlsOf(*window, avatar);
        const ByteBlock kept = solidBmp(30, 60, 250);
        kind.picture->setPicture(kept);
        server->setReply(standin::Reply::withBody(solidBmp(1, 2, 3)));
        MessageBoxWatcher watcher;

        QTest::mouseClick(kind.edit, Qt::LeftButton);
        QTest::keyClicks(kind.edit, typed);
        QTest::mouseClick(kind.button, Qt::LeftButton);

        QCOMPARE(watcher.texts, QStringList{reminder});
        QCOMPARE(watcher.titles, QStringList{QString::fromUtf8("提醒")});
        QVERIFY(server->requests().empty());
        QCOMPARE(server->acceptedConnections(), std::size_t{0});
        QVERIFY(kind.picture->getPicture() == kept);
        QVERIFY(kind.picture->showsPicture());
    }

    void spaceOnTheStartFocusWithNothingTypedShowsTheReminder() {
        QVERIFY(window->viewAvatarButton.hasFocus());
        MessageBoxWatcher watcher;
        QTest::keyClick(&window->viewAvatarButton, Qt::Key_Space);
        QCOMPARE(watcher.texts, QStringList{QString::fromUtf8("请输入QQ号码！")});
        QVERIFY(server->requests().empty());
    }

    void aRedirectedLookupShowsThePictureItLeadsTo() {
        standin::testing::TempFolder folder;
        const ByteBlock served = solidBmp(20, 90, 200);
        folder.write("8.bmp", served);
        const std::string moved = "302 http://elsewhere.invalid/cgi/svr/face/getface?type=1&uin=8";
        folder.write("7.redirect", ByteBlock(moved.begin(), moved.end()));
        server->setFolder(folder.path);

        QTest::mouseClick(&window->qqNumberEdit, Qt::LeftButton);
        QTest::keyClicks(&window->qqNumberEdit, "7");
        QTest::mouseClick(&window->viewAvatarButton, Qt::LeftButton);

        const auto requests = server->requests();
        QCOMPARE(requests.size(), std::size_t{2});
        QCOMPARE(requests[0].target, avatarAddress + "7");
        QCOMPARE(requests[1].target, std::string("http://elsewhere.invalid/cgi/svr/face/getface?type=1&uin=8"));
        QVERIFY(window->avatarPicture.getPicture() == served);
        const QImage drawn = window->avatarPicture.grab().toImage();
        QCOMPARE(drawn.pixel(drawn.width() / 2, drawn.height() / 2), qRgb(20, 90, 200));
    }

    void anUnreachableServiceEmptiesTheBoxSilently() {
        // First the same lookup through the stand-in: the route is live, the picture shows.
        const ByteBlock served = solidBmp(200, 30, 90);
        server->setReply(standin::Reply::withBody(served));
        MessageBoxWatcher watcher;
        QTest::mouseClick(&window->qqNumberEdit, Qt::LeftButton);
        QTest::keyClicks(&window->qqNumberEdit, "7");
        QTest::mouseClick(&window->viewAvatarButton, Qt::LeftButton);
        QCOMPARE(server->requests().size(), std::size_t{1});
        QVERIFY(window->avatarPicture.getPicture() == served);
        QVERIFY(window->avatarPicture.showsPicture());

        // Then the proxy is a port where nothing listens.
        const std::uint16_t port = closedPort();
        QVERIFY(port != 0);
        qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        QTest::mouseClick(&window->viewAvatarButton, Qt::LeftButton);
        QTest::qWait(50);  // a message box, were one shown, would have been seen by now

        QVERIFY(window->avatarPicture.getPicture().empty());
        QVERIFY(!window->avatarPicture.showsPicture());
        QVERIFY(watcher.texts.isEmpty());
        // The proxy is taken afresh for each lookup: a layer that kept the first one
        // would have reached the stand-in again (and shown its picture).
        QCOMPARE(server->requests().size(), std::size_t{1});
    }

private:
    std::unique_ptr<standin::StandinServer> server;
    std::unique_ptr<Program> program;
    MainWindow* window = nullptr;
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    LookupEndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LookupEndToEndTest.moc"
