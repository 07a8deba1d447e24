#include "picture/decode/IconDirectory.h"

#include "bytes/CheckedSize.h"
#include "bytes/LittleEndian.h"

// ICO and CUR files open with a directory:
//   header, 6 bytes: reserved word 0, type word (1 icon, 2 cursor), image count word
//   one 16-byte entry per image: width byte, height byte, colour-count byte, reserved
//     byte, two words (planes and bit count; a cursor's hot spot), byte count (u32),
//     offset of the image from the start of the file (u32)
// Each image is a DIB (information header, colour table, colour bits, AND mask) or a
// PNG file.

namespace {
constexpr std::size_t headerSize = 6;
constexpr std::size_t entrySize = 16;
}  // namespace

std::optional<std::vector<IconDirectoryEntry>> readIconDirectory(ByteView file) {
    if (file.size() < headerSize) return std::nullopt;
    const std::size_t count = readU16(file.data() + 4);
    const auto entries = checkedRange(file, headerSize, std::uint64_t{count} * entrySize);
    if (!entries) return std::nullopt;
    std::vector<IconDirectoryEntry> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = entries->data() + i * entrySize;
        result.push_back({e[0], e[1], e[2], readU32(e + 8), readU32(e + 12)});
    }
    return result;
}

std::optional<ByteView> pickIconEntry(ByteView file, int wantedWidth) {
    const auto entries = readIconDirectory(file);
    if (!entries || entries->empty()) return std::nullopt;
    const IconDirectoryEntry* chosen = &entries->back();
    for (const IconDirectoryEntry& entry : *entries) {
        if (entry.widthByte == wantedWidth && entry.colourCount >= 16) {
            chosen = &entry;
            break;
        }
    }
    return checkedRange(file, chosen->offset, chosen->byteCount);
}
