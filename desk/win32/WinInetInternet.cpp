#include "desk/win32/WinInetInternet.h"

#include "desk/win32/TlsWarmUp.h"
#include "desk/win32/WinInetProgress.h"
#include "desk/win32/WineAbortGuard.h"

#include "http/EscapeUnsafeBytes.h"
#include "http/InternetRedirect.h"
#include "platform/InternetUrl.h"
#include "platform/ProcessInternet.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace internet {

namespace {

Scheme schemeOf(INTERNET_SCHEME scheme) {
    switch (scheme) {
    case INTERNET_SCHEME_HTTP:
        return Scheme::Http;
    case INTERNET_SCHEME_HTTPS:
        return Scheme::Https;
    case INTERNET_SCHEME_UNKNOWN:
    case INTERNET_SCHEME_DEFAULT:
        return Scheme::Unknown;
    default:
        return Scheme::Other;
    }
}

// A part the caller asks for: WinINet fills buffer and length (without the NUL).
void askFor(const UrlPart& part, LPSTR& buffer, DWORD& length) {
    buffer = part.buffer;
    length = part.buffer != nullptr ? part.capacity : 0;
}

void takeLength(UrlPart& part, DWORD length) {
    if (part.buffer != nullptr)
        part.length = length;
}

// The absolute address a request for objectName on this server asks for.
std::string addressOf(const std::string& host, std::uint16_t port, bool secure, const char* objectName) {
    const std::string_view name = objectName == nullptr ? std::string_view() : objectName;
    const bool literalV6 = host.find(':') != std::string::npos && host.front() != '[';
    return (secure ? "https://" : "http://") + (literalV6 ? "[" + host + "]" : host) + ":" +
           std::to_string(port) + (!name.empty() && name.front() == '/' ? "" : "/") +
           escapeUnsafeBytes(name);
}

// The Location of an answer whose status is one the layer follows.
std::optional<std::string> redirectLocation(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        !isRedirectStatus(static_cast<long>(status)))
        return std::nullopt;
    std::string location(256, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD length = static_cast<DWORD>(location.size());
        DWORD index = 0;
        if (HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location.data(), &length, &index)) {
            location.resize(length);
            return location;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return std::nullopt;
        location.assign(length + 1, '\0');
    }
    return std::nullopt;
}

// The stretch of a body's room mapped in at a time: within the locked-memory limit an
// ordinary user has under Linux (8 MiB), and few calls for a large body.
constexpr std::size_t mapStretch = std::size_t{1} << 20;

// The body length the answer head declares, when the body must have that many bytes:
// not for a HEAD request, a 1xx, 204 or 304 answer, or a chunked body.
std::optional<std::uint64_t> declaredBodyLength(HINTERNET request, const std::string& verb) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (verb == "HEAD" ||
        !HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        status < 200 || status == 204 || status == 304)
        return std::nullopt;
    char text[64] = {};
    size = sizeof text;
    if (HttpQueryInfoA(request, HTTP_QUERY_TRANSFER_ENCODING, text, &size, nullptr))
        return std::nullopt;
    size = sizeof text;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return std::nullopt;
    std::uint64_t length = 0;
    const std::string_view digits(text, std::min<std::size_t>(size, sizeof text));
    for (const char c : digits) {
        if (c < '0' || c > '9' || length > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return digits.empty() ? std::nullopt : std::optional<std::uint64_t>(length);
}

std::vector<const char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

WinInetInternet::WinInetInternet(WinInetTimeouts initialTimeouts) : timeouts(initialTimeouts) {}

void WinInetInternet::HandleCloser::operator()(void* handle) const { InternetCloseHandle(handle); }

WinInetInternet::~WinInetInternet() {
    // Children before their parents: requests and connections were opened after
    // the root they belong to, so the newest go first.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it)
        InternetCloseHandle(it->second);
}

Handle WinInetInternet::adopt(void* platformHandle) {
    if (platformHandle == nullptr)
        return {};
    if (++lastHandle == 0)
        ++lastHandle;
    handles[lastHandle] = platformHandle;
    return Handle{lastHandle};
}

void* WinInetInternet::find(Handle handle) const {
    const auto found = handles.find(handle.value);
    return found == handles.end() ? nullptr : found->second;
}

std::uint32_t WinInetInternet::canonicalizeUrl(const char* url, char* buffer, std::uint32_t& length,
                                               std::uint32_t flags) {
    DWORD size = length;
    if (InternetCanonicalizeUrlA(url, buffer, &size, flags)) {
        length = size;
        return errorNone;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_INSUFFICIENT_BUFFER)
        length = size;
    return error;
}

std::uint32_t WinInetInternet::crackUrl(const char* url, std::uint32_t urlLength, std::uint32_t flags,
                                        UrlComponents& parts) {
    URL_COMPONENTSA components{};
    components.dwStructSize = sizeof components;
    askFor(parts.hostName, components.lpszHostName, components.dwHostNameLength);
    askFor(parts.userName, components.lpszUserName, components.dwUserNameLength);
    askFor(parts.password, components.lpszPassword, components.dwPasswordLength);
    askFor(parts.urlPath, components.lpszUrlPath, components.dwUrlPathLength);
    if (!InternetCrackUrlA(url, urlLength, flags, &components))
        return GetLastError();
    parts.scheme = schemeOf(components.nScheme);
    parts.port = components.nPort;
    takeLength(parts.hostName, components.dwHostNameLength);
    takeLength(parts.userName, components.dwUserNameLength);
    takeLength(parts.password, components.dwPasswordLength);
    takeLength(parts.urlPath, components.dwUrlPathLength);
    return errorNone;
}

Handle WinInetInternet::openRoot(const char* agent, std::uint32_t accessType, const char* proxy,
                                 const char* proxyBypass, std::uint32_t flags) {
    // The download asks for direct access and at once sets the preconfigured proxy on
    // the root. Wine's WinINet ignores a proxy set on an open handle and would go
    // direct, past the configured proxy: so the root is opened with the preconfigured
    // access the two calls end with on Windows.
    if (accessType == INTERNET_OPEN_TYPE_DIRECT)
        accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    guardAgainstWineAborts();
    HINTERNET root = InternetOpenA(agent, accessType, proxy, proxyBypass, flags | INTERNET_FLAG_ASYNC);
    if (root == nullptr)
        return {};
    // Its connections and requests take the callback from the root as they are made.
    if (InternetSetStatusCallbackA(root, &WinInetProgress::statusCallback) == INTERNET_INVALID_STATUS_CALLBACK) {
        InternetCloseHandle(root);
        return {};
    }
    applyTimeouts(root, timeouts);
    return adopt(root);
}

// Windows hands the root's time-outs down to its connections; Wine does not, so each
// connection gets them too.
void WinInetInternet::applyTimeouts(void* handle, WinInetTimeouts waits) {
    DWORD connectMs = waits.connectMs;
    DWORD receiveMs = waits.receiveMs;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
    // One address, tried once: the connect time-out would otherwise hold for each.
    DWORD attempts = 1;
    InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_RETRIES, &attempts, sizeof attempts);
}

Handle WinInetInternet::connect(Handle root, const char* hostName, std::uint16_t port,
                                const char* userName, const char* password, std::uint32_t service,
                                std::uint32_t flags, std::uintptr_t context) {
    void* parent = find(root);
    if (parent == nullptr)
        return {};
    HINTERNET connection = InternetConnectA(parent, hostName, port, userName, password, service, flags, context);
    if (connection == nullptr)
        return {};
    applyTimeouts(connection, timeouts);
    const Handle handle = adopt(connection);
    servers[handle.value] = Server{parent, hostName != nullptr ? hostName : "", port,
                                   userName != nullptr ? userName : "", password != nullptr ? password : "",
                                   timeouts, {}};
    return handle;
}

bool WinInetInternet::setOption(Handle handle, std::uint32_t option, const void* buffer,
                                std::uint32_t length) {
    void* target = find(handle);
    if (target == nullptr)
        return false;
    if (option == optionProxy) {
        if (buffer == nullptr || length < sizeof(ProxyInfo))
            return false;
        const auto& info = *static_cast<const ProxyInfo*>(buffer);
        INTERNET_PROXY_INFO platformInfo{info.accessType, info.proxy, info.proxyBypass};
        return InternetSetOptionA(target, option, &platformInfo, sizeof platformInfo) != FALSE;
    }
    if (option == optionAnswerDeadline || option == optionSetupDeadline || option == optionExchangeDeadline) {
        if (servers.count(handle.value) == 0 || buffer == nullptr || length != sizeof(std::uint32_t))
            return false;
        rememberDeadline(handle, option, buffer, length);
        return true;
    }
    if (InternetSetOptionA(target, option, const_cast<void*>(buffer), length) == FALSE)
        return false;
    rememberTimeout(handle, option, buffer, length);
    return true;
}

// A time-out set on a connection, kept for the connections its redirects open.
void WinInetInternet::rememberTimeout(Handle handle, std::uint32_t option, const void* buffer,
                                      std::uint32_t length) {
    const auto server = servers.find(handle.value);
    if (server == servers.end() || buffer == nullptr || length < sizeof(std::uint32_t))
        return;
    std::uint32_t milliseconds = 0;
    std::memcpy(&milliseconds, buffer, sizeof milliseconds);
    if (option == optionConnectTimeout)
        server->second.timeouts.connectMs = milliseconds;
    else if (option == optionReceiveTimeout)
        server->second.timeouts.receiveMs = milliseconds;
}

// A deadline set on a connection, counted from now, for its requests and their hops.
void WinInetInternet::rememberDeadline(Handle handle, std::uint32_t option, const void* buffer,
                                       std::uint32_t length) {
    std::uint32_t milliseconds = 0;
    std::memcpy(&milliseconds, buffer, std::min<std::size_t>(length, sizeof milliseconds));
    const SteadyTime when = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const auto apply = [&](ExchangeDeadlines& deadlines) {
        if (option == optionAnswerDeadline) {
            deadlines.answer = when;
        } else if (option == optionSetupDeadline) {
            deadlines.setup = when;
            deadlines.setupSpan = std::chrono::milliseconds(milliseconds);
        } else {
            deadlines.exchange = when;
        }
    };
    apply(servers[handle.value].deadlines);
    for (auto& [request, setup] : requests)
        if (setup.connection == handle.value)
            apply(setup.server.deadlines);
}

// A request on connection whose progress the status callback reports; null when WinINet
// would not open it.
void* WinInetInternet::openHop(RequestSetup& setup, void* connection, const char* objectName,
                               const char* referrer, std::uint32_t flags) {
    auto progress = std::make_shared<WinInetProgress>((flags & INTERNET_FLAG_SECURE) != 0);
    auto acceptTypes = pointersTo(setup.acceptTypes);
    const DWORD_PTR context = WinInetProgress::enrol(progress);
    HINTERNET request = HttpOpenRequestA(connection, setup.verb.c_str(), objectName,
                                         setup.version.empty() ? nullptr : setup.version.c_str(), referrer,
                                         acceptTypes.data(), flags, context);
    if (request == nullptr)
        WinInetProgress::withdraw(context);
    else
        setup.progress = std::move(progress);
    return request;
}

Handle WinInetInternet::openRequest(Handle connection, const char* verb, const char* objectName,
                                    const char* version, const char* referrer,
                                    const char* const* acceptTypes, std::uint32_t flags,
                                    std::uintptr_t context) {
    void* parent = find(connection);
    const auto server = servers.find(connection.value);
    if (parent == nullptr || server == servers.end())
        return {};
    flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
    RequestSetup setup;
    setup.server = server->second;
    setup.connection = connection.value;
    setup.verb = verb != nullptr ? verb : "GET";
    setup.version = version != nullptr ? version : "";
    for (const char* const* type = acceptTypes; type != nullptr && *type != nullptr; ++type)
        setup.acceptTypes.emplace_back(*type);
    setup.flags = flags;
    setup.chain = RedirectChain(addressOf(server->second.host, server->second.port,
                                          (flags & INTERNET_FLAG_SECURE) != 0, objectName));
    (void)context;
    const Handle handle = adopt(openHop(setup, parent, objectName, referrer, flags));
    if (handle)
        requests[handle.value] = std::move(setup);
    return handle;
}

bool WinInetInternet::sendRequest(Handle request, const char* headers, std::uint32_t headersLength,
                                  const void* optional, std::uint32_t optionalLength) {
    void* target = find(request);
    const auto setup = requests.find(request.value);
    if (target == nullptr || setup == requests.end())
        return false;
    for (;;) {
        if (!sendAndWait(target, setup->second, headers, headersLength, optional, optionalLength))
            return false;
        // A redirect's own body is never read. One not followed (a loop, too many hops,
        // a target of another scheme) ends the request.
        const auto location = redirectLocation(target);
        if (!location)
            return true;
        target = nextHop(request.value, setup->second, *location);
        if (target == nullptr)
            return false;
    }
}

// Opens the hop location leads to and makes request name it; null when it must not be
// followed or cannot be opened (request then still names the answer that asked).
void* WinInetInternet::nextHop(std::uint32_t request, RequestSetup& setup, const std::string& location) {
    const auto next = setup.chain.follow(location);
    const auto parts = next ? resolveAddress(*next, "") : std::nullopt;
    if (!parts)
        return nullptr;
    Server& server = setup.server;
    if (!setup.chain.keepsLogin()) {
        server.userName.clear();
        server.password.clear();
    }
    const bool bracketed = parts->host.size() > 2 && parts->host.front() == '[';
    const std::string host = bracketed ? parts->host.substr(1, parts->host.size() - 2) : parts->host;
    OwnedHandle connection(InternetConnectA(server.root, host.c_str(), parts->port, server.userName.c_str(),
                                            server.password.c_str(), INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return nullptr;
    applyTimeouts(connection.get(), server.timeouts);
    HINTERNET hop = openHop(setup, connection.get(), parts->pathWithQuery.c_str(), nullptr, setup.flags);
    if (hop == nullptr)
        return nullptr;
    InternetCloseHandle(handles[request]);
    handles[request] = hop;
    setup.hopConnection = std::move(connection);  // the last hop's, closed after its request
    return hop;
}

// Sends the current hop's request and waits for its answer head, within the deadlines.
bool WinInetInternet::sendAndWait(void* request, RequestSetup& setup, const char* headers,
                                  std::uint32_t headersLength, const void* optional,
                                  std::uint32_t optionalLength) {
    WinInetProgress& progress = *setup.progress;
    progress.expectCompletion();
    if (HttpSendRequestA(request, headers, headersLength, const_cast<void*>(optional), optionalLength))
        return true;
    if (GetLastError() != ERROR_IO_PENDING)
        return false;
    // A secure connection's setup is counted from when the process's TLS set-up was done.
    const bool secure = (setup.flags & INTERNET_FLAG_SECURE) != 0;
    const ExchangeDeadlines& deadlines = setup.server.deadlines;
    const auto limit = [&] {
        return deadlines.whileAsking(progress.connectionReady(), secure ? tlsReadySince() : SteadyTime::min());
    };
    if (!progress.waitForCompletion(limit)) {
        giveUp(request, setup);
        return false;
    }
    return progress.succeeded();
}

// A call past its deadline: whatever WinINet still does for the request ends at the
// next step it takes, and the request reads nothing more.
void WinInetInternet::giveUp(void* request, RequestSetup& setup) {
    DWORD shortest = 1;
    for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                               INTERNET_OPTION_RECEIVE_TIMEOUT})
        InternetSetOptionA(request, option, &shortest, sizeof shortest);
    setup.failed = true;
}

bool WinInetInternet::queryContentLength(Handle request, char* buffer, std::uint32_t& length) {
    void* target = find(request);
    if (target == nullptr)
        return false;
    DWORD size = length;
    if (!HttpQueryInfoA(target, HTTP_QUERY_CONTENT_LENGTH, buffer, &size, nullptr))
        return false;
    length = size;
    return true;
}

bool WinInetInternet::readFile(Handle request, void* buffer, std::uint32_t toRead,
                               std::uint32_t& bytesRead) {
    void* target = find(request);
    const auto found = requests.find(request.value);
    bytesRead = 0;
    if (target == nullptr || found == requests.end() || found->second.failed)
        return false;
    RequestSetup& setup = found->second;
    if (setup.received == 0 && !setup.declaredLength)
        setup.declaredLength = declaredBodyLength(target, setup.verb);
    std::uint32_t count = 0;
    BodyRead outcome = readBody(target, setup, static_cast<std::uint8_t*>(buffer), toRead, count);
    setup.received += count;
    if (outcome == BodyRead::Ended && setup.declaredLength && setup.received < *setup.declaredLength)
        outcome = BodyRead::Failed;  // the connection closed before the body was whole
    if (outcome == BodyRead::Failed) {
        // The bytes that came are handed out now; the next read fails at once.
        setup.failed = true;
        if (count == 0)
            return false;
    }
    bytesRead = count;
    return true;
}

// Reads until toRead bytes have come, the body has ended or the read failed; count
// receives the bytes that came either way. A read never waits past the exchange deadline
// or the receive time-out without a byte.
WinInetInternet::BodyRead WinInetInternet::readBody(void* request, RequestSetup& setup, std::uint8_t* buffer,
                                                     std::uint32_t toRead, std::uint32_t& count) {
    count = 0;
    const auto exchange = setup.server.deadlines.exchange;
    while (count < toRead) {
        if (exchange && std::chrono::steady_clock::now() >= *exchange)
            return BodyRead::Failed;
        // IRF_NO_WAIT: what has come, at once; WinINet never keeps the buffer for later.
        INTERNET_BUFFERSA part{};
        part.dwStructSize = sizeof part;
        part.lpvBuffer = buffer + count;
        part.dwBufferLength = toRead - count;
        setup.progress->expectCompletion();
        if (InternetReadFileExA(request, &part, IRF_NO_WAIT, 0)) {
            count += std::min<std::uint32_t>(part.dwBufferLength, toRead - count);
            if (part.dwBufferLength != 0)
                continue;
            // Nothing: the body has ended, or nothing has come yet.
            DWORD available = 0;
            setup.progress->expectCompletion();
            if (InternetQueryDataAvailable(request, &available, 0, 0)) {
                if (available == 0)
                    return BodyRead::Ended;
                continue;
            }
        }
        // Pending: WinINet waits on its own thread for more to come.
        if (GetLastError() != ERROR_IO_PENDING || !waitForData(request, setup))
            return BodyRead::Failed;
    }
    return BodyRead::Filled;
}

// Waits for a pending read's completion, within the receive time-out and the exchange
// deadline; false when it failed or did not come in time.
bool WinInetInternet::waitForData(void* request, RequestSetup& setup) {
    WinInetProgress& progress = *setup.progress;
    const std::optional<SteadyTime> until =
        setup.server.deadlines.whileReading(std::chrono::milliseconds(setup.server.timeouts.receiveMs));
    if (!progress.waitForCompletion([&] { return until; })) {
        giveUp(request, setup);
        return false;
    }
    return progress.succeeded();
}

bool WinInetInternet::readFileAppending(Handle request, ByteBlock& body, std::uint32_t toRead,
                                        std::uint32_t& bytesRead) {
    const auto setup = requests.find(request.value);
    if (setup != requests.end())
        mapAhead(setup->second.bodyPages, body, toRead);
    return InternetApi::readFileAppending(request, body, toRead, bytesRead);
}

// Maps in the stretch of the body's room the next read reaches, unless the read needs a
// larger block (it then comes with its pages written by the move). Locking a stretch
// maps all its pages in one call; it is unlocked at once and the pages stay. Where
// locking is refused (Windows allows a program only its small minimum working set), the
// first refusal ends it for the request.
void WinInetInternet::mapAhead(BodyPages& pages, ByteBlock& body, std::uint32_t toRead) {
    if (pages.refused)
        return;
    if (pages.block != body.data()) {
        pages.block = body.data();
        pages.mappedEnd = body.size();
    }
    const std::size_t needed = body.size() + toRead;
    if (needed <= pages.mappedEnd || needed > body.capacity())
        return;
    const std::size_t end = std::min(body.capacity(), std::max(needed, pages.mappedEnd + mapStretch));
    std::uint8_t* start = body.data() + pages.mappedEnd;
    if (!VirtualLock(start, end - pages.mappedEnd)) {
        pages.refused = true;
        return;
    }
    VirtualUnlock(start, end - pages.mappedEnd);
    pages.mappedEnd = end;
}

bool WinInetInternet::closeHandle(Handle handle) {
    const auto found = handles.find(handle.value);
    if (found == handles.end())
        return false;
    const bool closed = InternetCloseHandle(found->second) != FALSE;
    handles.erase(found);
    servers.erase(handle.value);
    requests.erase(handle.value);
    return closed;
}

InternetApi& processInternet() {
    static WinInetInternet layer;
    return layer;
}

}  // namespace internet
