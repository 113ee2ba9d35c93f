#pragma once

#include "engine/platform/video/TheoraDataSource.h"

#include <cstdint>
#include <string>

namespace zq::graphics {

// A video's bytes straight from the resource pack's file image. Read by the video kit's worker.
class CMemMapDataSource : public platform::video::TheoraDataSource {
public:
    CMemMapDataSource() = default;
    ~CMemMapDataSource() override;
    CMemMapDataSource(const CMemMapDataSource&) = delete;
    CMemMapDataSource& operator=(const CMemMapDataSource&) = delete;

    // Takes the file's image in place of any held before; false when the pack has no such file.
    bool Open(const char* name);

    int Read(void* destination, int n) override;
    std::string Repr() override { return "memmap"; }
    // Positions past the end read nothing.
    void Seek(uint64_t position) override { m_Position = position; }
    uint64_t Size() override { return m_Size; }
    uint64_t Tell() override { return m_Position; }

private:
    void Close();

    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
    const uint8_t* m_Data = nullptr;
};

} // namespace zq::graphics
