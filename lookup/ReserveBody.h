#pragma once
// reserveBody: room for a body of a known size, asked of the kernel as large pages
// where it offers them (a 64 MiB body then costs 32 page faults, not 16384).
#include "bytes/ByteBlock.h"

#include <cstddef>

void reserveBody(ByteBlock& body, std::size_t bytes);
