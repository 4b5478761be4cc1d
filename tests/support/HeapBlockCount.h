#pragma once
// Counts the heap blocks this program takes: global operator new is replaced.
// Include it in exactly one source file of a program (a test or a benchmark).

#include <cstddef>
#include <cstdlib>
#include <new>

inline std::size_t g_heapBlocks = 0;

void* operator new(std::size_t size)
{
    ++g_heapBlocks;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
