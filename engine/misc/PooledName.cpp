#include "engine/misc/PooledName.h"

#include "engine/misc/ChunkPool.h"

#include <cstdint>
#include <cstring>
#include <set>

namespace zq::misc {

namespace {

using Text = PooledName::Text;

// Byte order of the texts; a transparent comparator, so a lookup needs no interned copy of the key.
struct ByText {
    using is_transparent = void;
    bool operator()(const Text* a, const Text* b) const { return a->Compare(*b) < 0; }
    bool operator()(const Text* a, const Text& b) const { return a->Compare(b) < 0; }
    bool operator()(const Text& a, const Text* b) const { return a.Compare(*b) < 0; }
};

struct NamePool {
    std::set<const Text*, ByText> names;
    ChunkPool::Chunk* chunks = nullptr;
};

NamePool& Pool()
{
    // Interned names are never released, so the pool lives to the end of the process.
    static NamePool* pool = new NamePool;
    return *pool;
}

void Put16(char* at, size_t offset, size_t value)
{
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(at + offset, &v, sizeof(v));
}

const Text* Intern(const Text& text)
{
    NamePool& pool = Pool();
    const auto found = pool.names.find(text);
    if (found != pool.names.end())
        return *found;

    const size_t length = text.length();
    const size_t capacity = (length > 0 ? length : 1) + 1;
    // An even size keeps every string of the pool on the 2-byte boundary its 16-bit fields need.
    const size_t size = (8 + capacity + 1) & ~size_t(1);
    char* block = static_cast<char*>(ChunkPool::Allocate(pool.chunks, PooledName::kChunkSize, size));
    std::memset(block, 0, size);
    Put16(block, 0, length);
    Put16(block, 2, capacity);
    Put16(block, 4, text.hash());
    std::memcpy(block + 8, text.c_str(), length);

    const Text* interned = reinterpret_cast<const Text*>(block);
    pool.names.insert(interned);
    return interned;
}

} // namespace

PooledName::PooledName() : m_String(Intern(Text())) {}

PooledName::PooledName(const Text& text) : m_String(Intern(text)) {}

} // namespace zq::misc
