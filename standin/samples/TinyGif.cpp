#include "standin/samples/TinyGif.h"

#include <string_view>

namespace samples {

namespace {

constexpr unsigned minimumCodeSize = 8;
constexpr unsigned clearCode = 1u << minimumCodeSize;
constexpr unsigned endCode = clearCode + 1;
constexpr unsigned codeWidth = minimumCodeSize + 1;
// A decoder adds one table entry per code after the first following a clear; with
// 2^8 - 2 additions or more it would widen its codes to 10 bits.
constexpr unsigned literalsPerClear = (1u << minimumCodeSize) - 3;

void put16(ByteBlock& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void putText(ByteBlock& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Packs codes least significant bit first.
class CodeWriter {
public:
    void put(unsigned code) {
        bits |= static_cast<std::uint32_t>(code) << count;
        count += codeWidth;
        while (count >= 8) {
            bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    ByteBlock finish() {
        if (count > 0) bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        return std::move(bytes);
    }

private:
    ByteBlock bytes;
    std::uint32_t bits = 0;
    unsigned count = 0;
};

void putImageData(ByteBlock& out, const std::vector<std::uint8_t>& indices) {
    CodeWriter writer;
    unsigned sinceClear = literalsPerClear;
    for (std::uint8_t index : indices) {
        if (sinceClear == literalsPerClear) {
            writer.put(clearCode);
            sinceClear = 0;
        }
        writer.put(index);
        ++sinceClear;
    }
    writer.put(endCode);
    const ByteBlock data = writer.finish();
    out.push_back(minimumCodeSize);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);
}

}  // namespace

ByteBlock writeLoopingGif(int width, int height, const GifPalette& palette,
                          const std::vector<std::vector<std::uint8_t>>& frames, int delayCentiseconds) {
    ByteBlock out;
    putText(out, "GIF89a");
    put16(out, width);
    put16(out, height);
    out.push_back(0xF7);  // global table, 8 bits of colour resolution, 256 entries
    out.push_back(0);     // background colour index
    out.push_back(0);     // no aspect ratio
    for (const auto& colour : palette) out.insert(out.end(), colour.begin(), colour.end());

    out.insert(out.end(), {0x21, 0xFF, 11});
    putText(out, "NETSCAPE2.0");
    out.insert(out.end(), {3, 1, 0, 0, 0});  // loop for ever

    for (const std::vector<std::uint8_t>& frame : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x04});  // disposal: leave in place
        put16(out, delayCentiseconds);
        out.insert(out.end(), {0, 0});  // no transparent colour; block end
        out.push_back(0x2C);
        put16(out, 0);
        put16(out, 0);
        put16(out, width);
        put16(out, height);
        out.push_back(0);  // no local table, not interlaced
        putImageData(out, frame);
    }
    out.push_back(0x3B);
    return out;
}

}  // namespace samples
