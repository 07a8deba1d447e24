#include "standin/StandinServer.h"

#include <array>
#include <utility>

namespace standin {

namespace {

struct NamedMisbehaviour {
    Misbehaviour how;
    std::string_view name;       // as the command line takes it
    std::string_view camelName;  // as the code spells it
};

constexpr std::array<NamedMisbehaviour, 8> names{{
    {Misbehaviour::None, "none", "None"},
    {Misbehaviour::NotFoundPage, "not-found-page", "NotFoundPage"},
    {Misbehaviour::EmptyBody, "empty-body", "EmptyBody"},
    {Misbehaviour::NoContentLength, "no-content-length", "NoContentLength"},
    {Misbehaviour::LyingContentLength, "lying-content-length", "LyingContentLength"},
    {Misbehaviour::StalledBody, "stalled-body", "StalledBody"},
    {Misbehaviour::ResetMidBody, "reset-mid-body", "ResetMidBody"},
    {Misbehaviour::EndlessBody, "endless-body", "EndlessBody"},
}};

}  // namespace

std::optional<Misbehaviour> parseMisbehaviour(std::string_view name) {
    for (const NamedMisbehaviour& entry : names) {
        if (name == entry.name || name == entry.camelName) return entry.how;
    }
    return std::nullopt;
}

std::string_view misbehaviourName(Misbehaviour how) {
    for (const NamedMisbehaviour& entry : names) {
        if (entry.how == how) return entry.name;
    }
    return "unknown";
}

Reply Reply::withBody(ByteBlock body) {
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
    Reply reply = withBody(ByteBlock(page.begin(), page.end()));
    reply.status = status;
    reply.contentType = "text/html";
    reply.location = std::move(location);
    return reply;
}

ByteBlock patternBytes(std::size_t n, std::uint32_t seed) {
    // xorshift32: cheap, and no short period that would hide a repeated chunk.
    ByteBlock bytes(n);
    std::uint32_t x = seed == 0 ? 0x9E3779B9u : seed;
    for (std::uint8_t& byte : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

}  // namespace standin
