// The picture lookup end to end: the real program and window, keys and clicks on the
// offscreen platform, the real download over libcurl, and the stand-in service on
// 127.0.0.1 reached as the http proxy for the classic picture hosts and the https
// proxy for the current ones. Run it under scripts/lib/with-test-ca.sh with the
// build's bundle, inside scripts/in-loopback-netns.sh.
#include "SlowServer.h"
#include "desk/qt/Program.h"
#include "lookup/PictureService.h"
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

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// The number is appended to these prefixes. type=1 asks for an avatar and type=4 for a group icon.
const std::string avatarAddress = "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin=";
const std::string groupIconAddress = "http://face2.qun.qq.com/cgi/svr/face/getface?type=4&me=271828182&uin=";

ByteBlock solidBmp(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // A 40 by 30 block of one colour as a 24-bit BMP. The tests compare its centre pixel once it
    // is drawn.
    return writeBmp(solidImage(40, 30, r, g, b), 24, false);
}

// The real program, except that closing opens nothing.
ProgramSeams seamsWithoutOpener() {
    ProgramSeams seams = programSeams();
    // The lambda keeps its own copy of the real factory, because the assignment overwrites
    // seams.makeEventTable. Only the destroy handler of the built table is replaced.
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
    // Port 0 lets the system pick a free port. Closing the socket afterwards leaves nothing
    // listening there. The result is 0 when binding fails, and the caller checks for that.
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
        // Every 10 ms the timer looks for a modal box. It also fires inside the nested event loop
        // of a box that is open, so a box is caught while the click that raised it is still
        // running.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { dismissOpenBox(); });
        timer.start();
    }
    QStringList texts;
    QStringList titles;

private:
    void dismissOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal widget, or one that is not a visible message box, there is nothing to
        // record.
        if (box == nullptr || !box->isVisible()) return;
        texts << box->text();
        titles << box->windowTitle();
        // Boxes with an Ok button are accepted through it; any other box is rejected.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
        else box->reject();
    }
    QTimer timer;
};

// The controls of one kind, together with the other kind's picture, which a lookup of this kind
// must leave alone.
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


// What a lookup of 7 of the kind puts in the stand-in's log, service by service.
std::vector<std::string> classicLines(bool avatar) {
    // Through the http proxy, the classic lookup is a single absolute-form GET.
    return {"GET " + (avatar ? avatarAddress : groupIconAddress) + "7 HTTP/1.0"};
}
std::vector<std::string> currentLines(bool avatar) {
    // The current service goes through the https proxy. The log shows the CONNECT that opens the
    // tunnel, then the GET sent inside it.
    if (avatar)
        return {"CONNECT q1.qlogo.cn:443 HTTP/1.1", "GET https://q1.qlogo.cn/g?b=qq&nk=7&s=640 HTTP/1.0"};
    return {"CONNECT p.qlogo.cn:443 HTTP/1.1", "GET https://p.qlogo.cn/gh/7/7/640 HTTP/1.0"};
}
std::vector<std::string> bothLines(bool avatar) {
    // With both services the log lists the classic lines first, then the current ones.
    std::vector<std::string> lines = classicLines(avatar);
    for (const std::string& line : currentLines(avatar))
        lines.push_back(line);
    return lines;
}

ByteBlock textBytes(const std::string& text) { return ByteBlock(text.begin(), text.end()); }

}  // namespace

// The data columns and QFETCH can carry these types only after they are declared as metatypes.
Q_DECLARE_METATYPE(standin::Misbehaviour)
Q_DECLARE_METATYPE(standin::CertificateChoice)
Q_DECLARE_METATYPE(PictureService)

class LookupEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Each test starts with a new server that presents certificates from the test CA folder,
        // so the https path can succeed.
        server = std::make_unique<standin::StandinServer>();
        QVERIFY2(server->useCertificates(TAVIMOR_TEST_CA_DIR), server->lastError().c_str());
        QVERIFY2(server->start(), server->lastError().c_str());
        // The other proxy variables are cleared so that neither an exclusion list nor an
        // upper-case variant can send a lookup past the server.
        for (const char* name : {"no_proxy", "NO_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        qputenv("http_proxy", QByteArray::fromStdString(server->proxyAddress()));
        qputenv("https_proxy", QByteArray::fromStdString(server->proxyAddress()));
        // Both services are asked by default. Tests that want one service set it themselves.
        usePictureService(PictureService::Both);
        program = std::make_unique<Program>(seamsWithoutOpener());
        QVERIFY(program->loadMainWindow());
        window = program->window();
        QVERIFY(window != nullptr);
        // Keys and clicks reach the window only once it is active.
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void cleanup() {
        // The program and window go before the server. The proxy variables and the service choice
        // return to their state before init.
        program.reset();
        window = nullptr;
        server.reset();
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        usePictureService(PictureService::Both);
    }

    void typedNumberIsRequestedAndTheServedPictureShown_data() {
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("target");
        // Leading zeros are dropped before the request, but a negative number is sent as typed.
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
        // The other kind's picture is set here so that afterwards it can be shown unchanged.
        kind.otherPicture->setPicture(otherBytes);
        const ByteBlock served = solidBmp(200, 30, 90);
        server->setReply(standin::Reply::withBody(served));
        // The watcher must exist before the click so it can catch any box the lookup raises; none
        // is expected.
        MessageBoxWatcher watcher;

        QTest::mouseClick(kind.edit, Qt::LeftButton);
        QTest::keyClicks(kind.edit, typed);
        // The press moves the focus first, so the box normalises before the click.
        QTest::mouseClick(kind.button, Qt::LeftButton);

        const auto requests = server->requests();
        // The click returns only after the whole lookup, so the log is complete at this point.
        QCOMPARE(requests.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(requests[0].target), target);
        QCOMPARE(requests[0].method, std::string("GET"));
        QVERIFY(kind.picture->getPicture() == served);
        QVERIFY(kind.picture->showsPicture());
        const QImage drawn = kind.picture->grab().toImage();
        // The centre pixel of the drawn widget must have the served colour, which shows the bytes
        // were decoded and drawn and not just stored.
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
        // "0" and "-0" normalise to an empty box, just like a box left untouched.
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

        // Exactly one reminder with the expected title comes up. No request is sent and no
        // connection is made.
        QCOMPARE(watcher.texts, QStringList{reminder});
        QCOMPARE(watcher.titles, QStringList{QString::fromUtf8("提醒")});
        QVERIFY(server->requests().empty());
        QCOMPARE(server->acceptedConnections(), std::size_t{0});
        // The picture already in the box stays and is still shown.
        QVERIFY(kind.picture->getPicture() == kept);
        QVERIFY(kind.picture->showsPicture());
    }

    void spaceOnTheStartFocusWithNothingTypedShowsTheReminder() {
        // The window opens with the focus on the avatar button, so Space presses it while the box
        // is still empty.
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
        // The second request reached the server as this absolute address, so the redirect was
        // followed through the proxy.
        const std::string moved = "302 http://elsewhere.invalid/cgi/svr/face/getface?type=1&uin=8";
        folder.write("7.redirect", ByteBlock(moved.begin(), moved.end()));
        server->setFolder(folder.path);

        QTest::mouseClick(&window->qqNumberEdit, Qt::LeftButton);
        QTest::keyClicks(&window->qqNumberEdit, "7");
        QTest::mouseClick(&window->viewAvatarButton, Qt::LeftButton);

        const auto requests = server->requests();
        // Two requests: the lookup of 7, then the address its answer redirected to. The picture
        // shown is the one stored for 8.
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
        // The first lookup proves the route is live before the proxy is broken.
        QCOMPARE(server->requests().size(), std::size_t{1});
        QVERIFY(window->avatarPicture.getPicture() == served);
        QVERIFY(window->avatarPicture.showsPicture());

        // Then the proxy is a port where nothing listens.
        const std::uint16_t port = closedPort();
        QVERIFY(port != 0);
        // Both proxy variables point at the closed port, so the classic and the current lookup
        // both fail to connect.
        qputenv("http_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        qputenv("https_proxy", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        QTest::mouseClick(&window->viewAvatarButton, Qt::LeftButton);
        QTest::qWait(50);  // a message box, were one shown, would have been seen by now

        // A failed lookup leaves the box empty and showing nothing, and raises no message box.
        QVERIFY(window->avatarPicture.getPicture().empty());
        QVERIFY(!window->avatarPicture.showsPicture());
        QVERIFY(watcher.texts.isEmpty());
        // The proxy is taken afresh for each lookup: a layer that kept the first one
        // would have reached the stand-in again (and shown its picture).
        QCOMPARE(server->requests().size(), std::size_t{1});
    }

    // With both services (the default): the current service's picture takes the
    // place of a classic answer that holds none.
    void theCurrentPictureStandsInForAClassicAnswerWithout_data() {
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<standin::Misbehaviour>("classic");
        QTest::addColumn<bool>("fromCurrent");
        using standin::Misbehaviour;
        // When the classic answer is a picture, the current service is never asked. Every other
        // classic failure hands the lookup over.
        QTest::newRow("classic answers: the current service is not asked") << true << Misbehaviour::None << false;
        QTest::newRow("classic HTML page") << true << Misbehaviour::HtmlPage << true;
        QTest::newRow("classic empty body") << false << Misbehaviour::EmptyBody << true;
        QTest::newRow("classic reset") << true << Misbehaviour::ResetAtOnce << true;
        QTest::newRow("classic silent: handed over after the receive wait") << false << Misbehaviour::Silent << true;
    }

    void theCurrentPictureStandsInForAClassicAnswerWithout() {
        QFETCH(bool, avatar);
        QFETCH(standin::Misbehaviour, classic);
        QFETCH(bool, fromCurrent);
        standin::testing::TempFolder folder;
        const ByteBlock classicBytes = solidBmp(200, 30, 90);
        const ByteBlock currentBytes = writePng(solidImage(50, 40, 10, 120, 240));
        // The folder serves 7.bmp to the classic service and the host-named PNG to the current
        // one.
        folder.write("7.bmp", classicBytes);
        folder.write(avatar ? "q1.qlogo.cn/7.png" : "p.qlogo.cn/7.png", currentBytes);
        server->setFolder(folder.path);
        // The misbehaviour applies to the classic service only; the current one answers from the
        // folder.
        server->setMisbehaviour(standin::Service::Classic, classic);

        const KindControls kind = lookUp(avatar, "7");

        QCOMPARE(loggedLines(), fromCurrent ? bothLines(avatar) : classicLines(avatar));
        QVERIFY(kind.picture->getPicture() == (fromCurrent ? currentBytes : classicBytes));
        QVERIFY(kind.picture->showsPicture());
        const QImage drawn = kind.picture->grab().toImage();
        QCOMPARE(drawn.pixel(drawn.width() / 2, drawn.height() / 2),
                 fromCurrent ? qRgb(10, 120, 240) : qRgb(200, 30, 90));
    }

    // A classic picture that keeps coming, a piece every 2.5 s, is taken: the hand-over
    // wait is a wait for the next byte, not for the whole answer.
    void aSlowClassicPictureIsStillShown() {
        const ByteBlock picture = solidBmp(20, 200, 60);
        // The full answer, head and body, is built here by hand, so the slow server sends exactly
        // these bytes.
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: image/bmp\r\nContent-Length: " +
                                 std::to_string(picture.size()) + "\r\n\r\n";
        ByteBlock answer = textBytes(head);
        answer.insert(answer.end(), picture.begin(), picture.end());
        SlowServer slow(answer, 3, std::chrono::milliseconds(2500));
        QVERIFY(slow.started());
        // Only http_proxy moves to the slow server. The server still holds the https proxy and
        // must accept no connection, so the current service is never asked.
        qputenv("http_proxy", QByteArray::fromStdString(slow.proxyAddress()));

        const KindControls kind = lookUp(true, "7");

        QVERIFY(kind.picture->getPicture() == picture);
        QVERIFY(kind.picture->showsPicture());
        QVERIFY(slow.requestHead().starts_with("GET " + avatarAddress + "7 HTTP/1.0\r\n"));
        QCOMPARE(server->acceptedConnections(), std::size_t{0});
    }

    // A press that leaves the focus where it is (as an accessibility action presses):
    // the box's text was never normalised, and today's service still gets only the
    // number, or nothing when the text holds none.
    void aPressThatKeepsTheFocusAsksTodaysServiceOnlyForTheNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");  // "": not asked
        // The number the current service gets is parsed from the raw text. "0007" gives 7. Values
        // past 32 bits stop at 2147483647. Text with no leading number means the current service
        // is not asked. "12abc" gives 12.
        QTest::newRow("leading zeros") << "0007" << "GET https://q1.qlogo.cn/g?b=qq&nk=7&s=640 HTTP/1.0";
        QTest::newRow("past 32 bits") << "99999999999"
                                      << "GET https://q1.qlogo.cn/g?b=qq&nk=2147483647&s=640 HTTP/1.0";
        QTest::newRow("a minus alone") << "-" << "";
        QTest::newRow("pasted letters") << "abc" << "";
        QTest::newRow("pasted letters after a number") << "12abc" << "GET https://q1.qlogo.cn/g?b=qq&nk=12&s=640 HTTP/1.0";
    }

    void aPressThatKeepsTheFocusAsksTodaysServiceOnlyForTheNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        // The classic answer is an HTML page, so with both services the lookup goes on to the
        // current one.
        server->setMisbehaviour(standin::Service::Classic, standin::Misbehaviour::HtmlPage);
        QTest::mouseClick(&window->qqNumberEdit, Qt::LeftButton);
        window->qqNumberEdit.insert(typed);  // as a paste puts it, unfiltered
        QCOMPARE(window->qqNumberEdit.text(), typed);
        // click() presses the button without moving the focus. The classic GET therefore carries
        // the typed text as it stands.
        window->viewAvatarButton.click();
        QCOMPARE(window->qqNumberEdit.text(), typed);  // the focus never left the box
        std::vector<std::string> expected{"GET " + avatarAddress + typed.toStdString() + " HTTP/1.0"};
        if (!current.isEmpty()) {
            expected.push_back("CONNECT q1.qlogo.cn:443 HTTP/1.1");
            expected.push_back(current.toStdString());
        }
        std::vector<std::string> logged;
        for (const auto& request : server->requests())
            logged.push_back(request.shownLine());
        QCOMPARE(logged, expected);
    }

    // Neither answer holds a picture: the box keeps the classic bytes, as with the
    // classic service alone, and shows no picture.
    void whenBothFailTheClassicAnswerIsKept_data() {
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<QByteArray>("currentAnswer");  // "": the folder's (a 404 page)
        QTest::addColumn<standin::Misbehaviour>("current");
        QTest::addColumn<standin::CertificateChoice>("certificate");
        using standin::CertificateChoice;
        using standin::Misbehaviour;
        // The current side fails in several ways: a missing file answered with a 404 page, a
        // reset, a text body, or a certificate the client must refuse.
        QTest::newRow("current: not found") << true << QByteArray() << Misbehaviour::None << CertificateChoice::Good;
        QTest::newRow("current: reset") << false << QByteArray() << Misbehaviour::ResetAtOnce << CertificateChoice::Good;
        QTest::newRow("current: a text") << true << QByteArray("no such face") << Misbehaviour::None
                                         << CertificateChoice::Good;
        QTest::newRow("certificate for another name") << true << QByteArray() << Misbehaviour::None
                                                      << CertificateChoice::WrongName;
        QTest::newRow("expired certificate") << false << QByteArray() << Misbehaviour::None
                                             << CertificateChoice::Expired;
        QTest::newRow("certificate of an unknown issuer") << true << QByteArray() << Misbehaviour::None
                                                          << CertificateChoice::UnknownIssuer;
    }

    void whenBothFailTheClassicAnswerIsKept() {
        QFETCH(bool, avatar);
        QFETCH(QByteArray, currentAnswer);
        QFETCH(standin::Misbehaviour, current);
        QFETCH(standin::CertificateChoice, certificate);
        standin::testing::TempFolder folder;
        // With a misbehaviour set, a picture is written so that the failure comes from the
        // misbehaviour and not from a missing file.
        if (current != standin::Misbehaviour::None)
            folder.write(avatar ? "q1.qlogo.cn/7.png" : "p.qlogo.cn/7.png", writePng(solidImage(8, 8, 1, 2, 3)));
        if (certificate != standin::CertificateChoice::Good) {  // a picture the refusal keeps out
            folder.write("q1.qlogo.cn/7.png", writePng(solidImage(8, 8, 1, 2, 3)));
            folder.write("p.qlogo.cn/7.png", writePng(solidImage(8, 8, 1, 2, 3)));
        }
        server->setFolder(folder.path);
        const ByteBlock classicPage = textBytes("<html><body>gone</body></html>");
        // The classic service answers every lookup with this page rather than a picture.
        server->setReply(standin::Service::Classic, standin::Reply::withBody(classicPage));
        if (!currentAnswer.isEmpty())
            server->setReply(standin::Service::Current,
                             standin::Reply::withBody(textBytes(currentAnswer.toStdString())));
        server->setMisbehaviour(standin::Service::Current, current);
        server->presentCertificate(certificate);
        const KindControls kind = controlsOf(*window, avatar);
        // The picture set here must be replaced by the classic page bytes, not left in place.
        kind.picture->setPicture(solidBmp(30, 60, 250));

        lookUp(avatar, "7");

        QVERIFY(kind.picture->getPicture() == classicPage);
        QVERIFY(!kind.picture->showsPicture());
        const std::vector<std::string> lines = loggedLines();
        const bool refused = certificate != standin::CertificateChoice::Good;
        // A refused certificate ends the tunnel before any request goes into it.
        QCOMPARE(lines.size(), refused ? std::size_t{2} : std::size_t{3});
        // The second logged line is always the CONNECT, whether or not the tunnel was then used.
        QCOMPARE(lines[1], currentLines(avatar)[0]);
    }

    // --service (or TAVIMOR_SERVICE): classic never opens a tunnel, current asks
    // nothing else, both asks the current service after a classic page.
    void theServiceSwitchChoosesWhomToAsk_data() {
        QTest::addColumn<PictureService>("service");
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<bool>("fromCurrent");
        QTest::newRow("classic") << PictureService::Classic << true << false;
        QTest::newRow("classic, group icon") << PictureService::Classic << false << false;
        QTest::newRow("current") << PictureService::Current << true << true;
        QTest::newRow("current, group icon") << PictureService::Current << false << true;
        QTest::newRow("both") << PictureService::Both << true << true;
    }

    void theServiceSwitchChoosesWhomToAsk() {
        QFETCH(PictureService, service);
        QFETCH(bool, avatar);
        QFETCH(bool, fromCurrent);
        standin::testing::TempFolder folder;
        const ByteBlock currentBytes = writePng(solidImage(50, 40, 240, 200, 10));
        folder.write(avatar ? "q1.qlogo.cn/7.png" : "p.qlogo.cn/7.png", currentBytes);
        const ByteBlock classicPage = textBytes("<html><body>gone</body></html>");
        // The classic service is given a page so that the both mode moves on to the current
        // service.
        folder.write("7.html", classicPage);
        server->setFolder(folder.path);
        usePictureService(service);

        const KindControls kind = lookUp(avatar, "7");

        // Classic logs only its GET, current only its CONNECT and GET, and both logs all three
        // lines.
        const std::vector<std::string> expected = service == PictureService::Classic ? classicLines(avatar)
                                                  : service == PictureService::Current ? currentLines(avatar)
                                                                                        : bothLines(avatar);
        QCOMPARE(loggedLines(), expected);
        QVERIFY(kind.picture->getPicture() == (fromCurrent ? currentBytes : classicPage));
    }

private:
    // Types the number into the kind's box and presses its button; the lookup has
    // ended when this returns.
    KindControls lookUp(bool avatar, const QString& typed) {
        // Clicking into the box before typing gives it the focus. The button press then moves the
        // focus away, which normalises the text.
        const KindControls kind = controlsOf(*window, avatar);
        QTest::mouseClick(kind.edit, Qt::LeftButton);
        QTest::keyClicks(kind.edit, typed);
        QTest::mouseClick(kind.button, Qt::LeftButton);
        return kind;
    }

    // The log in the form the line helpers above produce, for comparing whole sequences.
    std::vector<std::string> loggedLines() const {
        std::vector<std::string> lines;
        for (const standin::LoggedRequest& request : server->requests())
            lines.push_back(request.shownLine());
        return lines;
    }

    // Kept behind pointers so that init can build each object fresh and cleanup can destroy them
    // in a chosen order.
    std::unique_ptr<standin::StandinServer> server;
    std::unique_ptr<Program> program;
    MainWindow* window = nullptr;
};

int main(int argc, char** argv) {
    // The offscreen platform is used unless the environment names another. The application must
    // exist before the test object runs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    LookupEndToEndTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LookupEndToEndTest.moc"
