// libFuzzer target: recognition followed by decoding, as a picture box does it, on
// pictures up to the size FuzzBound.h gives.
#include "fuzz/FuzzBound.h"
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    const PictureFormat format = recognizePictureFormat(bytes);
    if (stillWithinFuzzBound(format, bytes))
        (void)decodeStillPicture(format, bytes);
    return 0;
}
