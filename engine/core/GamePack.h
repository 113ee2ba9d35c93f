#pragma once

#include "engine/core/PackIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq::core {

// Every data file of the game is read through this object: from the resource pack "game.pack" when
// there is a valid one, with the user's language overlay ("!langs/<code>/<path>") first, else from
// loose files. Callers get read-only bytes and hand them back with ReleaseFileData. Paths are
// relative to the game folder with '/' as separator ('\' is read as '/'), compared byte for byte.
// A path longer than an index key (111 characters) is never in the pack. Main thread only.
class CGamePack {
public:
    using EnumCallback = void (*)(void* user, const char* path);

    // The one object, opened against the current folder on the first call.
    static CGamePack& Instance();

    // Tests only: re-initialises the object against a folder (game.pack and loose files there;
    // empty for the current folder), with the language GetUserLanguageCode gives now. Pointers
    // into the previous pack become invalid.
    static CGamePack& Reopen(const std::string& folder);

    // The file's bytes (their count into *size when given), or null when it is found nowhere.
    //
    // The bytes are a view of a file that can change while the game runs (game.pack replaced in
    // place): whatever a reader keeps of them is copied into its own memory first and then checked,
    // and only the copy is trusted after that. Counts, sizes, offsets and indices are never read
    // from the view again; payloads too big to copy (pixels, samples, video) are read in place only
    // through offsets and sizes held in the reader's memory, within *size. Changed bytes can change
    // what is drawn or heard, never where the engine reads.
    const uint8_t* GetFileData(const char* path, std::size_t* size);
    // Nothing for bytes inside the pack; a loose file's mapping is released.
    void ReleaseFileData(const void* data);

    bool FileExists(const char* path) const;
    // Whether GetFileData would deliver a language variant of the path.
    bool HasLocalizedFile(const char* path) const;
    // Offset and size of the overlay entry, else of the plain entry; -1 without a pack or an entry.
    // Loose files are not considered.
    int64_t GetFileOffset(const char* path, uint32_t* size) const;

    // With a pack: every entry whose path begins with the prefix (at any depth), or every entry for
    // an empty prefix, in index order. Without one: the loose files directly in the folder named by
    // the prefix; nothing for an empty prefix.
    void EnumFiles(const char* prefix, EnumCallback callback, void* user) const;

    bool IsPackLoaded() const { return m_Index.IsOpen(); }
    bool HasLanguage() const { return m_HasLanguage; }
    const std::string& GetLanguageCode() const { return m_Language; }

    // The entries of the index whose path begins with the prefix: each is reported to the callback
    // (when given) in index order; [*first, *end) receive the range when there is one. Returns the count.
    static uint32_t EnumPrefix(const CPackIndex& pack, const char* prefix, EnumCallback callback, void* user,
                               const PackEntry** first, const PackEntry** end);
    // Exact lookup in a sorted range of a checked index; null when absent or the path is too long.
    static const PackEntry* FindEntry(const PackEntry* first, const PackEntry* end, const char* path);

    CGamePack(const CGamePack&) = delete;
    CGamePack& operator=(const CGamePack&) = delete;

private:
    CGamePack() = default;

    void Open(const std::string& folder);
    void Close();

    const PackEntry* FindOverlay(const char* path) const;
    const PackEntry* FindPlain(const char* path) const;
    std::string LoosePath(const std::string& path) const;
    std::string LooseLanguagePath(const std::string& path) const;
    bool IsInsidePack(const void* data) const;

    std::string m_Folder;
    std::string m_Language;
    std::string m_OverlayPrefix; // "!langs/<code>/"
    bool m_HasLanguage = false;
    const PackEntry* m_OverlayFirst = nullptr;
    const PackEntry* m_OverlayEnd = nullptr;
    const uint8_t* m_PackBase = nullptr;
    std::size_t m_PackSize = 0;
    CPackIndex m_Index;
};

} // namespace zq::core
