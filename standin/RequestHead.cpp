/*
 * Reads raw HTTP request heads. findHeadEnd gives how many received bytes form the head.
 * parseRequestHead splits those bytes into a LoggedRequest, setting method, target and version
 * only when the request line has exactly three parts. parsePictureTarget then reads a target for
 * the picture path and its uin.
 */
#include "standin/RequestHead.h"

namespace standin {

namespace {

constexpr std::string_view picturePath = "/cgi/svr/face/getface";

// The path-and-query of an absolute-form target ("http://host/p?q" -> "/p?q").
std::string_view originPart(std::string_view target) {
    // An origin-form or empty target is already a path. A target without "://", such as
    // "host:443", is also returned unchanged.
    if (target.empty() || target.front() == '/') return target;
    const std::size_t scheme = target.find("://");
    if (scheme == std::string_view::npos) return target;
    const std::size_t slash = target.find('/', scheme + 3);
    if (slash == std::string_view::npos) return "/";
    return target.substr(slash);
}

}  // namespace

std::optional<std::size_t> findHeadEnd(std::string_view received) {
    const std::size_t crlf = received.find("\r\n\r\n");
    const std::size_t lf = received.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::nullopt;
    // Whichever terminator comes first wins. "GET / HTTP/1.0\n\n" has "\n\n" at 14 and no
    // "\r\n\r\n", so the head ends at 16.
    if (lf == std::string_view::npos || (crlf != std::string_view::npos && crlf < lf)) return crlf + 4;
    return lf + 2;
}

LoggedRequest parseRequestHead(std::string_view head) {
    LoggedRequest request;
    bool first = true;
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        // A last line with no newline is still read. Empty lines after the first are dropped
        // below, so trailing blank lines add no headers.
        head = end == std::string_view::npos ? std::string_view{} : head.substr(end + 1);
        // Stripping one trailing '\r' lets CRLF heads and bare-LF heads parse alike.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            request.requestLine = std::string(line);
            first = false;
        } else if (!line.empty()) {
            request.headers.emplace_back(line);
        }
    }
    const std::string_view line = request.requestLine;
    const std::size_t a = line.find(' ');
    const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    // Exactly two spaces are required: "GET /a b HTTP/1.1" is rejected here, and "GET  / HTTP/1.0"
    // fails below on its empty target. Either way method stays empty.
    if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos) return request;
    const std::string_view method = line.substr(0, a);
    const std::string_view target = line.substr(a + 1, b - a - 1);
    const std::string_view version = line.substr(b + 1);
    if (method.empty() || target.empty() || !version.starts_with("HTTP/")) return request;
    request.method = std::string(method);
    request.target = std::string(target);
    request.version = std::string(version);
    return request;
}

bool isWellFormed(const LoggedRequest& request) {
    // Rests only on method, which parseRequestHead sets only after every check on the request line
    // has passed.
    return !request.method.empty();
}

PictureQuery parsePictureTarget(std::string_view target) {
    std::string_view rest = originPart(target);
    // The fragment is cut off before looking for the query.
    rest = rest.substr(0, rest.find('#'));
    const std::size_t question = rest.find('?');
    PictureQuery query;
    // The path must equal picturePath exactly, so "/cgi/svr/face/getface/" does not count.
    query.isPicture = rest.substr(0, question) == picturePath;
    if (question == std::string_view::npos) return query;
    std::string_view parameters = rest.substr(question + 1);
    while (!parameters.empty()) {
        const std::size_t amp = parameters.find('&');
        const std::string_view pair = parameters.substr(0, amp);
        parameters = amp == std::string_view::npos ? std::string_view{} : parameters.substr(amp + 1);
        // Only the first pair starting "uin=" is taken, without percent-decoding. Neither "uin"
        // alone nor "xuin=5" matches.
        if (pair.starts_with("uin=")) {
            query.uin = std::string(pair.substr(4));
            break;
        }
    }
    return query;
}

}  // namespace standin
