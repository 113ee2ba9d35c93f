#pragma once

#include <cstdint>

// The vocabulary of the graphics layer. Numbers keep the meanings and values the engine's drawing
// code was written against, so its state tables and its "%s failed, result: %x" lines carry over
// unchanged.
namespace zq::platform::gfx {

// Result codes: negative values are failures, zero and positive ones success.
using Result = int32_t;

constexpr Result D3D_OK = 0;
constexpr Result S_FALSE = 1;
constexpr Result D3DERR_DRIVERINTERNALERROR = static_cast<Result>(0x88760827u);
constexpr Result D3DERR_OUTOFVIDEOMEMORY = static_cast<Result>(0x8876017Cu);
constexpr Result D3DERR_DEVICELOST = static_cast<Result>(0x88760868u);
constexpr Result D3DERR_DEVICENOTRESET = static_cast<Result>(0x88760869u);
constexpr Result D3DERR_NOTAVAILABLE = static_cast<Result>(0x8876086Au);
constexpr Result D3DERR_INVALIDCALL = static_cast<Result>(0x8876086Cu);
constexpr Result E_OUTOFMEMORY = static_cast<Result>(0x8007000Eu);
constexpr Result E_FAIL = static_cast<Result>(0x80004005u);

inline bool Failed(Result r)
{
    return r < 0;
}

// Pixel formats.
using Format = uint32_t;

constexpr Format D3DFMT_UNKNOWN = 0;
constexpr Format D3DFMT_A8R8G8B8 = 21;
constexpr Format D3DFMT_X8R8G8B8 = 22;
constexpr Format D3DFMT_R5G6B5 = 23;
constexpr Format D3DFMT_A1R5G5B5 = 25;
constexpr Format D3DFMT_A4R4G4B4 = 26;
constexpr Format D3DFMT_DXT1 = 0x31545844; // "DXT1" as a little-endian four-character code
constexpr Format D3DFMT_DXT3 = 0x33545844;
constexpr Format D3DFMT_DXT5 = 0x35545844;

// Texture creation.
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;

using Pool = uint32_t;
constexpr Pool D3DPOOL_DEFAULT = 0;
constexpr Pool D3DPOOL_MANAGED = 1;

// Lock flags.
constexpr uint32_t D3DLOCK_READONLY = 0x10;
constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
constexpr uint32_t D3DLOCK_DISCARD = 0x2000;

// Render states (the ones the drawing code sets; others are stored and have no effect).
constexpr uint32_t D3DRS_ZENABLE = 7;
constexpr uint32_t D3DRS_ZWRITEENABLE = 14;
constexpr uint32_t D3DRS_SRCBLEND = 19;
constexpr uint32_t D3DRS_DESTBLEND = 20;
constexpr uint32_t D3DRS_CULLMODE = 22;
constexpr uint32_t D3DRS_DITHERENABLE = 26;
constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRS_SPECULARENABLE = 29;
constexpr uint32_t D3DRS_TEXTUREFACTOR = 60;
constexpr uint32_t D3DRS_CLIPPING = 136;
constexpr uint32_t D3DRS_LIGHTING = 137;
constexpr uint32_t D3DRS_BLENDOP = 171;
constexpr uint32_t kRenderStateCount = 256;

constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTALPHA = 7;
constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;

constexpr uint32_t D3DBLENDOP_ADD = 1;
constexpr uint32_t D3DBLENDOP_SUBTRACT = 2;
constexpr uint32_t D3DBLENDOP_REVSUBTRACT = 3;
constexpr uint32_t D3DBLENDOP_MIN = 4;
constexpr uint32_t D3DBLENDOP_MAX = 5;

constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DCULL_CW = 2;
constexpr uint32_t D3DCULL_CCW = 3;

// Texture-stage states.
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_TEXCOORDINDEX = 11;
constexpr uint32_t kTextureStageStateCount = 33;

constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTOP_MODULATE2X = 5;
constexpr uint32_t D3DTOP_MODULATE4X = 6;
constexpr uint32_t D3DTOP_ADD = 7;
constexpr uint32_t D3DTOP_ADDSIGNED = 8;
constexpr uint32_t D3DTOP_SUBTRACT = 10;

constexpr uint32_t D3DTA_SELECTMASK = 0x0F;
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;
constexpr uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x20;

// Sampler states.
constexpr uint32_t D3DSAMP_ADDRESSU = 1;
constexpr uint32_t D3DSAMP_ADDRESSV = 2;
constexpr uint32_t D3DSAMP_MAGFILTER = 5;
constexpr uint32_t D3DSAMP_MINFILTER = 6;
constexpr uint32_t D3DSAMP_MIPFILTER = 7;
constexpr uint32_t kSamplerStateCount = 14;

constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTADDRESS_MIRROR = 2;
constexpr uint32_t D3DTADDRESS_CLAMP = 3;
constexpr uint32_t D3DTADDRESS_BORDER = 4;

constexpr uint32_t D3DTEXF_NONE = 0;
constexpr uint32_t D3DTEXF_POINT = 1;
constexpr uint32_t D3DTEXF_LINEAR = 2;

// The largest texture side any backend offers (a backend whose context allows less offers less).
constexpr uint32_t kMaxTextureSize = 8192;

// Texture stages and samplers the device manages.
constexpr uint32_t kMaxStages = 2;
constexpr uint32_t kPixelShaderConstants = 32;

// Primitive types.
constexpr uint32_t D3DPT_POINTLIST = 1;
constexpr uint32_t D3DPT_LINELIST = 2;
constexpr uint32_t D3DPT_LINESTRIP = 3;
constexpr uint32_t D3DPT_TRIANGLELIST = 4;
constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;
constexpr uint32_t D3DPT_TRIANGLEFAN = 6;

// The one vertex format: pretransformed position, diffuse and specular colours, one texture pair.
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t kVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// x, y in render-target pixels (pixel centres on whole numbers), z 0, rhw 1, colours 0xAARRGGBB.
struct PretransformedVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t diffuse = 0xFFFFFFFF;
    uint32_t specular = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(PretransformedVertex) == 32, "the vertex is 32 bytes");

// Clear flags.
constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

// Queries.
constexpr uint32_t D3DQUERYTYPE_EVENT = 8;
constexpr uint32_t D3DISSUE_END = 0x1;
constexpr uint32_t D3DGETDATA_FLUSH = 0x1;

// Presentation.
constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 1;
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

struct LockedRect
{
    int32_t pitch = 0; // bytes from one row (or row of 4x4 blocks) to the next
    void* bits = nullptr;
};

struct SurfaceDesc
{
    Format format = D3DFMT_UNKNOWN;
    uint32_t usage = 0;
    Pool pool = D3DPOOL_DEFAULT;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct DisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = D3DFMT_UNKNOWN;
};

// The swap effect is always discard and there is never a depth buffer.
struct PresentParameters
{
    uint32_t backBufferWidth = 0; // 0 with windowed: the window's drawable size
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = D3DFMT_X8R8G8B8;
    uint32_t backBufferCount = 1;
    bool windowed = true;
    uint32_t presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
};

struct Caps
{
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxTextureBlendStages = 0;
    uint32_t maxSimultaneousTextures = 0;
    uint32_t numSimultaneousRTs = 0;
};

// Corners in render-target pixels, right and bottom exclusive.
struct ClearRect
{
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

struct Viewport
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// The operations a test can make fail on purpose (CGfxDevice::InjectFailure).
enum class GfxCall
{
    CreateTexture,
    LockRect,
    UnlockRect,
    BeginScene,
    EndScene,
    Present,
    Clear,
    Reset,
    GetDeviceCaps,
    CreateQuery,
    GetData,
    DrawPrimitiveUP,
    CreatePixelShader,
    Count
};

enum class Backend
{
    OpenGL,
    Recording
};

} // namespace zq::platform::gfx
