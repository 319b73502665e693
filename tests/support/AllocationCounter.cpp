#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Counted per thread: a frame's allocations are its own thread's, not those
// of the file writer's thread beside it.
thread_local uint64_t g_allocations = 0;
}  // namespace

namespace Bench {
uint64_t AllocationCount() {
    return g_allocations;
}
}  // namespace Bench

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The forms that do not throw pair with the deletes above too (a stable
// sort's buffer comes from one), so they are ours as well.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
