#pragma once
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"

#include <cstddef>
#include <optional>

// The most bytes the decoder hands libjpeg at once, pointing into the bytes it was given
// (nothing is copied). libjpeg-turbo takes its fast Huffman path only while 512 bytes per
// block of an MCU are at hand (3072 for a 4:2:0 MCU), so pieces much larger than that
// keep it on that path nearly all the time; 4096-byte pieces cost 5 % more instructions.
inline constexpr std::size_t jpegPieceSize = 32768;

// The picture as 24-bit colour rows, or nothing when the bytes cannot be decoded.
std::optional<DecodedPicture> decodeJpeg(ByteView bytes);
