#include "desk/win32/WinInetInternet.h"

#include "platform/ProcessInternet.h"

#include <windows.h>
#include <wininet.h>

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

}  // namespace

WinInetInternet::WinInetInternet(WinInetTimeouts initialTimeouts) : timeouts(initialTimeouts) {}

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
    HINTERNET root = InternetOpenA(agent, accessType, proxy, proxyBypass, flags);
    if (root != nullptr) {
        DWORD connectMs = timeouts.connectMs;
        DWORD receiveMs = timeouts.receiveMs;
        InternetSetOptionA(root, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
        InternetSetOptionA(root, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
    }
    return adopt(root);
}

Handle WinInetInternet::connect(Handle root, const char* hostName, std::uint16_t port,
                                const char* userName, const char* password, std::uint32_t service,
                                std::uint32_t flags, std::uintptr_t context) {
    void* parent = find(root);
    if (parent == nullptr)
        return {};
    return adopt(InternetConnectA(parent, hostName, port, userName, password, service, flags, context));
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
    return InternetSetOptionA(target, option, const_cast<void*>(buffer), length) != FALSE;
}

Handle WinInetInternet::openRequest(Handle connection, const char* verb, const char* objectName,
                                    const char* version, const char* referrer,
                                    const char* const* acceptTypes, std::uint32_t flags,
                                    std::uintptr_t context) {
    void* parent = find(connection);
    if (parent == nullptr)
        return {};
    return adopt(HttpOpenRequestA(parent, verb, objectName, version, referrer,
                                  const_cast<LPCSTR*>(acceptTypes), flags, context));
}

bool WinInetInternet::sendRequest(Handle request, const char* headers, std::uint32_t headersLength,
                                  const void* optional, std::uint32_t optionalLength) {
    void* target = find(request);
    return target != nullptr &&
           HttpSendRequestA(target, headers, headersLength, const_cast<void*>(optional), optionalLength);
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
    DWORD count = 0;
    const bool ok = target != nullptr && InternetReadFile(target, buffer, toRead, &count);
    bytesRead = ok ? count : 0;
    return ok;
}

bool WinInetInternet::closeHandle(Handle handle) {
    const auto found = handles.find(handle.value);
    if (found == handles.end())
        return false;
    const bool closed = InternetCloseHandle(found->second) != FALSE;
    handles.erase(found);
    return closed;
}

InternetApi& processInternet() {
    static WinInetInternet layer;
    return layer;
}

}  // namespace internet
