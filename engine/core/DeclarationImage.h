#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zq::core {

// The image a declaration loader holds: bytes of its own, their size, and whether they were built
// from XML in this run. A cache is copied out of the resource pack before use (pack memory is
// read-only and not aligned for the records, and hashes are written into it); the copy is checked
// and still counts as read from the cache, so Save writes nothing for it. Main thread only.
class CDeclarationImage
{
public:
    // Whether the bytes can be used as they are; may write hashes into them. False with the reason.
    using CheckFunction = bool (*)(uint8_t* data, std::size_t size, std::string& reason);

    enum class CopyResult
    {
        Taken,
        NoMemory,
        Refused
    };

    // The first four bytes as a little-endian tag, the missing ones read as 0 (none for null data).
    static uint32_t ReadTag(const uint8_t* data, std::size_t size);

    // Whether the bytes hold the header and start with the tag, and fit 4 GiB. False with the reason.
    static bool CheckHeader(const uint8_t* data, std::size_t size, uint32_t headerSize, uint32_t tag,
                            std::string& reason);

    using FileReader = std::function<bool(const uint8_t* data, std::size_t size)>;
    // Lends the resource pack's file to the reader and gives back its result; nothing when the pack
    // has no such file.
    static std::optional<bool> ReadPackFile(const char* path, const FileReader& read);

    void Release();

    // Copies cache bytes (at most 4 GiB; the caller refuses larger ones) and checks the copy. A
    // failure is logged on the channel with the given text, the check's reason following `refused`,
    // and leaves no image. The check sees the copy only, and only the copy is used: the bytes copied
    // may change afterwards (CGamePack::GetFileData).
    CopyResult TakeCopy(const uint8_t* data, std::size_t size, CheckFunction check, const char* channel,
                        const std::string& noMemory, const std::string& refused);
    // Takes an image built from XML.
    void Adopt(std::shared_ptr<uint8_t[]> image, uint32_t size);

    // Writes an image built from XML to the path, replacing the file whole or not at all. False for
    // an image read from a cache, no image, or a failed write (logged on the channel).
    bool Save(const char* path, const char* channel) const;

    uint8_t* Get() const { return m_Image.get(); }
    uint32_t GetSize() const { return m_Size; }
    bool IsOwned() const { return m_Owned; }
    const std::shared_ptr<uint8_t[]>& Share() const { return m_Image; }

private:
    std::shared_ptr<uint8_t[]> m_Image;
    uint32_t m_Size = 0;
    bool m_Owned = false;
};

} // namespace zq::core
