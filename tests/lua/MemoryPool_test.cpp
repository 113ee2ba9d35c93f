#include "engine/lua/MemoryPool.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

using mluabind::CMemoryPool;

namespace {

constexpr std::size_t H = CMemoryPool::kHeaderSize;
constexpr std::size_t kGameSize = 10485760;
const char kFallbackLine[] = "such blocks come from the system heap from now on";

unsigned char* Bytes(void* p) { return static_cast<unsigned char*>(p); }

std::size_t CountLines(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The arena block at a user address, as GetBlocks reports it; size 0 when there is none.
CMemoryPool::SBlock BlockAt(const CMemoryPool& pool, const void* address)
{
    for (const CMemoryPool::SBlock& b : pool.GetBlocks())
        if (b.address == address)
            return b;
    return CMemoryPool::SBlock{nullptr, 0, false};
}

int ListFor(std::size_t size)
{
    return size < CMemoryPool::kLargeBlock ? static_cast<int>(size / 8) : CMemoryPool::kLargeList;
}

bool OnList(const CMemoryPool& pool, const void* address, std::size_t size)
{
    const std::vector<const void*> list = pool.GetFreeList(ListFor(size));
    return std::find(list.begin(), list.end(), address) != list.end();
}

// The pool holds exactly one free block spanning the arena, and nothing is in use.
void ExpectPristine(const CMemoryPool& pool)
{
    EXPECT_EQ(pool.CheckIntegrity(), "");
    const std::vector<CMemoryPool::SBlock> blocks = pool.GetBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_TRUE(blocks[0].free);
    EXPECT_EQ(blocks[0].size, pool.GetSize() - 2 * H);
    // On the large list, unless the arena is too small for a large block.
    EXPECT_EQ(pool.GetFreeList(ListFor(blocks[0].size)), std::vector<const void*>{blocks[0].address});
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    EXPECT_EQ(pool.GetHeapBlockCount(), 0u);
}

class LogCapture {
public:
    LogCapture() { zq::diag::CLog::Instance().Open(zq::misc::Utf8ToWide(m_Dir.File("test.zqlog"))); }
    ~LogCapture() { zq::diag::CLog::Instance().Close(); }
    std::string Content()
    {
        zq::diag::CLog::Instance().Flush();
        return zqtest::ReadFile(m_Dir.File("test.zqlog"));
    }

private:
    zqtest::TempDir m_Dir;
};

} // namespace

TEST(MemoryPoolTest, CreateLaysOutOneFreeBlockAndTheEndMarker)
{
    struct Case {
        std::size_t size;
        int result;
        std::size_t arena; // the size in use after rounding down to a multiple of 8
    };
    const Case cases[] = {
        {kGameSize, 0, kGameSize},
        {1003, 0, 1000},
        {2 * H + 8, 0, 2 * H + 8},
        // Too small for a block of 8 bytes, or beyond what the 31-bit size word describes.
        {2 * H + 7, -1, 0},
        {0, -1, 0},
        {CMemoryPool::kMaxRequest + 2 * H + 8, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CMemoryPool pool;
        EXPECT_EQ(pool.Create(c.size), c.result);
        EXPECT_EQ(pool.IsCreated(), c.result == 0);
        if (c.result != 0)
            continue;
        EXPECT_EQ(pool.GetSize(), c.arena);
        ExpectPristine(pool);
        // Created once: a second Create keeps the arena and what is in it.
        void* p = pool.Allocate(8);
        EXPECT_EQ(pool.Create(c.size * 2), -1);
        EXPECT_TRUE(pool.IsInArena(p));
        pool.Free(p);
        ExpectPristine(pool);
    }
}

TEST(MemoryPoolTest, FreshPoolServesRoundedBlocksAndCutsTheRest)
{
    struct Case {
        std::size_t request;
        std::size_t block;
    };
    const Case cases[] = {{0, 8}, {1, 8}, {8, 8}, {9, 16}, {100, 104}, {1024, 1024}, {5000, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        CMemoryPool pool;
        ASSERT_EQ(pool.Create(kGameSize), 0);
        void* p = pool.Allocate(c.request);
        ASSERT_TRUE(pool.IsInArena(p));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        EXPECT_EQ(pool.GetBlockSize(p), c.block);
        EXPECT_EQ(pool.GetUsedBytes(), c.block + H);
        // The rest of the arena, less one header, goes back on the large list.
        const CMemoryPool::SBlock rest = BlockAt(pool, Bytes(p) + c.block + H);
        EXPECT_TRUE(rest.free);
        EXPECT_EQ(rest.size, kGameSize - 2 * H - c.block - H);
        EXPECT_EQ(pool.GetFreeList(CMemoryPool::kLargeList), std::vector<const void*>{rest.address});
        EXPECT_EQ(pool.CheckIntegrity(), "");
        pool.Free(p);
        ExpectPristine(pool);
    }
}

TEST(MemoryPoolTest, RequestIsServedFromItsBinNeighboursLargeListOrACutBin)
{
    enum Outcome { Whole, FromLarge, Cut, Heap };
    struct Case {
        std::size_t request;
        std::size_t freeSize; // one free block of this size, fenced off from the rest
        bool largeFree;       // whether the large list still holds the rest of the arena
        Outcome outcome;
    };
    const Case cases[] = {
        // 100 rounds to 104 (bin 13): bins 13 to 16 serve it whole.
        {100, 104, true, Whole},
        {100, 112, true, Whole},
        {100, 128, true, Whole},
        // Bin 17 is no neighbour: the large block is cut while it fits ...
        {100, 136, true, FromLarge},
        // ... and only without it is the bin-17 block cut.
        {100, 136, false, Cut},
        {100, 1016, false, Cut},
        // Smaller free blocks never serve.
        {100, 96, false, Heap},
        // 1016 (bin 127) looks at its own bin, then the large list.
        {1016, 1016, true, Whole},
        {1016, 8, true, FromLarge},
        // The neighbour range does not run past bin 127: from 1000 up there are no neighbours.
        {1000, 1008, false, Heap},
        {992, 1008, false, Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.request) + " with a free " + std::to_string(c.freeSize) +
                     (c.largeFree ? " and a large block" : ""));
        LogCapture log;
        CMemoryPool pool;
        ASSERT_EQ(pool.Create(64 * 1024), 0);
        void* p = pool.Allocate(c.freeSize);
        void* fence = pool.Allocate(8);
        void* rest = nullptr;
        if (!c.largeFree) {
            const std::vector<const void*> large = pool.GetFreeList(CMemoryPool::kLargeList);
            ASSERT_EQ(large.size(), 1u);
            rest = pool.Allocate(BlockAt(pool, large[0]).size);
            ASSERT_TRUE(pool.GetFreeList(CMemoryPool::kLargeList).empty());
        }
        pool.Free(p);
        ASSERT_TRUE(OnList(pool, p, c.freeSize));

        void* q = pool.Allocate(c.request);
        const std::size_t a = (c.request + 7) / 8 * 8;
        switch (c.outcome) {
        case Whole:
            EXPECT_EQ(q, p);
            EXPECT_EQ(pool.GetBlockSize(q), c.freeSize);
            break;
        case FromLarge:
            EXPECT_TRUE(pool.IsInArena(q));
            EXPECT_NE(q, p);
            EXPECT_EQ(pool.GetBlockSize(q), a);
            EXPECT_TRUE(OnList(pool, p, c.freeSize));
            break;
        case Cut: {
            EXPECT_EQ(q, p);
            EXPECT_EQ(pool.GetBlockSize(q), a);
            const CMemoryPool::SBlock cut = BlockAt(pool, Bytes(p) + a + H);
            EXPECT_TRUE(cut.free);
            EXPECT_EQ(cut.size, c.freeSize - a - H);
            EXPECT_TRUE(OnList(pool, cut.address, cut.size));
            break;
        }
        case Heap:
            EXPECT_FALSE(pool.IsInArena(q));
            EXPECT_EQ(pool.GetHeapBlockCount(), 1u);
            EXPECT_TRUE(OnList(pool, p, c.freeSize));
            break;
        }
        EXPECT_EQ(pool.CheckIntegrity(), "");
        EXPECT_EQ(CountLines(log.Content(), kFallbackLine), c.outcome == Heap ? 1u : 0u);
        pool.Free(q);
        pool.Free(fence);
        pool.Free(rest);
        ExpectPristine(pool);
    }
}

TEST(MemoryPoolTest, ReallocateKeepsSmallShrinksInPlaceAndMovesTheRest)
{
    struct Case {
        std::size_t from;
        std::size_t to;
        bool inPlace;
    };
    const Case cases[] = {
        {1024, 900, true},   // 124 < 1024 / 8
        {1024, 896, false},  // 128 is not below 128
        {1024, 1024, true},
        {1024, 1020, true},
        {1024, 1025, false},
        {1024, 2000, false},
        // Even the smallest block moves on a shrink by an eighth or more.
        {8, 1, false},
        {8, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        CMemoryPool pool;
        ASSERT_EQ(pool.Create(64 * 1024), 0);
        unsigned char* p = Bytes(pool.Allocate(c.from));
        for (std::size_t i = 0; i < c.from; ++i)
            p[i] = static_cast<unsigned char>(i * 7 + 3);
        unsigned char* q = Bytes(pool.Reallocate(p, c.to));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q == p, c.inPlace);
        EXPECT_GE(pool.GetBlockSize(q), c.to);
        for (std::size_t i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 3)) << i;
        EXPECT_EQ(pool.GetUsedBytes(), pool.GetBlockSize(q) + H);
        EXPECT_EQ(pool.CheckIntegrity(), "");
        // Lua's free is a reallocation to 0.
        EXPECT_EQ(pool.Reallocate(q, 0), nullptr);
        ExpectPristine(pool);
    }
}

TEST(MemoryPoolTest, FreeingEverythingInAnyOrderRestoresTheArena)
{
    const std::size_t sizes[] = {1, 24, 100, 1016, 1024, 3000, 8, 250, 64, 5000};
    for (unsigned order = 0; order < 5; ++order) {
        SCOPED_TRACE(order);
        CMemoryPool pool;
        ASSERT_EQ(pool.Create(256 * 1024), 0);
        std::vector<void*> blocks;
        for (int round = 0; round < 4; ++round)
            for (std::size_t size : sizes)
                blocks.push_back(pool.Allocate(size));
        if (order == 1)
            std::reverse(blocks.begin(), blocks.end());
        else if (order > 1)
            std::shuffle(blocks.begin(), blocks.end(), std::mt19937(order));
        for (void* p : blocks) {
            pool.Free(p);
            ASSERT_EQ(pool.CheckIntegrity(), "");
        }
        ExpectPristine(pool);
    }
}

namespace {

struct LiveBlock {
    unsigned char* p;
    std::size_t n;
    uint32_t id;
};

unsigned char Pattern(uint32_t id, std::size_t i) { return static_cast<unsigned char>(id * 131 + i * 7 + (i >> 8)); }

void Fill(const LiveBlock& b, std::size_t from)
{
    for (std::size_t i = from; i < b.n; ++i)
        b.p[i] = Pattern(b.id, i);
}

::testing::AssertionResult Intact(const LiveBlock& b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (b.p[i] != Pattern(b.id, i))
            return ::testing::AssertionFailure() << "block " << b.id << " lost byte " << i;
    return ::testing::AssertionSuccess();
}

// Everything the pool says about itself agrees with what the caller holds.
::testing::AssertionResult Consistent(const CMemoryPool& pool, const std::vector<LiveBlock>& live)
{
    const std::string fault = pool.CheckIntegrity();
    if (!fault.empty())
        return ::testing::AssertionFailure() << fault;
    std::size_t used = 0;
    std::size_t onHeap = 0;
    std::set<const void*> inArena;
    for (const LiveBlock& b : live) {
        if (reinterpret_cast<std::uintptr_t>(b.p) % 8 != 0 || pool.GetBlockSize(b.p) < b.n)
            return ::testing::AssertionFailure() << "block " << b.id << " misaligned or short";
        used += pool.GetBlockSize(b.p) + H;
        if (pool.IsInArena(b.p))
            inArena.insert(b.p);
        else
            ++onHeap;
    }
    if (used != pool.GetUsedBytes())
        return ::testing::AssertionFailure() << "used " << pool.GetUsedBytes() << ", blocks hold " << used;
    if (onHeap != pool.GetHeapBlockCount())
        return ::testing::AssertionFailure() << "heap blocks " << pool.GetHeapBlockCount() << ", held " << onHeap;
    std::set<const void*> usedInChain;
    for (const CMemoryPool::SBlock& b : pool.GetBlocks())
        if (!b.free)
            usedInChain.insert(b.address);
    if (usedInChain != inArena)
        return ::testing::AssertionFailure() << "the arena's blocks in use are not the ones held";
    return ::testing::AssertionSuccess();
}

std::size_t RandomSize(std::mt19937& rng)
{
    const unsigned r = rng() % 100;
    if (r < 60)
        return 1 + rng() % 256;
    if (r < 85)
        return 257 + rng() % 850;
    if (r < 97)
        return 1101 + rng() % 5000;
    return 6101 + rng() % 14000;
}

} // namespace

// Allocations, releases and reallocations in random order on a pool small enough to overflow now
// and then, with every invariant checked after every step.
TEST(MemoryPoolTest, RandomRunKeepsEveryInvariant)
{
    LogCapture log;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        CMemoryPool pool;
        ASSERT_EQ(pool.Create(96 * 1024), 0);
        std::vector<LiveBlock> live;
        uint32_t nextId = 1;
        std::size_t heapServed = 0;
        std::size_t movedBack = 0;
        for (int step = 0; step < 3000; ++step) {
            const unsigned op = rng() % 20;
            if (live.empty() || op < 7) {
                LiveBlock b{Bytes(pool.Allocate(RandomSize(rng))), 0, nextId++};
                ASSERT_NE(b.p, nullptr);
                b.n = pool.GetBlockSize(b.p);
                Fill(b, 0);
                heapServed += pool.IsInArena(b.p) ? 0 : 1;
                live.push_back(b);
            } else if (op < 14) {
                const std::size_t i = rng() % live.size();
                ASSERT_TRUE(Intact(live[i], live[i].n));
                pool.Free(live[i].p);
                live[i] = live.back();
                live.pop_back();
            } else {
                LiveBlock& b = live[rng() % live.size()];
                // Shrinks by a little and by a lot, and growths.
                const std::size_t n = op < 16 ? b.n - b.n / 16 : op < 18 ? 1 + b.n / 3 : RandomSize(rng);
                const bool wasOnHeap = !pool.IsInArena(b.p);
                unsigned char* q = Bytes(pool.Reallocate(b.p, n));
                ASSERT_NE(q, nullptr);
                movedBack += wasOnHeap && pool.IsInArena(q) ? 1 : 0;
                const std::size_t kept = std::min(b.n, n);
                b.p = q;
                ASSERT_TRUE(Intact(b, kept)) << "after reallocating to " << n;
                b.n = n;
                Fill(b, kept);
            }
            ASSERT_TRUE(Consistent(pool, live)) << "step " << step;
        }
        // The run must have taken the paths that matter.
        EXPECT_GT(heapServed, 0u);
        EXPECT_GT(movedBack, 0u);
        std::shuffle(live.begin(), live.end(), rng);
        for (const LiveBlock& b : live) {
            ASSERT_TRUE(Intact(b, b.n));
            pool.Free(b.p);
        }
        ExpectPristine(pool);
    }
}

namespace {

// The block a request of n bytes gets, by the rule read straight off the free lists: its own bin,
// the next three bins up (not past bin 127) whole, first fit on the large list, a bin from three up
// to be cut; null for the heap.
const void* ModelChoice(const CMemoryPool& pool, std::size_t n)
{
    const std::size_t a = std::max<std::size_t>(8, (n + 7) / 8 * 8);
    const std::size_t bin = a / 8;
    auto head = [&](std::size_t list) -> const void* {
        const std::vector<const void*> entries = pool.GetFreeList(static_cast<int>(list));
        return entries.empty() ? nullptr : entries.front();
    };
    if (a < CMemoryPool::kLargeBlock && head(bin))
        return head(bin);
    for (std::size_t i = bin + 1; i <= (bin + 3) % CMemoryPool::kBinCount; ++i)
        if (head(i))
            return head(i);
    for (const void* p : pool.GetFreeList(CMemoryPool::kLargeList))
        if (BlockAt(pool, p).size >= a)
            return p;
    for (std::size_t i = bin + 3; i < CMemoryPool::kBinCount; ++i)
        if (head(i))
            return head(i);
    return nullptr;
}

} // namespace

// The pool finds its block through a bin mask and skips large-list walks that cannot succeed; in a
// random run over a small arena every allocation must still take the block the rule names.
TEST(MemoryPoolTest, AllocationsTakeTheBlockTheRuleNames)
{
    LogCapture log;
    std::set<int> outcomes; // 0 heap, 1 bin, 2 large list
    for (unsigned seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        CMemoryPool pool;
        ASSERT_EQ(pool.Create(48 * 1024), 0);
        std::vector<void*> live;
        for (int step = 0; step < 4000; ++step) {
            if (live.empty() || rng() % 2 == 0) {
                const std::size_t n = rng() % 4 ? 1 + rng() % 1100 : 1 + rng() % 3000;
                const void* expected = ModelChoice(pool, n);
                const bool large = OnList(pool, expected, CMemoryPool::kLargeBlock);
                void* p = pool.Allocate(n);
                ASSERT_NE(p, nullptr);
                if (expected) {
                    ASSERT_EQ(p, expected) << "step " << step << ", " << n << " bytes";
                    outcomes.insert(large ? 2 : 1);
                } else {
                    ASSERT_FALSE(pool.IsInArena(p)) << "step " << step << ", " << n << " bytes";
                    outcomes.insert(0);
                }
                live.push_back(p);
            } else {
                const std::size_t i = rng() % live.size();
                pool.Free(live[i]);
                live[i] = live.back();
                live.pop_back();
            }
            ASSERT_EQ(pool.CheckIntegrity(), "") << "step " << step;
        }
        for (void* p : live)
            pool.Free(p);
        ExpectPristine(pool);
    }
    // The runs must have taken every path.
    EXPECT_EQ(outcomes.size(), 3u);
}

TEST(MemoryPoolTest, FullArenaFallsBackToTheHeapAndShrinksNeverFail)
{
    LogCapture log;
    CMemoryPool pool;
    ASSERT_EQ(pool.Create(4096), 0);
    std::vector<void*> arena;
    std::vector<void*> heap;
    while (heap.size() < 3) {
        void* p = pool.Allocate(500);
        ASSERT_NE(p, nullptr);
        (pool.IsInArena(p) ? arena : heap).push_back(p);
    }
    // Take what is left, so that the arena has no free block at all.
    for (const CMemoryPool::SBlock& b : pool.GetBlocks())
        if (b.free)
            arena.push_back(pool.Allocate(b.size));
    for (const CMemoryPool::SBlock& b : pool.GetBlocks()) {
        ASSERT_FALSE(b.free);
    }
    std::size_t used = 0;
    for (void* p : arena)
        used += pool.GetBlockSize(p) + H;
    EXPECT_EQ(pool.GetUsedBytes(), used + 3 * (504 + H));
    EXPECT_EQ(pool.GetHeapBlockCount(), 3u);
    EXPECT_EQ(pool.CheckIntegrity(), "");
    EXPECT_EQ(CountLines(log.Content(), kFallbackLine), 1u);

    // Shrinks that would move find no room and keep their block rather than fail.
    EXPECT_EQ(pool.Reallocate(arena[0], 10), arena[0]);
    EXPECT_EQ(pool.Reallocate(heap[0], 10), heap[0]);
    // A growth goes to the heap while the arena is full, and back into the arena once it has room.
    heap[2] = pool.Reallocate(heap[2], 600);
    ASSERT_NE(heap[2], nullptr);
    EXPECT_FALSE(pool.IsInArena(heap[2]));
    EXPECT_EQ(pool.GetHeapBlockCount(), 3u);
    for (void* p : arena)
        pool.Free(p);
    heap[2] = pool.Reallocate(heap[2], 700);
    EXPECT_TRUE(pool.IsInArena(heap[2]));
    EXPECT_EQ(pool.GetHeapBlockCount(), 2u);
    EXPECT_EQ(pool.CheckIntegrity(), "");

    for (void* p : heap)
        pool.Free(p);
    ExpectPristine(pool);
    EXPECT_EQ(CountLines(log.Content(), kFallbackLine), 1u);
}

TEST(MemoryPoolTest, PoolWithoutArenaServesEverythingFromTheHeap)
{
    CMemoryPool pool;
    void* p = pool.Allocate(100);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(pool.IsInArena(p));
    EXPECT_EQ(pool.GetUsedBytes(), 104 + H);
    EXPECT_EQ(pool.CheckIntegrity(), "");
    pool.Free(p);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
    EXPECT_EQ(pool.GetHeapBlockCount(), 0u);
}

TEST(MemoryPoolTest, RequestsTheSizeWordCannotHoldGetNull)
{
    LogCapture log;
    CMemoryPool pool;
    ASSERT_EQ(pool.Create(64 * 1024), 0);
    unsigned char* p = Bytes(pool.Allocate(40));
    std::fill(p, p + 40, 0x5A);
    const std::size_t sizes[] = {std::size_t(1) << 31, CMemoryPool::kMaxRequest + 1, (std::size_t(1) << 31) + 8,
                                 std::size_t(1) << 32, std::numeric_limits<std::size_t>::max()};
    for (std::size_t n : sizes) {
        SCOPED_TRACE(n);
        EXPECT_EQ(pool.Allocate(n), nullptr);
        EXPECT_EQ(CMemoryPool::LuaAllocator(&pool, nullptr, 0, n), nullptr);
        // The old block stays valid and untouched.
        EXPECT_EQ(pool.Reallocate(p, n), nullptr);
        EXPECT_EQ(CMemoryPool::LuaAllocator(&pool, p, 40, n), nullptr);
        EXPECT_TRUE(std::all_of(p, p + 40, [](unsigned char c) { return c == 0x5A; }));
    }
    EXPECT_EQ(pool.GetUsedBytes(), 40 + H);
    EXPECT_EQ(pool.GetHeapBlockCount(), 0u);
    EXPECT_EQ(CountLines(log.Content(), kFallbackLine), 0u);
    EXPECT_EQ(CMemoryPool::LuaAllocator(&pool, p, 40, 0), nullptr);
    ExpectPristine(pool);
}

TEST(MemoryPoolTest, AllocatorWithoutUserValueUsesTheSharedPool)
{
    CMemoryPool& shared = CMemoryPool::Instance();
    if (!shared.IsCreated()) {
        ASSERT_EQ(shared.Create(1024 * 1024), 0);
    }
    // Under the address sanitizer every block of the shared pool comes from the heap, whose frees the
    // sanitizer sees.
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(shared.IsHeapOnly());
#else
    EXPECT_FALSE(shared.IsHeapOnly());
#endif
    const std::size_t before = shared.GetUsedBytes();
    void* p = CMemoryPool::LuaAllocator(nullptr, nullptr, 0, 30);
    EXPECT_EQ(shared.IsInArena(p), !shared.IsHeapOnly());
    EXPECT_EQ(shared.GetUsedBytes(), before + 32 + H);
    EXPECT_EQ(CMemoryPool::LuaAllocator(nullptr, p, 30, 0), nullptr);
    EXPECT_EQ(shared.GetUsedBytes(), before);
    EXPECT_EQ(shared.CheckIntegrity(), "");
}

TEST(MemoryPoolTest, SecondFreeOfABlockIsCaughtAndLeavesThePoolIntact)
{
    CMemoryPool pool;
    ASSERT_EQ(pool.Create(64 * 1024), 0);
    void* p = pool.Allocate(100);
    void* fence = pool.Allocate(8);
    pool.Free(p);
    // A debug build stops at the assertion; a release build logs and ignores the release.
    EXPECT_DEBUG_DEATH(pool.Free(p), "block freed twice");
    EXPECT_EQ(pool.CheckIntegrity(), "");
    EXPECT_EQ(pool.GetUsedBytes(), 8 + H);
    pool.Free(fence);
    ExpectPristine(pool);
}
