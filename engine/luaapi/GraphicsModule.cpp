/*
 * Builds the zq.graphics script namespace: the blend-mode constants, the drawing classes, the
 * media classes, and a nested CRenderer table holding the resolution list. The Ops structs are
 * adapters whose static functions take the object as their first argument and are registered as
 * methods where the native signature does not suit scripts. They fill fixed arguments, turn signed
 * sizes into unsigned ones, skip a null renderer, or guard pixel reads. BindGraphicsModule
 * brackets the whole build with CHost::BeginBinding and EndBinding and exports the tree rooted at
 * "zq" to the given Lua state.
 */
#include "engine/luaapi/BindZQ.h"

#include "engine/graphics/BlendModes.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Resolution.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/UVRect.h"
#include "engine/lua/Lua.h"
#include "engine/lua/binding/Binding.h"
#include "engine/luaapi/GraphicsDeclarations.h"

#include <string>
#include <type_traits>

namespace mluabind {

// A script's surface handle is one more use of the surface, as a texture handle is: the texture
// manager erases only the surfaces nothing uses, so one that a video drops (released, or loaded
// again at another size) stays for as long as the script holds it.
template <>
struct CountedUses<zq::graphics::CSurface> : std::true_type {
    // Add and Release must stay paired one to one with a handle's life. An unmatched Release would
    // drop a use the texture manager still counts and let the surface be erased under another
    // holder.
    static void Add(zq::graphics::CSurface* surface) { surface->AddRef(); }
    static void Release(zq::graphics::CSurface* surface) { surface->RemoveRef(); }
};

} // namespace mluabind

namespace zq::lua {

namespace {

using namespace mluabind;
using graphics::CFont;
using graphics::CImage;
using graphics::Color;
using graphics::CRenderer;
using graphics::CSurface;
using graphics::CTexture;
using graphics::Resolution;
using graphics::UVRect;
using misc::FloatMatrix;
using FloatRect = misc::Rect<float>;
using IntRect = misc::Rect<int>;
using ShortRect = misc::Rect<short>;
using FloatVector = misc::Vector<float>;
using Name = String<char, 88>;
using CS = ConstSelfTypeTag;

struct RendererOps {
    // The selection and line-background colours scripts do not choose are transparent black, and
    // nothing is selected.
    static void RenderText(const CRenderer* r, const CFont& font, const std::wstring& text, IntRect& box,
                           unsigned flags, unsigned length, const Color& color, const Color& selectedColor)
    {
        // The script's eight arguments pass through in order. The two fixed colours take the
        // seventh and ninth slots, on either side of selectedColor, and the two -1 values fill the
        // last two slots.
        r->RenderText(font, text, box, flags, length, color, Color(0u), selectedColor, Color(0u), -1, -1);
    }
    // The resolutions are written into the script's own ResolutionsT list in place rather than
    // returned.
    static void GetAvailableResolutions(const CRenderer* r, ResolutionList& list) { r->GetAvailableResolutions(list); }
    // Scripts receive the renderer's width and height as unsigned values, converted from the
    // native return type here.
    static unsigned GetWidth(const CRenderer* r) { return static_cast<unsigned>(r->GetWidth()); }
    static unsigned GetHeight(const CRenderer* r) { return static_cast<unsigned>(r->GetHeight()); }
    static void ApplyMatrix(CRenderer* r, const FloatMatrix& m) { r->ApplyMatrix(m); }
    // Scripts pass a plain number, which is cast to BlendModes. The BlendNormal and BlendAdditive
    // constants exported in BindGraphicsModule carry these enum values as numbers.
    static void SetBlendMode(CRenderer* r, int mode) { r->SetBlendMode(static_cast<graphics::BlendModes>(mode)); }
};

struct TextureOps {
    // A point outside the frame, or no pixel buffer, reads as 0.
    static unsigned Pixel(const CTexture* t, int x, int y, int frame)
    {
        // Negative coordinates are refused here because the cast to uint32_t would turn them into
        // huge positions; for example, x = -1 would become 4294967295. The upper bounds and the
        // frame are left to CTexture::Pixel, and a null result from it also reads as 0.
        if (x < 0 || y < 0)
            return 0;
        const uint32_t* pixel = t->Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), frame);
        return pixel ? *pixel : 0;
    }
};

// Font metrics for scripts, registered as getter-only properties in DeclareDrawingClasses, except
// GetStringWidth, which is a method.
struct FontOps {
    static int PixHeight(const CFont* f) { return f->GetPixHeight(); }
    static int SpaceWidth(const CFont* f) { return f->GetSpaceWidth(); }
    static int LineSpacing(const CFont* f) { return f->GetLineSpacing(); }
    static const CTexture* Texture(const CFont* f) { return f->GetTexture(); }
    static unsigned GetStringWidth(const CFont* f, const std::wstring& text)
    {
        const int width = f->GetStringWidth(text);
        // A width of zero or less reads as 0, so the unsigned cast cannot wrap; for example, -3
        // gives 0.
        return width > 0 ? static_cast<unsigned>(width) : 0;
    }
};

// Images draw through a renderer reference: a script that passes nil draws nothing.
struct ImageOps {
    static void Draw(const CImage* i, CRenderer* r)
    {
        if (r)
            i->Draw(*r);
    }
    static void DrawAt(const CImage* i, CRenderer* r, float x, float y)
    {
        if (r)
            i->Draw(*r, x, y);
    }
    static void DrawIn(const CImage* i, CRenderer* r, const FloatRect& rect)
    {
        if (r)
            i->Draw(*r, rect);
    }
    static void DrawTransformed(const CImage* i, CRenderer* r, const FloatMatrix& m)
    {
        if (r)
            i->DrawTransformed(*r, m);
    }
    static void DrawTransformedIn(const CImage* i, CRenderer* r, const FloatRect& rect, const FloatMatrix& m)
    {
        if (r)
            i->DrawTransformed(*r, rect, m);
    }
    // Scripts hand over a const texture, and the const is cast away because CImage::SetTexture
    // takes a mutable pointer. reset is forwarded unchanged.
    static void SetTextureByPointer(CImage* i, const CTexture* t, bool reset) { i->SetTexture(const_cast<CTexture*>(t), reset); }
    static const CTexture* GetTexture(const CImage* i) { return i->GetTexture(); }
    // Flags are uint32_t natively but int to scripts. SetFlags casts back, so the same bits
    // round-trip, though a value with the top bit set reads as negative in a script.
    static int GetFlags(const CImage* i) { return static_cast<int>(i->GetFlags()); }
    static void SetFlags(CImage* i, int flags) { i->SetFlags(static_cast<uint32_t>(flags)); }
};

// Each RenderTexture and RenderTextureBox entry is fixed to one exact const member-pointer type by
// its alias. RenderTexture gets six forms: at a point, in a rect, or on a four-point polygon, each
// with either a uint32_t argument or a ShortRect source. Members that need adapting come from
// RendererOps instead of CRenderer.
CCl<CRenderer>& RegisterRenderer()
{
    using R = CRenderer;
    using O = RendererOps;
    using TexAt = void (R::*)(const CTexture*, float, float, uint32_t, const Color&) const;
    using TexAtSrc = void (R::*)(const CTexture*, float, float, const ShortRect&, const Color&) const;
    using TexRect = void (R::*)(const CTexture*, const FloatRect&, uint32_t, const Color&) const;
    using TexRectSrc = void (R::*)(const CTexture*, const FloatRect&, const ShortRect&, const Color&) const;
    using TexPoly = void (R::*)(const CTexture*, const misc::Poly<4>&, uint32_t, const Color&) const;
    using TexPolySrc = void (R::*)(const CTexture*, const misc::Poly<4>&, const ShortRect&, const Color&) const;
    using String = void (R::*)(const CFont*, const std::wstring&, float, float, int32_t, int32_t, float, const Color&,
                               const Color&) const;
    return MakeCCl<CRenderer>("CRenderer")
        .Method("InitWindow", &R::InitWindow)
        .Method("UpdateWindowInfo", &R::UpdateWindowInfo)
        .Method("SetSourceResolution", &R::SetSourceResolution)
        .Method("GetSourceResolution", &R::GetSourceResolution)
        .Method("RenderLine", &R::RenderLine)
        .Method("RenderRect", &R::RenderRect)
        .Method("RenderFilledPoly4", &R::RenderFilledPoly4)
        .Method("RenderString", static_cast<String>(&R::RenderString))
        .Method("RenderText", &O::RenderText)
        .Method("RenderTexture", static_cast<TexAt>(&R::RenderTexture))
        .Method("RenderTexture", static_cast<TexAtSrc>(&R::RenderTexture))
        .Method("RenderTexture", static_cast<TexRect>(&R::RenderTexture))
        .Method("RenderTexture", static_cast<TexRectSrc>(&R::RenderTexture))
        .Method("RenderTexture", static_cast<TexPoly>(&R::RenderTexture))
        .Method("RenderTexture", static_cast<TexPolySrc>(&R::RenderTexture))
        .Method("RenderTextureBox", static_cast<TexRect>(&R::RenderTextureBox))
        .Method("RenderTextureBox", static_cast<TexRectSrc>(&R::RenderTextureBox))
        .Method("BeginScene", &R::BeginScene)
        .Method("EndScene", &R::EndScene)
        .Method("SetBlendMode", &O::SetBlendMode)
        .Method("SetColor", &R::SetColor)
        .Method("GetColor", &R::GetColor)
        .Method("ApplyMatrix", &O::ApplyMatrix)
        .Method("GetMatrix", &R::GetMatrix)
        .Method("SetClipPoly", &R::SetClipPoly)
        .Method("PushState", &R::PushState)
        .Method("PopState", &R::PopState)
        .Method("GetWidth", &O::GetWidth)
        .Method("GetHeight", &O::GetHeight)
        .Method("Is32BPP", &R::Is32BPP)
        .Method("IsFullscreen", &R::IsFullscreen)
        .Method("GetActiveRect", &R::GetActiveRect)
        .Method("GetScale", &R::GetScale)
        .Method("GetAvailableResolutions", &O::GetAvailableResolutions);
}

// GetSurface is registered in both its non-const and const forms. Each surface handle it gives a
// script counts as one more use of the surface through the CountedUses specialization above.
CCl<CTexture>& RegisterTexture()
{
    using T = CTexture;
    return MakeCCl<CTexture>("CTexture")
        .Constructor<>()
        .Method("GetSurface", static_cast<CSurface* (T::*)()>(&T::GetSurface))
        .Method("GetSurface", static_cast<const CSurface* (T::*)() const>(&T::GetSurface))
        .Method("GetSurfaceRect", &T::GetSurfaceRect)
        .Method("CreateBuffer", &T::CreateBuffer)
        .Method("LoadBuffer", &T::LoadBuffer)
        .Method("DropBuffer", &T::DropBuffer)
        .Method("Pixel", &TextureOps::Pixel)
        .Method("SurfaceIsBuffer", &T::SurfaceIsBuffer)
        .Method("CommitBits", &T::CommitBits)
        .Method("IsAnimated", &T::IsAnimated)
        .Method("EnumFrames", &T::EnumFrames)
        .Method("GetFrameSurfaceRect", &T::GetFrameSurfaceRect)
        .Method("GetFrameByTime", &T::GetFrameByTime)
        .Method("GetTimeByFrame", &T::GetTimeByFrame)
        .Method("GetWidth", &T::GetWidth)
        .Method("GetHeight", &T::GetHeight)
        .Method("GetAnimTime", &T::GetAnimTime);
}

CCl<CImage>& RegisterImage()
{
    using I = CImage;
    using O = ImageOps;
    // An image can be constructed from a name or from a texture pointer, and SetTexture has the
    // same two forms, the pointer one going through ImageOps. Draw is registered three times:
    // renderer only, at a point, or into a rect. DrawTransformed is registered twice, with and
    // without a rect.
    return MakeCCl<CImage>("CImage")
        .ExplicitConstructor<const Name&>()
        .ExplicitConstructor<CTexture*>()
        .Constant("FlagBoxImage", CImage::FlagBoxImage)
        .Constant("FlagIntDest", CImage::FlagIntDest)
        .Method("Init", &I::Init)
        .Method("SetTexture", &O::SetTextureByPointer)
        .Method("SetTexture", static_cast<void (I::*)(const Name&, bool)>(&I::SetTexture))
        .Method("GetTexture", &O::GetTexture)
        .Method("GetTextureSize", &I::GetTextureSize)
        .Method("Draw", &O::Draw)
        .Method("Draw", &O::DrawAt)
        .Method("Draw", &O::DrawIn)
        .Method("DrawTransformed", &O::DrawTransformed)
        .Method("DrawTransformed", &O::DrawTransformedIn)
        .Method("SetRect", &I::SetRect)
        .Method("GetRect", &I::GetRect)
        .Method("SetSourceRect", &I::SetSourceRect)
        .Method("GetSourceRect", &I::GetSourceRect)
        .Method("SetTransformationMatrix", &I::SetTransformationMatrix)
        .Method("GetTransformationMatrix", &I::GetTransformationMatrix)
        .Method("SetScale", &I::SetScale)
        .Method("GetScale", &I::GetScale)
        .Method("SetColor", &I::SetColor)
        .Method("GetColor", &I::GetColor)
        .Method("SetFlags", &O::SetFlags)
        .Method("GetFlags", &O::GetFlags)
        .Method("IsAnimated", &I::IsAnimated)
        .Method("GetFrameCount", &I::GetFrameCount)
        .Method("PauseAnimation", &I::PauseAnimation)
        .Method("SetAnimationK", &I::SetAnimationK)
        .Method("GetAnimationK", &I::GetAnimationK)
        .Method("SetFrame", &I::SetFrame)
        .Method("SetTime", &I::SetTime)
        .Method("GetTime", &I::GetTime);
}

CCl<Color>& RegisterColor()
{
    // The four channels are read-write members. The operators take the CS tag on both sides for +,
    // -, * and ==, and one more multiplication form takes a float on the right.
    return MakeCCl<Color>("Color")
        .Constructor<>()
        .ExplicitConstructor<uint32_t>()
        .Constructor<int, int, int>()
        .Constructor<int, int, int, int>()
        .Constructor<const Color&>()
        .Member("Red", &Color::r)
        .Member("Green", &Color::g)
        .Member("Blue", &Color::b)
        .Member("Alpha", &Color::a)
        .Method("Clamp", &Color::Clamp)
        .Operator<OperatorAdd, CS, CS>()
        .Operator<OperatorSub, CS, CS>()
        .Operator<OperatorMul, CS, CS>()
        .Operator<OperatorMul, CS, float>()
        .Operator<OperatorEq, CS, CS>();
}

} // namespace

void DeclareDrawingClasses(NamespaceDeclaration* graphics)
{
    // UVRect and Resolution expose plain fields. CSurface offers only IsValid and its size, and
    // CFont's metrics are properties backed by FontOps getters.
    graphics->AddClass(RegisterImage())
        .AddClass(RegisterTexture())
        .AddClass(MakeCCl<UVRect>("UVRect")
                      .Member("u1", &UVRect::u1)
                      .Member("v1", &UVRect::v1)
                      .Member("u2", &UVRect::u2)
                      .Member("v2", &UVRect::v2))
        .AddClass(MakeCCl<CSurface>("CSurface")
                      .Method("IsValid", &CSurface::IsValid)
                      .Method("GetWidth", +[](const CSurface* s) { return static_cast<int>(s->GetWidth()); })
                      .Method("GetHeight", +[](const CSurface* s) { return static_cast<int>(s->GetHeight()); }))
        .AddClass(MakeCCl<Resolution>("Resolution")
                      .Member("Width", &Resolution::Width)
                      .Member("Height", &Resolution::Height)
                      .Member("Bpp32", &Resolution::Bpp32))
        .AddClass(RegisterRenderer())
        .AddClass(MakeCCl<CFont>("CFont")
                      .Method("GetStringWidth", &FontOps::GetStringWidth)
                      .Property("PixHeight", &FontOps::PixHeight)
                      .Property("SpaceWidth", &FontOps::SpaceWidth)
                      .Property("LineSpacing", &FontOps::LineSpacing)
                      .Property("Texture", &FontOps::Texture))
        .AddClass(RegisterColor());
}

void BindGraphicsModule(CLua& lua)
{
    // BeginBinding receives this Lua state before any declaration is made, and EndBinding closes
    // the binding only after the export below.
    CHost::BeginBinding(&lua);
    NamespaceDeclaration* ns = MakeNamespaceDeclaration("graphics");
    // The constants are stored as doubles, Lua's number type.
    ns->AddConstant(MakeConstant("BlendNormal", static_cast<double>(graphics::BlendNormal)))
        .AddConstant(MakeConstant("BlendAdditive", static_cast<double>(graphics::BlendAdditive)));
    DeclareMediaClasses(ns);
    DeclareDrawingClasses(ns);
    // CRenderer is both a class in this namespace and a nested namespace of the same name. The
    // nested one holds ResolutionsT and its iterators, reached as
    // zq.graphics.CRenderer.ResolutionsT.
    NamespaceDeclaration* renderer = MakeNamespaceDeclaration("CRenderer");
    DeclareResolutionList(renderer);
    ns->AddNamespace(renderer);

    // Wrapping graphics in a root named "zq" makes the whole tree reach scripts under zq.graphics.
    NamespaceDeclaration* root = MakeNamespaceDeclaration("zq");
    root->AddNamespace(ns);
    lua.ExportDeclarations(root);
    CHost::EndBinding();
}

} // namespace zq::lua
