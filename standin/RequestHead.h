#pragma once
// Reading an HTTP request head: the request line, the header lines, and what a
// picture request asks for.
#include "standin/LoggedRequest.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Where the head ends in the bytes received so far: the offset just past the blank
// line ("\r\n\r\n" or a bare "\n\n"), or nothing while it is incomplete.
std::optional<std::size_t> findHeadEnd(std::string_view received);

// Splits a complete head into the request line and the header lines (line ends
// removed). Method, target and version stay empty when the request line is not
// "METHOD SP TARGET SP HTTP/x.y".
LoggedRequest parseRequestHead(std::string_view head);

bool isWellFormed(const LoggedRequest& request);

// What a target asks of the picture service. Both "/cgi/svr/face/getface?..." and
// "http://host[:port]/cgi/svr/face/getface?..." ask for a picture; the uin is the
// raw value of the first "uin" parameter (empty when there is none).
struct PictureQuery {
    bool isPicture = false;
    std::string uin;
};
PictureQuery parsePictureTarget(std::string_view target);

}  // namespace standin
