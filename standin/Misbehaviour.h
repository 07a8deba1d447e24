#pragma once
// The ways the stand-in can answer badly on purpose, so a test sees how a client
// copes with a hostile or broken server.
#include <optional>
#include <string_view>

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
    Silent,              // nothing at all is sent; the connection stays open until the
                         // client goes or the server stops
    HtmlPage,            // 200 with a small HTML page (text/html, honest length) where
                         // the picture would be
    ResetAtOnce,         // nothing is sent: the connection is reset (SO_LINGER 0) as soon
                         // as the request has been read
    PausedBody,          // headers and the first cutAfter bytes (half the body when not
                         // given), then nothing for the answer's pause, then the rest and
                         // a proper close
    Drip,                // the whole answer, head included, one byte a second
    SilentTunnel,        // the current service: the tunnel's CONNECT is answered, then
                         // nothing at all (no TLS); the classic service: as Silent
};

// The Misbehaviour named by a text: "StalledBody" or "stalled-body" and so on;
// nothing for an unknown name.
std::optional<Misbehaviour> parseMisbehaviour(std::string_view name);
std::string_view misbehaviourName(Misbehaviour how);  // "stalled-body"

}  // namespace standin
