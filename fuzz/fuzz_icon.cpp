// libFuzzer target: decodeIconOrCursor (directory, entry picking and the icon maker),
// and the icon maker alone on the same bytes taken as one image.
#include "picture/decode/DecodeIcon.h"
#include "picture/decode/IconMaker.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    (void)decodeIconOrCursor(bytes);
    (void)makeIconFromImage(bytes);
    return 0;
}
