#pragma once
// InternetApi: the internet client the download is written against. Each call does
// what the Windows internet client's call of the same purpose does, with the same
// buffers, limits and flags; handles are small numbers naming objects the layer owns.
// Texts are code page 936 bytes and pass through unchanged.
#include "bytes/ByteBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace internet {

// A handle of the layer: a root, a connection or a request. 0 is no handle.
struct Handle {
    std::uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(Handle, Handle) = default;
};

// Error codes of the calls that report one.
inline constexpr std::uint32_t errorNone = 0;
inline constexpr std::uint32_t errorInsufficientBuffer = 122;
inline constexpr std::uint32_t errorInvalidUrl = 12005;
inline constexpr std::uint32_t errorUnrecognizedScheme = 12006;

// canonicalizeUrl flags.
inline constexpr std::uint32_t canonicalizeNoEncode = 0x20000000;

// openRoot access types (also the access type of a ProxyInfo).
inline constexpr std::uint32_t accessPreconfig = 0;
inline constexpr std::uint32_t accessDirect = 1;
inline constexpr std::uint32_t accessNamedProxy = 3;

// connect services.
inline constexpr std::uint32_t serviceHttp = 3;

// openRequest flags.
inline constexpr std::uint32_t flagReload = 0x80000000;
inline constexpr std::uint32_t flagNoCacheWrite = 0x04000000;
inline constexpr std::uint32_t flagSecure = 0x00800000;

// setOption options.
inline constexpr std::uint32_t optionConnectTimeout = 2;   // milliseconds, a 32-bit number
inline constexpr std::uint32_t optionReceiveTimeout = 6;   // milliseconds, a 32-bit number
inline constexpr std::uint32_t optionProxy = 38;           // a ProxyInfo
inline constexpr std::uint32_t optionProxyUserName = 43;  // a text and its length
inline constexpr std::uint32_t optionProxyPassword = 44;  // a text and its length

// Deadlines of this layer's own, beyond the Windows client's options. Each is a 32-bit
// number of milliseconds counted from when it is set on a connection, and holds for every
// request on it and every redirect hop together, not for each step.
// Until the first byte of the answer's head: name lookup, connect, any proxy tunnel and
// TLS handshake, the request, and every hop before the last answer. (The layer over
// libcurl sees the head a line at a time: its deadline holds until the status line is in.)
inline constexpr std::uint32_t optionAnswerDeadline = 0x7A000001;
// Until the connection is ready to carry the request: name lookup, connect, any proxy
// tunnel and the TLS handshake, for each connection the exchange opens.
inline constexpr std::uint32_t optionSetupDeadline = 0x7A000002;
// Until the last byte of the body: the whole exchange, every hop included. A body that
// is not whole by then ends in a failed read.
inline constexpr std::uint32_t optionExchangeDeadline = 0x7A000003;

// The proxy settings of optionProxy.
struct ProxyInfo {
    std::uint32_t accessType = accessPreconfig;
    const char* proxy = nullptr;        // accessNamedProxy: "host:port"
    const char* proxyBypass = nullptr;  // not used by this layer
};

enum class Scheme { Unknown, Other, Http, Https };

// One caller-supplied buffer of a split address: capacity counts the closing NUL;
// length receives the part's length without it.
struct UrlPart {
    char* buffer = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t length = 0;
};

// What crackUrl fills in. A part whose buffer is null is not asked for.
struct UrlComponents {
    Scheme scheme = Scheme::Unknown;
    std::uint16_t port = 0;  // the address's port, else the scheme's default
    UrlPart hostName;
    UrlPart userName;
    UrlPart password;
    UrlPart urlPath;  // path with its query and any part from "#" on
};

class InternetApi {
public:
    virtual ~InternetApi() = default;

    // Writes the canonical form of url (NUL-terminated) into buffer. length holds
    // the buffer's size; on success it receives the length written (without NUL),
    // on errorInsufficientBuffer the size needed (with NUL). Returns an error code.
    virtual std::uint32_t canonicalizeUrl(const char* url, char* buffer, std::uint32_t& length,
                                          std::uint32_t flags) = 0;

    // Splits url (urlLength 0: NUL-terminated) into the parts asked for. A part that
    // does not fit its buffer fails the whole call (errorInsufficientBuffer).
    virtual std::uint32_t crackUrl(const char* url, std::uint32_t urlLength, std::uint32_t flags,
                                   UrlComponents& parts) = 0;

    // The root handle, carrying the agent text for every request made under it.
    virtual Handle openRoot(const char* agent, std::uint32_t accessType, const char* proxy,
                            const char* proxyBypass, std::uint32_t flags) = 0;

    // A connection handle for one server; nothing is sent yet.
    virtual Handle connect(Handle root, const char* hostName, std::uint16_t port,
                           const char* userName, const char* password, std::uint32_t service,
                           std::uint32_t flags, std::uintptr_t context) = 0;

    virtual bool setOption(Handle handle, std::uint32_t option, const void* buffer,
                           std::uint32_t length) = 0;

    // A request handle; acceptTypes ends with a null entry (or is null).
    virtual Handle openRequest(Handle connection, const char* verb, const char* objectName,
                               const char* version, const char* referrer,
                               const char* const* acceptTypes, std::uint32_t flags,
                               std::uintptr_t context) = 0;

    // Sends the request with the extra header lines (headersLength bytes, or up to
    // the NUL when it is 0xFFFFFFFF) and returns once the response headers are in.
    virtual bool sendRequest(Handle request, const char* headers, std::uint32_t headersLength,
                             const void* optional, std::uint32_t optionalLength) = 0;

    // The response's Content-Length text into buffer (length: its size in, the text's
    // length out). False when the header is absent or does not fit.
    virtual bool queryContentLength(Handle request, char* buffer, std::uint32_t& length) = 0;

    // Reads the body: waits until toRead bytes have arrived or the body has ended;
    // bytesRead 0 with true marks the end. False when the transfer failed (after
    // every byte that did arrive was handed out).
    virtual bool readFile(Handle request, void* buffer, std::uint32_t toRead,
                          std::uint32_t& bytesRead) = 0;

    // readFile into the end of body, which grows by bytesRead. A layer that can put the
    // bytes straight at the end overrides it, saving the zeros and the copy of this one.
    virtual bool readFileAppending(Handle request, ByteBlock& body, std::uint32_t toRead,
                                   std::uint32_t& bytesRead) {
        const std::size_t before = body.size();
        body.resize(before + toRead);
        const bool ok = readFile(request, body.data() + before, toRead, bytesRead);
        body.resize(before + (ok ? std::min(bytesRead, toRead) : 0));
        return ok;
    }

    virtual bool closeHandle(Handle handle) = 0;
};

}  // namespace internet
