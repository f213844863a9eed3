#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> allocations{0};
std::atomic<size_t> live{0};

void Release(void* p) noexcept
{
    if (p) {
        live.fetch_sub(1);
        std::free(p);
    }
}
}

size_t AllocationCount()
{
    return allocations.load();
}

size_t LiveAllocations()
{
    return live.load();
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) {
        live.fetch_add(1);
        return p;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    Release(p);
}

void operator delete[](void* p) noexcept
{
    Release(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}
