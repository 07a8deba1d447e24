#pragma once
// Reading one request head from a wire, taking no byte past its blank line (what
// follows a CONNECT head is the client's first TLS record).
#include "standin/Wire.h"

#include <cstddef>
#include <string>

namespace standin {

inline constexpr std::size_t maxHeadBytes = 64 * 1024;

enum class HeadStatus { Complete, TooLarge, Abandoned };

// Complete: head holds the head, blank line included. TooLarge: no blank line within
// maxHeadBytes. Abandoned: the peer went or stayed silent, or the server stops.
HeadStatus readHead(Wire& wire, std::string& head);

}  // namespace standin
