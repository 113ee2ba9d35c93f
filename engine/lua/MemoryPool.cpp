/*
 * Serves Lua's allocations from one arena of 8-byte-aligned blocks and falls back to the system
 * heap when the arena cannot serve a request. Every block, whether in the arena or on the heap,
 * carries the same 24-byte header. Arena blocks form a chain linked by offsets in address order,
 * which ends at a zero-size end marker. Free blocks are also on doubly linked lists chosen by
 * size: a bin per multiple of 8 below 1024, plus one large list. The bin mask and m_LargeMax let a
 * request skip empty bins and hopeless walks. Free tells the two kinds of block apart by address,
 * merges an arena block with its free neighbours and puts the result back on the list for its new
 * size.
 */
#include "engine/lua/MemoryPool.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace mluabind {

namespace {

// Requests are served in multiples of 8 so that every block stays aligned; 0 gets 8 bytes too, so
// that every block has an address of its own.
uint32_t RoundUp(std::size_t n)
{
    // n = 13 gives (20 & ~7) = 16, and n = 0 gives 8.
    return static_cast<uint32_t>(std::max<std::size_t>(8, (n + 7) & ~std::size_t(7)));
}

// The smallest block a split may leave behind.
constexpr uint32_t kMinRest = 8;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer by this macro, Clang by __has_feature.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

} // namespace

CMemoryPool& CMemoryPool::Instance()
{
    // Never destroyed: Lua states closed while the process ends still return their blocks here.
    static CMemoryPool* pool = [] {
        auto* shared = new CMemoryPool;
        // Under the address sanitizer the Lua states' blocks come from the heap, whose frees the
        // sanitizer sees (and does not hand out again at once): a read of a freed Lua object is
        // found there, which inside the arena it would not be. Pools made for one purpose (the
        // pool's own tests) keep their arena.
        shared->m_HeapOnly = kSanitized;
        return shared;
    }();
    return *pool;
}

void* CMemoryPool::LuaAllocator(void* ud, void* ptr, std::size_t osize, std::size_t nsize)
{
    (void)osize;
    CMemoryPool& pool = ud ? *static_cast<CMemoryPool*>(ud) : Instance();
    if (nsize == 0) {
        pool.Free(ptr);
        return nullptr;
    }
    return pool.Reallocate(ptr, nsize);
}

CMemoryPool::~CMemoryPool()
{
    std::free(m_Arena);
}

int CMemoryPool::Create(std::size_t size)
{
    if (m_Arena) {
        zq::diag::CLog::Instance().Print("lua", zq::diag::LogError,
                                          "memory pool exists already (%zu bytes)", m_Size);
        return -1;
    }
    // Create(100) lays out 96 bytes: one free block at offset 0 with 48 usable bytes, and the end
    // marker at offset 72.
    size &= ~std::size_t(7);
    // Room for one block of 8 bytes and the end marker; offsets and the size word are 32-bit.
    if (size < 2 * kHeaderSize + kMinRest || size - 2 * kHeaderSize > kMaxRequest) {
        zq::diag::CLog::Instance().Print("lua", zq::diag::LogError,
                                          "memory pool size %zu cannot be laid out", size);
        return -1;
    }
    m_Arena = static_cast<unsigned char*>(std::malloc(size));
    if (!m_Arena)
        return -1;
    m_Size = size;
    std::fill(std::begin(m_Lists), std::end(m_Lists), kNone);
    // The end marker takes the last header slot, so Split and Absorb can always write the prev
    // link of the block after theirs.
    m_End = static_cast<uint32_t>(size - kHeaderSize);
    *At(0) = SHeader{kNone, m_End, static_cast<uint32_t>(size - 2 * kHeaderSize) | kFreeBit, kNone,
                     kNone, 0};
    *At(m_End) = SHeader{0, kNone, kFreeBit, kNone, kNone, 0};
    PushFree(At(0));
    return 0;
}

void* CMemoryPool::Allocate(std::size_t n)
{
    // The check comes before RoundUp, so its 32-bit cast cannot truncate.
    if (n > kMaxRequest)
        return nullptr;
    const uint32_t a = RoundUp(n);
    if (void* p = TakeFromArena(a))
        return p;
    return TakeFromHeap(a);
}

void* CMemoryPool::Reallocate(void* p, std::size_t n)
{
    if (!p)
        return Allocate(n);
    if (n == 0) {
        Free(p);
        return nullptr;
    }
    if (n > kMaxRequest)
        return nullptr;
    const std::size_t s = SizeOf(HeaderOf(p));
    // A block stays where it is when it shrinks by less than an eighth. For a 64-byte block, n =
    // 60 stays (4 < 8) but n = 40 moves (24 >= 8). A grow always moves.
    if (s >= n && s - n < s / 8)
        return p;
    // The arena is tried before the heap even for a block that lives on the heap, so such a block
    // can move back into the arena once there is room.
    void* q = TakeFromArena(RoundUp(n));
    if (!q) {
        // A shrink never fails (Lua relies on it): the old block holds the smaller size already.
        if (n <= s)
            return p;
        q = TakeFromHeap(RoundUp(n));
        if (!q)
            return nullptr;
    }
    std::memcpy(q, p, std::min(s, n));
    Free(p);
    return q;
}

void CMemoryPool::Free(void* p)
{
    if (!p)
        return;
    SHeader* h = HeaderOf(p);
    // Heap blocks lie outside the arena's range. Their header was written by TakeFromHeap.
    if (!IsInArena(p)) {
        FreeHeapBlock(h);
        return;
    }
    if (IsFree(h)) {
        assert(!"block freed twice");
        zq::diag::CLog::Instance().Print("lua", zq::diag::LogError, "memory pool: block %p freed twice", p);
        return;
    }
    // The used count drops by this block's own size before any merge changes it.
    m_UsedBytes -= SizeOf(h) + kHeaderSize;
    // Unlink comes before Absorb because Unlink finds the list from the size the block was listed
    // under. Merging into the previous block moves the start back: a 32-byte free block followed
    // by a freed 16-byte one becomes one block of 32 + 16 + 24 = 72 bytes.
    if (h->prev != kNone && IsFree(At(h->prev))) {
        SHeader* prev = At(h->prev);
        Unlink(prev);
        Absorb(prev, h);
        h = prev;
    }
    // The end marker reads as free but is never merged.
    if (h->next != m_End && IsFree(At(h->next))) {
        SHeader* next = At(h->next);
        Unlink(next);
        Absorb(h, next);
    }
    // Absorb keeps the flag of the surviving header, and that header is not free when no previous
    // block was merged, so the flag is set here in either case.
    h->size = SizeOf(h) | kFreeBit;
    PushFree(h);
}

void* CMemoryPool::TakeFromArena(uint32_t a)
{
    if (!m_Arena || m_HeapOnly)
        return nullptr;
    // Sizes are multiples of 8, so every block in bin a / 8 has exactly a bytes and fits exactly.
    const uint32_t bin = a / 8;
    SHeader* h = nullptr;
    bool cut = false;
    // A size freed before: its bin, in constant time.
    if (a < kLargeBlock && m_Lists[bin] != kNone)
        h = PopHead(static_cast<int>(bin));
    // The first non-empty bin above; a large request has none.
    const int up = h || a >= kLargeBlock ? -1 : FirstBinFrom(bin + 1);
    // Up to three sizes up it is used whole; the range ends at bin 127 and does not wrap around.
    const uint32_t limit = (bin + 3) % kBinCount;
    // A block from bin + 1 to bin + 3 is handed out whole, wasting at most 24 bytes. For a = 40
    // those are bins 6 to 8, of 48 to 64 bytes.
    if (up >= 0 && static_cast<uint32_t>(up) <= limit)
        h = PopHead(up);
    // First fit on the large list.
    if (!h && a <= m_LargeMax) {
        uint32_t largest = 0;
        for (uint32_t o = m_Lists[kLargeList]; o != kNone; o = At(o)->nextFree) {
            const uint32_t size = SizeOf(At(o));
            if (size >= a) {
                h = At(o);
                Unlink(h);
                // A large block is cut down to the request.
                cut = true;
                break;
            }
            largest = std::max(largest, size);
        }
        // Nothing fit, so m_LargeMax drops to the largest size seen, and later requests above it
        // skip the walk. PushFree raises it again.
        if (!h)
            m_LargeMax = largest;
    }
    // Last resort: a larger small block from bin + 3 up, cut.
    if (!h && up >= 0 && static_cast<uint32_t>(up) >= bin + 3) {
        h = PopHead(up);
        cut = true;
    }
    if (!h)
        return nullptr;
    if (cut)
        Split(h, a);
    // This clears the free bit and keeps the size the split left.
    h->size = SizeOf(h);
    m_UsedBytes += SizeOf(h) + kHeaderSize;
    return UserOf(h);
}

void* CMemoryPool::TakeFromHeap(uint32_t a)
{
    // A heap-only pool expects the heap, so only an arena pool logs, and only once.
    if (!m_HeapLogged && !m_HeapOnly) {
        m_HeapLogged = true;
        zq::diag::CLog::Instance().Print(
            "lua", zq::diag::LogWarning,
            "Lua memory pool cannot serve %u bytes (%zu of %zu bytes in use): such blocks come from the "
            "system heap from now on",
            a, m_UsedBytes, m_Size);
    }
    auto* h = static_cast<SHeader*>(std::malloc(kHeaderSize + a));
    if (!h)
        return nullptr;
    *h = SHeader{kNone, kNone, a, kNone, kNone, 0};
    m_UsedBytes += a + kHeaderSize;
    m_HeapBytes += a + kHeaderSize;
    ++m_HeapBlocks;
    return UserOf(h);
}

void CMemoryPool::FreeHeapBlock(SHeader* h)
{
    assert(m_HeapBlocks > 0 && "not a block of this pool");
    m_UsedBytes -= SizeOf(h) + kHeaderSize;
    m_HeapBytes -= SizeOf(h) + kHeaderSize;
    --m_HeapBlocks;
    std::free(h);
}

void CMemoryPool::Split(SHeader* h, uint32_t a)
{
    const uint32_t s = SizeOf(h);
    // The rest must hold a header and 8 bytes. A free 1024-byte block cut for a = 104 leaves 1024
    // - 104 - 24 = 896 bytes. A block below 136 bytes stays whole.
    if (s < a + kHeaderSize + kMinRest)
        return;
    // The cut block was free, so its neighbours are not: the rest needs no merge.
    auto* rest = reinterpret_cast<SHeader*>(static_cast<unsigned char*>(UserOf(h)) + a);
    *rest = SHeader{OffsetOf(h), h->next, static_cast<uint32_t>(s - a - kHeaderSize) | kFreeBit, kNone,
                    kNone, 0};
    At(h->next)->prev = OffsetOf(rest);
    h->next = OffsetOf(rest);
    // The caller clears the free bit later.
    h->size = a | (h->size & kFreeBit);
    PushFree(rest);
}

void CMemoryPool::Absorb(SHeader* h, SHeader* next)
{
    // The next block's header becomes usable space, hence the added kHeaderSize. The caller has
    // already unlinked that block from its free list.
    h->next = next->next;
    At(next->next)->prev = OffsetOf(h);
    h->size = static_cast<uint32_t>(SizeOf(h) + SizeOf(next) + kHeaderSize) | (h->size & kFreeBit);
}

void CMemoryPool::PushFree(SHeader* h)
{
    // A new entry goes in at the head, so the block freed last is reused first.
    const int list = ListFor(SizeOf(h));
    const uint32_t o = OffsetOf(h);
    h->prevFree = kNone;
    h->nextFree = m_Lists[list];
    if (h->nextFree != kNone)
        At(h->nextFree)->prevFree = o;
    m_Lists[list] = o;
    if (list < kBinCount)
        m_BinMask[list / 64] |= uint64_t(1) << (list % 64);
    else
        m_LargeMax = std::max(m_LargeMax, SizeOf(h));
}

void CMemoryPool::Unlink(SHeader* h)
{
    if (h->prevFree != kNone) {
        At(h->prevFree)->nextFree = h->nextFree;
    } else {
        // The list is found again from the size, so the size must still be the one the block was
        // pushed under.
        const int list = ListFor(SizeOf(h));
        m_Lists[list] = h->nextFree;
        // The bin's mask bit clears when its last block leaves.
        if (h->nextFree == kNone && list < kBinCount)
            m_BinMask[list / 64] &= ~(uint64_t(1) << (list % 64));
    }
    if (h->nextFree != kNone)
        At(h->nextFree)->prevFree = h->prevFree;
    h->nextFree = kNone;
    h->prevFree = kNone;
}

CMemoryPool::SHeader* CMemoryPool::PopHead(int list)
{
    // The caller guarantees the list is not empty.
    SHeader* h = At(m_Lists[list]);
    Unlink(h);
    return h;
}

int CMemoryPool::FirstBinFrom(uint32_t from) const
{
    for (uint32_t word = from / 64; word < kBinCount / 64; ++word) {
        // Only the first word masks off the bits below from. For example, from = 70 reads word 1
        // from bit 6. Later words are read whole.
        const uint64_t bits = m_BinMask[word] & (~uint64_t(0) << (from % 64));
        if (bits)
            return static_cast<int>(word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits)));
        // This starts the next word at its bit 0. A from of 128 or more finds no word and returns
        // -1.
        from = (word + 1) * 64;
    }
    return -1;
}

int CMemoryPool::ListFor(uint32_t size)
{
    // Size 1016 goes to bin 127, and 1024 to the large list.
    return size < kLargeBlock ? static_cast<int>(size / 8) : kLargeList;
}

CMemoryPool::SHeader* CMemoryPool::At(uint32_t offset) const
{
    return reinterpret_cast<SHeader*>(m_Arena + offset);
}

uint32_t CMemoryPool::OffsetOf(const SHeader* h) const
{
    return static_cast<uint32_t>(reinterpret_cast<const unsigned char*>(h) - m_Arena);
}

CMemoryPool::SHeader* CMemoryPool::HeaderOf(const void* p)
{
    return reinterpret_cast<SHeader*>(static_cast<unsigned char*>(const_cast<void*>(p)) - kHeaderSize);
}

void* CMemoryPool::UserOf(SHeader* h)
{
    return reinterpret_cast<unsigned char*>(h) + kHeaderSize;
}

bool CMemoryPool::IsInArena(const void* p) const
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto base = reinterpret_cast<std::uintptr_t>(m_Arena);
    // The lowest user address is base + kHeaderSize.
    return m_Arena && a >= base + kHeaderSize && a < base + m_Size;
}

std::size_t CMemoryPool::GetBlockSize(const void* p) const
{
    return SizeOf(HeaderOf(p));
}

std::vector<CMemoryPool::SBlock> CMemoryPool::GetBlocks() const
{
    std::vector<SBlock> blocks;
    if (!m_Arena)
        return blocks;
    for (uint32_t o = 0; o != m_End; o = At(o)->next)
        blocks.push_back(SBlock{UserOf(At(o)), SizeOf(At(o)), IsFree(At(o))});
    return blocks;
}

std::vector<const void*> CMemoryPool::GetFreeList(int list) const
{
    std::vector<const void*> entries;
    if (!m_Arena || list < 0 || list > kLargeList)
        return entries;
    for (uint32_t o = m_Lists[list]; o != kNone; o = At(o)->nextFree)
        entries.push_back(UserOf(At(o)));
    return entries;
}

std::string CMemoryPool::CheckIntegrity() const
{
    auto at = [](uint32_t o) { return " (block at offset " + std::to_string(o) + ")"; };
    if (!m_Arena)
        return m_UsedBytes == m_HeapBytes ? std::string() : "used count differs from the heap blocks";

    std::unordered_set<uint32_t> freeBlocks;
    std::size_t used = 0;
    uint32_t prev = kNone;
    bool prevFree = false;
    for (uint32_t o = 0; o != m_End;) {
        // A broken link could point past the end marker or off the 8-byte grid.
        if (o > m_End || o % 8 != 0)
            return "address chain leaves the arena" + at(o);
        const SHeader* h = At(o);
        if (h->prev != prev)
            return "previous link broken" + at(o);
        const uint32_t size = SizeOf(h);
        if (size < kMinRest || size % 8 != 0)
            return "bad size " + std::to_string(size) + at(o);
        if (h->next != o + kHeaderSize + size)
            return "next link does not follow the size" + at(o);
        if (IsFree(h)) {
            // Free merges neighbours, so two adjacent free blocks mean the chain is broken.
            if (prevFree)
                return "two free blocks side by side" + at(o);
            freeBlocks.insert(o);
        } else {
            used += size + kHeaderSize;
        }
        prevFree = IsFree(h);
        prev = o;
        o = h->next;
    }
    const SHeader* end = At(m_End);
    if (end->prev != prev || end->next != kNone || end->size != kFreeBit)
        return "end marker broken";
    // Blocks on the heap are outside the chain, so they are added to the count.
    if (m_UsedBytes != used + m_HeapBytes)
        return "used count " + std::to_string(m_UsedBytes) + " but blocks in use hold " +
               std::to_string(used + m_HeapBytes);

    for (int list = 0; list <= kLargeList; ++list) {
        uint32_t prevEntry = kNone;
        for (uint32_t o = m_Lists[list]; o != kNone; o = At(o)->nextFree) {
            // Erasing as we go also catches cycles and blocks on two lists.
            if (freeBlocks.erase(o) == 0)
                return "list " + std::to_string(list) + " holds what is no free block or is listed twice" + at(o);
            if (At(o)->prevFree != prevEntry)
                return "free-list back link broken in list " + std::to_string(list) + at(o);
            if (ListFor(SizeOf(At(o))) != list)
                return "free block on the wrong list " + std::to_string(list) + at(o);
            if (list == kLargeList && SizeOf(At(o)) > m_LargeMax)
                return "large block above the recorded largest size" + at(o);
            prevEntry = o;
        }
        // A bin's mask bit must be set exactly when the bin is not empty.
        if (list < kBinCount && ((m_BinMask[list / 64] >> (list % 64)) & 1) != (m_Lists[list] != kNone))
            return "bin mask disagrees with bin " + std::to_string(list);
    }
    // Every free block seen in the chain must have been erased by some list.
    if (!freeBlocks.empty())
        return "free block on no list" + at(*freeBlocks.begin());
    return std::string();
}

} // namespace mluabind
