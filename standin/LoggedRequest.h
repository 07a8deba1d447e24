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

    // The value of the first header of that name (case-insensitive), without the
    // white space around it; nothing when it was not sent.
    std::optional<std::string> header(std::string_view name) const;
};

}  // namespace standin
