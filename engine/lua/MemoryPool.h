#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mluabind {

// The arena every Lua state allocates from: one block reserved from the heap once and carved into
// blocks with inline headers; 128 size-class bins for small free blocks and one list for large
// ones, splitting on allocation and merging with free neighbours on release.
//
// The pool never aborts. A request the arena cannot serve (full, fragmented, or no arena at all) is
// served from the system heap instead, logged once per pool and counted by GetUsedBytes like any
// other block; 64-bit Lua needs noticeably more memory than the configured sizes were chosen for.
// Only a request the size word cannot describe, or a heap that is out of memory as well, gets null,
// which Lua reports as "not enough memory". A shrink never fails. Main thread only, no lock.
class CMemoryPool {
public:
    // Bookkeeping in front of every block: five 32-bit fields (previous and next block in address
    // order as arena offsets, the size word, next and previous in the free list) plus padding, so
    // that every block starts 8-byte aligned.
    static constexpr std::size_t kHeaderSize = 24;
    static constexpr int kBinCount = 128;
    // GetFreeList index of the list of free blocks of kLargeBlock bytes or more.
    static constexpr int kLargeList = kBinCount;
    static constexpr std::size_t kLargeBlock = 1024;
    // Bit 31 of the size word marks a free block; larger requests than this get null.
    static constexpr std::size_t kMaxRequest = 0x7FFFFFF8;

    // The pool all Lua hosts share; created by the first host, never released.
    static CMemoryPool& Instance();

    // lua_Alloc over a pool: ud is the pool, or null for the shared one. A new size of 0 frees the
    // block; anything else reallocates it (a null block is a fresh allocation). The old size is not
    // needed, the block's header knows it.
    static void* LuaAllocator(void* ud, void* ptr, std::size_t osize, std::size_t nsize);

    CMemoryPool() = default;
    // Releases the arena. Only pools made for one purpose (tests, benchmarks) are ever destroyed,
    // after everything they served has been freed.
    ~CMemoryPool();
    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;

    // Reserves the arena (size rounded down to a multiple of 8) and lays it out as one free block
    // and the end marker. 0 on success; -1 when the heap cannot supply it (nothing logged), when
    // the size cannot be laid out or when the arena exists already (both logged).
    int Create(std::size_t size);
    bool IsCreated() const { return m_Arena != nullptr; }
    // Every block from the heap, none from the arena: the shared pool under the address sanitizer.
    bool IsHeapOnly() const { return m_HeapOnly; }

    // A block of at least n bytes (at least 8), 8-byte aligned; null only when n > kMaxRequest or
    // when neither the arena nor the heap has the memory.
    void* Allocate(std::size_t n);
    // realloc as Lua needs it: null p allocates, n = 0 frees and returns null, a shrink by less than
    // an eighth stays in place; on null the old block stays valid. Shrinking never returns null.
    void* Reallocate(void* p, std::size_t n);
    // Null is ignored.
    void Free(void* p);

    // Sum over the blocks in use, arena and heap, of their usable size plus kHeaderSize.
    std::size_t GetUsedBytes() const { return m_UsedBytes; }

    // Inspection, for diagnostics and tests.
    std::size_t GetSize() const { return m_Size; }
    bool IsInArena(const void* p) const;
    // Usable size of a block in use.
    std::size_t GetBlockSize(const void* p) const;
    std::size_t GetHeapBlockCount() const { return m_HeapBlocks; }

    struct SBlock {
        const void* address; // user address
        std::size_t size;    // usable size
        bool free;
    };
    // The arena's blocks in address order, without the end marker.
    std::vector<SBlock> GetBlocks() const;
    // User addresses on free list `list` (a bin 0..127 or kLargeList), from its head.
    std::vector<const void*> GetFreeList(int list) const;
    // Walks the address chain and every free list; an empty text when the arena is sound, else a
    // description of the first fault found.
    std::string CheckIntegrity() const;

private:
    struct SHeader {
        uint32_t prev;
        uint32_t next;
        uint32_t size;
        uint32_t nextFree;
        uint32_t prevFree;
        uint32_t unused;
    };
    static_assert(sizeof(SHeader) == kHeaderSize, "header layout");

    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kFreeBit = 0x80000000u;

    SHeader* At(uint32_t offset) const;
    uint32_t OffsetOf(const SHeader* h) const;
    static SHeader* HeaderOf(const void* p);
    static void* UserOf(SHeader* h);
    static uint32_t SizeOf(const SHeader* h) { return h->size & ~kFreeBit; }
    static bool IsFree(const SHeader* h) { return (h->size & kFreeBit) != 0; }
    static int ListFor(uint32_t size);

    // The first non-empty bin at or above `from`, or -1; constant time through the bin mask.
    int FirstBinFrom(uint32_t from) const;

    void PushFree(SHeader* h);
    void Unlink(SHeader* h);
    SHeader* PopHead(int list);
    void Split(SHeader* h, uint32_t a);
    void Absorb(SHeader* h, SHeader* next);

    // The arena's part of Allocate; null when it has no block for the rounded size a.
    void* TakeFromArena(uint32_t a);
    void* TakeFromHeap(uint32_t a);
    void FreeHeapBlock(SHeader* h);

    unsigned char* m_Arena = nullptr;
    std::size_t m_Size = 0;
    uint32_t m_End = kNone;
    uint32_t m_Lists[kBinCount + 1] = {};
    // Bit i set while bin i is not empty, so that a request finds the next bin up without a scan.
    uint64_t m_BinMask[kBinCount / 64] = {};
    // No block on the large list is bigger than this; lowered by a walk that found nothing, so that
    // requests the large list cannot serve (every one once the arena is full) skip the walk.
    uint32_t m_LargeMax = 0;
    std::size_t m_UsedBytes = 0;
    std::size_t m_HeapBytes = 0;
    std::size_t m_HeapBlocks = 0;
    bool m_HeapLogged = false;
    // Every block from the heap, none from the arena (the shared pool under the address sanitizer).
    bool m_HeapOnly = false;
};

} // namespace mluabind
