#pragma once
// TAVIMOR_UNDER_ASAN is defined where AddressSanitizer is built in (GCC says so with a
// macro, clang through __has_feature): its shadow memory changes what a memory bound or
// an address-space cap means.
#if defined(__SANITIZE_ADDRESS__)
#define TAVIMOR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIMOR_UNDER_ASAN 1
#endif
#endif
