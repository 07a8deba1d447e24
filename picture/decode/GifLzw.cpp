#include "picture/decode/GifLzw.h"

#include <array>
#include <cstring>

// GIF LZW: codes are packed least significant bit first, starting minimumCodeSize + 1
// bits wide. Codes below 2^minimumCodeSize are literal pixels; the next is the clear
// code (the table back to literals only, the width back to the start), the one after
// the end code. Every code after the first following a clear adds a table entry: the
// string of the previous code plus the first pixel of this code's string (for a code
// that is the very entry being added, the previous string plus its own first pixel).
// When the next entry would not fit in the width, codes grow one bit, up to 12 bits;
// a full table of 4096 entries adds nothing more until the next clear.
//
// Each table entry is a prefix (a string already written) plus one suffix pixel, and
// every such string sits in the output right where it was first written: the entry
// keeps that place and its length, and a code's pixels are copied from there, eight
// bytes at a time when source and destination are at least eight bytes apart.

namespace {

constexpr unsigned maxWidth = 12;
constexpr unsigned tableSize = 1u << maxWidth;

class CodeReader {
public:
    explicit CodeReader(ByteView codes) : p(codes.data()), bitsLeft(codes.size() * 8) {}

    // The next code of `width` bits, or false when the codes have run out.
    bool next(unsigned width, unsigned& code) {
        if (bitsLeft < width)
            return false;
        if (buffered < maxWidth) {
            // Tops the buffer up to at least 56 bits; reads into the slack at the end.
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            buffer |= word << buffered;
            p += (63 - buffered) >> 3;
            buffered |= 56;
        }
        code = static_cast<unsigned>(buffer) & ((1u << width) - 1);
        buffer >>= width;
        buffered -= width;
        bitsLeft -= width;
        return true;
    }

private:
    const std::uint8_t* p;
    std::size_t bitsLeft;
    std::uint64_t buffer = 0;
    unsigned buffered = 0;
};

// Copies len bytes forward from out + from to out + to (from < to); the source may
// run into the destination, which then repeats what was just written.
void copyForward(std::uint8_t* out, std::size_t from, std::size_t to, std::size_t len) {
    std::uint8_t* dst = out + to;
    const std::uint8_t* src = out + from;
    if (to - from >= 8) {
        for (std::size_t i = 0; i < len; i += 8)
            std::memcpy(dst + i, src + i, 8);
    } else {
        for (std::size_t i = 0; i < len; ++i)
            dst[i] = src[i];
    }
}

} // namespace

std::size_t decodeLzw(ByteView codes, int minimumCodeSize, std::uint8_t* out,
                      std::size_t capacity) {
    if (minimumCodeSize < 2 || minimumCodeSize >= static_cast<int>(maxWidth))
        return 0;
    const auto startWidth = static_cast<unsigned>(minimumCodeSize) + 1;
    const unsigned clear = 1u << minimumCodeSize;
    const unsigned end = clear + 1;

    std::array<std::uint32_t, tableSize> place; // where each entry's string was written
    std::array<std::uint16_t, tableSize> length;
    unsigned width = startWidth;
    unsigned nextEntry = clear + 2;
    bool havePrevious = false;
    std::size_t previousAt = 0, previousLength = 0;
    std::size_t at = 0;

    CodeReader reader(codes);
    unsigned code = 0;
    while (at < capacity && reader.next(width, code)) {
        if (code == clear) {
            width = startWidth;
            nextEntry = clear + 2;
            havePrevious = false;
            continue;
        }
        if (code == end)
            break;
        std::size_t len = 1;
        if (code < clear) {
            out[at] = static_cast<std::uint8_t>(code);
        } else if (!havePrevious || code > nextEntry) {
            break;
        } else {
            const bool known = code < nextEntry;
            const std::size_t from = known ? place[code] : previousAt;
            len = known ? length[code] : previousLength + 1;
            copyForward(out, from, at, std::min(len, capacity - at));
        }
        if (havePrevious && nextEntry < tableSize) {
            place[nextEntry] = static_cast<std::uint32_t>(previousAt);
            length[nextEntry] = static_cast<std::uint16_t>(previousLength + 1);
            if (++nextEntry == (1u << width) && width < maxWidth)
                ++width;
        }
        havePrevious = true;
        previousAt = at;
        previousLength = len;
        at += len;
    }
    return std::min(at, capacity);
}
