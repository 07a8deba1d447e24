// libFuzzer target: decodePng, the PNG reader that also reads the PNG images in icons.
#include "picture/decode/DecodePng.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)decodePng(ByteView(data, size));
    return 0;
}
