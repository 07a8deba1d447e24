#pragma once
// A client of the stand-in's tunnels for its tests, as libcurl behind a proxy is:
// CONNECT host:443, then TLS that trusts only the given authority and checks the
// host name, then the bytes given; it reports exactly how the answer ended.
#include "RawClient.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <openssl/ssl.h>

namespace standin::testing {

struct Handshake {
    bool done = false;
    long verifyResult = X509_V_OK;  // why the certificate was refused, when it was
};

class TlsClient {
public:
    TlsClient(std::uint16_t port, const std::filesystem::path& trustedAuthority);
    ~TlsClient();
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    // Sends "CONNECT target HTTP/1.1" and reads the proxy's answer head; gives its
    // status line (empty when none came).
    std::string openTunnel(std::string_view target);
    // TLS inside the tunnel, expecting a certificate for host.
    Handshake handshake(std::string_view host);
    bool send(std::string_view bytes);

    Received readToEnd(std::chrono::milliseconds quiet = RawClient::hangQuiet);
    Received readAtLeast(std::size_t count, std::chrono::milliseconds quiet = RawClient::hangQuiet);
    // Reads until a whole answer head and at least bodyBytes of its body arrived
    // (end StillOpen), or the stream ends or goes quiet first.
    Received readHeadAndBody(std::size_t bodyBytes, std::chrono::milliseconds quiet = RawClient::hangQuiet);

private:
    struct FreeContext {
        void operator()(SSL_CTX* made) const { SSL_CTX_free(made); }
    };
    struct FreeSsl {
        void operator()(SSL* session) const { SSL_free(session); }
    };
    // Waits as the session asked after a call returned result: nothing when it may be
    // called again, else how the stream ended (StillOpen: it stayed quiet).
    std::optional<StreamEnd> waitAfter(int result, std::chrono::milliseconds quiet);
    Received read(std::size_t count, std::chrono::milliseconds quiet);

    int fd = -1;
    std::unique_ptr<SSL_CTX, FreeContext> context;
    std::unique_ptr<SSL, FreeSsl> ssl;
};

// "GET <target> HTTP/1.1" with the host, as libcurl sends it inside a tunnel.
std::string tunnelledGet(std::string_view host, std::string_view target);

}  // namespace standin::testing
