#include "standin/Answer.h"

#include <algorithm>
#include <string>

namespace standin {

namespace {

// 262144 bytes: the least size of each write of an endless body.
constexpr std::size_t endlessChunk = 256 * 1024;

std::string_view reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // A status not listed gets a generic phrase: 418 reads "418 Status".
    default: return "Status";
    }
}

ByteBlock htmlPage(int status) {
    const std::string title = std::to_string(status) + " " + std::string(reasonPhrase(status));
    const std::string page = "<html><head><title>" + title + "</title></head><body><h1>" + title +
                             "</h1><p>The stand-in picture service has nothing here.</p></body></html>\n";
    return ByteBlock(page.begin(), page.end());
}

std::string headText(const Answer& answer, std::string_view version) {
    // Any version but HTTP/1.0 is answered as HTTP/1.1.
    std::string head = version == "HTTP/1.0" ? "HTTP/1.0 " : "HTTP/1.1 ";
    head += std::to_string(answer.status) + " " + std::string(reasonPhrase(answer.status)) + "\r\n";
    head += "Server: tavimor-standin\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    // The length header is the text given, not the body's size, so misbehaviours can drop or
    // falsify it.
    if (answer.contentLength) head += "Content-Length: " + *answer.contentLength + "\r\n";
    if (answer.location) head += "Location: " + *answer.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

ByteView asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What the misbehaviour makes of the answer before anything is sent.
Answer shaped(const Answer& answer) {
    Answer wire = answer;
    // The body is dereferenced here, so every Answer must carry one; all three makers below set
    // it.
    const std::string honest = std::to_string(answer.body->size());
    switch (answer.how) {
    case Misbehaviour::None:
        break;
    case Misbehaviour::NotFoundPage:
        wire.status = 404;
        wire.contentType = "text/html";
        wire.location.reset();
        // A body already present is kept, and its true length is sent.
        if (answer.body->empty()) wire.body = std::make_shared<const ByteBlock>(htmlPage(404));
        wire.contentLength = std::to_string(wire.body->size());
        break;
    case Misbehaviour::EmptyBody:
        wire.body = std::make_shared<const ByteBlock>();
        wire.contentLength = "0";
        break;
    case Misbehaviour::NoContentLength:
        wire.contentLength.reset();
        break;
    case Misbehaviour::LyingContentLength:
        // Only an absent or honest length is replaced: a 500-byte body gets "1500". A length that
        // is already wrong is left as it is.
        if (!wire.contentLength || *wire.contentLength == honest) {
            wire.contentLength = std::to_string(answer.body->size() + 1000);
        }
        break;
    case Misbehaviour::StalledBody:
    case Misbehaviour::ResetMidBody:
    case Misbehaviour::PausedBody:
        // A length is ensured, so the peer expects more than the cut part delivers.
        if (!wire.contentLength) wire.contentLength = honest;
        break;
    case Misbehaviour::EndlessBody:
        // An empty body would leave nothing to repeat, so a patterned block of endlessChunk bytes
        // takes its place.
        if (answer.body->empty()) wire.body = std::make_shared<const ByteBlock>(patternBytes(endlessChunk));
        break;
    case Misbehaviour::HtmlPage:
        wire.status = 200;
        wire.contentType = "text/html";
        wire.location.reset();
        wire.body = std::make_shared<const ByteBlock>(htmlPage(200));
        wire.contentLength = std::to_string(wire.body->size());
        break;
    case Misbehaviour::Silent:
    case Misbehaviour::ResetAtOnce:
    case Misbehaviour::Drip:
    case Misbehaviour::SilentTunnel:
        break;
    }
    return wire;
}

// Each byte of the parts on its own, dripMs apart.
bool drip(Wire& wire, std::initializer_list<ByteView> parts) {
    bool first = true;
    for (const ByteView part : parts) {
        for (std::size_t at = 0; at < part.size(); ++at) {
            // Rests before every byte but the first. A failed rest or send ends the drip without
            // closing.
            if (!first && !wire.rest(dripMs)) return false;
            first = false;
            if (!wire.send({part.subspan(at, 1)})) return false;
        }
    }
    return true;
}

void sendForever(Wire& wire, ByteView head, ByteView body) {
    if (!wire.send({head})) return;
    // Repeat the body in big writes so the stream stays fast however small it is.
    ByteBlock chunk;
    while (chunk.size() < endlessChunk) chunk.insert(chunk.end(), body.begin(), body.end());
    // Sends until a write fails, when the peer is gone or the wire is woken.
    while (wire.send({chunk})) {
    }
}

}  // namespace

Answer answerFromReply(std::shared_ptr<const Reply> reply) {
    Answer answer;
    answer.status = reply->status;
    answer.contentType = reply->contentType;
    answer.contentLength = reply->contentLength;
    answer.how = reply->how;
    answer.cutAfter = reply->cutAfter;
    answer.location = reply->location;
    // The aliasing constructor points at the reply's body while sharing ownership of the reply, so
    // the reply lives as long as the answer.
    answer.body = std::shared_ptr<const ByteBlock>(reply, &reply->body);
    return answer;
}

Answer pageAnswer(int status) {
    Answer answer;
    answer.status = status;
    answer.contentType = "text/html";
    answer.body = std::make_shared<const ByteBlock>(htmlPage(status));
    answer.contentLength = std::to_string(answer.body->size());
    return answer;
}

Answer redirectAnswer(const ByteBlock& entry) {
    std::string_view line(reinterpret_cast<const char*>(entry.data()), entry.size());
    // Only the entry's first line counts. "302 /x\r\n" gives a 302 page with Location "/x". "200
    // /x" and a bare "302" give a 500 page.
    line = line.substr(0, line.find_first_of("\r\n"));
    const std::size_t space = line.find(' ');
    const std::string_view code = line.substr(0, space);
    const bool threeDigits = code.size() == 3 && code[0] == '3' &&
                             std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::string_view location = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    if (!threeDigits || location.empty()) return pageAnswer(500);
    // stoi cannot fail here, because code was checked to be three digits.
    Answer answer = pageAnswer(std::stoi(std::string(code)));
    answer.location = std::string(location);
    return answer;
}

void deliverAnswer(Wire& wire, const Answer& answer, std::string_view version) {
    const Answer shape = shaped(answer);
    const std::string head = headText(shape, version);
    const ByteView body = *shape.body;
    switch (shape.how) {
    case Misbehaviour::Silent:
    case Misbehaviour::SilentTunnel:
        // Nothing is sent; the connection is held until the peer goes.
        wire.holdUntilGone();
        return;
    case Misbehaviour::Drip:
        if (drip(wire, {asBytes(head), body})) wire.closeGracefully();
        return;
    case Misbehaviour::PausedBody: {
        // The cut defaults to half the body. A 1001-byte body sends 500 bytes, rests pauseMs, then
        // sends 501. min stops a cutAfter past the end.
        const std::size_t cut = std::min(body.size(), shape.cutAfter.value_or(body.size() / 2));
        if (wire.send({asBytes(head), body.first(cut)}) && wire.rest(shape.pauseMs) &&
            wire.send({body.subspan(cut)}))
            wire.closeGracefully();
        return;
    }
    case Misbehaviour::ResetAtOnce:
        wire.closeWithReset();
        return;
    case Misbehaviour::EndlessBody:
        sendForever(wire, asBytes(head), body);
        return;
    case Misbehaviour::StalledBody:
    case Misbehaviour::ResetMidBody: {
        // The head and up to cut bytes go out. Then a stalled body keeps the connection open
        // without sending, while a reset one is closed abruptly.
        const std::size_t cut = std::min(body.size(), shape.cutAfter.value_or(body.size() / 2));
        if (!wire.send({asBytes(head), body.first(cut)})) return;
        if (shape.how == Misbehaviour::StalledBody) {
            wire.holdUntilGone();
        } else {
            wire.closeWithReset();
        }
        return;
    }
    default:
        // Every other misbehaviour was fully expressed by shaped, so its head and body go out
        // whole and the connection closes normally.
        if (wire.send({asBytes(head), body})) wire.closeGracefully();
        return;
    }
}

}  // namespace standin
