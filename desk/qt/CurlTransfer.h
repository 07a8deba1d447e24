#pragma once
// One HTTP exchange of the internet layer as a streaming libcurl transfer: start()
// returns once the response headers are in, read() then hands out the body as it
// arrives. A multi handle drives the easy handle from the caller's thread, and only
// while the caller's buffer has room. What one receive brings beyond that room waits
// in a spill buffer of at most one receive (bufferBytes); only a chunk that would not
// fit there pauses the transfer, so at most one receive is ever held besides the
// caller's own buffer, and a steady download never pays for a pause.
#include "bytes/ByteBlock.h"
#include "desk/qt/CurlLibrary.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace internet {

enum class ProxyUse { Environment, None, Named };

struct TransferSettings {
    std::string url;  // absolute, as it goes to libcurl
    // An https exchange: shares the process's TLS sessions, trusted authorities and
    // open connections (CurlShare.h). Any other goes on a connection of its own.
    bool secure = false;
    std::string agent;
    std::string verb = "GET";
    std::string version = "HTTP/1.0";
    std::vector<std::string> headers;  // "Name: value" lines
    std::string userName;
    std::string password;
    ProxyUse proxyUse = ProxyUse::Environment;
    std::string proxy;  // ProxyUse::Named
    std::string proxyUserName;
    std::string proxyPassword;
    std::chrono::milliseconds connectTimeout{60000};
    std::chrono::milliseconds receiveTimeout{30000};  // longest wait with no data at all
    // Deadlines of the whole request, every hop included (InternetApi.h): until the
    // first byte of the answer's head, until the connection is ready for the request,
    // until the body's last byte. A passed one ends the exchange as a time-out.
    std::optional<std::chrono::steady_clock::time_point> answerBy;
    std::optional<std::chrono::steady_clock::time_point> setupBy;
    std::optional<std::chrono::steady_clock::time_point> exchangeBy;
};

class Transfer {
public:
    static constexpr std::size_t bufferBytes = 102400;

    explicit Transfer(TransferSettings settings);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Sends the request and waits for the final response's headers.
    bool start();
    // The Content-Length header's text of the response, trimmed.
    const std::optional<std::string>& contentLength() const { return contentLengthText; }
    // The response's status code and Location header's text (trimmed), once start()
    // has returned true.
    long status() const { return statusCode; }
    const std::optional<std::string>& location() const { return locationText; }
    // Fills buffer until toRead bytes or the end of the body; see InternetApi::readFile.
    bool read(std::uint8_t* buffer, std::size_t toRead, std::size_t& bytesRead);
    // The same, appending to body: each chunk is copied once, straight to its end.
    bool readAppending(ByteBlock& body, std::size_t toRead, std::size_t& bytesRead);

private:
    using Clock = std::chrono::steady_clock;

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    std::size_t takeHeader(const char* data, std::size_t size);
    std::size_t takeBody(const char* data, std::size_t size);

    bool configure();
    bool shareOrSeparate();
    void pump();
    void waitForData();
    void finishWith(CURLcode code);
    // The earliest deadline that still holds, if any.
    std::optional<Clock::time_point> nextDeadline() const;
    // Where read() puts the body: a caller's buffer, or the end of a caller's block.
    struct Destination {
        std::uint8_t* buffer = nullptr;
        ByteBlock* body = nullptr;
        std::size_t room = 0;
        std::size_t filled = 0;
        std::size_t left() const { return room - filled; }
        void put(const std::uint8_t* bytes, std::size_t count);
    };

    bool fill(Destination target, std::size_t& bytesRead);
    void takePending();
    void resumeIfPaused();

    TransferSettings settings;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    bool multiIsShared = false;  // the process's one for secure exchanges (CurlShare.h)
    curl_slist* headerList = nullptr;
    bool added = false;

    bool headersDone = false;
    bool answerBegun = false;  // a line of the head came
    bool done = false;
    CURLcode result = CURLE_OK;
    std::optional<std::string> contentLengthText;
    long statusCode = 0;
    std::optional<std::string> locationText;
    // The body's length when the headers declare a usable one; libcurl is told to
    // ignore Content-Length, so that an unusable one ("abc", "-5") reads the body up
    // to the close instead of failing the exchange, and the declared length is
    // enforced here.
    std::optional<std::uint64_t> bodyLimit;
    bool chunked = false;
    std::uint64_t received = 0;
    bool bodyEnded = false;

    // Where the body goes while read() runs (none between reads), and what did not fit.
    std::optional<Destination> destination;
    std::vector<std::uint8_t> pending;  // capacity bufferBytes, never more
    std::size_t pendingOffset = 0;
    bool paused = false;

    std::optional<Clock::time_point> lastActivity;  // set once connected
};

}  // namespace internet
