/*
 * Serves allocations from the caller's chunk list by first fit. Allocate walks from the head to
 * the first chunk with enough free bytes, appending a new chunk at the end when none has room.
 * Each chunk keeps only its remaining free count, from which the next offset is derived; FreeAll
 * returns every block to the heap.
 */
#include "engine/misc/ChunkPool.h"

#include <cstring>
#include <new>

namespace zq::misc::ChunkPool {

struct Chunk {
    Chunk* next;
    std::size_t free;
    // The chunkSize - 8 served bytes and the tail follow.
};

namespace {

char* Payload(Chunk* chunk)
{
    return reinterpret_cast<char*>(chunk) + sizeof(Chunk);
}

Chunk* NewChunk(std::size_t chunkSize)
{
    const std::size_t served = chunkSize - kChunkHeader;
    // Out of memory is fatal, as for every other allocation of the engine.
    Chunk* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + served + kChunkTail));
    chunk->next = nullptr;
    chunk->free = served;
    // The tail is zeroed once, when the chunk is made, so a read past the last allocation sees
    // zeros.
    std::memset(Payload(chunk) + served, 0, kChunkTail);
    return chunk;
}

} // namespace

void* Allocate(Chunk*& head, std::size_t chunkSize, std::size_t n)
{
    if (chunkSize < kChunkHeader || n > chunkSize - kChunkHeader)
        return nullptr;
    if (!head)
        head = NewChunk(chunkSize);
    Chunk* chunk = head;
    // Older chunks with room are tried first, so a small request can fill a gap an earlier large
    // one left; the loop ends because n fits a fresh chunk.
    while (chunk->free < n) {
        if (!chunk->next)
            chunk->next = NewChunk(chunkSize);
        chunk = chunk->next;
    }
    // Used bytes are served minus free: with chunkSize 64 (56 served) and 10 bytes taken, free is
    // 46 and the result is payload + 10.
    char* result = Payload(chunk) + (chunkSize - kChunkHeader - chunk->free);
    chunk->free -= n;
    return result;
}

void FreeAll(Chunk*& head)
{
    while (head) {
        Chunk* next = head->next;
        ::operator delete(head);
        head = next;
    }
}

} // namespace zq::misc::ChunkPool
