#pragma once
// A program linking CountingAllocator.cpp has its operator new replaced by one that can
// watch what a piece of work asks for.
#include <cstddef>
#include <functional>

// The largest allocation through operator new that `work` asked for. While it runs, a
// request past `refusedAbove` bytes is recorded and refused with std::bad_alloc (which
// ends the work quietly), so work that would allocate a large picture shows it without
// holding it.
std::size_t largestAllocationOf(const std::function<void()>& work, std::size_t refusedAbove);
