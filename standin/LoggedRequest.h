#pragma once
// One request as it reached the stand-in: what a test reads back from its log.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct LoggedRequest {
    std::string requestLine;           // "GET /cgi/svr/face/getface?... HTTP/1.0"
    std::vector<std::string> headers;  // each header line as sent, without its line end
    std::string method;                // "GET"
    std::string target;                // as on the request line (origin or absolute form)
    std::string version;               // "HTTP/1.0"
    std::string tunnelHost;            // "q1.qlogo.cn" for a request read inside a TLS
                                       // tunnel to that host; empty for a plain one
    bool resumedSession = false;       // that tunnel's TLS session was resumed

    // The value of the first header of that name (case-insensitive), without the
    // white space around it; nothing when it was not sent.
    std::optional<std::string> header(std::string_view name) const;

    // The request line as the log shows it: as sent, except that a request read inside
    // a tunnel names its place in full ("GET https://q1.qlogo.cn/g?b=qq&nk=7&s=640
    // HTTP/1.1"), or, when its line is not of that form, is preceded by
    // "[https://HOST] ".
    std::string shownLine() const;
};

}  // namespace standin
