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
        // in a copy (DamagedCopyPath), so that the next save cannot destroy the only copy; until
        // that copy is written, saves refuse to replace the file. Also a file that cannot be read
        // (no permission): it is left where it is, and the first save renames it to the copy's name
        // before writing (or copies it, if it can be read by then); while that fails, saves refuse.
        Damaged,
    };

    // Creates the folder with its parents when it does not exist (0700), and takes the access of
    // group and others away when it does; the owner's bits stay as the player set them.
    static void EnsureFolder(const std::wstring& folder);

    // Reads the file into the document, which is emptied first. The document counts as the expected
    // kind when it has a top-level element named root. Bytes that are not UTF-8 are read as U+FFFD,
    // as every save writes them (logged), so a value reads back after a save as it was read. Where a
    // damaged file is kept is handed out by TakeKeptAside.
    static LoadResult Load(const std::wstring& path, const char* root, zq::core::CSettings& document);
    // The same from bytes in memory (nothing is kept aside, and the replacement is not logged); true
    // when they were accepted.
    static bool Parse(const char* text, std::size_t size, const char* root, zq::core::CSettings& document);

    // A file that Load read whole but that its reader refuses for what it holds (values the game
    // never writes there): kept aside as a damaged file is, the reason in the log line; until the
    // copy is written, saves refuse to replace the file.
    static void KeepRefused(const std::wstring& path, const std::string& reason);

    // Where the content of the file at the path is kept when the last Load found it damaged, or its
    // reader refused it since (the copy kept beside it, or the file itself while it cannot be read or
    // copied), handed out once, so that the player is told once; empty when it was read or missing.
    static std::wstring TakeKeptAside(const std::wstring& path);

    // Replaces the file with the writer's text, readable and writable by the user alone; false, the
    // old file kept, on failure (logged, and kept for TakeFailure). A damaged file whose copy could
    // not be written when it was loaded, or one that could not be read, is kept aside first, and not
    // replaced while that fails. A saves folder that is gone is made again first.
    static bool Save(const zq::misc::CXmlWriter& writer, const std::wstring& path);

    // Why the first save that failed since the last call did not reach the disk, in words for the
    // player (the system's words for the error, or what is in the way: a file where the saves folder
    // should be, a folder where the file should be); empty when every save did. Each failure is handed
    // out once, so that the player is told of it once. A saves folder that cannot be made, and a
    // folder that Load finds in a file's place, count as such failures.
    static std::wstring TakeFailure();
    // Notes a file of the saves folder written otherwise than by Save that did not reach the disk,
    // for TakeFailure: what is in the way, else the system's words for the error.
    static void NoteUnwritten(const std::wstring& path, int error);

    // Removes the file, every copy of it kept as damaged and the temporary files that saves of them
    // killed before their end left beside them (whole copies of what they saved; those AtomicFile's
    // RemoveTemporaries takes), as durably as Save replaces a file, each file removed logged; a file
    // that is not there is no failure, nor is a name the system refuses as a file name (too long):
    // nothing can be there; nor a folder at the name, which no save made: it stays (logged). False when one of them stays, or when the temporaries cannot be looked
    // for in a folder that cannot be read (logged).
    static bool RemoveWithCopies(const std::wstring& path);

    // The name of a copy that Load keeps of a damaged file: the name followed by ".damaged" for the
    // first, ".damaged.2", ".damaged.3" and so on for damage found later, so that no copy replaces
    // another.
    static std::wstring DamagedCopyPath(const std::wstring& path, int number = 1);
};

} // namespace tavo
