// libFuzzer target: recognition followed by decoding, as a picture box does it.
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    (void)decodeStillPicture(recognizePictureFormat(bytes), bytes);
    return 0;
}
