#pragma once
// ByteBlock: an owned, length-counted run of bytes (a download, a held picture,
// the data of a saved file). The empty block has length 0.
#include <cstdint>
#include <span>
#include <vector>

using ByteBlock = std::vector<std::uint8_t>;

// A read-only view of outside bytes, as the decoders and parsers take them.
using ByteView = std::span<const std::uint8_t>;
