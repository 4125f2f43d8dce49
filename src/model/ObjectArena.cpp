#include "ObjectArena.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

// Under the address sanitizer the objects come from the ordinary heap, so that a use after free
// or an overrun of a model object is still caught there.
#if defined(__SANITIZE_ADDRESS__)
#define HOLVASTRIN_PLAIN_OBJECT_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOLVASTRIN_PLAIN_OBJECT_HEAP 1
#endif
#endif

namespace hv {
namespace {

constexpr std::size_t AreaSize = std::size_t{2} << 20;   // one large page
constexpr std::size_t Grain = 16;                        // every block is aligned to it
constexpr std::size_t Line = 64;                         // one cache line
constexpr std::size_t Largest = 1024;                    // larger objects come from the ordinary heap

struct TArena {
    std::mutex Lock;
    // For each multiple of the grain, the freed blocks of that size, each holding the next.
    std::array<void*, Largest / Grain + 1> Free{};
    char* Next = nullptr;
    char* End = nullptr;
};

// Never destroyed: objects may still be freed while the process exits.
TArena& Arena()
{
    static TArena* arena = new TArena;
    return *arena;
}

// A block of more than three grains starts on a cache line and fills whole lines. The step reads
// the head of every object (its function table, flags and panel) and a field or two after it: an
// object that starts on a line costs it two lines, always the same two, where one cut at any grain
// lies across a line boundary at one place in a list and not at the next.
std::size_t Rounded(std::size_t size)
{
    const std::size_t step = size > Line - Grain ? Line : Grain;
    return (size + step - 1) / step * step;
}

bool LineAligned(std::size_t rounded) { return rounded >= Line; }

// A fresh area aligned to its size, so that the system can give it one large page when it is first
// touched; the advice alone does nothing for pages already in use.
void* NewArea()
{
#ifdef __linux__
    void* mapped = mmap(nullptr, 2 * AreaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* start = static_cast<char*>(mapped);
    char* area = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + AreaSize - 1) & ~(AreaSize - 1));
    if (area > start)
        munmap(start, static_cast<std::size_t>(area - start));
    if (char* end = area + AreaSize; end < start + 2 * AreaSize)
        munmap(end, static_cast<std::size_t>(start + 2 * AreaSize - end));
    // Only advice: without large pages the area works as well, only slower.
    madvise(area, AreaSize, MADV_HUGEPAGE);
    return area;
#else
    void* area = std::aligned_alloc(AreaSize, AreaSize);
    if (!area)
        throw std::bad_alloc();
    return area;
#endif
}

}  // namespace

bool ObjectAreasInUse()
{
#ifdef HOLVASTRIN_PLAIN_OBJECT_HEAP
    return false;
#else
    return true;
#endif
}

void* AllocateObject(std::size_t size)
{
#ifdef HOLVASTRIN_PLAIN_OBJECT_HEAP
    return ::operator new(size);
#endif
    if (size > Largest)
        return ::operator new(size);
    const std::size_t rounded = Rounded(size == 0 ? 1 : size);
    TArena& arena = Arena();
    const std::lock_guard<std::mutex> guard(arena.Lock);
    if (void*& freed = arena.Free[rounded / Grain]) {
        void* block = freed;
        freed = *static_cast<void**>(block);
        return block;
    }
    if (LineAligned(rounded))
        arena.Next = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(arena.Next) + Line - 1) & ~(Line - 1));
    if (arena.Next > arena.End || static_cast<std::size_t>(arena.End - arena.Next) < rounded) {
        // The rest of the old area (less than the largest block) stays unused.
        arena.Next = static_cast<char*>(NewArea());
        arena.End = arena.Next + AreaSize;
    }
    void* block = arena.Next;
    arena.Next += rounded;
    return block;
}

void FreeObject(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
#ifdef HOLVASTRIN_PLAIN_OBJECT_HEAP
    ::operator delete(block);
    return;
#endif
    if (size > Largest) {
        ::operator delete(block);
        return;
    }
    TArena& arena = Arena();
    const std::lock_guard<std::mutex> guard(arena.Lock);
    void*& freed = arena.Free[Rounded(size == 0 ? 1 : size) / Grain];
    *static_cast<void**>(block) = freed;
    freed = block;
}

}  // namespace hv
