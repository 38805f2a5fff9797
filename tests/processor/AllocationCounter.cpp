/*
 * Counts heap allocations per thread between arm and disarm. Under AddressSanitizer or
 * ThreadSanitizer it installs a sanitizer malloc hook; otherwise it defines the malloc family
 * itself and forwards each call to glibc's __libc_ entry points. Both paths end in noteAllocation,
 * which counts only while the calling thread is armed.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// gcc marks sanitizer builds with these macros; clang answers through __has_feature below.
#define MORVIK_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MORVIK_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef MORVIK_SANITIZER_ALLOCATOR
// The sanitizer runtimes of both gcc and clang export it; only clang ships the header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));
#else
extern "C"
{
    // glibc's own allocator entry points; the replacements call these so they do not call
    // themselves.
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* pointer, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
}
#endif

namespace
{

// Per thread, so allocations made by other threads never reach the count.
thread_local bool armed = false;
thread_local std::size_t count = 0;

void noteAllocation()
{
    if (armed)
        ++count;
}

} // namespace

namespace allocation_counter
{

void arm()
{
    // Cleared before arming, so each arm starts from zero.
    count = 0;
    armed = true;
}

std::size_t disarm()
{
    // Stops counting first; the count stays readable until the next arm.
    armed = false;
    return count;
}

} // namespace allocation_counter

#ifdef MORVIK_SANITIZER_ALLOCATOR

// A sanitizer owns malloc; its allocation hook sees every allocation instead.
namespace
{

void onMalloc(const volatile void*, std::size_t)
{
    noteAllocation();
}

// Frees are not counted.
void onFree(const volatile void*) {}

// Runs during static initialisation, so the hooks are in place before any test arms the counter.
[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

} // namespace

#else

extern "C"
{

    // Each call counts one, whatever its size or whether it succeeds.
    void* malloc(std::size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t countOf, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc(countOf, size);
    }

    // Counted like malloc even when it only shrinks or moves a block.
    void* realloc(void* pointer, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc(pointer, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    // On failure it returns ENOMEM and leaves *result unchanged.
    int posix_memalign(void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        void* pointer = __libc_memalign(alignment, size);
        if (pointer == nullptr)
            return ENOMEM;
        *result = pointer;
        return 0;
    }
}

#endif
