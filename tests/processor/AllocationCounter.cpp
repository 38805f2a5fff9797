#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* pointer, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace
{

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
    count = 0;
    armed = true;
}

std::size_t disarm()
{
    armed = false;
    return count;
}

} // namespace allocation_counter

extern "C"
{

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
