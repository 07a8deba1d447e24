// libFuzzer target: decodePng, the PNG reader that also reads the PNG images in icons,
// on pictures up to the size FuzzBound.h gives.
#include "fuzz/FuzzBound.h"
#include "picture/decode/DecodePng.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    if (pngWithinFuzzBound(bytes))
        (void)decodePng(bytes);
    return 0;
}
