#pragma once

#include "engine/graphics/Resolution.h"

#include <cstdint>
#include <list>

namespace mluabind {
struct NamespaceDeclaration;
}

namespace zq::lua {

// The list of display modes as scripts hold it (zq.graphics.CRenderer.ResolutionsT). Each list has
// a serial number, and the lists that exist are known by it: the iterators a script keeps refer to
// a list by address and serial, and every use first checks that the list is still there, so an
// iterator that outlived its list is refused instead of reading freed memory.
class ResolutionList : public std::list<graphics::Resolution> {
public:
    ResolutionList();
    // n copies of the value; more than a list may hold gives an empty list (logged).
    explicit ResolutionList(unsigned n, const graphics::Resolution& value = graphics::Resolution());
    ResolutionList(const ResolutionList& other);
    ResolutionList& operator=(const ResolutionList& other);
    ~ResolutionList();

    uint64_t GetSerial() const { return m_Serial; }
    // The list at that address when it is still the one with that serial; null otherwise.
    static ResolutionList* Find(const ResolutionList* list, uint64_t serial);

private:
    uint64_t m_Serial;
};

// The parts of zq.graphics that BindGraphicsModule puts together, each in its own unit.

// ResolutionsT with its iterator classes, into the declaration "CRenderer".
void DeclareResolutionList(mluabind::NamespaceDeclaration* renderer);
// CRenderer, CFont, CSurface, CTexture, UVRect, Resolution, Color and CImage.
void DeclareDrawingClasses(mluabind::NamespaceDeclaration* graphics);
// The two video classes, the video player, Flash movies and particle systems.
void DeclareMediaClasses(mluabind::NamespaceDeclaration* graphics);

} // namespace zq::lua
