/*
 * Collects a request head by peeking at the wire and consuming only the bytes that belong to it.
 */
#include "standin/HeadReading.h"

#include "standin/RequestHead.h"

#include <array>

namespace standin {

HeadStatus readHead(Wire& wire, std::string& head) {
    std::array<char, 8192> buffer{};
    std::string received;
    for (;;) {
        const std::size_t got = wire.peek(buffer);
        if (got == 0) return HeadStatus::Abandoned;
        const std::size_t before = received.size();
        received.append(buffer.data(), got);
        if (const auto end = findHeadEnd(received)) {
            // Only the part of this peek up to the head's end is consumed: with 100 bytes held
            // before and the end found at 120, 20 bytes are taken and the rest stay on the wire.
            if (!wire.consume(*end - before)) return HeadStatus::Abandoned;
            head = received.substr(0, *end);
            return HeadStatus::Complete;
        }
        if (!wire.consume(got)) return HeadStatus::Abandoned;
        // The limit is checked after a whole peek, so received may pass maxHeadBytes by up to one
        // buffer before TooLarge is returned.
        if (received.size() > maxHeadBytes) return HeadStatus::TooLarge;
    }
}

}  // namespace standin
