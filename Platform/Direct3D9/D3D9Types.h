/*
 * Names the numbers and plain records that the device interface passes around, without any
 * behaviour beyond three small helpers. Result codes are signed, so one sign test tells failure
 * from success. The enumerations that carry a tag or stand alone have a fixed unsigned base, which
 * lets their values pass straight into the uint32_t parameters of the device calls. The
 * kD3D...Count constants size the state tables of a device and serve as the upper bounds of its
 * range checks, so a state number has to stay below its count. Records start out zeroed except
 * where a default is written beside the member.
 */
#pragma once
// The Direct3D 9 values and records the engine's Direct3D 9 back end names: result
// codes, formats, pools, usages, lock flags, render states, the caps and the
// presentation parameters. Written from what the back end calls; fields nothing
// reads are left out.

#include <cstdint>

// Signed on purpose: a code with the top bit set, such as 0x8876086C, turns negative in the cast,
// and D3DSucceeded depends on that.
typedef int32_t HRESULT;
typedef uint32_t D3DFORMAT;
typedef uint32_t D3DCOLOR;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = (HRESULT)0x88760818u;
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = (HRESULT)0x88760827u;
constexpr HRESULT D3DERR_NOTFOUND = (HRESULT)0x88760866u;
constexpr HRESULT D3DERR_MOREDATA = (HRESULT)0x88760867u;
constexpr HRESULT D3DERR_DEVICELOST = (HRESULT)0x88760868u;
constexpr HRESULT D3DERR_DEVICENOTRESET = (HRESULT)0x88760869u;
constexpr HRESULT D3DERR_NOTAVAILABLE = (HRESULT)0x8876086Au;
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = (HRESULT)0x8876017Cu;
constexpr HRESULT D3DERR_INVALIDDEVICE = (HRESULT)0x8876086Bu;
constexpr HRESULT D3DERR_INVALIDCALL = (HRESULT)0x8876086Cu;
constexpr HRESULT D3DERR_WASSTILLDRAWING = (HRESULT)0x8876021Cu;
constexpr HRESULT E_FAIL = (HRESULT)0x80004005u;
constexpr HRESULT E_INVALIDARG = (HRESULT)0x80070057u;
constexpr HRESULT E_OUTOFMEMORY = (HRESULT)0x8007000Eu;
// Any code of zero or more counts as success, so S_FALSE (1) passes here although it differs from
// D3D_OK. Code that must tell the two apart has to compare with D3D_OK itself.
inline bool D3DSucceeded(HRESULT hr) { return hr >= 0; }

constexpr uint32_t D3D_SDK_VERSION = 32;

// Packs four characters with the first in the lowest byte: 'D', 'X', 'T', '1' are 0x44, 0x58,
// 0x54, 0x31 and give 0x31545844. The step through uint8_t keeps a character of 0x80 or more from
// spreading its sign over the higher bytes.
constexpr uint32_t D3DMakeFourCC(char a, char b, char c, char d)
{
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24);
}

// Small numbers and four-character codes share one value space, and the explicit 32-bit base is
// what leaves room for the codes. A format is therefore compared for equality and is not usable as
// a table index.
enum : D3DFORMAT
{
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20, D3DFMT_A8R8G8B8 = 21, D3DFMT_X8R8G8B8 = 22, D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24, D3DFMT_A1R5G5B5 = 25, D3DFMT_A4R4G4B4 = 26, D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28, D3DFMT_A8R3G3B2 = 29, D3DFMT_X4R4G4B4 = 30, D3DFMT_A2B10G10R10 = 31,
  D3DFMT_A8B8G8R8 = 32, D3DFMT_A2R10G10B10 = 35, D3DFMT_L8 = 50, D3DFMT_A8L8 = 51,
  D3DFMT_D16_LOCKABLE = 70, D3DFMT_D32 = 71, D3DFMT_D15S1 = 73, D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77, D3DFMT_D24X4S4 = 79, D3DFMT_D16 = 80, D3DFMT_L16 = 81,
  D3DFMT_INDEX16 = 101, D3DFMT_INDEX32 = 102,
  D3DFMT_R16F = 111, D3DFMT_A16B16G16R16F = 113, D3DFMT_R32F = 114, D3DFMT_A32B32G32R32F = 116,
  D3DFMT_DXT1 = D3DMakeFourCC('D', 'X', 'T', '1'),
  D3DFMT_DXT3 = D3DMakeFourCC('D', 'X', 'T', '3'),
  D3DFMT_DXT5 = D3DMakeFourCC('D', 'X', 'T', '5'),
  D3DFMT_NULL = D3DMakeFourCC('N', 'U', 'L', 'L'),
  D3DFMT_RESZ = D3DMakeFourCC('R', 'E', 'S', 'Z'),
  D3DFMT_DF16 = D3DMakeFourCC('D', 'F', '1', '6'),
  D3DFMT_DF24 = D3DMakeFourCC('D', 'F', '2', '4'),
  D3DFMT_INTZ = D3DMakeFourCC('I', 'N', 'T', 'Z'),
  D3DFMT_RAWZ = D3DMakeFourCC('R', 'A', 'W', 'Z'),
};

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };
enum D3DRESOURCETYPE : uint32_t { D3DRTYPE_SURFACE = 1, D3DRTYPE_VOLUME = 2, D3DRTYPE_TEXTURE = 3, D3DRTYPE_VOLUMETEXTURE = 4, D3DRTYPE_CUBETEXTURE = 5, D3DRTYPE_VERTEXBUFFER = 6, D3DRTYPE_INDEXBUFFER = 7 };
enum D3DPRIMITIVETYPE : uint32_t { D3DPT_POINTLIST = 1, D3DPT_LINELIST = 2, D3DPT_LINESTRIP = 3, D3DPT_TRIANGLELIST = 4, D3DPT_TRIANGLESTRIP = 5, D3DPT_TRIANGLEFAN = 6 };
enum D3DQUERYTYPE : uint32_t { D3DQUERYTYPE_EVENT = 8, D3DQUERYTYPE_TIMESTAMP = 10, D3DQUERYTYPE_TIMESTAMPFREQ = 12 };
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0, D3DMULTISAMPLE_NONMASKABLE = 1 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1 };

enum : uint32_t
{
  D3DUSAGE_RENDERTARGET = 0x1, D3DUSAGE_DEPTHSTENCIL = 0x2, D3DUSAGE_WRITEONLY = 0x8,
  D3DUSAGE_DYNAMIC = 0x200, D3DUSAGE_AUTOGENMIPMAP = 0x400,
  D3DUSAGE_QUERY_SRGBREAD = 0x10000, D3DUSAGE_QUERY_SRGBWRITE = 0x40000,
  D3DUSAGE_QUERY_VERTEXTEXTURE = 0x100000,
};
// Single bits that may be combined, so they are tested with a mask. Buffer::Lock tests DISCARD and
// NOOVERWRITE together in this way.
enum : uint32_t { D3DLOCK_READONLY = 0x10, D3DLOCK_DISCARD = 0x2000, D3DLOCK_NOOVERWRITE = 0x1000 };
enum : uint32_t { D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2, D3DCLEAR_STENCIL = 4 };
enum : uint32_t
{
  D3DCREATE_FPU_PRESERVE = 0x2, D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
  D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40, D3DCREATE_MIXED_VERTEXPROCESSING = 0x80,
};
enum : uint32_t { D3DPRESENT_INTERVAL_DEFAULT = 0, D3DPRESENT_INTERVAL_ONE = 1, D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u };
enum : uint32_t { D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000 };

// Render states by their numbers.
enum D3DRENDERSTATETYPE : uint32_t
{
  D3DRS_ZENABLE = 7, D3DRS_FILLMODE = 8, D3DRS_ZWRITEENABLE = 14, D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19, D3DRS_DESTBLEND = 20, D3DRS_CULLMODE = 22, D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24, D3DRS_ALPHAFUNC = 25, D3DRS_ALPHABLENDENABLE = 27, D3DRS_FOGENABLE = 28,
  D3DRS_FOGCOLOR = 34, D3DRS_FOGTABLEMODE = 35, D3DRS_FOGSTART = 36, D3DRS_FOGEND = 37,
  D3DRS_FOGDENSITY = 38, D3DRS_POINTSIZE = 154, D3DRS_RANGEFOGENABLE = 48, D3DRS_FOGVERTEXMODE = 140, D3DRS_STENCILENABLE = 52, D3DRS_STENCILFAIL = 53, D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55, D3DRS_STENCILFUNC = 56, D3DRS_STENCILREF = 57, D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59, D3DRS_TEXTUREFACTOR = 60, D3DRS_CLIPPING = 136, D3DRS_LIGHTING = 137,
  D3DRS_LOCALVIEWER = 142, D3DRS_SPECULARENABLE = 29, D3DRS_AMBIENT = 139, D3DRS_COLORVERTEX = 141,
  D3DRS_NORMALIZENORMALS = 143, D3DRS_DIFFUSEMATERIALSOURCE = 145, D3DRS_SPECULARMATERIALSOURCE = 146,
  D3DRS_AMBIENTMATERIALSOURCE = 147, D3DRS_EMISSIVEMATERIALSOURCE = 148,
  D3DRS_COLORWRITEENABLE = 168, D3DRS_BLENDOP = 171, D3DRS_SCISSORTESTENABLE = 174,
  D3DRS_SLOPESCALEDEPTHBIAS = 175, D3DRS_TWOSIDEDSTENCILMODE = 185, D3DRS_CCW_STENCILFAIL = 186,
  D3DRS_CCW_STENCILZFAIL = 187, D3DRS_CCW_STENCILPASS = 188, D3DRS_CCW_STENCILFUNC = 189,
  D3DRS_SRGBWRITEENABLE = 194, D3DRS_DEPTHBIAS = 195, D3DRS_SEPARATEALPHABLENDENABLE = 206,
  D3DRS_SRCBLENDALPHA = 207, D3DRS_DESTBLENDALPHA = 208, D3DRS_BLENDOPALPHA = 209,
};
// One more than the highest state named above (D3DRS_BLENDOPALPHA, 209), because the state number
// itself is the index into the table. A state with a larger number needs this raised first, or
// SetRenderState refuses it.
constexpr uint32_t kD3DRenderStateCount = 210;
enum D3DTRANSFORMSTATETYPE : uint32_t { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_TEXTURE0 = 16, D3DTS_WORLD = 256 };
enum : uint32_t { D3DPRASTERCAPS_SCISSORTEST = 0x1000000, D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS = 0x2000000, D3DPRASTERCAPS_DEPTHBIAS = 0x4000000 };
enum : uint32_t { D3DISSUE_END = 1, D3DGETDATA_FLUSH = 1 };
constexpr HRESULT S_FALSE = 1;
enum : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum : uint32_t { D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4, D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8 };

enum D3DSAMPLERSTATETYPE : uint32_t
{
  D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV = 2, D3DSAMP_ADDRESSW = 3, D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6, D3DSAMP_MIPFILTER = 7, D3DSAMP_MIPMAPLODBIAS = 8, D3DSAMP_MAXANISOTROPY = 10,
  D3DSAMP_SRGBTEXTURE = 11,
};
// Sampler states are indexed by their own number too, so entry 0 exists in each row but no state
// uses it; SetSamplerState refuses state 0.
constexpr uint32_t kD3DSamplerStateCount = 14;
// Pixel samplers 0-15, then the vertex samplers, numbered from 257.
constexpr uint32_t D3DDMAPSAMPLER = 256;
// Vertex samplers are numbered 257 to 260, far from the pixel samplers 0 to 15. The device folds
// both ranges into one table of 20 slots: sampler 257 lands in slot 16 and sampler 260 in slot 19.
constexpr uint32_t D3DVERTEXTEXTURESAMPLER0 = 257;
constexpr uint32_t kD3DPixelSamplerCount = 16;
constexpr uint32_t kD3DVertexSamplerCount = 4;

enum D3DTEXTURESTAGESTATETYPE : uint32_t
{
  D3DTSS_COLOROP = 1, D3DTSS_COLORARG1 = 2, D3DTSS_COLORARG2 = 3, D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5, D3DTSS_ALPHAARG2 = 6, D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24, D3DTSS_COLORARG0 = 26, D3DTSS_ALPHAARG0 = 27,
};
// Larger than the highest stage state named above (27) needs, which leaves room for numbers
// without a name here; the device's defaults write entry 28, for example.
constexpr uint32_t kD3DTextureStageStateCount = 33;
constexpr uint32_t kD3DTextureStageCount = 8;

struct D3DDISPLAYMODE
{
  uint32_t Width = 0, Height = 0, RefreshRate = 0;
  D3DFORMAT Format = 0;
};

// Given when a device is made and again at Reset, which refuses a width or height of zero.
// Windowed and EnableAutoDepthStencil are integers used as truth values, where anything but zero
// means yes.
struct D3DPRESENT_PARAMETERS
{
  uint32_t BackBufferWidth = 0, BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = 0;
  uint32_t BackBufferCount = 0;
  uint32_t MultiSampleType = 0, MultiSampleQuality = 0;
  uint32_t SwapEffect = 0;
  void* hDeviceWindow = nullptr;
  int32_t Windowed = 0;
  int32_t EnableAutoDepthStencil = 0;
  D3DFORMAT AutoDepthStencilFormat = 0;
  uint32_t Flags = 0;
  uint32_t FullScreen_RefreshRateInHz = 0;
  uint32_t PresentationInterval = 0;
};

struct D3DADAPTER_IDENTIFIER9
{
  char Driver[512] = {};
  char Description[512] = {};
  char DeviceName[32] = {};
  uint64_t DriverVersion = 0;   // product.version in the high half, subversion.build in the low
  uint32_t VendorId = 0, DeviceId = 0, SubSysId = 0, Revision = 0;
};

struct D3DCAPS9
{
  uint32_t DeviceType = 0, AdapterOrdinal = 0;
  uint32_t Caps = 0, Caps2 = 0, Caps3 = 0, PresentationIntervals = 0;
  uint32_t DevCaps = 0, PrimitiveMiscCaps = 0, RasterCaps = 0, ZCmpCaps = 0;
  uint32_t SrcBlendCaps = 0, DestBlendCaps = 0, AlphaCmpCaps = 0;
  uint32_t TextureCaps = 0, TextureFilterCaps = 0, TextureAddressCaps = 0;
  uint32_t MaxTextureWidth = 0, MaxTextureHeight = 0, MaxAnisotropy = 0;
  uint32_t StencilCaps = 0, TextureOpCaps = 0;
  uint32_t MaxTextureBlendStages = 0, MaxSimultaneousTextures = 0;
  uint32_t VertexProcessingCaps = 0, MaxActiveLights = 0;
  uint32_t MaxPrimitiveCount = 0, MaxVertexIndex = 0, MaxStreams = 0;
  uint32_t VertexShaderVersion = 0, MaxVertexShaderConst = 0;
  uint32_t PixelShaderVersion = 0;
  uint32_t NumSimultaneousRTs = 0;
};

// Rows lie Pitch bytes apart, which can differ from the width times the texel size, so a reader
// steps by Pitch. With a block-compressed format one step covers a row of 4 x 4 blocks, that is,
// four rows of texels.
struct D3DLOCKED_RECT
{
  int32_t Pitch = 0;
  void* pBits = nullptr;
};

// The right and bottom edges are exclusive: {0, 0, 4, 2} covers 4 x 2 pixels. A rectangle with x1
// equal to x2 is empty, and LockRect and StretchRect refuse it.
struct D3DRECT { int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; };

// A volume texture level's locked box: rows and slices apart by their pitches.
struct D3DLOCKED_BOX
{
  int32_t RowPitch = 0, SlicePitch = 0;
  void* pBits = nullptr;
};
// Right, Bottom and Back are exclusive like the edges of D3DRECT, and being unsigned the box needs
// no test for negative corners.
struct D3DBOX { uint32_t Left = 0, Top = 0, Right = 0, Bottom = 0, Front = 0, Back = 0; };
enum D3DCUBEMAP_FACES : uint32_t
{
  D3DCUBEMAP_FACE_POSITIVE_X = 0, D3DCUBEMAP_FACE_NEGATIVE_X = 1, D3DCUBEMAP_FACE_POSITIVE_Y = 2,
  D3DCUBEMAP_FACE_NEGATIVE_Y = 3, D3DCUBEMAP_FACE_POSITIVE_Z = 4, D3DCUBEMAP_FACE_NEGATIVE_Z = 5
};

struct D3DSURFACE_DESC
{
  D3DFORMAT Format = 0;
  uint32_t Type = 0, Usage = 0, Pool = 0;
  uint32_t MultiSampleType = 0, MultiSampleQuality = 0;
  uint32_t Width = 0, Height = 0;
};

// The device fills this by position in braces, as {0, 0, width, height, 0, 1}, so a change in the
// order of the members would silently change those places.
struct D3DVIEWPORT9 { uint32_t X = 0, Y = 0, Width = 0, Height = 0; float MinZ = 0, MaxZ = 1; };

// One element of a vertex declaration; the list ends with stream 0xFF.
struct D3DVERTEXELEMENT9
{
  uint16_t Stream = 0, Offset = 0;
  uint8_t Type = 0, Method = 0, Usage = 0, UsageIndex = 0;
};
// Marks the end of an element list that carries no length. CreateVertexDeclaration walks the list
// until it meets this stream number, so a list without it is read beyond its last element.
constexpr uint16_t kD3DDeclEndStream = 0xFF;
enum : uint8_t { D3DDECLTYPE_FLOAT1 = 0, D3DDECLTYPE_FLOAT2 = 1, D3DDECLTYPE_FLOAT3 = 2, D3DDECLTYPE_FLOAT4 = 3, D3DDECLTYPE_D3DCOLOR = 4 };

// Fixed-function vertex processing: lights, material, texture coordinate sources.
struct D3DCOLORVALUE { float r = 0, g = 0, b = 0, a = 0; };
struct D3DVECTOR { float x = 0, y = 0, z = 0; };
enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };
// The default type is a valid one, so a light that is enabled before it was ever set is a
// directional light with black colours rather than a record of unknown type.
struct D3DLIGHT9
{
  uint32_t Type = D3DLIGHT_DIRECTIONAL;
  D3DCOLORVALUE Diffuse, Specular, Ambient;
  D3DVECTOR Position, Direction;
  float Range = 0, Falloff = 0, Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0, Theta = 0, Phi = 0;
};
struct D3DMATERIAL9
{
  D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
  float Power = 0;
};
enum : uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
// These values start above the low 16 bits, so a generated source can share the TEXCOORDINDEX
// value with the number of a coordinate set.
enum : uint32_t
{
  D3DTSS_TCI_CAMERASPACENORMAL = 0x10000, D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000,
  D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000, D3DTSS_TCI_SPHEREMAP = 0x40000,
};
enum : uint32_t { D3DTTFF_DISABLE = 0, D3DTTFF_COUNT2 = 2, D3DTTFF_COUNT3 = 3, D3DTTFF_COUNT4 = 4, D3DTTFF_PROJECTED = 256 };
constexpr uint32_t kD3DMaxLights = 8;
