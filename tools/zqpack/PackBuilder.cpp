#include "tools/zqpack/PackBuilder.h"

#include "tools/common/FileOutput.h"
#include "tools/common/ToolInputs.h"

#include "engine/core/Language.h"
#include "engine/core/PackIndex.h"
#include "engine/misc/String.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/StopSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace zq::tools {

namespace {

const char kLanguages[] = "!langs/";

void PutU16(std::ostream& out, uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

void PutU32(std::ostream& out, uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}

bool CopyFileBytes(std::ostream& out, const std::string& source, uint64_t size)
{
    std::ifstream in(source, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    uint64_t left = size;
    while (in && left > 0) {
        const auto chunk = static_cast<std::streamsize>(std::min<uint64_t>(left, buffer.size()));
        in.read(buffer.data(), chunk);
        out.write(buffer.data(), in.gcount());
        left -= static_cast<uint64_t>(in.gcount());
    }
    // The file must still be as long as when it was added: the index already holds its size.
    return left == 0 && in.peek() == std::char_traits<char>::eof();
}

// The pack's bytes on their way into the atomic file, in chunks.
class CAtomicFileBuffer : public std::streambuf {
public:
    explicit CAtomicFileBuffer(platform::AtomicFile& file) : m_File(file)
    {
        setp(m_Buffer, m_Buffer + sizeof(m_Buffer));
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const auto size = static_cast<size_t>(pptr() - pbase());
        setp(m_Buffer, m_Buffer + sizeof(m_Buffer));
        // A signal ends a long write early; the writer then says why.
        return platform::CStopSignals::Noted() == 0 && (size == 0 || m_File.Write(m_Buffer, size));
    }

    platform::AtomicFile& m_File;
    char m_Buffer[1 << 16];
};

// Whether the file starts as a pack does: an earlier build of the pack, not a file to pack.
bool IsPack(const std::string& path)
{
    std::FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    char magic[sizeof(core::CPackIndex::kMagic)] = {};
    const bool pack = std::fread(magic, 1, sizeof(magic), file) == sizeof(magic) &&
                      std::memcmp(magic, core::CPackIndex::kMagic, sizeof(magic)) == 0;
    std::fclose(file);
    return pack;
}

} // namespace

std::string CPackBuilder::CheckPath(const std::string& path)
{
    if (path.empty())
        return "empty path";
    if (path.size() >= core::CPackIndex::kPathCapacity)
        return "path longer than 111 bytes";
    if (path.find('\\') != std::string::npos)
        return "path with a backslash";
    if (path.find('\0') != std::string::npos)
        return "path with a NUL byte";
    if (path[0] == '/')
        return "absolute path";
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == "..")
            return "path with an empty, '.' or '..' part";
    }
    if (path.compare(0, std::strlen(kLanguages), kLanguages) == 0) {
        if (parts.size() < 3 || !core::IsValidLanguageCode(parts[1].c_str()))
            return "\"!langs\" holds folders named by a language code (two or three lower-case letters)";
    }
    return std::string();
}

bool CPackBuilder::Fail(const std::string& error)
{
    m_Error = error;
    return false;
}

bool CPackBuilder::Add(File file)
{
    const std::string why = CheckPath(file.path);
    if (!why.empty())
        return Fail(why + ": " + file.path);
    if (!m_Paths.insert(file.path).second)
        return Fail("path added twice: " + file.path);
    m_Files.push_back(std::move(file));
    return true;
}

bool CPackBuilder::AddFile(const std::string& path, const std::string& bytes)
{
    File file;
    file.path = path;
    file.bytes = bytes;
    file.size = bytes.size();
    return Add(std::move(file));
}

bool CPackBuilder::AddFileFrom(const std::string& path, const std::string& source)
{
    std::error_code ec;
    const uint64_t size = fs::file_size(source, ec);
    if (ec)
        return Fail("cannot read " + source + ": " + ec.message());
    File file;
    file.path = path;
    file.source = source;
    file.size = size;
    return Add(std::move(file));
}

bool CPackBuilder::AddFolder(const std::string& folder, const std::string& skip)
{
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root))
        return Fail("not a folder: " + folder);
    const fs::path skipPath(skip);
    const std::string skipFolder = skipPath.has_parent_path() ? skipPath.parent_path().string() : ".";
    const std::string skipName = skipPath.filename().string();
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // A real folder is walked into; anything else but a file (a link to nothing or to a folder,
        // which is not walked, a pipe, a device) would be left out without a word, and the game would
        // miss what the folder seemed to hold.
        std::error_code kind;
        if (it->is_directory(kind) && !it->is_symlink(kind))
            continue;
        if (!it->is_regular_file(kind)) {
            const std::string path = it->path().lexically_relative(root).generic_string();
            if (it->is_symlink() && !fs::exists(it->path(), kind))
                return Fail(path + " is a link to nothing");
            return Fail(path + (it->is_directory(kind) ? " is a link to a folder, which is not packed"
                                                       : " is not a regular file"));
        }
        // The pack itself, and what a writer of it left, when it is written into the folder. Any other
        // file at its name is packed, and so never written over.
        const std::string name = it->path().filename().string();
        const bool own = name == skipName ? IsPack(it->path().string())
                                          : platform::AtomicFile::IsTemporaryName(skipName, name);
        if (!skip.empty() && own && CToolInputs::IsSameFile(it->path().parent_path().string(), skipFolder))
            continue;
        const std::string path = it->path().lexically_relative(root).generic_string();
        if (!AddFileFrom(path, it->path().string()))
            return false;
    }
    if (ec)
        return Fail("cannot list " + folder + ": " + ec.message());
    return true;
}

bool CPackBuilder::Emit(std::ostream& out)
{
    std::sort(m_Files.begin(), m_Files.end(), [](const File& a, const File& b) { return a.path < b.path; });

    const uint64_t indexEnd = core::CPackIndex::kHeaderSize + m_Files.size() * sizeof(core::PackEntry);
    uint64_t total = indexEnd;
    for (const File& file : m_Files)
        total += sizeof(uint32_t) + file.size;
    if (total > UINT32_MAX)
        return Fail("the pack would be larger than 4 GiB");

    out.write(core::CPackIndex::kMagic, sizeof(core::CPackIndex::kMagic));
    PutU32(out, static_cast<uint32_t>(m_Files.size()));
    PutU32(out, static_cast<uint32_t>(total));

    uint64_t offset = indexEnd;
    for (const File& file : m_Files) {
        String<char, core::CPackIndex::kPathCapacity> path(file.path.c_str());
        offset += sizeof(uint32_t);
        PutU16(out, static_cast<uint16_t>(path.length()));
        PutU16(out, core::CPackIndex::kPathCapacity);
        PutU16(out, path.ComputeHash());
        PutU16(out, 0);
        char text[core::CPackIndex::kPathCapacity] = {};
        std::memcpy(text, file.path.data(), file.path.size());
        out.write(text, sizeof(text));
        PutU32(out, static_cast<uint32_t>(file.size));
        PutU32(out, static_cast<uint32_t>(offset));
        offset += file.size;
    }
    for (const File& file : m_Files) {
        PutU32(out, static_cast<uint32_t>(file.size));
        if (file.source.empty()) {
            out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        } else if (!CopyFileBytes(out, file.source, file.size)) {
            return Fail("cannot read " + file.source + " (or it changed while the pack was built)");
        }
    }
    if (!out)
        return Fail("cannot write the pack");
    return true;
}

bool CPackBuilder::Build(std::string& pack)
{
    std::ostringstream out(std::ios::binary);
    if (!Emit(out))
        return false;
    pack = out.str();
    return true;
}

bool CPackBuilder::Write(const std::string& path)
{
    // The pack is none of the files it packs (a link to it in the folder, say).
    CToolInputs read;
    for (const File& file : m_Files) {
        if (!file.source.empty())
            read.AddFile(file.source);
    }
    const std::string refused = read.CheckOutput(path);
    if (!refused.empty())
        return Fail(refused);
    const platform::CStopSignals stop;
    std::string stopped;
    if (Stopped(stopped))
        return Fail(stopped);
    // Made before the file, so gone after it when the write is given up.
    COutputFolders folders;
    folders.Add(path);
    if (!folders.Make(stopped))
        return Fail(stopped);
    platform::AtomicFile file;
    if (!file.Open(path))
        return Fail("cannot create the pack beside " + path + ": " + std::strerror(file.GetError()));
    CAtomicFileBuffer buffer(file);
    std::ostream out(&buffer);
    const bool emitted = Emit(out) && out.flush();
    // The last point where the old pack can simply stay.
    if (Stopped(stopped)) {
        file.Abort();
        return Fail(stopped);
    }
    // A write that failed on its way (a full disk) is told by the system's reason, not by the stream's.
    if (file.GetError() != 0 || (emitted && !file.Commit()))
        return Fail("cannot write " + path + ": " + std::strerror(file.GetError() ? file.GetError() : EIO));
    if (!emitted) {
        file.Abort();
        return false;
    }
    folders.Keep();
    return true;
}

} // namespace zq::tools
