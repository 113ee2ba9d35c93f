/*
 * Serves game files from the memory-mapped game.pack, with files in the game folder as a fallback.
 * Open maps the pack and builds its index. It also finds the index range that holds the user's
 * language overlay. Lookups try the overlay entry first, then the plain entry, then a loose
 * language file, then the loose file. ReleaseFileData unmaps only what did not come from the pack
 * mapping, so callers return every pointer from GetFileData to it.
 */
#include "engine/core/GamePack.h"

#include "engine/core/ChangedFiles.h"
#include "engine/core/Language.h"
#include "engine/core/Log.h"
#include "engine/core/MapFile.h"
#include "engine/platform/sys/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zq::core {

namespace {

const char kChannel[] = "gamepack";
const char kPackName[] = "game.pack";
// Language variants sit under "!langs/<code>/", for example "!langs/fr/fonts.xml".
const char kLanguagesFolder[] = "!langs";

using Key = String<char, CPackIndex::kPathCapacity>;

// The lookup key for prefix + path, '\' read as '/', its hash computed. False when the text does not
// fit a key: such a path cannot be in the pack. No allocation: lookups stay cheap.
bool MakeKey(Key& key, const std::string& prefix, const char* path)
{
    char buffer[CPackIndex::kPathCapacity];
    std::size_t n = 0;
    for (const char* part : {prefix.c_str(), path}) {
        for (const char* c = part; *c; ++c) {
            // One byte of the capacity is kept back, so a capacity of 64 holds at most 63
            // characters.
            if (n == sizeof(buffer) - 1)
                return false;
            buffer[n++] = *c == '\\' ? '/' : *c;
        }
    }
    // The hash is computed once here, before the key is compared with any entry.
    key = Key(buffer, n);
    key.ComputeHash();
    return true;
}

const PackEntry* FindKey(const PackEntry* first, const PackEntry* end, const Key& key)
{
    if (!first || first >= end)
        return nullptr;
    // This is a binary search over [first, end). It relies on the entries being sorted by Compare.
    // With 5 entries it starts at middle 2, then narrows to [0,2) or [3,5).
    std::size_t low = 0;
    std::size_t high = static_cast<std::size_t>(end - first);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const PackEntry& entry = first[middle];
        if (entry.path == key)
            return &entry;
        if (entry.path.Compare(key) > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}

std::string Normalized(const char* path)
{
    // A null path is read as an empty one.
    return platform::NativePath(path ? path : "");
}

} // namespace

CGamePack& CGamePack::Instance()
{
    // Lives until the process ends, like the pack mapping.
    static CGamePack* pack = [] {
        // The pack is made on the heap and never deleted, so it outlives static destructors. It
        // opens with no folder, which leaves loose paths as given.
        auto* created = new CGamePack;
        created->Open(std::string());
        return created;
    }();
    return *pack;
}

CGamePack& CGamePack::Reopen(const std::string& folder)
{
    CGamePack& pack = Instance();
    pack.Close();
    pack.Open(folder);
    return pack;
}

void CGamePack::Close()
{
    // Watched files are forgotten before the mapping goes.
    CChangedFiles::Instance().Forget();
    m_Index.Close();
    if (m_PackBase)
        UnmapFile(m_PackBase);
    m_PackBase = nullptr;
    m_PackSize = 0;
    m_HasLanguage = false;
    m_Language.clear();
    m_OverlayPrefix.clear();
    // Clearing the overlay range makes FindOverlay return null until Open finds a new one.
    m_OverlayFirst = m_OverlayEnd = nullptr;
}

void CGamePack::Open(const std::string& folder)
{
    diag::CLog& log = diag::CLog::Instance();
    m_Folder = folder;

    std::size_t size = 0;
    const std::string packPath = LoosePath(kPackName);
    if (const uint8_t* data = MapFileA(packPath.c_str(), &size)) {
        const CPackIndex::Error error = m_Index.Open(data, size);
        // The base and size are kept only for a valid index, so IsInsidePack never claims pointers
        // from a mapping that was already unmapped.
        if (error == CPackIndex::Error::None) {
            m_PackBase = data;
            m_PackSize = size;
            CChangedFiles::Instance().Watch(packPath);
        } else {
            log.Print(kChannel, diag::LogError, "game.pack is invalid");
            // The entry number is logged only when the index points to one entry.
            if (m_Index.FailedEntry() >= 0)
                log.Print(kChannel, diag::LogError, "game.pack: %s (entry %ld)", CPackIndex::Describe(error),
                          m_Index.FailedEntry());
            else
                log.Print(kChannel, diag::LogError, "game.pack: %s", CPackIndex::Describe(error));
            UnmapFile(data);
        }
    }

    std::string code;
    if (GetUserLanguageCode(code) && !code.empty()) {
        log.Print(kChannel, diag::LogInfo, "User preferred language: %s", code.c_str());
        m_Language = code;
        m_HasLanguage = true;
        m_OverlayPrefix = std::string(kLanguagesFolder) + "/" + code + "/";
        // The overlay range is found without a callback. When the pack has no entries for the
        // language, first and end stay equal and overlay lookups are skipped.
        if (IsPackLoaded())
            EnumPrefix(m_Index, m_OverlayPrefix.c_str(), nullptr, nullptr, &m_OverlayFirst, &m_OverlayEnd);
    } else {
        log.Print(kChannel, diag::LogInfo, "GetCurrentUserPreferredLanguage() returned false");
    }
}

std::string CGamePack::LoosePath(const std::string& path) const
{
    // Paths starting with '/' or '\' skip the folder. With folder "game", "data/x.xml" becomes
    // "game/data/x.xml".
    if (m_Folder.empty() || (!path.empty() && (path[0] == '/' || path[0] == '\\')))
        return path;
    return m_Folder + "/" + path;
}

std::string CGamePack::LooseLanguagePath(const std::string& path) const
{
    return LoosePath(m_OverlayPrefix + path);
}

bool CGamePack::IsInsidePack(const void* data) const
{
    const auto* p = static_cast<const uint8_t*>(data);
    // This tells pack pointers apart from separately mapped loose files, which ReleaseFileData
    // must unmap.
    return m_PackBase && p >= m_PackBase && p < m_PackBase + m_PackSize;
}

const PackEntry* CGamePack::FindOverlay(const char* path) const
{
    if (!IsPackLoaded() || !m_HasLanguage || m_OverlayFirst == m_OverlayEnd || !path)
        return nullptr;
    Key key;
    if (!MakeKey(key, m_OverlayPrefix, path))
        return nullptr;
    return FindKey(m_OverlayFirst, m_OverlayEnd, key);
}

const PackEntry* CGamePack::FindPlain(const char* path) const
{
    return IsPackLoaded() ? FindEntry(m_Index.begin(), m_Index.end(), path) : nullptr;
}

const uint8_t* CGamePack::GetFileData(const char* path, std::size_t* size)
{
    if (!path)
        return nullptr;
    const PackEntry* entry = FindOverlay(path);
    if (!entry)
        entry = FindPlain(path);
    if (entry) {
        if (size)
            *size = entry->size;
        // An empty file's offset may be the very end of the pack, where another mapping can start:
        // its pointer must not be taken for that mapping when it is sized or released.
        static const uint8_t kNoBytes[1] = {0};
        return entry->size ? m_Index.EntryData(*entry) : kNoBytes;
    }
    // Loose files are tried only when neither the overlay nor the plain pack entry exists. In that
    // case MapFileA sets the size.
    if (m_HasLanguage) {
        if (const uint8_t* data = MapFileA(LooseLanguagePath(path).c_str(), size))
            return data;
    }
    return MapFileA(LoosePath(path).c_str(), size);
}

void CGamePack::ReleaseFileData(const void* data)
{
    if (data && !IsInsidePack(data))
        UnmapFile(data);
}

bool CGamePack::FileExists(const char* path) const
{
    if (!path)
        return false;
    if (FindOverlay(path) || FindPlain(path))
        return true;
    // A loose file counts only when it is not empty, but a pack entry counts even with size 0.
    if (m_HasLanguage && platform::IsNonEmptyFile(LooseLanguagePath(path)))
        return true;
    return platform::IsNonEmptyFile(LoosePath(path));
}

bool CGamePack::HasLocalizedFile(const char* path) const
{
    if (!m_HasLanguage || !path)
        return false;
    if (FindOverlay(path))
        return true;
    // The pack's plain entry wins over a loose language variant.
    if (FindPlain(path))
        return false;
    // No pack entry exists for the path at this point, so a non-empty loose language file decides
    // the result.
    return platform::IsNonEmptyFile(LooseLanguagePath(path));
}

int64_t CGamePack::GetFileOffset(const char* path, uint32_t* size) const
{
    if (!path)
        return -1;
    const PackEntry* entry = FindOverlay(path);
    if (!entry)
        entry = FindPlain(path);
    if (!entry)
        return -1;
    if (size)
        *size = entry->size;
    // This is the entry's offset within game.pack. Loose files are never reported here.
    return entry->offset;
}

void CGamePack::EnumFiles(const char* prefix, EnumCallback callback, void* user) const
{
    if (!callback)
        return;
    const std::string folder = Normalized(prefix);
    // With the pack loaded, loose folders are never listed. An empty prefix then lists every entry
    // in index order.
    if (IsPackLoaded()) {
        if (folder.empty()) {
            for (const PackEntry& entry : m_Index)
                callback(user, entry.path.c_str());
        } else {
            EnumPrefix(m_Index, folder.c_str(), callback, user, nullptr, nullptr);
        }
        return;
    }
    // Without a pack, an empty prefix lists nothing.
    if (folder.empty())
        return;
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(LoosePath(folder), entries))
        return;
    // Callers get the folder as given joined with the name, not the path under the game folder.
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isDirectory)
            continue;
        const std::string path = base + entry.name;
        callback(user, path.c_str());
    }
}

uint32_t CGamePack::EnumPrefix(const CPackIndex& pack, const char* prefix, EnumCallback callback, void* user,
                               const PackEntry** first, const PackEntry** end)
{
    if (!pack.IsOpen())
        return 0;
    const std::string text = Normalized(prefix);
    const std::size_t length = text.size();
    // Only the first length characters are compared, so every entry with the prefix falls in one
    // run that starts at lower_bound. This needs the index sorted in byte order. For "!langs/fr/",
    // length is 10.
    const auto before = [&](const PackEntry& entry, const std::string& p) {
        return std::strncmp(entry.path.c_str(), p.c_str(), length) < 0;
    };
    const PackEntry* from = std::lower_bound(pack.begin(), pack.end(), text, before);
    const PackEntry* to = from;
    uint32_t count = 0;
    for (; to != pack.end() && std::strncmp(to->path.c_str(), text.c_str(), length) == 0; ++to) {
        if (callback)
            callback(user, to->path.c_str());
        ++count;
    }
    // first and end are written only when some entry matched, so a caller's previous values
    // survive a miss.
    if (count == 0)
        return 0;
    if (first)
        *first = from;
    if (end)
        *end = to;
    return count;
}

const PackEntry* CGamePack::FindEntry(const PackEntry* first, const PackEntry* end, const char* path)
{
    Key key;
    // No prefix is added; the whole path is the key.
    if (!path || !MakeKey(key, std::string(), path))
        return nullptr;
    return FindKey(first, end, key);
}

} // namespace zq::core
