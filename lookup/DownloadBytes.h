#pragma once
// downloadBytes: the body of one absolute http or https address, fetched with a
// single HTTP/1.0 GET whatever the status, or the empty block on any failure.
// Blocking; never throws; shows nothing.
#include "lookup/AnswerWait.h"
#include "lookup/InternetRoot.h"
#include "bytes/ByteBlock.h"

#include <cstddef>

// The body of one exchange, and whether it came whole: to the end the server gave,
// with no read failing on the way (a body shorter than its Content-Length, a reset, a
// wait or a deadline passed). A failure before any body gives no bytes and not whole.
struct DownloadedBody {
    ByteBlock bytes;
    bool whole = false;
};

// A body larger than this is not gathered: the call gives the empty block.
inline constexpr std::size_t largestBody = std::size_t{64} * 1024 * 1024;

// The body as downloadBytes gathers it, and whether it is whole.
DownloadedBody downloadBody(const char* address, InternetRoot& root, AnswerWait wait = {});
DownloadedBody downloadBody(const char* address, AnswerWait wait = {});

// Over the given root and its internet layer. A body cut short keeps the part that came.
ByteBlock downloadBytes(const char* address, InternetRoot& root, AnswerWait wait = {});

// Over the process's root and the real internet layer.
ByteBlock downloadBytes(const char* address, AnswerWait wait = {});
