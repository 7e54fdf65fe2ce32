#pragma once
// Counts heap allocations. Include in exactly one file of a benchmark program: it replaces the global
// operators new/delete and, outside sanitizer builds, the C allocation functions for the whole program.
//   newCount     every global operator new, on any thread
//   mallocCount  every malloc/calloc/realloc/aligned_alloc/posix_memalign/memalign/valloc on a thread that
//                called countAllocationsOnThisThread() (operator new reaches malloc, so it is counted there
//                too); the libraries the program uses (SDL, fonts, images) are counted alike
// Another file of the same program reads the counts with MAROVEL_ALLOCATION_COUNTS_ONLY defined before it
// includes this: it gets the counts without a second set of replacements.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> newCount{0};
inline long long mallocCount = 0; // written by the counted thread only
inline thread_local bool countedThread = false;
inline thread_local bool inHook = false;
/// Called for each counted allocation; what it allocates itself is not counted.
inline void (*onCountedAllocation)() = nullptr;
inline void countAllocationsOnThisThread() { countedThread = true; }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MAROVEL_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) // clang's way of saying so
#define MAROVEL_BENCH_SANITIZED 1
#endif
#endif

#ifdef MAROVEL_BENCH_SANITIZED
inline constexpr bool kMallocCounted = false; // the sanitizer owns malloc
#else
inline constexpr bool kMallocCounted = true;
#endif

inline void noteAllocation() {
    if (!countedThread || inHook) return;
    ++mallocCount;
    if (onCountedAllocation) {
        inHook = true;
        onCountedAllocation();
        inHook = false;
    }
}
} // namespace bench

#if !defined(MAROVEL_BENCH_SANITIZED) && !defined(MAROVEL_ALLOCATION_COUNTS_ONLY)
// glibc's own entry points: the replacements count, then hand the request to the same allocator, so free,
// malloc_usable_size and the rest keep working unchanged.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);

void* malloc(size_t n) {
    bench::noteAllocation();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    bench::noteAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    bench::noteAllocation();
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
    bench::noteAllocation();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    bench::noteAllocation();
    return __libc_memalign(alignment, n);
}
void* valloc(size_t n) {
    bench::noteAllocation();
    return __libc_valloc(n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    bench::noteAllocation();
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

#ifndef MAROVEL_ALLOCATION_COUNTS_ONLY
void* operator new(size_t n) {
    ++bench::newCount;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    ++bench::newCount;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return ++bench::newCount, std::malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return ++bench::newCount, std::malloc(n ? n : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#endif
