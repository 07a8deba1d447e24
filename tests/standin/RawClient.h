#pragma once
// A bare TCP client for the stand-in's tests: it sends exactly the bytes given and
// reports exactly how the answer ended (closed, reset, or still open).
#include "bytes/ByteBlock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace standin::testing {

// Truncated: a TLS stream that ended without the server's close_notify.
enum class StreamEnd { Closed, Reset, StillOpen, Failed, Truncated };

struct Received {
    ByteBlock bytes;
    StreamEnd end = StreamEnd::Failed;
};

// Takes what readMore gives until a whole head (through its empty line) and bodyBytes
// more have come, or the stream ends; what came, and how the stream stands.
Received readHeadAndBodyWith(const std::function<Received()>& readMore, std::size_t bodyBytes);

class RawClient {
public:
    explicit RawClient(std::uint16_t port);  // connects to 127.0.0.1:port
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return fd >= 0; }
    bool send(std::string_view bytes);
    // How long a read waits by default for the next bytes: only a server that hangs
    // stays silent this long, however busy the machine.
    static constexpr std::chrono::milliseconds hangQuiet{30000};

    // Reads until the peer ends the stream, or nothing arrives for `quiet`.
    Received readToEnd(std::chrono::milliseconds quiet = hangQuiet);
    // Reads until at least count bytes arrived in all (or the stream ends / goes quiet).
    Received readAtLeast(std::size_t count, std::chrono::milliseconds quiet = hangQuiet);
    // Reads until a whole answer head and at least bodyBytes of its body arrived (end
    // StillOpen), or the stream ends or goes quiet first.
    Received readHeadAndBody(std::size_t bodyBytes, std::chrono::milliseconds quiet = hangQuiet);
    void close();

private:
    Received read(std::size_t count, std::chrono::milliseconds quiet);
    int fd = -1;
};

// An HTTP answer taken apart.
struct ParsedAnswer {
    std::string statusLine;
    std::map<std::string, std::string> headers;  // names in lower case
    ByteBlock body;
    bool hasHead = false;

    std::optional<std::string> header(const std::string& lowerName) const;
};
ParsedAnswer parseAnswer(const ByteBlock& bytes);

// "GET <target> HTTP/1.x\r\nHost: ...\r\n\r\n"
std::string getRequest(std::string_view target, std::string_view version = "HTTP/1.0");

ByteBlock bytesOf(std::string_view text);

}  // namespace standin::testing
