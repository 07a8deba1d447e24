#pragma once
// One answer of the service and how it goes on the wire, misbehaviour included.
#include "standin/Reply.h"
#include "standin/Wire.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

inline constexpr int defaultPauseMs = 7000;
// Drip: the time between two bytes.
inline constexpr int dripMs = 1000;

struct Answer {
    int status = 200;
    std::string contentType = "application/octet-stream";
    std::optional<std::string> contentLength;  // the header's text; nullopt: no header
    std::shared_ptr<const ByteBlock> body;     // never null
    Misbehaviour how = Misbehaviour::None;
    std::optional<std::size_t> cutAfter;
    std::optional<std::string> location;  // the Location header's text
    int pauseMs = defaultPauseMs;          // PausedBody: how long the body rests halfway
};

// The answer a scripted reply gives (shares the reply's body, copies nothing).
Answer answerFromReply(std::shared_ptr<const Reply> reply);
// A small HTML page with this status and honest length.
Answer pageAnswer(int status);
// The answer of a "<uin>.redirect" folder entry ("302 /cgi/..."): that status and
// Location with a small page, or a 500 page when the entry is not such a line.
Answer redirectAnswer(const ByteBlock& entry);

// Sends the answer on the wire and ends it the way its misbehaviour asks: closed
// after the body, held open, reset, or never ending until the peer goes or the
// server stops. version is the request's ("HTTP/1.0" is answered with HTTP/1.0).
void deliverAnswer(Wire& wire, const Answer& answer, std::string_view version);

}  // namespace standin
