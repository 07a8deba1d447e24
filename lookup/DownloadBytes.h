#pragma once
// downloadBytes: the body of one absolute http or https address, fetched with a
// single HTTP/1.0 GET whatever the status, or the empty block on any failure.
// Blocking; never throws; shows nothing.
#include "lookup/AnswerWait.h"
#include "lookup/InternetRoot.h"
#include "bytes/ByteBlock.h"

#include <cstddef>

// A body larger than this is not gathered: the call gives the empty block.
inline constexpr std::size_t largestBody = std::size_t{64} * 1024 * 1024;

// Over the given root and its internet layer.
ByteBlock downloadBytes(const char* address, InternetRoot& root, AnswerWait wait = {});

// Over the process's root and the real internet layer.
ByteBlock downloadBytes(const char* address, AnswerWait wait = {});
