#pragma once

#include <cstddef>

// Memory for the interlocking objects. The panel's step visits every object on every tick, and on
// a large station it waited less for the objects themselves than for the translation of the many
// small pages they were spread over. Blocks are cut here from large areas in the order they are
// asked for, so that the objects of a panel lie together in few areas, which the system may back
// with large pages. A freed block waits for the next object of its size; the areas stay for the
// life of the process. Safe to call from any thread.
namespace hv {
void* AllocateObject(std::size_t size);
void FreeObject(void* block, std::size_t size) noexcept;
// False where the objects come from the ordinary heap instead (under the address sanitizer).
bool ObjectAreasInUse();

// For the lists an object keeps of its own parts, so that they lie in the areas beside it.
template <class T>
struct TObjectAllocator {
    using value_type = T;
    TObjectAllocator() = default;
    template <class U>
    TObjectAllocator(const TObjectAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateObject(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { FreeObject(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const TObjectAllocator<U>&) const noexcept
    {
        return true;
    }
};
}  // namespace hv
