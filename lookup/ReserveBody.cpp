#include "lookup/ReserveBody.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
// Windows offers no large pages to an ordinary program, and under Wine each 4 KiB page
// of a fresh block costs a fault of its own when the body first reaches it. Locking a
// stretch has the system map all of its pages in one call; it is unlocked at once, and
// its pages stay. Stretches of 1 MiB stay under the locked-memory limit an ordinary
// user has; where locking is refused (Windows allows a program only its small minimum
// working set), the first refusal ends it and the pages come one fault at a time.
void mapInAdvance(std::uint8_t* start, std::size_t bytes) {
    constexpr std::size_t stretch = std::size_t{1} << 20;
    for (std::size_t done = 0; done < bytes; done += stretch) {
        const std::size_t length = bytes - done < stretch ? bytes - done : stretch;
        if (!VirtualLock(start + done, length))
            return;
        VirtualUnlock(start + done, length);
    }
}
#endif

}  // namespace

void reserveBody(ByteBlock& body, std::size_t bytes) {
    body.reserve(bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t largePage = std::uintptr_t{2} * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(body.data());
    const std::uintptr_t begin = (start + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t end = (start + body.capacity()) & ~(largePage - 1);
    if (end > begin)  // only whole large pages inside the block; a refusal changes nothing
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#elif defined(_WIN32)
    mapInAdvance(body.data(), body.capacity());
#endif
}
