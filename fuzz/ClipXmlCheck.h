#pragma once

// One input of the clip declarations fuzz target. Shared with the ordinary tests, which replay the
// inputs kept under tests/data/clip_xml/ through it.

#include "engine/anim/ClipsBuilder.h"
#include "engine/anim/ClipsLoader.h"

#include "fuzz/ExactCopy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zqfuzz {

// Builds the clips image from the bytes as declarations. Whatever the XML, the image must be one the
// cache reader accepts unchanged, with every clip found by its name. Returns whether the parser
// accepted the text; any memory fault or broken promise aborts.
inline bool CheckClipXmlInput(const uint8_t* data, std::size_t size)
{
    using namespace zq::misc::anim;
    const auto copy = ExactCopy<char>(data, size);

    CClipsBuilder builder;
    const bool parsed = builder.ParseText(copy.get(), size);
    // A refused text keeps none of its clips.
    if (!parsed && builder.GetClipCount() != 0)
        std::abort();
    std::unique_ptr<uint8_t[]> image;
    uint32_t imageSize = 0;
    if (!builder.Finish(image, imageSize))
        std::abort();
    CClipsLoader loader;
    if (!loader.LoadDump(image.get(), imageSize) ||
        std::memcmp(loader.GetImage(), image.get(), imageSize) != 0)
        std::abort();
    const CClipsImage view = loader.GetView();
    if (view.GetClipCount() != builder.GetClipCount())
        std::abort();
    for (uint32_t i = 0; i < view.GetClipCount(); ++i) {
        const ClipDirectoryEntry& entry = view.GetDirectory()[i];
        if (loader.FindClip(entry.name) != view.GetClip(entry.offset))
            std::abort();
    }
    return parsed;
}

} // namespace zqfuzz
