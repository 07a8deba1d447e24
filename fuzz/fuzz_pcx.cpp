// libFuzzer target: decodePcx on arbitrary bytes.
#include "picture/decode/DecodePcx.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)decodePcx(ByteView(data, size));
    return 0;
}
