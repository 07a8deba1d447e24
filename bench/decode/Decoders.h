#pragma once
// Which decoders the decode benchmarks run for a format: ours and its peers.
#include "bytes/ByteBlock.h"

#include <functional>
#include <string>
#include <vector>

// Decodes the whole file and returns the picture's width, 0 on failure.
using Decoder = std::function<int(ByteView)>;

Decoder oursFor(const std::string& format);

struct Peer {
    std::string name;
    Decoder decode;
    bool readsBmp = false; // a BMP of the same pixels, for a format the peer cannot read
};

// The peers for a format.
std::vector<Peer> peersFor(const std::string& format);
