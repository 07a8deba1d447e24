#pragma once
// Checked sizes: every size computed from outside bytes (width x height x bytes per
// pixel, row strides, offset + length) goes through these before it is used.
// Each gives nothing when the result overflows or passes the decoded-picture limit.
#include "bytes/ByteBlock.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// The most bytes one decoded picture may need; anything larger fails to decode.
// (Fuzzing builds lower it: see cmake/Sanitizers.cmake.)
#ifdef TAVIMOR_DECODE_LIMIT_BYTES
inline constexpr std::uint64_t maxDecodedBytes = TAVIMOR_DECODE_LIMIT_BYTES;
#else
inline constexpr std::uint64_t maxDecodedBytes = 256ull * 1024 * 1024;
#endif

// a * b * c, when it is at most maxDecodedBytes. Negative factors give nothing.
inline std::optional<std::size_t> checkedSize(std::int64_t a, std::int64_t b, std::int64_t c = 1) {
    if (a < 0 || b < 0 || c < 0) return std::nullopt;
    // Each factor is checked first, so the products below cannot overflow 64 bits.
    const auto limit = static_cast<std::int64_t>(maxDecodedBytes);
    if (a > limit || b > limit || c > limit) return std::nullopt;
    const std::int64_t ab = a * b;
    if (ab > limit) return std::nullopt;
    const std::int64_t abc = ab * c;
    if (abc > limit) return std::nullopt;
    return static_cast<std::size_t>(abc);
}

// Bytes in one row of `width` pixels at `bitsPerPixel`, padded to `alignBytes`.
inline std::optional<std::size_t> checkedStride(std::int64_t width, int bitsPerPixel, int alignBytes) {
    const auto bits = checkedSize(width, bitsPerPixel);
    if (!bits || alignBytes <= 0) return std::nullopt;
    const std::size_t alignBits = static_cast<std::size_t>(alignBytes) * 8;
    return (*bits + alignBits - 1) / alignBits * static_cast<std::size_t>(alignBytes);
}

// The `length` bytes at `offset` of `bytes`, when they all lie inside it.
inline std::optional<ByteView> checkedRange(ByteView bytes, std::uint64_t offset, std::uint64_t length) {
    if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
    return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}
