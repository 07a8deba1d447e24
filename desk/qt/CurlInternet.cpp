/*
 * Implements the Internet interface over libcurl with handle-based objects of three kinds. A root
 * from openRoot holds the agent and the proxy choice. A connection from connect holds the host,
 * port, login and time limits. A request from openRequest holds the settings of one exchange,
 * copied from its connection and root when it is opened, so later setOption calls affect only
 * requests opened after them. Every object stays in the objects map under a nonzero handle until
 * closeHandle erases it. sendRequest runs a Transfer, following redirects through RedirectChain,
 * and the query and read calls work on the transfer it leaves behind.
 */
#include "desk/qt/CurlInternet.h"
#include "http/HeaderText.h"

#include "http/EscapeUnsafeBytes.h"
#include "http/InternetRedirect.h"
#include "desk/qt/CurlTransfer.h"
#include "platform/InternetUrl.h"

#include "desk/qt/CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace internet {
namespace {

// The proxy text is used only when accessType is accessNamedProxy. Any access type other than the
// three openRoot accepts, set later through setOption, means no proxy.
struct RootObject {
    std::string agent;
    std::uint32_t accessType = accessDirect;
    std::string proxy;
};

// The whole-request deadlines a connection hands to its requests.
struct Deadlines {
    std::optional<std::chrono::steady_clock::time_point> answerBy;
    std::optional<std::chrono::steady_clock::time_point> setupBy;
    std::optional<std::chrono::steady_clock::time_point> exchangeBy;
};

struct ConnectionObject {
    // The root's handle number, looked up again by openRequest; no request can be opened once the
    // root is closed.
    std::uint32_t root = 0;
    std::string hostName;
    std::uint16_t port = 0;
    std::string userName;
    std::string password;
    std::string proxyUserName;
    std::string proxyPassword;
    Timeouts timeouts;  // the layer's when connected, then as setOption sets them
    Deadlines deadlines;  // none until setOption sets them
};

struct RequestObject {
    // Settings are fixed by openRequest and extended by sendRequest's header lines. transfer is
    // empty until sendRequest runs and then holds the last exchange after redirects.
    TransferSettings settings;
    std::unique_ptr<Transfer> transfer;
};

std::string textOf(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// The text before the first colon, trimmed; a line with no colon is all name.
std::string_view headerName(std::string_view line) {
    return trimmed(line.substr(0, line.find(':')));
}

// Adds a header line, replacing an earlier one of the same name.
void mergeHeader(std::vector<std::string>& headers, std::string_view line) {
    line = trimmed(line);
    // Lines without a colon, blank ones included, are dropped. Names compare without case, so
    // "accept: x" removes an earlier "Accept: y", and the new line goes at the end.
    if (line.empty() || line.find(':') == std::string_view::npos)
        return;
    const std::string_view name = headerName(line);
    std::erase_if(headers, [&](const std::string& old) { return sameNameNoCase(headerName(old), name); });
    headers.emplace_back(line);
}

// Each newline-ended piece goes through mergeHeader, so a later line wins over an earlier one with
// the same name. Text without a final newline still gives its last line.
void mergeHeaderLines(std::vector<std::string>& headers, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        mergeHeader(headers, text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// The accept types as one Accept header; an entry may be written as a whole
// "Accept: type" line, which counts as its type.
std::string acceptHeader(const char* const* acceptTypes) {
    std::string joined;
    // The list ends at a null entry. A null list gives an empty string, which mergeHeader then
    // ignores.
    for (const char* const* entry = acceptTypes; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view type = trimmed(*entry);
        if (type.size() >= 7 && sameNameNoCase(type.substr(0, 7), "Accept:"))
            type = trimmed(type.substr(7));
        if (type.empty())
            continue;
        if (!joined.empty())
            joined += ", ";
        joined += type;
    }
    if (joined.empty())
        return joined;
    return std::string("Accept: ").append(joined);
}

// The object name for the request line: spaces and control bytes are escaped (they
// cannot stand on it); every other byte, 0x80 and above included, goes as it is.
std::string requestTarget(const char* objectName) {
    const std::string_view name = objectName == nullptr ? std::string_view() : objectName;
    // Appended, not prefixed: GCC 12 at -O3 reports an overlap (-Wrestrict) that cannot
    // happen in the insert that prefixing a text compiles to.
    std::string target = !name.empty() && name.front() == '/' ? "" : "/";
    target += escapeUnsafeBytes(name);
    return target;
}

bool asksToRedirect(const Transfer& transfer) {
    return isRedirectStatus(transfer.status()) && transfer.location().has_value();
}

std::string origin(const ConnectionObject& connection, bool secure) {
    const bool literalV6 = connection.hostName.find(':') != std::string::npos;
    std::string text = secure ? "https://" : "http://";
    text += literalV6 ? "[" : "";
    text += connection.hostName;
    text += literalV6 ? "]:" : ":";
    text += std::to_string(connection.port);
    return text;
}

void applyProxy(TransferSettings& settings, const RootObject& root) {
    // accessPreconfig takes proxies from the environment. A named proxy with empty proxy text
    // falls back to no proxy, as does any other access type.
    if (root.accessType == accessPreconfig) {
        settings.proxyUse = ProxyUse::Environment;
    } else if (root.accessType == accessNamedProxy && !root.proxy.empty()) {
        settings.proxyUse = ProxyUse::Named;
        settings.proxy = root.proxy;
    } else {
        settings.proxyUse = ProxyUse::None;
    }
}

bool curlReady() { return loadCurl() != nullptr; }

// An option's 32-bit number of milliseconds; nothing when the buffer is too short.
std::optional<std::uint32_t> millisecondsIn(const void* buffer, std::uint32_t length) {
    std::uint32_t milliseconds = 0;
    // The value is copied out with memcpy, so the buffer need not be aligned; it is read in the
    // machine's byte order.
    if (length < sizeof milliseconds)
        return std::nullopt;
    std::memcpy(&milliseconds, buffer, sizeof milliseconds);
    return milliseconds;
}

// A time-out option's milliseconds into the time-out it names; 0 leaves the one there.
bool setTimeout(Timeouts& timeouts, std::uint32_t option, const void* buffer, std::uint32_t length) {
    const auto milliseconds = millisecondsIn(buffer, length);
    if (!milliseconds)
        return false;
    if (*milliseconds == 0)
        return true;
    // Any option other than the connect time-out sets the receive time-out; setOption calls this
    // only for those two options.
    auto& chosen = option == optionConnectTimeout ? timeouts.connect : timeouts.receive;
    chosen = std::chrono::milliseconds(*milliseconds);
    return true;
}

bool isDeadline(std::uint32_t option) {
    return option == optionAnswerDeadline || option == optionSetupDeadline || option == optionExchangeDeadline;
}

// A deadline option's milliseconds, counted from now; 0 leaves the one there.
bool setDeadline(Deadlines& deadlines, std::uint32_t option, const void* buffer, std::uint32_t length) {
    const auto milliseconds = millisecondsIn(buffer, length);
    if (!milliseconds)
        return false;
    if (*milliseconds == 0)
        return true;
    auto& chosen = option == optionAnswerDeadline  ? deadlines.answerBy
                   : option == optionSetupDeadline ? deadlines.setupBy
                                                   : deadlines.exchangeBy;
    // The deadline is fixed when it is set, not when the request starts. A 5000-millisecond
    // deadline set 2 seconds before sendRequest leaves the exchange 3 seconds.
    chosen = std::chrono::steady_clock::now() + std::chrono::milliseconds(*milliseconds);
    return true;
}

}  // namespace

struct CurlInternet::Object {
    // One object per handle; the variant's alternative decides which calls accept the handle.
    std::variant<RootObject, ConnectionObject, RequestObject> content;
};

CurlInternet::CurlInternet(Timeouts initialTimeouts) : timeouts(initialTimeouts) {}

CurlInternet::~CurlInternet() = default;

void CurlInternet::setTimeouts(Timeouts newTimeouts) { timeouts = newTimeouts; }

std::size_t CurlInternet::openHandleCount() const { return objects.size(); }

Handle CurlInternet::adopt(std::unique_ptr<Object> object) {
    // Handles count upward, skipping 0 (the empty handle returned on every failure) and any number
    // that is still open.
    do {
        ++lastHandle;
    } while (lastHandle == 0 || objects.contains(lastHandle));
    objects.emplace(lastHandle, std::move(object));
    return Handle{lastHandle};
}

CurlInternet::Object* CurlInternet::find(Handle handle) const {
    const auto found = objects.find(handle.value);
    return found == objects.end() ? nullptr : found->second.get();
}

std::uint32_t CurlInternet::canonicalizeUrl(const char* url, char* buffer, std::uint32_t& length,
                                            std::uint32_t flags) {
    return canonicalizeUrlText(url, buffer, length, flags);
}

std::uint32_t CurlInternet::crackUrl(const char* url, std::uint32_t urlLength, std::uint32_t,
                                     UrlComponents& parts) {
    return crackUrlText(url, urlLength, parts);
}

Handle CurlInternet::openRoot(const char* agent, std::uint32_t accessType, const char* proxy,
                              const char*, std::uint32_t) {
    // Without libcurl no root is opened, so no connection or request can be opened either.
    if (!curlReady())
        return {};
    // Unknown access types are refused. Only the agent, access type and proxy are kept; the
    // remaining arguments are ignored.
    if (accessType != accessDirect && accessType != accessPreconfig && accessType != accessNamedProxy)
        return {};
    return adopt(std::make_unique<Object>(Object{RootObject{textOf(agent), accessType, textOf(proxy)}}));
}

Handle CurlInternet::connect(Handle root, const char* hostName, std::uint16_t port,
                             const char* userName, const char* password, std::uint32_t service,
                             std::uint32_t, std::uintptr_t) {
    Object* parent = find(root);
    if (parent == nullptr || !std::holds_alternative<RootObject>(parent->content))
        return {};
    // Only the HTTP service with a nonempty host name is accepted.
    if (service != serviceHttp || hostName == nullptr || *hostName == '\0')
        return {};
    ConnectionObject connection;
    connection.root = root.value;
    connection.hostName = hostName;
    connection.port = port;
    connection.userName = textOf(userName);
    connection.password = textOf(password);
    // The connection takes its own copy of the layer's time-outs, so a later setTimeouts affects
    // only connections made after it.
    connection.timeouts = timeouts;
    return adopt(std::make_unique<Object>(Object{std::move(connection)}));
}

bool CurlInternet::setOption(Handle handle, std::uint32_t option, const void* buffer,
                             std::uint32_t length) {
    Object* object = find(handle);
    if (object == nullptr || buffer == nullptr)
        return false;
    // A root accepts only optionProxy with a whole ProxyInfo. Its access type and proxy text
    // replace the ones given to openRoot.
    if (auto* root = std::get_if<RootObject>(&object->content)) {
        if (option != optionProxy || length < sizeof(ProxyInfo))
            return false;
        ProxyInfo info;
        std::memcpy(&info, buffer, sizeof info);
        root->accessType = info.accessType;
        root->proxy = textOf(info.proxy);
        return true;
    }
    if (auto* connection = std::get_if<ConnectionObject>(&object->content)) {
        if (option == optionConnectTimeout || option == optionReceiveTimeout)
            return setTimeout(connection->timeouts, option, buffer, length);
        if (isDeadline(option))
            return setDeadline(connection->deadlines, option, buffer, length);
        // Any other option is read as text of at most length bytes, ended early by a zero byte:
        // "user" followed by a zero, with length 16, stores "user".
        const auto* text = static_cast<const char*>(buffer);
        std::string value(text, strnlen(text, length));
        if (option == optionProxyUserName)
            connection->proxyUserName = std::move(value);
        else if (option == optionProxyPassword)
            connection->proxyPassword = std::move(value);
        else
            return false;
        return true;
    }
    return false;
}

Handle CurlInternet::openRequest(Handle connectionHandle, const char* verb, const char* objectName,
                                 const char* version, const char*, const char* const* acceptTypes,
                                 std::uint32_t flags, std::uintptr_t) {
    Object* parent = find(connectionHandle);
    const auto* connection = parent ? std::get_if<ConnectionObject>(&parent->content) : nullptr;
    // The root is found through the connection's stored number. A missing or wrong-kind object
    // anywhere along handle, connection or root gives the empty handle.
    Object* rootObject = connection ? find(Handle{connection->root}) : nullptr;
    const auto* root = rootObject ? std::get_if<RootObject>(&rootObject->content) : nullptr;
    if (root == nullptr)
        return {};
    RequestObject request;
    TransferSettings& settings = request.settings;
    // flagSecure alone chooses https for the origin built below.
    settings.secure = (flags & flagSecure) != 0;
    settings.url = origin(*connection, settings.secure) + requestTarget(objectName);
    settings.agent = root->agent;
    settings.verb = verb == nullptr || *verb == '\0' ? "GET" : verb;
    settings.version = version == nullptr || *version == '\0' ? "HTTP/1.1" : version;
    // The Accept header is merged first, so header lines passed to sendRequest can replace it.
    mergeHeader(settings.headers, acceptHeader(acceptTypes));
    settings.userName = connection->userName;
    settings.password = connection->password;
    settings.proxyUserName = connection->proxyUserName;
    settings.proxyPassword = connection->proxyPassword;
    settings.connectTimeout = connection->timeouts.connect;
    settings.receiveTimeout = connection->timeouts.receive;
    settings.answerBy = connection->deadlines.answerBy;
    settings.setupBy = connection->deadlines.setupBy;
    settings.exchangeBy = connection->deadlines.exchangeBy;
    applyProxy(settings, *root);
    return adopt(std::make_unique<Object>(Object{std::move(request)}));
}

bool CurlInternet::sendRequest(Handle handle, const char* headers, std::uint32_t headersLength,
                               const void*, std::uint32_t optionalLength) {
    Object* object = find(handle);
    auto* request = object ? std::get_if<RequestObject>(&object->content) : nullptr;
    // A request is sent once: a second sendRequest on a handle that already has a transfer fails,
    // and optional body data is refused.
    if (request == nullptr || request->transfer || optionalLength != 0)
        return false;
    if (headers != nullptr) {
        // 0xFFFFFFFF means the header text is zero-terminated. A length of 0 with non-null text
        // adds no lines.
        const std::size_t size = headersLength == 0xFFFFFFFFu ? std::strlen(headers) : headersLength;
        mergeHeaderLines(request->settings.headers, std::string_view(headers, size));
    }
    // Redirects change a copy, so the request's stored settings keep the first address.
    TransferSettings exchange = request->settings;
    RedirectChain chain(exchange.url);
    for (;;) {
        request->transfer = std::make_unique<Transfer>(exchange);
        // Each hop replaces the transfer. A start that fails returns false with that transfer
        // still held.
        if (!request->transfer->start())
            return false;
        if (!asksToRedirect(*request->transfer))
            return true;
        // A redirect's own body is never read. One not followed (a loop, too many
        // hops, a target of another scheme) ends the request.
        const auto next = chain.follow(*request->transfer->location());
        request->transfer.reset();
        if (!next)
            return false;
        exchange.url = *next;
        // When the chain no longer keeps the login, the user name and password are cleared for
        // this hop and all later ones; proxy credentials stay.
        if (!chain.keepsLogin()) {
            exchange.userName.clear();
            exchange.password.clear();
        }
    }
}

bool CurlInternet::queryContentLength(Handle handle, char* buffer, std::uint32_t& length) {
    Object* object = find(handle);
    auto* request = object ? std::get_if<RequestObject>(&object->content) : nullptr;
    if (request == nullptr || !request->transfer || buffer == nullptr)
        return false;
    const auto& text = request->transfer->contentLength();
    if (!text)
        return false;
    // When the buffer is too short, length is set to the size needed including the terminating
    // zero and false is returned. On success, length is the text's size without it.
    if (text->size() + 1 > length) {
        length = static_cast<std::uint32_t>(text->size() + 1);
        return false;
    }
    std::memcpy(buffer, text->c_str(), text->size() + 1);
    length = static_cast<std::uint32_t>(text->size());
    return true;
}

bool CurlInternet::readFile(Handle handle, void* buffer, std::uint32_t toRead,
                            std::uint32_t& bytesRead) {
    // bytesRead is zeroed first, so the early failures report 0 bytes.
    bytesRead = 0;
    Object* object = find(handle);
    auto* request = object ? std::get_if<RequestObject>(&object->content) : nullptr;
    if (request == nullptr || !request->transfer || buffer == nullptr)
        return false;
    std::size_t count = 0;
    const bool ok = request->transfer->read(static_cast<std::uint8_t*>(buffer), toRead, count);
    bytesRead = static_cast<std::uint32_t>(count);
    return ok;
}

// Bytes are appended to body through Transfer::readAppending; there is no caller buffer to check.
bool CurlInternet::readFileAppending(Handle handle, ByteBlock& body, std::uint32_t toRead,
                                     std::uint32_t& bytesRead) {
    bytesRead = 0;
    Object* object = find(handle);
    auto* request = object ? std::get_if<RequestObject>(&object->content) : nullptr;
    if (request == nullptr || !request->transfer)
        return false;
    std::size_t count = 0;
    const bool ok = request->transfer->readAppending(body, toRead, count);
    bytesRead = static_cast<std::uint32_t>(count);
    return ok;
}

// Erasing the object destroys it, along with a request's Transfer. Closing a root leaves its
// connections open, but they can no longer open requests.
bool CurlInternet::closeHandle(Handle handle) { return objects.erase(handle.value) != 0; }

}  // namespace internet
