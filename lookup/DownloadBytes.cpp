/*
 * Fetches one http or https address with a single HTTP/1.0 GET through the InternetApi layer and
 * gathers its body. fetch canonicalizes the address, splits it into scheme, host, port, login and
 * path, and connects over the shared InternetRoot handle. It then sets the proxy and wait options,
 * sends the request, sizes its reads from the declared Content-Length and appends each read to the
 * body. CallHandles closes the request and connection on every return, and downloadBody turns any
 * exception into an empty, not-whole body.
 */
#include "lookup/DownloadBytes.h"

#include "lookup/ReserveBody.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using internet::Handle;
using internet::InternetApi;

// Room for a 2083-character address and its terminating zero; a longer canonical form is retried
// at the size the layer reports.
constexpr std::uint32_t canonicalBufferSize = 2084;
constexpr std::uint32_t hostNameSize = 256;
constexpr std::uint32_t userNameSize = 128;
constexpr std::uint32_t passwordSize = 128;
constexpr std::uint32_t urlPathSize = 2048;
constexpr std::uint32_t contentLengthSize = 32;
constexpr std::uint32_t defaultReadSize = 10240;
constexpr std::uint32_t largestReadSize = 102400;

constexpr std::uint32_t requestFlags = internet::flagReload | internet::flagNoCacheWrite;

// The parts of an address, in buffers of the sizes the split fills.
struct SplitAddress {
    // Filled by splitAddress; the text parts live in these fixed buffers, whose sizes the crack is
    // given.
    internet::Scheme scheme = internet::Scheme::Unknown;
    std::uint16_t port = 0;
    char hostName[hostNameSize] = {};
    char userName[userNameSize] = {};
    char password[passwordSize] = {};
    char urlPath[urlPathSize] = {};
};

// The request and connection handles of one call, closed in that order on every
// way out, exceptions included.
struct CallHandles {
    InternetApi& api;
    Handle connection;
    Handle request;
    CallHandles(InternetApi& layer, Handle opened) : api(layer), connection(opened) {}
    // The request is closed before the connection it was opened on. Empty handles are skipped, so
    // a return before openRequest closes only the connection.
    ~CallHandles() {
        if (request)
            api.closeHandle(request);
        if (connection)
            api.closeHandle(connection);
    }
    CallHandles(const CallHandles&) = delete;
    CallHandles& operator=(const CallHandles&) = delete;
};

std::optional<std::string> canonicalAddress(InternetApi& api, const char* address) {
    std::string buffer(canonicalBufferSize, '\0');
    std::uint32_t length = canonicalBufferSize;
    std::uint32_t error = api.canonicalizeUrl(address, buffer.data(), length, internet::canonicalizeNoEncode);
    // When the buffer is too small, the layer reports the size it needs in length. There is one
    // retry at that size, and any other error ends the call.
    if (error == internet::errorInsufficientBuffer && length > canonicalBufferSize) {
        buffer.assign(length, '\0');
        error = api.canonicalizeUrl(address, buffer.data(), length, internet::canonicalizeNoEncode);
    }
    if (error != internet::errorNone)
        return std::nullopt;
    // The buffer was filled up to a terminating zero; cut it there.
    buffer.resize(strnlen(buffer.data(), buffer.size()));
    return buffer;
}

bool splitAddress(InternetApi& api, const std::string& address, SplitAddress& split) {
    internet::UrlComponents parts;
    // Each part names its buffer and capacity, with a length of 0.
    parts.hostName = {split.hostName, hostNameSize, 0};
    parts.userName = {split.userName, userNameSize, 0};
    parts.password = {split.password, passwordSize, 0};
    parts.urlPath = {split.urlPath, urlPathSize, 0};
    if (api.crackUrl(address.c_str(), 0, 0, parts) != internet::errorNone)
        return false;
    split.scheme = parts.scheme;
    split.port = parts.port;
    return true;
}

// The leading decimal number of a header value: white space and a sign may come
// first; no digits count as 0. Large values saturate instead of overflowing.
std::int64_t leadingNumber(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // Every step is capped at 2^40, so value * 10 stays far below the int64 limit. For example, "
    // +1234" gives 1234, "-7x" gives -7 and "abc" gives 0.
    constexpr std::int64_t ceiling = std::int64_t{1} << 40;
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(ceiling, value * 10 + (text[at] - '0'));
    return negative ? -value : value;
}

// The Content-Length the response declares, as its leading number, or nothing.
std::optional<std::int64_t> declaredLength(InternetApi& api, Handle request) {
    char text[contentLengthSize] = {};
    std::uint32_t length = contentLengthSize;
    if (!api.queryContentLength(request, text, length))
        return std::nullopt;
    // strnlen bounds the text to the buffer even when no terminating zero was written.
    return leadingNumber(std::string_view(text, strnlen(text, contentLengthSize)));
}

// One byte more than the declared length, within the cap: 500 gives 501, 200000 gives 102400, and
// no length, 0 or a negative length gives 10240.
std::uint32_t readSizeFor(std::optional<std::int64_t> declared) {
    if (!declared || *declared <= 0)
        return defaultReadSize;
    if (*declared + 1 > largestReadSize)
        return largestReadSize;
    return static_cast<std::uint32_t>(*declared + 1);
}

enum class Gathered { Whole, Cut, TooLarge };

// Reads the body into body, each read appended straight to its end. A read that fails
// after part of the body keeps that part.
Gathered gatherBody(InternetApi& api, Handle request, std::uint32_t readSize, ByteBlock& body) {
    while (true) {
        std::uint32_t count = 0;
        // A failed read gives Cut; a read of zero bytes marks the end of the body.
        if (!api.readFileAppending(request, body, readSize, count))
            return Gathered::Cut;
        if (count == 0)
            return Gathered::Whole;
        // This is checked after each append, so the body may pass largestBody by up to one read
        // before the call gives up.
        if (body.size() > largestBody)
            return Gathered::TooLarge;
    }
}

void setMilliseconds(InternetApi& api, Handle connection, std::uint32_t option, std::uint32_t milliseconds) {
    // Zero leaves the option as the layer has it.
    if (milliseconds != 0)
        api.setOption(connection, option, &milliseconds, sizeof milliseconds);
}

// The waits the caller asked for, set on the connection before anything is sent; the
// deadlines count from here.
void setWaits(InternetApi& api, Handle connection, AnswerWait wait) {
    setMilliseconds(api, connection, internet::optionConnectTimeout, wait.connectMs);
    setMilliseconds(api, connection, internet::optionReceiveTimeout, wait.receiveMs);
    setMilliseconds(api, connection, internet::optionAnswerDeadline, wait.answerMs);
    setMilliseconds(api, connection, internet::optionSetupDeadline, wait.setupMs);
    setMilliseconds(api, connection, internet::optionExchangeDeadline, wait.exchangeMs);
}

DownloadedBody fetch(const char* address, InternetRoot& root, AnswerWait wait) {
    InternetApi& api = root.api();
    const auto canonical = canonicalAddress(api, address);
    if (!canonical)
        return {};
    SplitAddress split;
    if (!splitAddress(api, *canonical, split))
        return {};
    std::uint32_t flags = requestFlags;
    // Only https and http are fetched; any other scheme returns the empty body before the root is
    // opened.
    if (split.scheme == internet::Scheme::Https)
        flags |= internet::flagSecure;
    else if (split.scheme != internet::Scheme::Http)
        return {};
    // The shared root opens here on first use; when it cannot, the call returns with no handle
    // opened.
    const Handle rootHandle = root.open();
    if (!rootHandle)
        return {};

    CallHandles handles(api, api.connect(rootHandle, split.hostName, split.port, split.userName,
                                         split.password, internet::serviceHttp, 0, 0));
    if (!handles.connection)
        return {};
    // The proxy setting goes on the root handle. The proxy user name and password are empty
    // strings, each passed with length 1 for its terminating zero.
    const internet::ProxyInfo preconfigured{internet::accessPreconfig, nullptr, nullptr};
    api.setOption(rootHandle, internet::optionProxy, &preconfigured, sizeof preconfigured);
    api.setOption(handles.connection, internet::optionProxyUserName, "", 1);
    api.setOption(handles.connection, internet::optionProxyPassword, "", 1);
    setWaits(api, handles.connection, wait);

    const std::string_view path(split.urlPath);
    // The fragment is cut from the path before the request: "/a?b#c" asks for "/a?b".
    const std::string objectName(path.substr(0, path.find('#')));
    const char* const acceptTypes[] = {"Accept: */* \r\n", nullptr};
    handles.request = api.openRequest(handles.connection, "GET", objectName.c_str(), "HTTP/1.0",
                                      nullptr, acceptTypes, flags, 0);
    if (!handles.request)
        return {};
    // 15 is the length of these headers, the two line breaks included.
    if (!api.sendRequest(handles.request, "Accept: */*\r\n\r\n", 15, nullptr, 0))
        return {};

    const auto declared = declaredLength(api, handles.request);
    const std::uint32_t readSize = readSizeFor(declared);
    DownloadedBody body;
    // Room is reserved only for a positive declared length within largestBody, sized as the
    // declared length plus one read: 500 reserves 1001 bytes.
    if (declared && *declared > 0 && static_cast<std::uint64_t>(*declared) <= largestBody)
        reserveBody(body.bytes, static_cast<std::size_t>(*declared) + readSize);
    const Gathered gathered = gatherBody(api, handles.request, readSize, body.bytes);
    // A body over largestBody gives nothing at all, not the part already gathered.
    if (gathered == Gathered::TooLarge)
        return {};
    body.whole = gathered == Gathered::Whole;
    return body;
}

}  // namespace

DownloadedBody downloadBody(const char* address, InternetRoot& root, AnswerWait wait) {
    // A null or empty address returns before the root is touched.
    if (address == nullptr || *address == '\0')
        return {};
    try {
        return fetch(address, root, wait);
    } catch (...) {
        return {};  // out of memory: the handles were closed on the way out
    }
}

DownloadedBody downloadBody(const char* address, AnswerWait wait) {
    return downloadBody(address, processInternetRoot(), wait);
}

ByteBlock downloadBytes(const char* address, InternetRoot& root, AnswerWait wait) {
    return downloadBody(address, root, wait).bytes;
}

ByteBlock downloadBytes(const char* address, AnswerWait wait) {
    return downloadBytes(address, processInternetRoot(), wait);
}
