#pragma once
// Counts the program's heap allocations: replaces the global operator new (and its array and
// aligned forms) with counting ones over malloc. Include it in exactly one source file of a
// benchmark program; read AllocCount() before and after the frames measured.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bh::bench {
inline std::atomic<uint64_t> gAllocations{0};
inline uint64_t AllocCount() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace bh::bench

namespace bh::bench::detail {
inline void* Allocate(std::size_t n, std::size_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                                : std::malloc(n);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace bh::bench::detail

void* operator new(std::size_t n) { return bh::bench::detail::Allocate(n, 0); }
void* operator new[](std::size_t n) { return bh::bench::detail::Allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
    return bh::bench::detail::Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return bh::bench::detail::Allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return bh::bench::detail::Allocate(n, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
