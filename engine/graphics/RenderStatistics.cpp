/*
 * Records one captured frame: each texture change, blend change and batch becomes a line of a text
 * log, and each texture gets an entry counting its changes, its vertices, and the screen pixels
 * and texels its triangles cover. TextureChange makes a surface current, by index into the entry
 * list, and later batches count into that entry. Report turns the totals, the entries in order of
 * first appearance and the log into text, and Write saves that text under a name built from the
 * local time.
 */
#include "engine/graphics/RenderStatistics.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/graphics/Surface.h"
#include "engine/misc/FormatText.h"
#include "engine/misc/TextConvert.h"
#include "engine/platform/sys/AtomicFile.h"
#include "engine/platform/sys/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace zq::graphics {

namespace {

const char* kChannel = "graphics";

using misc::FormatText;

// Float totals are printed truncated; values a 32-bit integer cannot hold (or NaN) are clamped
// rather than converted, which would be undefined.
int32_t TruncateSigned(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= -2147483648.0)
        return INT32_MIN;
    // Example: a total of 3e9 prints as 2147483647 rather than as a wrapped value.
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

uint32_t TruncateUnsigned(double v)
{
    // The negated test also catches NaN, which fails every comparison; NaN, zero and negatives all
    // give 0.
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

// Heron's formula in the form that stays exact for thin triangles (sides sorted, a >= b >= c).
double HeronArea(double x0, double y0, double x1, double y1, double x2, double y2)
{
    double s[3] = {std::hypot(x1 - x0, y1 - y0), std::hypot(x2 - x1, y2 - y1), std::hypot(x0 - x2, y0 - y2)};
    if (std::isnan(s[0]) || std::isnan(s[1]) || std::isnan(s[2]))
        return 0.0;
    std::sort(s, s + 3, [](double l, double r) { return l > r; });
    const double a = s[0], b = s[1], c = s[2];
    // Example: a 3-4-5 right triangle sorts to a=5, b=4, c=3, so p = 12 * 2 * 4 * 6 = 576 and 0.25
    // * sqrt(576) = 6, its area.
    const double p = (a + (b + c)) * (c - (a - b)) * (c + (a - b)) * (a + (b - c));
    // Rounding can leave a flat triangle a slightly negative product.
    return p > 0.0 ? 0.25 * std::sqrt(p) : 0.0;
}

// Into the float totals; a double beyond the float range must not be converted as it is.
float ToFloat(double v)
{
    // Areas are never negative, so only the upper bound is clamped; an infinite area becomes the
    // largest float.
    return static_cast<float>(std::min(v, static_cast<double>(std::numeric_limits<float>::max())));
}

const char* PrimitiveName(uint32_t type)
{
    // Indexed by the primitive type number; 0 and any value from 7 up have no name, and Batch then
    // writes no heading line.
    static const char* const kNames[] = {nullptr,      "PointList",     "LineList",         "LineStrip",
                                         "TriangleList", "TriangleStrip", "RenderTriangleFan"};
    return type < 7 ? kNames[type] : nullptr;
}

// A primitive starts at every n-th vertex of a batch.
uint32_t VerticesPerPrimitive(uint32_t type)
{
    // Lists start a primitive every 2 or 3 vertices; every other type is marked at each vertex.
    switch (type) {
    case platform::gfx::D3DPT_LINELIST:
        return 2;
    case platform::gfx::D3DPT_TRIANGLELIST:
        return 3;
    default:
        return 1;
    }
}

const char* kZeroTexture = "zero texture";

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

} // namespace

void CRenderStatistics::TextureChange(CSurface* surface)
{
    // Surfaces are identified by address, and a null surface gets one entry of its own like any
    // texture.
    auto found = std::find_if(m_Surfaces.begin(), m_Surfaces.end(),
                              [surface](const Entry& e) { return e.surface == surface; });
    if (found == m_Surfaces.end()) {
        Entry e;
        e.surface = surface;
        // A null surface keeps zero size and memory and an empty name; the log and the report
        // print kZeroTexture for it.
        if (surface) {
            e.name = surface->GetRecord()->path.c_str();
            e.width = surface->GetWidth();
            e.height = surface->GetHeight();
            e.vmem = surface->GetByteSize();
        }
        // Video memory is added only when a surface first appears, so each texture counts once per
        // frame however often it is bound.
        m_VideoMemory += static_cast<int32_t>(e.vmem);
        m_Surfaces.push_back(std::move(e));
        // push_back may reallocate, so the iterator is taken again from the new end.
        found = m_Surfaces.end() - 1;
    }
    m_CurrentSurface = surface;
    // An index, not a pointer, is kept because a later push_back can move the entries.
    m_CurrentIndex = static_cast<int32_t>(found - m_Surfaces.begin());
    // A texture bound again after others means its draws were split: binding A, B, then A gives A
    // a tc of 2 and one sub-optimal change.
    if (++found->tc > 1)
        ++m_SubOptimalChanges;
    m_Log.push_back(FormatText("texture change: #%d(%dx%d): %s", m_CurrentIndex + 1, static_cast<int>(found->width),
                           static_cast<int>(found->height), surface ? found->name.c_str() : kZeroTexture));
    ++m_TextureChanges;
}

void CRenderStatistics::BlendChange(uint32_t mode)
{
    static const char* const kModes[] = {"BlendNone", "BlendNormal", "BlendAdditive"};
    // Modes 1 to 3 are logged by name at mode - 1; any other value is counted but not logged.
    if (mode >= 1 && mode <= 3)
        m_Log.push_back(FormatText("blend mode change: %s", kModes[mode - 1]));
    ++m_BlendChanges;
}

void CRenderStatistics::Batch(uint32_t type, const Vertex* vertices, uint32_t count)
{
    if (const char* name = PrimitiveName(type))
        m_Log.push_back(FormatText("push a %s with %u vertices:", name, count));
    // Before the first texture change there is no current entry to count into.
    if (m_CurrentIndex >= 0)
        m_Surfaces[static_cast<size_t>(m_CurrentIndex)].vp += count;
    if (type == platform::gfx::D3DPT_TRIANGLELIST) {
        // Whole triangles only: 7 vertices count as 2, and the trailing vertex is skipped here and
        // in MeasureTriangles.
        m_Triangles += static_cast<int32_t>(count / 3);
        if (vertices)
            MeasureTriangles(vertices, count);
    }
    if (vertices)
        LogVertices(type, vertices, count);
}

void CRenderStatistics::MeasureTriangles(const Vertex* vertices, uint32_t count)
{
    Entry* current = m_CurrentIndex >= 0 ? &m_Surfaces[static_cast<size_t>(m_CurrentIndex)] : nullptr;
    // i + 3 <= count stops before a trailing partial triangle, so no vertex past count is read.
    for (uint32_t i = 0; i + 3 <= count; i += 3) {
        const Vertex& a = vertices[i];
        const Vertex& b = vertices[i + 1];
        const Vertex& c = vertices[i + 2];
        const float pixels = ToFloat(HeronArea(a.x, a.y, b.x, b.y, c.x, c.y));
        m_Pixels += pixels;
        if (current)
            current->pr += pixels;
        // Texels need a real texture size; the no-texture entry and batches before any texture
        // change add pixels only.
        if (m_CurrentSurface && current) {
            const double w = current->width;
            const double h = current->height;
            // UVs in 0..1 are scaled into texel coordinates: on a 256-pixel-wide texture u = 0.5
            // becomes 128.
            const float texels = ToFloat(HeronArea(a.u * w, a.v * h, b.u * w, b.v * h, c.u * w, c.v * h));
            m_Texels += texels;
            current->tf += texels;
        }
    }
}

void CRenderStatistics::LogVertices(uint32_t type, const Vertex* vertices, uint32_t count)
{
    const uint32_t step = VerticesPerPrimitive(type);
    for (uint32_t i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        const uint32_t c = v.diffuse;
        // The diffuse colour is split into its four bytes, top byte first, printed as a, r, g, b.
        m_Log.push_back(FormatText("%sx=%6.1f y=%6.1f u=%2.2f v=%2.2f a=%3d r=%3d g=%3d b=%3d",
                               i % step == 0 ? "    >" : "     ", static_cast<double>(v.x), static_cast<double>(v.y),
                               static_cast<double>(v.u), static_cast<double>(v.v), static_cast<int>(c >> 24),
                               static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                               static_cast<int>(c & 0xFF)));
    }
}

std::string CRenderStatistics::Report() const
{
    std::string out = "General statistics:\n";
    out += FormatText("Total video memory used to draw this frame: %d bytes\n", m_VideoMemory);
    out += FormatText("Total texture state changes occurs: %d\n", m_TextureChanges);
    out += FormatText("Total texture blend state changes occurs: %d\n", m_BlendChanges);
    out += FormatText("Total triangles drawn: %d\n", m_Triangles);
    out += FormatText("Total sub-optimal texture changes (non-batching): %d\n", m_SubOptimalChanges);
    out += FormatText("Total pixels rasterized: %d\n", TruncateSigned(m_Pixels));
    out += FormatText("Total texels fetched: %d\n\n", TruncateSigned(m_Texels));

    out += "Used surfaces list:\n"
           "# - order of appearance\n"
           "sx - texture dimension, width\n"
           "sy - texture dimension, height\n"
           "vmem - texture size in video memory\n"
           "tc - amount of texture state changes to this texture\n"
           "vp - amount of vertices pushed with this texture\n"
           "pr - total pixels rendered with this texture\n"
           "tf - total texels fetched from this texture\n"
           "bf - total bytes fetched from this texture\n"
           "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename\n";
    int index = 0;
    for (const Entry& e : m_Surfaces) {
        const double area = double(e.width) * double(e.height);
        // A surface without pixels or without video memory fetches no bytes.
        const uint32_t bf = e.surface && area > 0.0 ? TruncateUnsigned(double(e.vmem) * e.tf / area) : 0;
        const double ratio = e.surface && e.vmem > 0 ? double(bf) / double(e.vmem) : 0.0;
        out += FormatText("%3d, %4d, %4d, %7d, %2d, %6u, %6u, %6u, %7u, %7.2f, %s\n", ++index, static_cast<int>(e.width),
                      static_cast<int>(e.height), static_cast<int>(e.vmem), static_cast<int>(e.tc), e.vp,
                      TruncateUnsigned(e.pr), TruncateUnsigned(e.tf), bf, ratio,
                      e.surface ? e.name.c_str() : kZeroTexture);
    }

    out += "\nRender log:\n";
    for (const std::string& line : m_Log) {
        out += line;
        out += '\n';
    }
    out += "End of render log.\n";
    return out;
}

std::string CRenderStatistics::SnapshotFileName(const std::tm& local)
{
    // ctime's own layout, with English names whatever the locale.
    const int wday = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    const int mon = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    // With a four-digit year the fields fill exactly 24 characters; the day of month is padded to
    // three places with spaces.
    std::string stamp = FormatText("%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[wday], kMonths[mon], local.tm_mday,
                               local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    if (stamp.size() > 24)
        stamp.resize(24);
    // Colons and spaces become underscores so the stamp can stand in a file name.
    std::replace(stamp.begin(), stamp.end(), ':', '_');
    std::replace(stamp.begin(), stamp.end(), ' ', '_');
    return "render_snapshot_at_" + stamp;
}

bool CRenderStatistics::Write(const std::wstring& folder) const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::wstring base = folder.empty() ? core::GetAppDataPath() : folder;
    const std::string path =
        misc::WideToUtf8(core::AppendPath(base, misc::Utf8ToWide(SnapshotFileName(local))));

    const std::string text = Report();
    // WriteWhole gives 0 on success and otherwise an error number, which strerror turns into the
    // logged text.
    if (const int error = platform::AtomicFile::WriteWhole(path, text.data(), text.size())) {
        diag::CLog::Instance().Print(kChannel, diag::LogError, "render snapshot: cannot write %s: %s",
                                     path.c_str(), std::strerror(error));
        return false;
    }
    diag::CLog::Instance().Print(kChannel, diag::LogInfo, "render snapshot written to %s", path.c_str());
    return true;
}

} // namespace zq::graphics
