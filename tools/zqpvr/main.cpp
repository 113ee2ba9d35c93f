// zqpvr: writes a PNG or JPEG picture as a PVR file, LZO-packed when the output ends in ".pvrlzo".
//
//   zqpvr <in.png|in.jpg> <out.pvr|out.pvrlzo> [format]   format: one of CPVRWriter::TypeNames(),
//                                                         argb8888 when left out
//
// A picture that decodes only in part (cut short or damaged) ends it with the reason, nothing written.

#include "tools/zqpvr/PVRWriter.h"

#include "tools/common/FileOutput.h"
#include "tools/common/ToolInputs.h"

#include "engine/graphics/ImageBuffer.h"
#include "engine/graphics/JPEGDecoder.h"
#include "engine/graphics/PNGDecoder.h"
#include "engine/platform/sys/FileSystem.h"
#include "engine/platform/sys/FreedMemory.h"
#include "tools/common/ToolMain.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The suffix match ignores case, so "PIC.PNG" counts. A text shorter than the suffix never
// matches.
bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    return text.size() >= s.size() && strcasecmp(text.c_str() + text.size() - s.size(), suffix) == 0;
}

// Returns 2 for a wrong command line, apart from 1 for work that failed.
int Usage()
{
    std::fprintf(stderr, "usage: zqpvr <in.png|in.jpg> <out.pvr|out.pvrlzo> [format]\n       formats: %s\n",
                 zq::tools::CPVRWriter::TypeNames().c_str());
    return 2;
}

} // namespace

static int ToolMain(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    using zq::tools::CPVRWriter;
    if (argc < 3 || argc > 4)
        return Usage();
    const std::string input = argv[1];
    const std::string output = argv[2];
    // 5 is the table's argb8888, the default when no format is given.
    uint32_t type = 5;
    if (argc == 4 && !CPVRWriter::TypeFromName(argv[3], type))
        return Usage();
    // The input is registered before MayWrite checks the output, so the check can weigh one
    // against the other. A refusal ends with 1 before anything is read.
    zq::tools::CToolInputs inputs;
    inputs.AddFile(input);
    if (!inputs.MayWrite("zqpvr", {output}))
        return 1;

    std::string bytes;
    std::string reason;
    if (!zq::platform::ReadWholeFile(input, bytes, &reason)) {
        std::fprintf(stderr, "zqpvr: cannot read %s: %s\n", input.c_str(), reason.c_str());
        return 1;
    }
    // The decoders take a u32 size, so input of 4 GB or more is refused before the cast below.
    // Empty input is refused too.
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        std::fprintf(stderr, "zqpvr: %s is %s\n", input.c_str(), bytes.empty() ? "empty" : "larger than 4 GB");
        return 1;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto size = static_cast<uint32_t>(bytes.size());
    zq::misc::imagelib::CPNGDecoder png;
    zq::misc::imagelib::CJPEGDecoder jpeg;
    zq::misc::imagelib::CImageDecoder* decoder = nullptr;
    // The decoder is chosen by the file's extension, not its content. Any other extension is a
    // usage error.
    if (EndsWith(input, ".png"))
        decoder = &png;
    else if (EndsWith(input, ".jpg"))
        decoder = &jpeg;
    else
        return Usage();
    zq::misc::imagelib::ImageBuffer image;
    if (!decoder->Decode(data, size, image)) {
        std::fprintf(stderr, "zqpvr: %s is not a picture this engine can decode (%s)\n", input.c_str(),
                     decoder->GetFailure().c_str());
        return 1;
    }
    // The decoder fills in what it could not read; such a picture is no source for a PVR.
    if (!decoder->GetDamage().empty()) {
        std::fprintf(stderr, "zqpvr: %s is damaged (%s); nothing written\n", input.c_str(),
                     decoder->GetDamage().c_str());
        return 1;
    }

    std::string pixels;
    // The width is widened first, so the pixel count is computed in size_t.
    if (!CPVRWriter::EncodePixels(image.pixels, static_cast<std::size_t>(image.width) * image.height, type,
                                  pixels)) {
        std::fprintf(stderr, "zqpvr: pixel type %u cannot be written\n", type);
        return 1;
    }
    // The defaults give no mip maps and one surface.
    std::string file = CPVRWriter::BuildPVR(image.width, image.height, type, pixels);
    if (EndsWith(output, ".pvrlzo")) {
        std::string packed;
        if (!CPVRWriter::PackLZO(file, packed)) {
            std::fprintf(stderr, "zqpvr: LZO packing failed\n");
            return 1;
        }
        // The swap makes the packed form the bytes that get written.
        file.swap(packed);
    }
    std::string error;
    // The whole file is written in one call, only after every check above has passed.
    if (!zq::tools::WriteWholeFile(output, file, error)) {
        std::fprintf(stderr, "zqpvr: %s\n", error.c_str());
        return zq::tools::EndStatus(1);
    }
    zq::tools::PrintOutput("%s: %ux%u, pixel type %u, %zu bytes\n", output.c_str(), image.width, image.height, type,
                           file.size());
    return zq::tools::EndStatus(0);
}

int main(int argc, char** argv)
{
    return zq::tools::RunMain("zqpvr", argc, argv, ToolMain);
}
