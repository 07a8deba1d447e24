// libFuzzer target: decodeJpeg on arbitrary bytes.
#include "picture/decode/DecodeJpeg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)decodeJpeg(ByteView(data, size));
    return 0;
}
