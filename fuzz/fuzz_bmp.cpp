// libFuzzer target: decodeBmp on arbitrary bytes.
#include "picture/decode/DecodeBmp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)decodeBmp(ByteView(data, size));
    return 0;
}
