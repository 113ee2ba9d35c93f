/*
 * Turns texture declarations into opacity masks and serialises them. AddTextures walks the image's
 * texture index and decodes each surface's picture once through DecodePicture, caching it by path.
 * For each texture it samples the first frame's rectangle into per-pixel opaque flags and passes
 * them to AddMask. AddMask either marks the mask uniform or run-length encodes it through
 * EncodeRuns, by rows or by columns. Masks collect in m_Masks by name, beside the warning and
 * damage lists. Build then writes the header and the fixed-size records in map order, appends each
 * mask's runs after the records and points its record at them.
 */
#include "tools/zqalpha/AlphaBuilder.h"

#include "engine/core/GamePack.h"
#include "engine/graphics/AlphaRecord.h"
#include "engine/graphics/ImageBuffer.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/PVRImage.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TexturesAlpha.h"
#include "engine/platform/gfx/PixelFormat.h"

#include <cstring>
#include <memory>

namespace zq::tools {

namespace {

using misc::imagelib::ImageBuffer;

// A decoder's reason for a refusal, as the tool says it after its own words: " (<reason>)".
std::string Why(const std::string& reason)
{
    // An empty reason adds nothing, so the message ends with the tool's own words.
    return reason.empty() ? std::string() : " (" + reason + ")";
}

// The picture's pixels as 0xAARRGGBB; false with the reason. A picture that is there but does not
// decode whole (cut short or damaged) is damaged.
bool DecodePicture(const char* path, ImageBuffer& image, std::string& reason, bool& damaged)
{
    damaged = false;
    // Existence is asked of the pack first, so that a failure counts as damage only for a file
    // that is there; a missing picture stays a plain warning.
    const bool there = core::CGamePack::Instance().FileExists(path);
    // Any path containing ".pvr" anywhere, ".pvrlzo" included, goes to the PVR reader; every other
    // path goes to the general image loader.
    if (!std::strstr(path, ".pvr")) {
        std::string damage;
        std::string failure;
        // A load that succeeds but reports damage still fails, so partly decoded pixels never
        // become a mask.
        if (misc::imagelib::LoadImageFile(path, image, &damage, &failure) && damage.empty())
            return true;
        damaged = there;
        reason = !damage.empty() ? "is damaged: " + damage : "cannot be decoded" + Why(failure);
        return false;
    }
    misc::imagelib::CPVRImage pvr;
    if (!pvr.Load(path)) {
        damaged = there;
        reason = "cannot be read as PVR" + Why(pvr.GetRefusal());
        return false;
    }
    const auto format = graphics::CSurface::DeviceFormat(static_cast<uint8_t>(pvr.GetFormatCode()));
    // The format must be a texture format, and the file must carry at least the bytes that a lock
    // of width x height in it needs. This refusal leaves damaged false.
    if (!platform::gfx::IsTextureFormat(format) ||
        platform::gfx::LockBytes(format, pvr.GetWidth(), pvr.GetHeight()) > pvr.GetPixelBytes()) {
        reason = "has a PVR format no texture can have";
        return false;
    }
    if (!image.Allocate(pvr.GetWidth(), pvr.GetHeight()) ||
        !platform::gfx::ConvertToArgb(format, pvr.GetPixels(), pvr.GetWidth(), pvr.GetHeight(),
                                      image.pixels)) {
        reason = "cannot be converted";
        return false;
    }
    return true;
}

// Stores value at byte offset at, in host byte order; out must already hold at + 4 bytes.
void Put32(std::string& out, size_t at, uint32_t value)
{
    std::memcpy(&out[at], &value, sizeof(value));
}

} // namespace

// Step n maps to (x, y) as n = x + y*width in rows or n = y + x*height in columns, while the flags
// are always read row-major. For example, 3x2 flags 1 1 0 / 0 0 0 give [2|kOpaqueBit, 4] in rows
// and four runs in columns.
std::vector<uint16_t> CAlphaBuilder::EncodeRuns(const std::vector<uint8_t>& opaque, uint16_t width,
                                                uint16_t height, bool rows)
{
    std::vector<uint16_t> runs;
    const uint32_t count = uint32_t(width) * height;
    uint32_t length = 0;
    bool current = false;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t x = rows ? n % width : n / height;
        const uint32_t y = rows ? n / width : n % height;
        const bool value = opaque[size_t(y) * width + x] != 0;
        // length > 0 skips the first pixel, before current holds a value. Reaching kMaxRun closes
        // a run even without a change, so a longer stretch splits into several runs.
        if (length > 0 && (value != current || length == graphics::AlphaRecord::kMaxRun)) {
            runs.push_back(static_cast<uint16_t>(length | (current ? graphics::AlphaRecord::kOpaqueBit : 0)));
            length = 0;
        }
        current = value;
        ++length;
    }
    // Flushes the open run; a mask of zero pixels yields no runs at all.
    if (length > 0)
        runs.push_back(static_cast<uint16_t>(length | (current ? graphics::AlphaRecord::kOpaqueBit : 0)));
    return runs;
}

bool CAlphaBuilder::AddMask(const std::string& name, uint16_t width, uint16_t height,
                            const std::vector<uint8_t>& opaque)
{
    // Refuses a name that does not fit String<char, 88>, a name with an embedded NUL that c_str
    // would cut short, and a flag count other than width*height.
    if (!String<char, 88>::Fits(name.c_str()) || name.find('\0') != std::string::npos ||
        opaque.size() != size_t(width) * height) {
        m_Warnings.push_back("mask \"" + name + "\" cannot be stored");
        return false;
    }
    Mask mask;
    mask.width = width;
    mask.height = height;
    mask.uniform = true;
    // The uniform value comes from the first flag; an empty mask counts as uniform and
    // transparent.
    mask.value = !opaque.empty() && opaque[0] != 0;
    for (uint8_t flag : opaque) {
        if ((flag != 0) != mask.value) {
            mask.uniform = false;
            break;
        }
    }
    if (!mask.uniform) {
        std::vector<uint16_t> rows = EncodeRuns(opaque, width, height, true);
        std::vector<uint16_t> columns = EncodeRuns(opaque, width, height, false);
        // Ties go to rows. For the 3x2 example, rows give 2 runs and columns 4, so rows are kept.
        mask.rows = rows.size() <= columns.size();
        mask.runs = mask.rows ? std::move(rows) : std::move(columns);
    }
    // Assignment replaces an earlier mask of the same name.
    m_Masks[name] = std::move(mask);
    return true;
}

uint32_t CAlphaBuilder::AddTextures(const graphics::CTexturesImage& image)
{
    struct Picture
    {
        bool read = false;
        bool damaged = false;
        std::string reason;
        ImageBuffer pixels;
    };
    // One decoded picture per surface path, so a picture shared by several textures is decoded
    // once and listed in m_Damaged once.
    std::map<std::string, std::unique_ptr<Picture>> pictures;
    uint32_t added = 0;
    const graphics::TextureIndexEntry* index = image.GetIndex();
    for (uint32_t j = 0; j < image.GetTextureCount(); ++j) {
        const graphics::TextureInfo* info = image.GetInfo(index[j].info);
        const std::string name = index[j].name.c_str();
        const int s = image.GetSurfaceIndex(info->surface);
        // A negative index means the info's surface is not among the image's surfaces.
        if (s < 0) {
            m_Warnings.push_back("texture \"" + name + "\" has no surface");
            continue;
        }
        const std::string path = image.GetSurfaces()[s].path.c_str();
        std::unique_ptr<Picture>& picture = pictures[path];
        if (!picture) {
            picture = std::make_unique<Picture>();
            picture->read = DecodePicture(path.c_str(), picture->pixels, picture->reason, picture->damaged);
            if (picture->damaged)
                m_Damaged.push_back("\"" + path + "\" " + picture->reason);
        }
        // Each texture on an unreadable picture gets its own warning, carrying the picture's
        // reason.
        if (!picture->read) {
            m_Warnings.push_back("texture \"" + name + "\" left out: \"" + path + "\" " + picture->reason);
            continue;
        }
        const uint16_t width = info->frameWidth;
        const uint16_t height = info->frameHeight;
        if (width == 0 || height == 0) {
            m_Warnings.push_back("texture \"" + name + "\" left out: its frame is empty");
            continue;
        }
        // The first frame's corner, found as a hit test finds it in the texture's pixels.
        const graphics::UVRect r = info->rectCount ? info->Rects()[0] : graphics::UVRect();
        const ImageBuffer& pixels = picture->pixels;
        // The first rect's u1 and v1 are scaled by the picture's size: for a 256x128 picture with
        // u1 0.5 and v1 0.25, the corner is (128, 32).
        const float left = static_cast<float>(pixels.width) * r.u1;
        const float top = static_cast<float>(pixels.height) * r.v1;
        // A corner outside the picture, NaN included since it fails every comparison, leaves the
        // whole mask transparent.
        const bool inside = left >= 0.0f && left < static_cast<float>(pixels.width) && top >= 0.0f &&
                            top < static_cast<float>(pixels.height);
        std::vector<uint8_t> opaque(size_t(width) * height, 0);
        if (inside) {
            const uint64_t x0 = static_cast<uint64_t>(left);
            const uint64_t y0 = static_cast<uint64_t>(top);
            // Frame pixels past the picture's right or bottom edge stay transparent; bits 24-31 of
            // 0xAARRGGBB are the alpha.
            for (uint32_t y = 0; y < height && y0 + y < pixels.height; ++y) {
                for (uint32_t x = 0; x < width && x0 + x < pixels.width; ++x)
                    opaque[size_t(y) * width + x] =
                        (pixels.Pixel(uint32_t(x0 + x), uint32_t(y0 + y)) >> 24) != 0;
            }
        }
        if (AddMask(name, width, height, opaque))
            ++added;
    }
    return added;
}

std::string CAlphaBuilder::Build() const
{
    using graphics::AlphaRecord;
    const uint32_t count = static_cast<uint32_t>(m_Masks.size());
    // All records are reserved zeroed up front, so run lists can be appended behind them while at
    // fills the records in name order.
    std::string out(graphics::CTexturesAlpha::kHeaderSize + sizeof(AlphaRecord) * size_t(count), '\0');
    Put32(out, 0, graphics::CTexturesAlpha::kTag);
    Put32(out, 4, count);
    size_t at = graphics::CTexturesAlpha::kHeaderSize;
    for (const auto& [name, mask] : m_Masks) {
        AlphaRecord record;
        record.name = String<char, 88>(name.c_str());
        record.name.ComputeHash();
        record.width = mask.width;
        record.height = mask.height;
        record.uniform = mask.uniform ? 1 : 0;
        record.value = mask.value ? 1 : 0;
        record.order = mask.rows ? AlphaRecord::OrderRows : AlphaRecord::OrderColumns;
        if (!mask.runs.empty()) {
            // The size of out before the append is the byte offset of this mask's runs. Uniform
            // masks leave runs and runBytes at AlphaRecord's defaults.
            record.runs = static_cast<uint32_t>(out.size());
            record.runBytes = static_cast<uint32_t>(mask.runs.size() * sizeof(uint16_t));
            out.append(reinterpret_cast<const char*>(mask.runs.data()), record.runBytes);
        }
        // The record is copied only after the append, because append may reallocate out.
        std::memcpy(&out[at], &record, sizeof(record));
        at += sizeof(record);
    }
    return out;
}

} // namespace zq::tools
