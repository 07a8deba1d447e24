#pragma once
// A Wire over a plain TCP socket.
#include "standin/SocketIo.h"
#include "standin/Wire.h"

namespace standin {

class SocketWire final : public Wire {
public:
    SocketWire(UniqueFd connection, int wakeFd);

    std::size_t peek(std::span<char> into) override;
    bool consume(std::size_t count) override;
    bool send(std::initializer_list<ByteView> parts) override;
    void closeGracefully() override;
    void closeWithReset() override;
    void holdUntilGone() override;
    bool rest(int milliseconds) override;

    // Hands the socket over (to a TLS session) with nothing of it read past what was
    // consumed; the wire is spent.
    UniqueFd release();
    int wakeFd() const { return wake; }

private:
    UniqueFd fd;
    int wake;
};

}  // namespace standin
