/*
 * Replaces the global operator new and operator delete so largestAllocationOf can watch
 * allocations. Three atomics carry the state: `watching` arms the check, `largestRequest` keeps
 * the biggest size seen, and `refusing` is the limit above which a request throws std::bad_alloc.
 */
#include "tests/decoders/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<std::size_t> largestRequest{0};
std::atomic<std::size_t> refusing{0};

} // namespace

void* operator new(std::size_t size) {
    if (watching.load(std::memory_order_relaxed)) {
        std::size_t seen = largestRequest.load();
        // This compare-and-swap loop raises the maximum only while the new size is larger; a
        // failed exchange reloads `seen` and tries again.
        while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
        }
        if (size > refusing.load())
            throw std::bad_alloc();
    }
    // malloc(0) may return null, so a request for zero bytes asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

std::size_t largestAllocationOf(const std::function<void()>& work, std::size_t refusedAbove) {
    largestRequest = 0;
    refusing = refusedAbove;
    watching = true;
    try {
        work();
    } catch (const std::bad_alloc&) {
    }
    watching = false;
    return largestRequest;
}
