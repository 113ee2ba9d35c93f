/*
 * Builds a clips image from a declarations text with CClipsBuilder, and wraps a body in the
 * <Clips> document.
 */
#include "support/ClipsImage.h"

#include "engine/anim/ClipsBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace zqtest {

Bytes BuildImage(const std::string& xml)
{
    zq::misc::anim::CClipsBuilder builder;
    // A parse failure is recorded as a test failure, but the build still goes on to Finish.
    EXPECT_TRUE(builder.ParseText(xml.data(), xml.size()));
    std::unique_ptr<uint8_t[]> image;
    uint32_t size = 0;
    // If Finish fails, the result is an empty Bytes rather than a partial image.
    if (!builder.Finish(image, size))
        return Bytes();
    return Bytes(reinterpret_cast<const char*>(image.get()), size);
}

std::string Declarations(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Clips>\n" + body + "</Clips>\n";
}

} // namespace zqtest
