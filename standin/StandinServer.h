#pragma once
// StandinServer: a stand-in for the picture service, for tests, benchmarks and the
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
// A test can override the folder with a scripted Reply, or make the folder's
// answers misbehave, to see how a client copes with a hostile or broken server.
// Every request received (request line and headers, as sent) is logged in memory.
#include "bytes/ByteBlock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

enum class Misbehaviour {
    None,
    NotFoundPage,        // 404 with a small HTML page (the reply's body if it has one)
    EmptyBody,           // 200 with Content-Length: 0 and no body
    NoContentLength,     // the body without any Content-Length header; the close ends it
    LyingContentLength,  // Content-Length is the reply's text if given and not the true
                         // size, else the body size + 1000; then the whole body is sent
                         // and the socket closed
    StalledBody,         // headers and the first cutAfter bytes, then nothing more; the
                         // socket stays open until the client goes or the server stops
    ResetMidBody,        // headers and the first cutAfter bytes, then RST (SO_LINGER 0)
    EndlessBody,         // the body (or filler bytes when empty) over and over, for ever,
                         // until the client goes or the server stops
};

// The Misbehaviour named by a text: "StalledBody" or "stalled-body" and so on;
// nothing for an unknown name.
std::optional<Misbehaviour> parseMisbehaviour(std::string_view name);
std::string_view misbehaviourName(Misbehaviour how);  // "stalled-body"

// One scripted answer, given to every request until it is cleared.
struct Reply {
    int status = 200;
    // nullopt: no Content-Length header; otherwise the header's exact text, which may
    // lie or be unparsable ("abc"). StalledBody and ResetMidBody send the body size
    // when this is nullopt, EndlessBody sends none.
    std::optional<std::string> contentLength;
    ByteBlock body;
    Misbehaviour how = Misbehaviour::None;
    std::string contentType = "application/octet-stream";
    // StalledBody, ResetMidBody: body bytes sent before the trouble (default half the
    // body; more than the body means the whole body).
    std::optional<std::size_t> cutAfter;
    // A Location header's exact text, when the reply has one (a redirect).
    std::optional<std::string> location;

    // The body with an honest Content-Length.
    static Reply withBody(ByteBlock body);
    // The body with the given Content-Length text, or none for nullopt:
    // Reply::withBody(b, "0"), Reply::withBody(b, "abc"), Reply::withBody(b, std::nullopt).
    static Reply withBody(ByteBlock body, std::optional<std::string> contentLength);
    // A misbehaving answer; the body is what it carries (or starts to carry).
    static Reply misbehaving(Misbehaviour how, ByteBlock body = {});
    // A redirect with this status to location, with a small page as its body.
    static Reply redirect(int status, std::string location);
};

// n bytes of a fixed, non-repeating-looking pattern (so a misplaced chunk shows).
ByteBlock patternBytes(std::size_t n, std::uint32_t seed = 1);

// One request as it arrived.
struct LoggedRequest {
    std::string requestLine;           // "GET /cgi/svr/face/getface?... HTTP/1.0"
    std::vector<std::string> headers;  // each header line as sent, without its line end
    std::string method;                // "GET"
    std::string target;                // as on the request line (origin or absolute form)
    std::string version;               // "HTTP/1.0"

    // The value of the first header of that name (case-insensitive), without the
    // white space around it; nothing when it was not sent.
    std::optional<std::string> header(std::string_view name) const;
};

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
    // Folder answers misbehave in this way (None: they behave).
    void setMisbehaviour(Misbehaviour how);
    // Every request gets this reply, whatever it asks, until clearReply().
    void setReply(Reply reply);
    void clearReply();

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
