#pragma once
// A scripted answer a test gives the stand-in for every request, and filler bytes
// for its bodies.
#include "bytes/ByteBlock.h"
#include "standin/Misbehaviour.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace standin {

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

}  // namespace standin
