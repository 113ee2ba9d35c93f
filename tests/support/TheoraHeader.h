#pragma once

#include <cstdint>
#include <string>

namespace zqtest {

// Changes the coded frame of an Ogg/Theora file's identification header to width x height (each
// rounded up to whole 16-pixel macroblocks, at most 65535 of them), the picture left as it was,
// and sets its page's checksum again, so that the file reads as one written that way. False when
// the file has no such header on its first page.
bool SetTheoraFrameSize(std::string& ogg, uint32_t width, uint32_t height);

// Changes the rate the Vorbis identification header of an Ogg file gives (on its own page, as every
// Ogg writer puts it) and sets the page's checksum again. False when the file has no such page.
bool SetVorbisRate(std::string& ogg, uint32_t rate);

// Gives the last page of the Theora stream the granule position `granule` (with the frames' key
// frame shift of 0, the frame number) and sets its checksum again: its frame is then stamped that
// far on. False when the file has no such page.
bool SetLastTheoraGranule(std::string& ogg, int64_t granule);

} // namespace zqtest
