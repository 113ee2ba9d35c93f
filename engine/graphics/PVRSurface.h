#pragma once

namespace zq::graphics {
class CSurface;
}

namespace zq::misc::imagelib {

// Fills the surface's texture with the first picture of a PVR or ".pvrlzo" file, in the file's own
// pixel format. The picture must have the surface's size and format code, since the copy reads as
// many bytes as the surface's format needs; a picture that differs is refused with a log line on
// "imagelib". False as well for an empty path, no surface, a missing or refused file, or a surface
// without its texture.
bool LoadPVRSurface(const char* path, graphics::CSurface* surface);

} // namespace zq::misc::imagelib
