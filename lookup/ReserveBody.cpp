/*
 * Reserves room for a body and, on Linux, advises large pages over the whole ones inside it.
 */
#include "lookup/ReserveBody.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void reserveBody(ByteBlock& body, std::size_t bytes) {
    body.reserve(bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t largePage = std::uintptr_t{2} * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(body.data());
    // The start rounds up and the end rounds down to 2 MiB: a start of 0x201000 with a capacity of
    // 5 MiB gives 0x400000 to 0x600000, which is one page.
    const std::uintptr_t begin = (start + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t end = (start + body.capacity()) & ~(largePage - 1);
    if (end > begin)  // only whole large pages inside the block; a refusal changes nothing
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}
