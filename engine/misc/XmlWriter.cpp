/*
 * Collects XML text in heap blocks of kBlockSize bytes that are filled in order, so every block
 * but the last is full and m_Used counts the bytes of the last. Both Write overloads end in
 * Append, and GetText and TrySaveToFile read the full blocks first, then the used part of the last
 * one. Release and RemoveElement share m_Elements and m_Released, so a released writer is deleted
 * by its last element. Saving writes every block into an atomic file and commits it only when all
 * writes succeeded.
 */
#include "engine/misc/XmlWriter.h"

#include "engine/core/Log.h"
#include "engine/misc/TextConvert.h"
#include "engine/misc/XmlText.h"
#include "engine/platform/sys/AtomicFile.h"

#include <cerrno>
#include <cstring>

namespace zq::misc {

CXmlWriter::CXmlWriter(bool declaration)
{
    // The first block exists from construction on, so Append can always write into
    // m_Blocks.back().
    m_Blocks.push_back(new char[kBlockSize]);
    if (declaration)
        Write(kDeclaration, -1);
}

CXmlWriter::~CXmlWriter()
{
    for (char* block : m_Blocks)
        delete[] block;
}

void CXmlWriter::Release(CXmlWriter* writer)
{
    if (!writer)
        return;
    if (writer->m_Elements == 0)
        delete writer;
    else
        writer->m_Released = true;
}

void CXmlWriter::RemoveElement()
{
    // Once this deletes the writer, the calling element must not use it again.
    if (--m_Elements == 0 && m_Released)
        delete this;
}

void CXmlWriter::Append(const char* bytes, size_t n)
{
    for (;;) {
        // Example: with m_Used at 262000 and n at 300, 144 bytes fill the block, a new block is
        // pushed and the next pass copies the other 156, leaving m_Used at 156.
        const size_t free = kBlockSize - m_Used;
        if (n <= free) {
            std::memcpy(m_Blocks.back() + m_Used, bytes, n);
            m_Used += n;
            return;
        }
        std::memcpy(m_Blocks.back() + m_Used, bytes, free);
        bytes += free;
        n -= free;
        m_Blocks.push_back(new char[kBlockSize]);
        m_Used = 0;
    }
}

void CXmlWriter::Write(const char* bytes, int length)
{
    if (!bytes)
        return;
    Append(bytes, length < 0 ? std::strlen(bytes) : static_cast<size_t>(length));
}

void CXmlWriter::Write(const std::wstring& text)
{
    const std::string escaped = WideToXmlText(text);
    Append(escaped.data(), escaped.size());
}

size_t CXmlWriter::GetSize() const
{
    // Example: three blocks with m_Used at 10 give 2 * 262144 + 10 = 524298 bytes.
    return m_Blocks.empty() ? 0 : (m_Blocks.size() - 1) * kBlockSize + m_Used;
}

bool CXmlWriter::GetText(std::string& text) const
{
    if (m_Blocks.empty())
        return false;
    text.clear();
    text.reserve(GetSize());
    for (size_t i = 0; i + 1 < m_Blocks.size(); ++i)
        text.append(m_Blocks[i], kBlockSize);
    text.append(m_Blocks.back(), m_Used);
    return true;
}

void CXmlWriter::SaveToFile(const std::wstring& path) const
{
    TrySaveToFile(path);
}

bool CXmlWriter::TrySaveToFile(const std::wstring& path, bool ownerOnly, int* error) const
{
    int ignored = 0;
    // Binding to a local when no error pointer is given lets every failure path below assign
    // without a null check.
    int& failure = error ? *error : ignored;
    if (m_Blocks.empty()) {
        failure = ENODATA;
        return false;
    }
    platform::AtomicFile file;
    if (!file.Open(WideToUtf8(path), ownerOnly ? platform::AtomicFile::OwnerOnly : platform::AtomicFile::Shared)) {
        failure = file.GetError();
        diag::CLog::Instance().PrintW("xmlwriter", diag::LogError, L"Cannot open file to save (\"%ls\")", path.c_str());
        return false;
    }
    bool written = true;
    for (size_t i = 0; written && i + 1 < m_Blocks.size(); ++i)
        written = file.Write(m_Blocks[i], kBlockSize);
    if (written)
        written = file.Write(m_Blocks.back(), m_Used);
    // Commit is reached only when every block was written, so a partial text is never committed.
    if (written)
        written = file.Commit();
    if (!written) {
        failure = file.GetError();
        diag::CLog::Instance().PrintW("xmlwriter", diag::LogError, L"Cannot save file (\"%ls\"): %s, the old file is kept",
                                      path.c_str(), std::strerror(file.GetError()));
        return false;
    }
    if (!file.IsSynced())
        diag::CLog::Instance().PrintW("xmlwriter", diag::LogWarning,
                                      L"Saved file (\"%ls\"), but not synced: %s; a power cut may still undo the save",
                                      path.c_str(), std::strerror(file.GetError()));
    return true;
}

} // namespace zq::misc
