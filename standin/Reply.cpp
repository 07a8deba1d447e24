/*
 * Builds scripted Reply values: bodies with an honest or given Content-Length, misbehaving
 * answers, and redirects. Also provides a deterministic pseudo-random filler for bodies.
 */
#include "standin/Reply.h"

#include <utility>

namespace standin {

Reply Reply::withBody(ByteBlock body) {
    // The honest length is taken before the body is moved into the overload.
    std::string length = std::to_string(body.size());
    return withBody(std::move(body), std::move(length));
}

Reply Reply::withBody(ByteBlock body, std::optional<std::string> contentLength) {
    Reply reply;
    reply.body = std::move(body);
    reply.contentLength = std::move(contentLength);
    return reply;
}

Reply Reply::misbehaving(Misbehaviour how, ByteBlock body) {
    Reply reply;
    reply.body = std::move(body);
    reply.how = how;
    return reply;
}

Reply Reply::redirect(int status, std::string location) {
    const std::string page = "<html><body>moved</body></html>\n";
    // The page goes through withBody, so its Content-Length matches the page's size.
    Reply reply = withBody(ByteBlock(page.begin(), page.end()));
    reply.status = status;
    reply.contentType = "text/html";
    reply.location = std::move(location);
    return reply;
}

ByteBlock patternBytes(std::size_t n, std::uint32_t seed) {
    // xorshift32: cheap, and no short period that would hide a repeated chunk.
    ByteBlock bytes(n);
    // A zero state stays zero under xorshift and would give only zero bytes, so a fixed non-zero
    // constant replaces a zero seed.
    std::uint32_t x = seed == 0 ? 0x9E3779B9u : seed;
    for (std::uint8_t& byte : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Each byte is the state's top eight bits after one step.
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

}  // namespace standin
