#pragma once
// One connection as the answering code sees it: bytes in, bytes out, and the ways it
// can end. A plain TCP socket (SocketWire) or a TLS session over one (TlsWire); every
// wait also ends when the server stops. After one of the endings the wire is spent.
#include "bytes/ByteBlock.h"

#include <cstddef>
#include <initializer_list>
#include <span>

namespace standin {

class Wire {
public:
    virtual ~Wire() = default;

    // Waits for bytes (at most the idle time) and copies up to into.size() of them
    // without taking them; 0 when the peer went, stayed silent, or the server stops.
    virtual std::size_t peek(std::span<char> into) = 0;
    // Takes count bytes that peek() showed.
    virtual bool consume(std::size_t count) = 0;
    // Sends every byte of the parts, in order. False when the peer is gone or the
    // server stops first.
    virtual bool send(std::initializer_list<ByteView> parts) = 0;

    // Ends the answer properly (TLS: close_notify), then closes once the peer has
    // closed too or a short grace time passed.
    virtual void closeGracefully() = 0;
    // Closes with a TCP reset once what was sent has left (TLS: no close_notify).
    virtual void closeWithReset() = 0;
    // Sends nothing more and keeps the connection until the peer goes or the server
    // stops.
    virtual void holdUntilGone() = 0;
    // Sends nothing for milliseconds; false when the server stops first.
    virtual bool rest(int milliseconds) = 0;

protected:
    Wire() = default;
    Wire(const Wire&) = default;
    Wire& operator=(const Wire&) = default;
};

}  // namespace standin
