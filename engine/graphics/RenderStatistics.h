#pragma once

#include "engine/graphics/Vertex.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zq::graphics {

class CSurface;

// What one captured frame sent to the device: every texture change, blend change and batch with
// its vertices, and per texture the pixels rasterised and texels fetched with it. Made by the
// device layer at the start of the captured frame and written as the render snapshot at its end.
class CRenderStatistics {
public:
    CRenderStatistics() = default;
    CRenderStatistics(const CRenderStatistics&) = delete;
    CRenderStatistics& operator=(const CRenderStatistics&) = delete;

    // A stage texture was sent; null for no texture (or a texture no surface owns).
    void TextureChange(CSurface* surface);
    // A blend mode was sent.
    void BlendChange(uint32_t mode);
    // A batch was drawn. Null vertices (a batch not of the engine's vertex format) count but are
    // neither measured nor listed.
    void Batch(uint32_t type, const Vertex* vertices, uint32_t count);

    // The whole report text.
    std::string Report() const;
    // Writes the report into the folder under a name made from the local time; false (logged)
    // when the file cannot be written.
    bool Write(const std::wstring& folder) const;

    // "render_snapshot_at_" and the time as ctime writes it, cut to 24 characters, with ':' and
    // ' ' made '_'.
    static std::string SnapshotFileName(const std::tm& local);

private:
    // What the report needs of a surface is copied when it first appears: the surface may be gone
    // by the end of the frame, so its address only identifies it.
    struct Entry {
        const CSurface* surface = nullptr; // null: no texture
        std::string name;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t vmem = 0;
        uint32_t tc = 0;
        float pr = 0.0f;
        float tf = 0.0f;
        uint32_t vp = 0;
    };

    void LogVertices(uint32_t type, const Vertex* vertices, uint32_t count);
    void MeasureTriangles(const Vertex* vertices, uint32_t count);

    std::vector<Entry> m_Surfaces; // in order of first appearance
    std::vector<std::string> m_Log;
    int32_t m_TextureChanges = 0;
    int32_t m_BlendChanges = 0;
    int32_t m_VideoMemory = 0;
    int32_t m_Triangles = 0;
    int32_t m_SubOptimalChanges = 0;
    float m_Pixels = 0.0f;
    float m_Texels = 0.0f;
    const CSurface* m_CurrentSurface = nullptr;
    int32_t m_CurrentIndex = -1;
};

} // namespace zq::graphics
