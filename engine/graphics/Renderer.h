#pragma once

#include "engine/graphics/BlendModes.h"
#include "engine/graphics/Color.h"
#include "engine/graphics/RenderDevice.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Resolution.h"
#include "engine/graphics/UVRect.h"
#include "engine/graphics/Vertex.h"
#include "engine/misc/FloatMatrix.h"
#include "engine/misc/Poly.h"
#include "engine/misc/Rect.h"
#include "engine/misc/Vector.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace zq::graphics {

class CFont;
class CPixelShader;
class CSurface;
class CTextRender;
class CTexture;

// The application's 2-D renderer. Everything above it draws in design units (the source
// resolution); the aspect transform maps them into the window with a uniform scale and centring
// offsets, the letterbox. It owns the render state stacks (transform, colour, blend mode, clip
// region, pixel shader) and the device layer that batches what it draws. Main thread only.
//
// Drawing is const, as the drawers hold the renderer: what a draw changes is the batch of the owned
// device layer and a working array of vertices, never the state the caller sees.
class CRenderer {
public:
    // Flags of the text layout that RenderString's anchors choose.
    enum TextAnchorFlags : uint32_t {
        TextCenter = 0x0040,
        TextRight = 0x0080,
        TextMiddle = 0x0200,
        TextBottom = 0x0400,
    };

    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Window, mode and frame.

    // True at once when all four equal the stored values; else stores them and runs InitGraphics.
    bool InitWindow(bool fullscreen, bool bits32, uint32_t width, uint32_t height);
    // (Re)creates or resets the device for the main window at its client size and recomputes the
    // aspect transform. False when the device could not be made or reset; the next BeginScene
    // tries again.
    bool InitGraphics();
    // Reads the main window's client size through the application's platform object.
    void UpdateWindowInfo();

    void SetSourceResolution(int width, int height);
    misc::Vector<int> GetSourceResolution() const { return misc::Vector<int>(m_SourceWidth, m_SourceHeight); }
    void SetKeepAspect(bool keep);
    bool GetKeepAspect() const { return m_KeepAspect; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsFullscreen() const { return m_IsFullscreen; }
    bool Is32BPP() const { return m_Is32Bit; }

    // The letterboxed picture in window pixels.
    misc::Rect<float> GetActiveRect() const;
    // Window pixels per design unit.
    misc::Vector<float> GetScale() const { return m_AspectK; }
    // Where the design picture starts in the window, in pixels.
    misc::Vector<float> GetAspectOffset() const { return m_AspectOffset; }

    const std::vector<Resolution>& GetAvailableResolutions() const { return m_Resolutions; }
    // The same modes into the caller's list, replacing what it held (scripts pass their own list).
    void GetAvailableResolutions(std::list<Resolution>& list) const { list.assign(m_Resolutions.begin(), m_Resolutions.end()); }
    // Refills the list from the display's modes; called once by the application's initialisation.
    bool EnumerateResolutions();
    // Tests and tools set the list the display would report.
    void SetAvailableResolutions(const std::vector<Resolution>& resolutions) { m_Resolutions = resolutions; }

    CRenderDevice* GetDevice() const { return m_Device.get(); }
    // The stacks the text layout and the particles read and pass their vertices through.
    CRenderState* GetRenderState() const { return m_State.get(); }
    // When set, drawing ignores the clip region. Nothing sets it; the particles and the text read it.
    bool GetNoClip() const { return m_NoClip; }
    // The text layout the renderer draws text with; widgets measure and hit-test their text with it.
    CTextRender& GetTextRender() const { return *m_TextRender; }

    // False skips the frame: the device is lost, or none could be made now. The render state
    // starts every frame afresh.
    bool BeginScene();
    // Draws what is pending and presents. Always true.
    bool EndScene();
    // forReset: only what a reset invalidates (render targets, the back-buffer reference);
    // otherwise every texture and the device itself.
    void ReleaseDeviceResources(bool forReset);
    // Draws the pending batch now.
    void Flush() const;
    void Clear(const Color& color) const;
    // Null: the back buffer again; a render-target surface: its texture; any other: no change.
    void SetRenderTarget(CSurface* surface) const;

    // State: the tops of the render state stacks.

    void SetBlendMode(BlendModes mode);
    BlendModes GetBlendMode() const;
    // current = m x current: m acts first, then the transforms applied before. Returns the result.
    const misc::FloatMatrix& ApplyMatrix(const misc::FloatMatrix& m);
    const misc::FloatMatrix& GetMatrix() const;
    // Every drawing colour is multiplied by the current colour.
    void SetColor(const Color& color);
    const Color& GetColor() const;
    // Narrows the clip region to the quadrilateral until the state is restored.
    void SetClipPoly(const misc::Poly<4>& poly);
    // Replaces the top shader; null draws with the fixed-function stages. The shader must outlive
    // its place on the stack.
    void SetPixelShader(CPixelShader* shader);
    // Matrix, colour, blend mode, clip region and shader together.
    void PushState();
    void PopState();
    void PushMatrix();
    void PopMatrix();
    void PushBlendMode();
    void PopBlendMode();
    void PushColor();
    void PopColor();

    // Drawing, in design units. Colours are multiplied by the current colour; a colour or a current
    // colour with alpha 0 draws nothing, as does a null texture or one without a surface. Frames at
    // or past a texture's frame count draw its first frame; source rectangles are in texture
    // pixels.

    void RenderLine(const misc::Vector<float>& from, const misc::Vector<float>& to, const Color& color) const;
    // The outline, as four lines.
    void RenderRect(const misc::Rect<float>& rect, const Color& color);
    // Triangles (p0, p1, p2) and (p0, p2, p3), untextured.
    void RenderFilledPoly4(const misc::Poly<4>& poly, const Color& color) const;

    // The frame at the texture's size with its top-left corner at (x, y).
    void RenderTexture(const CTexture* texture, float x, float y, uint32_t frame, const Color& color) const;
    void RenderTexture(const CTexture* texture, const misc::Rect<float>& dest, uint32_t frame,
                       const Color& color) const;
    void RenderTexture(const CTexture* texture, const misc::Poly<4>& dest, uint32_t frame, const Color& color) const;
    // The source pixels at their size.
    void RenderTexture(const CTexture* texture, float x, float y, const misc::Rect<short>& src,
                       const Color& color) const;
    // A source without width or height stands for the first frame.
    void RenderTexture(const CTexture* texture, const misc::Rect<float>& dest, const misc::Rect<short>& src,
                       const Color& color) const;
    void RenderTexture(const CTexture* texture, const misc::Rect<float>& dest, const UVRect& uv,
                       const Color& color) const;
    // Four triangles meeting at the quadrilateral's centre, so a distorted quadrilateral shows the
    // picture without a fold along one diagonal; a parallelogram, which has no fold, two.
    void RenderTexture(const CTexture* texture, const misc::Poly<4>& dest, const UVRect& uv,
                       const Color& color) const;
    void RenderTexture(const CTexture* texture, const misc::Poly<4>& dest, const misc::Rect<short>& src,
                       const Color& color) const;

    // Nine-slice boxes: corners one third of the source keep their size, edges and centre are tiled.
    void RenderTextureBox(const CTexture* texture, const misc::Rect<float>& dest, uint32_t frame,
                          const Color& color) const;
    void RenderTextureBox(const CTexture* texture, const misc::Rect<float>& dest, const misc::Rect<short>& src,
                          const Color& color) const;
    void RenderTextureBox(const CTexture* texture, const misc::Rect<float>& dest, const UVRect& uv,
                          const Color& color) const;

    void RenderTriangle(const CTexture* texture, const misc::Vector<float>& p0, const misc::Vector<float>& p1,
                        const misc::Vector<float>& p2, const misc::Vector<float>& uv0, const misc::Vector<float>& uv1,
                        const misc::Vector<float>& uv2, const Color& color) const;
    // Vertices coloured by the caller (no current colour applied), transformed and clipped like every
    // draw and drawn as a triangle list with the device texture on stage 0 (none for null).
    void RenderTriangleList(const Vertex* vertices, uint32_t count, CRenderDevice::DeviceTexture* texture) const;

    // Text, laid out by the text layout (flags, colours, selection) in the box. False for a null
    // text or contradicting flags (logged). A count of 0 draws the whole text.
    bool RenderText(const CFont& font, const std::wstring& text, misc::Rect<int>& box, uint32_t flags,
                    uint32_t count, const Color& color, const Color& background, const Color& selectedColor,
                    const Color& selection, int32_t selectionStart, int32_t selectionEnd) const;
    bool RenderText(const CFont& font, const wchar_t* text, misc::Rect<int>& box, uint32_t flags, uint32_t count,
                    const Color& color, const Color& background, const Color& selectedColor,
                    const Color& selection, int32_t selectionStart, int32_t selectionEnd) const;
    // One line of text at an anchor point (GetStringBox) in the first colour on a line background of
    // the second (none when it is 0). A null font or an empty text draws nothing.
    void RenderString(const CFont* font, const std::wstring& text, float x, float y, int32_t hAnchor,
                      int32_t vAnchor, float unused, const Color& first, const Color& second) const;
    void RenderString(const CFont* font, const wchar_t* text, float x, float y, int32_t hAnchor, int32_t vAnchor,
                      float unused, const Color& first, const Color& second) const;
    // RenderString's placement: the 1000 x 1000 layout box around the anchor point and the
    // alignment flags it takes. Anchor 0 centres on the point, 1 ends at it, anything else starts
    // at it.
    static misc::Rect<int> GetStringBox(float x, float y, int32_t hAnchor, int32_t vAnchor, uint32_t& flags);

private:
    // Enough for a textured quadrilateral (12 vertices) clipped by the largest clip region.
    static constexpr uint32_t kWorkVertices = CRenderState::kMaxClippedVertices;

    void UpdateAspect();

    // The packed colour of a draw; false when the draw shows nothing.
    bool DrawColor(const Color& color, bool textured, uint32_t& packed) const;
    // Transforms and clips the first `count` working vertices and hands what is left to the device
    // layer with the current shader and blend mode and the surface's texture (none for null).
    void Submit(uint32_t type, uint32_t count, CSurface* surface) const;
    // Hands `count` transformed and clipped working vertices to the device layer.
    void Draw(uint32_t type, uint32_t count, CRenderDevice::DeviceTexture* texture) const;
    void DrawRect(CSurface* surface, const misc::Rect<float>& dest, const UVRect& uv, uint32_t color) const;
    void DrawPoly(CSurface* surface, const misc::Poly<4>& dest, const UVRect& uv, uint32_t color) const;

    bool m_KeepAspect = true;
    bool m_IsFullscreen = false;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Is32Bit = false;
    std::vector<Resolution> m_Resolutions;
    std::unique_ptr<CRenderState> m_State;
    std::unique_ptr<CRenderDevice> m_Device;
    bool m_NeedsReinit = false;
    bool m_NoClip = false;
    int m_SourceWidth = 0;
    int m_SourceHeight = 0;
    misc::Vector<float> m_AspectK{1.0f, 1.0f};
    misc::Vector<float> m_AspectOffset{0.0f, 0.0f};

    // The vertices of the draw in progress.
    std::unique_ptr<Vertex[]> m_Work;
    std::unique_ptr<CTextRender> m_TextRender;
};

} // namespace zq::graphics
