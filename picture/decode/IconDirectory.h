#pragma once
// The directory of an ICO or CUR file and the rule that picks one of its images.
#include "bytes/ByteBlock.h"

#include <cstdint>
#include <optional>
#include <vector>

struct IconDirectoryEntry {
    std::uint8_t widthByte = 0;   // 0 stands for 256
    std::uint8_t heightByte = 0;
    std::uint8_t colourCount = 0; // 0 for 256 colours or more
    std::uint32_t byteCount = 0;
    std::uint32_t offset = 0;
};

// The entries of the directory, or nothing when the header or an entry is cut off.
std::optional<std::vector<IconDirectoryEntry>> readIconDirectory(ByteView file);

// The bytes of the chosen image: the first entry whose width byte is wantedWidth and
// whose colour-count byte is 16 or more, otherwise the last entry. Nothing when the
// directory is cut off or the chosen entry's bytes do not lie inside the file.
std::optional<ByteView> pickIconEntry(ByteView file, int wantedWidth);
