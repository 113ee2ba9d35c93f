#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zq::misc {

// Builds an XML text in memory, in blocks of 256 KiB that are never moved or shrunk, and saves it.
// Elements are written through CXmlElement. Main thread only.
class CXmlWriter {
public:
    static constexpr size_t kBlockSize = 0x40000;
    static constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // With the flag the text begins with the UTF-8 declaration line.
    explicit CXmlWriter(bool declaration = true);
    // The second flag is accepted for the callers that pass it; it changes nothing.
    CXmlWriter(bool declaration, bool) : CXmlWriter(declaration) {}
    ~CXmlWriter();
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Appends the bytes as they are; a negative length means up to the NUL.
    void Write(const char* bytes, int length);
    // Appends the text as UTF-8, escaped for XML.
    void Write(const std::wstring& text);

    // Replaces the file (wide path) with the text; lines end in LF. The old file stays whole until
    // the new one is completely on the disk. Every failure is logged on channel "xmlwriter" at
    // level 3; a file that cannot be created as "Cannot open file to save (\"%ls\")". A file saved
    // whose folder could not be synced afterwards is logged at level 2.
    void SaveToFile(const std::wstring& path) const;
    // The same, telling whether the file was replaced (false: the old file is kept, and error, when
    // given, receives the system's error number). With ownerOnly the file is readable and writable by
    // the user alone (0600), whatever the umask or the old file.
    bool TrySaveToFile(const std::wstring& path, bool ownerOnly = false, int* error = nullptr) const;

    // The whole text in one new buffer; false when there is no block.
    bool GetText(std::string& text) const;
    size_t GetSize() const;
    size_t GetBlockCount() const { return m_Blocks.size(); }

    // For a writer on the heap whose owner lets go of it while elements may still write into it (a
    // script's writer): deletes it now, or when its last element ends.
    static void Release(CXmlWriter* writer);

private:
    friend class CXmlElement;
    void Append(const char* bytes, size_t n);
    // Elements count themselves in while they live.
    void AddElement() { ++m_Elements; }
    void RemoveElement();

    std::vector<char*> m_Blocks;
    size_t m_Used = 0;
    size_t m_Elements = 0;
    bool m_Released = false;
};

} // namespace zq::misc
