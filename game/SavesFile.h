#pragma once

#include <cstddef>
#include <string>

namespace zq::core {
class CSettings;
}
namespace zq::misc {
class CXmlWriter;
}

namespace tavo {

// The files of the saves folder (options, profiles, records) are the player's own: they are read as
// outside input and written so that a failure never costs what is already on the disk.
class CSavesFile {
public:
    enum LoadResult {
        Loaded,
        // No file, or an empty one: a first run.
        Missing,
        // A file whose text is not a document of the expected kind. Its bytes are kept beside it
        // under the name followed by ".damaged", so that the next save cannot destroy the only copy.
        Damaged,
    };

    // Creates the folder with its parents when it does not exist (user-only access).
    static void EnsureFolder(const std::wstring& folder);

    // Reads the file into the document, which is emptied first. The document counts as the expected
    // kind when it has a top-level element named root.
    static LoadResult Load(const std::wstring& path, const char* root, zq::core::CSettings& document);
    // The same from bytes in memory (nothing is kept aside); true when they were accepted.
    static bool Parse(const char* text, std::size_t size, const char* root, zq::core::CSettings& document);

    // Replaces the file with the writer's text; false, the old file kept, on failure (logged).
    static bool Save(const zq::misc::CXmlWriter& writer, const std::wstring& path);

    // The name of the copy that Load keeps of a damaged file.
    static std::wstring DamagedCopyPath(const std::wstring& path);
};

} // namespace tavo
