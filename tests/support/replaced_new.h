// The global operator new and delete of a test program that watches its allocations: every new
// asks testAllocation(size), which the program defines (nullptr: no memory; the throwing forms
// then throw std::bad_alloc), and every delete frees with std::free. One file of the program
// includes it.
#pragma once

#include <cstdlib>
#include <new>

void* testAllocation(std::size_t size) noexcept;

namespace replaced_new {
inline void* allocatedOrThrow(std::size_t size) {
    if (void* p = testAllocation(size)) return p;
    throw std::bad_alloc();
}
}  // namespace replaced_new

void* operator new(std::size_t size) {
    return replaced_new::allocatedOrThrow(size);
}
void* operator new[](std::size_t size) {
    return replaced_new::allocatedOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return testAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return testAllocation(size);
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
