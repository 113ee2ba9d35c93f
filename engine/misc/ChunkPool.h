#pragma once

#include <cstddef>

namespace zq::misc {

// A bump allocator over a singly linked list of equally sized chunks from the heap, for memory that
// is released all at once (FreeAll) or never. Allocations are packed without alignment and are not
// freed one by one. The caller owns the head pointer (null for an empty pool) and always passes the
// same chunk size for one pool.
//
// A chunk of size S serves S - 8 bytes, the first 8 of S being the chunk header. The header of a
// 64-bit build is larger, so each heap block is a little larger than S; what a chunk serves is not.
// Every block also ends in kChunkTail zeroed bytes that are never handed out: a caller that reads a
// whole fixed-size record image from the last allocation of a chunk (a pooled name read as a
// String<char, 88>) stays inside the block.
namespace ChunkPool {

struct Chunk;

constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kChunkTail = 128;

// Null when n is larger than chunkSize - 8 (or chunkSize is below 8).
void* Allocate(Chunk*& head, std::size_t chunkSize, std::size_t n);

// Frees every chunk and sets the head to null.
void FreeAll(Chunk*& head);

} // namespace ChunkPool

} // namespace zq::misc
