#pragma once
// A Wire over a TLS session on a TCP socket, the stand-in being the server.
#include "standin/SocketIo.h"
#include "standin/Wire.h"

#include <memory>

#include <openssl/ssl.h>

namespace standin {

class TlsWire final : public Wire {
public:
    TlsWire(UniqueFd connection, int wakeFd, SSL_CTX* context);

    // Runs the server's side of the handshake. False when the client refuses the
    // certificate, speaks no TLS, goes, stays silent or the server stops first.
    bool handshake();
    // Whether the handshake resumed an earlier session rather than making a new one.
    bool resumed() const;

    std::size_t peek(std::span<char> into) override;
    bool consume(std::size_t count) override;
    bool send(std::initializer_list<ByteView> parts) override;
    void closeGracefully() override;
    void closeWithReset() override;
    void holdUntilGone() override;
    bool rest(int milliseconds) override;

private:
    struct FreeSsl {
        void operator()(SSL* session) const { SSL_free(session); }
    };
    // Waits for what the session asked for after a call returned result; false when
    // it failed or the wait did not end in readiness.
    bool waitAfter(int result, int timeoutMs);
    // Retries call until it succeeds (true) or fails for good (false).
    template <typename Call>
    bool retrying(Call call, int timeoutMs);

    UniqueFd fd;  // declared first: the session below refers to it and is freed first
    int wake;
    std::unique_ptr<SSL, FreeSsl> ssl;
};

}  // namespace standin
