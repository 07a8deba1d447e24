#pragma once
// CurlInternet: the internet layer over libcurl. Handles name objects owned here
// (a root, a connection, a request with its transfer); openHandleCount() tells how
// many are open, so a test can see that a caller closed everything it opened.
//
// A request is an HTTP GET through libcurl with only http and https allowed and no
// signals used. Redirects are followed here, not by libcurl: up to maxRedirects hops
// of the same scheme, each a new exchange with the request's headers, proxy and
// time-outs (http/InternetRedirect.h); the last answer is the request's. The login of the
// address goes only to its own host and port.
//
// A secure request (flagSecure) is an https exchange: the server's certificate chain
// and host name are verified against the system's trusted authorities, and one that
// does not verify fails the request. The root's access type picks the proxy: direct
// access uses none; preconfigured access takes it as libcurl does from the
// environment, by the scheme of each exchange: http_proxy for http, https_proxy (or
// HTTPS_PROXY) for https, all_proxy for either, no_proxy for neither; an https
// exchange goes through its proxy in a CONNECT tunnel.
//
// Time-outs as the Windows client has them: 60 s to connect (the proxy's tunnel and
// the TLS handshake included), and a transfer that receives nothing for 30 s fails.
// A connection takes the layer's time-outs when it is made; optionConnectTimeout and
// optionReceiveTimeout set on it (a 32-bit number of milliseconds; 0 changes nothing)
// apply to every request opened on it afterwards, each redirect hop included. The
// deadlines optionAnswerDeadline, optionSetupDeadline and optionExchangeDeadline count
// from when they are set on a connection and hold for its requests with all their hops
// together: the connect time-out of each hop is cut to what is left of the setup one.
#include "platform/InternetApi.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace internet {

struct Timeouts {
    std::chrono::milliseconds connect{60000};
    std::chrono::milliseconds receive{30000};
};

class CurlInternet final : public InternetApi {
public:
    explicit CurlInternet(Timeouts timeouts = {});
    ~CurlInternet() override;
    CurlInternet(const CurlInternet&) = delete;
    CurlInternet& operator=(const CurlInternet&) = delete;

    // The time-outs of connections made from now on.
    void setTimeouts(Timeouts timeouts);
    std::size_t openHandleCount() const;

    std::uint32_t canonicalizeUrl(const char* url, char* buffer, std::uint32_t& length,
                                  std::uint32_t flags) override;
    std::uint32_t crackUrl(const char* url, std::uint32_t urlLength, std::uint32_t flags,
                           UrlComponents& parts) override;
    Handle openRoot(const char* agent, std::uint32_t accessType, const char* proxy,
                    const char* proxyBypass, std::uint32_t flags) override;
    Handle connect(Handle root, const char* hostName, std::uint16_t port, const char* userName,
                   const char* password, std::uint32_t service, std::uint32_t flags,
                   std::uintptr_t context) override;
    bool setOption(Handle handle, std::uint32_t option, const void* buffer,
                   std::uint32_t length) override;
    Handle openRequest(Handle connection, const char* verb, const char* objectName,
                       const char* version, const char* referrer, const char* const* acceptTypes,
                       std::uint32_t flags, std::uintptr_t context) override;
    bool sendRequest(Handle request, const char* headers, std::uint32_t headersLength,
                     const void* optional, std::uint32_t optionalLength) override;
    bool queryContentLength(Handle request, char* buffer, std::uint32_t& length) override;
    bool readFile(Handle request, void* buffer, std::uint32_t toRead,
                  std::uint32_t& bytesRead) override;
    bool readFileAppending(Handle request, ByteBlock& body, std::uint32_t toRead,
                           std::uint32_t& bytesRead) override;
    bool closeHandle(Handle handle) override;

    struct Object;  // what a handle names (CurlInternet.cpp)

private:
    Handle adopt(std::unique_ptr<Object> object);
    Object* find(Handle handle) const;

    Timeouts timeouts;
    std::uint32_t lastHandle = 0;
    std::unordered_map<std::uint32_t, std::unique_ptr<Object>> objects;
};

}  // namespace internet
