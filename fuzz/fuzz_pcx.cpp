// libFuzzer target: decodePcx on pictures up to the size FuzzBound.h gives.
#include "fuzz/FuzzBound.h"
#include "picture/decode/DecodePcx.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    if (pcxWithinFuzzBound(bytes))
        (void)decodePcx(bytes);
    return 0;
}
