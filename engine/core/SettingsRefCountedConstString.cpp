/*
 * Interns attribute texts in a process-wide pool of ordered maps, one per text length from 0 to 15
 * and one shared by longer texts, each entry counting the handles that refer to it. Constructors
 * and assignments find or insert an entry and Acquire it, while destructors and assignments
 * Release the old one. totalBytes and liveBytes sum length + 1 over all entries and over the
 * referenced ones, and a Release that leaves too much unreferenced runs Sweep. Handles keep
 * std::map iterators directly, since those stay valid while other entries are inserted or erased.
 */
#include "engine/core/SettingsRefCountedConstString.h"

#include "engine/core/Log.h"

namespace zq::core {

namespace {

// Texts of length 0..15 have a map each; longer ones share the last.
constexpr size_t kShortMaps = 16;
// Below this size the pool never sweeps, so a small pool keeps its unreferenced entries.
constexpr uint32_t kSweepFloor = 4096;
// Share of totalBytes, in percent, that unreferenced entries may take before a release sweeps.
constexpr uint32_t kSweepPercent = 10;
constexpr size_t kScratchCapacity = 1024;

struct ValuePool {
    CSettingsRefCountedConstString::Map maps[kShortMaps + 1];
    uint32_t totalBytes = 0;
    uint32_t liveBytes = 0;
    // Lookups from C texts go through here, so that finding a pooled text allocates nothing.
    std::string scratch;
};

ValuePool& Pool()
{
    // Handles may live in objects that end after main returns, so the pool is never destroyed.
    static ValuePool* pool = [] {
        ValuePool* p = new ValuePool;
        p->scratch.reserve(kScratchCapacity);
        return p;
    }();
    return *pool;
}

CSettingsRefCountedConstString::Map& MapFor(size_t length)
{
    // A 3-character text goes to maps[3]; a 40-character text goes to maps[16].
    return Pool().maps[length < kShortMaps ? length : kShortMaps];
}

uint32_t Bytes(const std::string& text)
{
    // The terminating null is counted too, so the empty text weighs 1 byte.
    return static_cast<uint32_t>(text.size() + 1);
}

// Erases every entry whose count is 0 and takes its bytes off totalBytes; liveBytes stays as it
// was, since only unreferenced entries go.
void Sweep()
{
    ValuePool& pool = Pool();
    diag::CLog::Instance().Print("core", diag::LogTrace, "CSettingsRefCountedConstString strings gc start. bytes: %u",
                                 pool.totalBytes);
    for (auto& map : pool.maps) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->second == 0) {
                pool.totalBytes -= Bytes(it->first);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }
    diag::CLog::Instance().Print("core", diag::LogTrace, "CSettingsRefCountedConstString strings gc end. bytes: %u",
                                 pool.totalBytes);
}

} // namespace

CSettingsRefCountedConstString::Map::iterator CSettingsRefCountedConstString::Find(const std::string& text)
{
    Map& map = MapFor(text.size());
    auto it = map.find(text);
    if (it == map.end()) {
        // A new entry starts with count 0: it is in totalBytes but enters liveBytes only when
        // Acquire takes it.
        Pool().totalBytes += Bytes(text);
        it = map.emplace(text, 0u).first;
    }
    return it;
}

CSettingsRefCountedConstString::Map::iterator CSettingsRefCountedConstString::FindText(const char* text)
{
    std::string& scratch = Pool().scratch;
    // A null text reads as the empty text; the key is copied out of scratch only when a new entry
    // is inserted.
    scratch.assign(text ? text : "");
    return Find(scratch);
}

void CSettingsRefCountedConstString::Acquire(Map::iterator entry)
{
    // liveBytes grows only when an entry goes from 0 to 1 references.
    if (entry->second == 0)
        Pool().liveBytes += Bytes(entry->first);
    ++entry->second;
}

void CSettingsRefCountedConstString::Release(Map::iterator entry)
{
    ValuePool& pool = Pool();
    if (--entry->second == 0)
        pool.liveBytes -= Bytes(entry->first);
    // With totalBytes 5000 and liveBytes 4400, (600 * 100) / 5000 = 12 > 10, so a sweep runs. The
    // 64-bit product keeps large pools from overflowing.
    if (pool.totalBytes > kSweepFloor
        && uint64_t(pool.totalBytes - pool.liveBytes) * 100 / pool.totalBytes > kSweepPercent)
        Sweep();
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString() : m_Entry(FindText("")) { Acquire(m_Entry); }

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const std::string& text) : m_Entry(Find(text))
{
    Acquire(m_Entry);
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const char* text) : m_Entry(FindText(text))
{
    Acquire(m_Entry);
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other)
    : m_Entry(other.m_Entry)
{
    Acquire(m_Entry);
}

// Any destruction can sweep the pool, but only entries with count 0 are erased.
CSettingsRefCountedConstString::~CSettingsRefCountedConstString() { Release(m_Entry); }

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const std::string& text)
{
    // The new entry is held before the old one goes, so a sweep cannot take it.
    const Map::iterator entry = Find(text);
    Acquire(entry);
    Release(m_Entry);
    m_Entry = entry;
    return *this;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const char* text)
{
    const Map::iterator entry = FindText(text);
    Acquire(entry);
    Release(m_Entry);
    m_Entry = entry;
    return *this;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const CSettingsRefCountedConstString& other)
{
    const Map::iterator entry = other.m_Entry;
    // Acquiring first keeps self-assignment working: the count goes 1 → 2 → 1, so the entry never
    // reaches 0 and cannot be swept.
    Acquire(entry);
    Release(m_Entry);
    m_Entry = entry;
    return *this;
}

uint32_t CSettingsRefCountedConstString::GetTotalBytes() { return Pool().totalBytes; }

uint32_t CSettingsRefCountedConstString::GetLiveBytes() { return Pool().liveBytes; }

} // namespace zq::core
