#include "engine/misc/ChunkPool.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zq::misc;

TEST(ChunkPool, ServesChunkSizeLessTheHeader)
{
    ChunkPool::Chunk* head = nullptr;
    EXPECT_EQ(ChunkPool::Allocate(head, 65536, 65529), nullptr);
    EXPECT_EQ(head, nullptr);
    char* whole = static_cast<char*>(ChunkPool::Allocate(head, 65536, 65528));
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 0xAB, 65528);  // the sanitizer build checks that all of it is ours
    // The full chunk sends the next request to a new one.
    char* next = static_cast<char*>(ChunkPool::Allocate(head, 65536, 1));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next < whole || next >= whole + 65528);
    ChunkPool::FreeAll(head);
    EXPECT_EQ(head, nullptr);
}

TEST(ChunkPool, PacksAllocationsAndReusesEarlierChunksWithRoom)
{
    ChunkPool::Chunk* head = nullptr;
    char* a = static_cast<char*>(ChunkPool::Allocate(head, 64, 10));
    char* b = static_cast<char*>(ChunkPool::Allocate(head, 64, 10));
    EXPECT_EQ(b - a, 10);
    // 36 bytes are left in the first chunk: 40 goes to a second, then 30 still fits the first.
    char* c = static_cast<char*>(ChunkPool::Allocate(head, 64, 40));
    char* d = static_cast<char*>(ChunkPool::Allocate(head, 64, 30));
    EXPECT_TRUE(c < a || c >= a + 56);
    EXPECT_EQ(d - a, 20);
    char* e = static_cast<char*>(ChunkPool::Allocate(head, 64, 16));
    EXPECT_EQ(e - c, 40);
    EXPECT_NE(ChunkPool::Allocate(head, 64, 0), nullptr);
    EXPECT_EQ(ChunkPool::Allocate(head, 4, 0), nullptr);
    ChunkPool::FreeAll(head);
    EXPECT_EQ(head, nullptr);
    ChunkPool::FreeAll(head);
}
