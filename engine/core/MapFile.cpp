/*
 * Maps whole files read-only and keeps each mapping in a table keyed by its data pointer.
 * UnmapFile and GetMappedSize then need only that pointer. A mapping stays until its entry is
 * erased.
 */
#include "engine/core/MapFile.h"

#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/MappedFile.h"

#include <unordered_map>

namespace zq::core {

namespace {

using Table = std::unordered_map<const void*, platform::MappedFile>;

Table& Mappings()
{
    static Table table;
    return table;
}

const uint8_t* Map(const std::string& path, std::size_t* size)
{
    platform::MappedFile file;
    if (!file.Open(path))
        return nullptr;
    const uint8_t* data = file.Data();
    if (size)
        *size = file.Size();
    // Moving the file into the table keeps its mapping alive after return.
    Mappings().emplace(data, std::move(file));
    return data;
}

} // namespace

const uint8_t* MapFileA(const char* path, std::size_t* size)
{
    return path ? Map(path, size) : nullptr;
}

const uint8_t* MapFileW(const std::wstring& path, std::size_t* size)
{
    return Map(misc::WideToUtf8(path), size);
}

void UnmapFile(const void* data)
{
    // Erasing destroys the table's MappedFile; a pointer not in the table changes nothing.
    if (data)
        Mappings().erase(data);
}

std::size_t GetMappedSize(const void* data)
{
    const Table& table = Mappings();
    const auto it = table.find(data);
    // 0 for a pointer the table does not hold.
    return it == table.end() ? 0 : it->second.Size();
}

std::size_t GetMappedFileCount()
{
    return Mappings().size();
}

} // namespace zq::core
