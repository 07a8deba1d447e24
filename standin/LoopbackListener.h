#pragma once
// A listening TCP socket on 127.0.0.1: the stand-in listens nowhere else.
#include "standin/SocketIo.h"

#include <cstdint>
#include <string>

namespace standin {

struct LoopbackListener {
    UniqueFd socket;         // not valid when it could not be opened
    std::uint16_t port = 0;  // the port bound (the ephemeral one chosen for 0)
    std::string error;       // why not, when the socket is not valid
};

LoopbackListener listenOnLoopback(std::uint16_t port);

}  // namespace standin
