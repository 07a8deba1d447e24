#pragma once
// StandinServer: a stand-in for the picture services, for tests, benchmarks and the
// demo. It listens on 127.0.0.1 only and answers GET requests for
// /cgi/svr/face/getface?type=..&me=..&uin=.. both as an origin server
// ("GET /cgi/...") and as a forward proxy ("GET http://any.host/cgi/..."): it never
// connects anywhere itself, whatever host an absolute-form target names.
//
// Pictures come from a folder: "<uin>.<ext>" for a uin that has its own file
// (7.jpg, -5.bmp), "default.<ext>" otherwise, 404 with an HTML page when neither
// exists. Every answer carries Connection: close and ends with the connection.
//
// A folder entry "<uin>.redirect" answers with a redirect instead of a picture: the
// file holds one line, the status and the Location text ("302 /cgi/...&uin=7",
// "301 http://other.host/cgi/...", a relative address as it is). Entries that lead
// to each other make chains and loops; a line that is not a 3xx status followed by
// a location is answered with 500.
//
// It also plays the current service over HTTPS, as a proxy would reach it: once
// certificates are loaded (useCertificates), "CONNECT q1.qlogo.cn:443" and
// "CONNECT p.qlogo.cn:443" are answered "200 Connection established", TLS follows
// with a certificate for that host, and the one request inside, "GET /g?b=qq&nk=N
// &s=640" (an avatar) or "GET /gh/N/N/640" (a group icon), is answered from the
// folder's subfolder named after the host: "q1.qlogo.cn/N.<ext>", else
// "q1.qlogo.cn/default.<ext>", else 404 (and the same under "p.qlogo.cn/"). CONNECT
// to any other place is refused with 403. The certificate presented may be one a
// client must refuse (presentCertificate).
//
// A test can override the folder with a scripted Reply, or make the folder's
// answers misbehave, for both services or for one, to see how a client copes with
// a hostile or broken server. Every request received (request line and headers, as
// sent) is logged in memory, those read inside a tunnel with the tunnel's host.
#include "standin/LoggedRequest.h"
#include "standin/Misbehaviour.h"
#include "standin/Reply.h"
#include "standin/Service.h"
#include "standin/TlsCredentials.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class StandinServer {
public:
    explicit StandinServer(std::filesystem::path folder = {});
    ~StandinServer();  // stops
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Binds 127.0.0.1:port (0: an ephemeral port) and starts serving. False, with
    // lastError() saying why, when the port cannot be bound or it runs already.
    bool start(std::uint16_t port = 0);
    // Stops promptly even with stalled or endless transfers open: every connection
    // is closed and every thread joined before it returns. Safe to call twice.
    void stop();
    bool running() const;
    std::uint16_t port() const;  // 0 before start()
    std::string lastError() const;

    // "http://127.0.0.1:PORT/cgi/svr/face/getface?type=1&me=123456789&uin=" + uin
    std::string address(std::string_view uin) const;
    // "http://127.0.0.1:PORT", for http_proxy
    std::string proxyAddress() const;

    // The folder answers (may be changed while running).
    void setFolder(std::filesystem::path folder);
    // Folder answers of both services, or of one, misbehave in this way (None: they
    // behave).
    void setMisbehaviour(Misbehaviour how);
    void setMisbehaviour(Service service, Misbehaviour how);
    // Every GET to both services, or to one, gets this reply, whatever it asks, until
    // clearReply().
    void setReply(Reply reply);
    void setReply(Service service, Reply reply);
    void clearReply();
    void clearReply(Service service);
    // How long a PausedBody answer rests halfway (defaultPauseMs at first).
    void setPauseMs(int milliseconds);

    // Serves tunnels with the certificates makeTestAuthority() wrote into folder (may
    // be called while running). False, with lastError() saying why, when they cannot
    // be read; the ones loaded before stay.
    bool useCertificates(const std::filesystem::path& folder);
    // The certificate tunnels present from now on (Good at first).
    void presentCertificate(CertificateChoice choice);

    // Called on the connection's thread for every request, after it was logged.
    // Set it before start().
    void setLogSink(std::function<void(const LoggedRequest&)> sink);

    // The requests received so far, oldest first (thread-safe copies).
    std::vector<LoggedRequest> requests() const;
    void clearRequests();
    // Waits until at least count requests were logged; false on time-out.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Connections accepted since start (a request that never came still counts).
    std::size_t acceptedConnections() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace standin
