/*
 * Gives the constants and plain records that pass between a Direct3D 11 back end and the library
 * behind the interfaces. A caller fills a description, whose members start from the defaults set
 * here, and hands its address to a Create method; other records, such as the mapped subresource
 * and the adapter description, are filled by the library. The enumerations are unscoped with a
 * fixed 32-bit type, so their values go straight into the uint32_t fields and combine as flags
 * where they are single bits.
 */
#pragma once
// The Direct3D 11 and DXGI values and records the engine's Direct3D 11 back end
// names: feature levels, formats, usages, bind and access flags, map types, state
// descriptions, the swap chain and adapter records. Written from what the back end
// calls; fields nothing reads are left out. The result codes are Direct3D 9's.

#include <cstddef>
#include <cstdint>
#include "Platform/Direct3D9/D3D9Types.h"

// The values grow with capability, so levels can be compared as numbers: 9_3 (0x9300) is below
// 10_0 (0xA000).
enum : uint32_t
{
  D3D_FEATURE_LEVEL_9_1 = 0x9100, D3D_FEATURE_LEVEL_9_2 = 0x9200, D3D_FEATURE_LEVEL_9_3 = 0x9300,
  D3D_FEATURE_LEVEL_10_0 = 0xA000, D3D_FEATURE_LEVEL_10_1 = 0xA100, D3D_FEATURE_LEVEL_11_0 = 0xB000,
};
enum : uint32_t { D3D_DRIVER_TYPE_UNKNOWN = 0, D3D_DRIVER_TYPE_HARDWARE = 1, D3D_DRIVER_TYPE_REFERENCE = 2 };
constexpr HRESULT S_OK = 0;
constexpr uint32_t D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1;
constexpr uint32_t D3D11_SDK_VERSION = 7;

typedef uint32_t DXGI_FORMAT;
// A format added here also needs its size in FormatBytes of the reference device, which otherwise
// takes it as 0 bytes and refuses textures and layout elements that use it.
enum : DXGI_FORMAT
{
  DXGI_FORMAT_UNKNOWN = 0, DXGI_FORMAT_R32G32B32A32_FLOAT = 2, DXGI_FORMAT_R32G32B32_FLOAT = 6,
  DXGI_FORMAT_R32G32_FLOAT = 16, DXGI_FORMAT_R8G8B8A8_UNORM = 28, DXGI_FORMAT_D24_UNORM_S8_UINT = 45,
  DXGI_FORMAT_R16_UINT = 57,
};

enum : uint32_t { D3D11_USAGE_DEFAULT = 0, D3D11_USAGE_IMMUTABLE = 1, D3D11_USAGE_DYNAMIC = 2, D3D11_USAGE_STAGING = 3 };
enum : uint32_t
{
  D3D11_BIND_VERTEX_BUFFER = 0x1, D3D11_BIND_INDEX_BUFFER = 0x2, D3D11_BIND_CONSTANT_BUFFER = 0x4,
  D3D11_BIND_SHADER_RESOURCE = 0x8, D3D11_BIND_RENDER_TARGET = 0x20, D3D11_BIND_DEPTH_STENCIL = 0x40,
};
enum : uint32_t { D3D11_CPU_ACCESS_WRITE = 0x10000, D3D11_CPU_ACCESS_READ = 0x20000 };
// These are plain values, not flags: 3 reads and writes, but 5 is not a mix of 1 and 4.
enum : uint32_t
{
  D3D11_MAP_READ = 1, D3D11_MAP_WRITE = 2, D3D11_MAP_READ_WRITE = 3, D3D11_MAP_WRITE_DISCARD = 4,
  D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};
enum : uint32_t { D3D11_CLEAR_DEPTH = 0x1, D3D11_CLEAR_STENCIL = 0x2 };
enum : uint32_t { D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED = 0, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5 };
enum : uint32_t { D3D11_INPUT_PER_VERTEX_DATA = 0 };
enum : uint32_t { D3D11_RESOURCE_DIMENSION_BUFFER = 1, D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3 };
enum : uint32_t { D3D11_DSV_DIMENSION_TEXTURE2D = 3, D3D11_DSV_DIMENSION_TEXTURE2DMS = 4 };

enum : uint32_t
{
  D3D11_BLEND_ZERO = 1, D3D11_BLEND_ONE = 2, D3D11_BLEND_SRC_COLOR = 3, D3D11_BLEND_INV_SRC_COLOR = 4,
  D3D11_BLEND_SRC_ALPHA = 5, D3D11_BLEND_INV_SRC_ALPHA = 6, D3D11_BLEND_DEST_ALPHA = 7, D3D11_BLEND_INV_DEST_ALPHA = 8,
  D3D11_BLEND_DEST_COLOR = 9, D3D11_BLEND_INV_DEST_COLOR = 10, D3D11_BLEND_SRC_ALPHA_SAT = 11,
};
enum : uint32_t { D3D11_BLEND_OP_ADD = 1 };
enum : uint32_t
{
  D3D11_COMPARISON_NEVER = 1, D3D11_COMPARISON_LESS = 2, D3D11_COMPARISON_EQUAL = 3, D3D11_COMPARISON_LESS_EQUAL = 4,
  D3D11_COMPARISON_GREATER = 5, D3D11_COMPARISON_NOT_EQUAL = 6, D3D11_COMPARISON_GREATER_EQUAL = 7, D3D11_COMPARISON_ALWAYS = 8,
};
enum : uint32_t { D3D11_DEPTH_WRITE_MASK_ZERO = 0, D3D11_DEPTH_WRITE_MASK_ALL = 1 };
enum : uint32_t { D3D11_FILL_SOLID = 3 };
enum : uint32_t { D3D11_CULL_NONE = 1, D3D11_CULL_FRONT = 2, D3D11_CULL_BACK = 3 };
enum : uint32_t { DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20 };
enum : uint32_t { DXGI_SWAP_EFFECT_DISCARD = 0 };

// Constant buffers need a ByteWidth that is a multiple of 16 and at most 65536: 100 bytes of
// constants take a buffer of 112.
struct D3D11_BUFFER_DESC
{
  uint32_t ByteWidth = 0, Usage = 0, BindFlags = 0, CPUAccessFlags = 0, MiscFlags = 0, StructureByteStride = 0;
};

// SysMemPitch is the distance in bytes between source rows and counts for textures; a buffer is
// read as one run.
struct D3D11_SUBRESOURCE_DATA
{
  const void* pSysMem = nullptr;
  uint32_t SysMemPitch = 0, SysMemSlicePitch = 0;
};

// RowPitch can exceed the bytes one row of texels fills, so copy row by row.
struct D3D11_MAPPED_SUBRESOURCE
{
  void* pData = nullptr;
  uint32_t RowPitch = 0, DepthPitch = 0;
};

struct DXGI_SAMPLE_DESC
{
  uint32_t Count = 1, Quality = 0;
};

struct D3D11_TEXTURE2D_DESC
{
  uint32_t Width = 0, Height = 0, MipLevels = 1, ArraySize = 1;
  DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
  DXGI_SAMPLE_DESC SampleDesc;
  uint32_t Usage = 0, BindFlags = 0, CPUAccessFlags = 0, MiscFlags = 0;
};

// ViewDimension starts at 0, which matches no texture: set it to the 2D or 2DMS value that fits
// the sample count.
struct D3D11_DEPTH_STENCIL_VIEW_DESC
{
  DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
  uint32_t ViewDimension = 0, Flags = 0, MipSlice = 0;
};

struct D3D11_INPUT_ELEMENT_DESC
{
  const char* SemanticName = nullptr;
  uint32_t SemanticIndex = 0;
  DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
  uint32_t InputSlot = 0, AlignedByteOffset = 0, InputSlotClass = 0, InstanceDataStepRate = 0;
};

// The defaults write the source unchanged: source times one plus destination times zero, in all
// four channels.
struct D3D11_RENDER_TARGET_BLEND_DESC
{
  int32_t BlendEnable = 0;
  uint32_t SrcBlend = D3D11_BLEND_ONE, DestBlend = D3D11_BLEND_ZERO, BlendOp = D3D11_BLEND_OP_ADD;
  uint32_t SrcBlendAlpha = D3D11_BLEND_ONE, DestBlendAlpha = D3D11_BLEND_ZERO, BlendOpAlpha = D3D11_BLEND_OP_ADD;
  uint8_t RenderTargetWriteMask = 0xF;
};

// With IndependentBlendEnable at 0, Direct3D applies RenderTarget[0] to all targets.
struct D3D11_BLEND_DESC
{
  int32_t AlphaToCoverageEnable = 0, IndependentBlendEnable = 0;
  D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

struct D3D11_DEPTH_STENCIL_DESC
{
  int32_t DepthEnable = 1;
  uint32_t DepthWriteMask = D3D11_DEPTH_WRITE_MASK_ALL, DepthFunc = D3D11_COMPARISON_LESS;
  int32_t StencilEnable = 0;
  uint8_t StencilReadMask = 0xFF, StencilWriteMask = 0xFF;
};

struct D3D11_RASTERIZER_DESC
{
  uint32_t FillMode = D3D11_FILL_SOLID, CullMode = D3D11_CULL_BACK;
  int32_t FrontCounterClockwise = 0, DepthBias = 0;
  float DepthBiasClamp = 0.0f, SlopeScaledDepthBias = 0.0f;
  int32_t DepthClipEnable = 1, ScissorEnable = 0, MultisampleEnable = 0, AntialiasedLineEnable = 0;
};

// MaxDepth starts at 0; a caller wanting the full depth range must set it to 1.
struct D3D11_VIEWPORT
{
  float TopLeftX = 0, TopLeftY = 0, Width = 0, Height = 0, MinDepth = 0, MaxDepth = 0;
};

struct DXGI_RATIONAL
{
  uint32_t Numerator = 0, Denominator = 0;
};

struct DXGI_MODE_DESC
{
  uint32_t Width = 0, Height = 0;
  DXGI_RATIONAL RefreshRate;
  DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
  uint32_t ScanlineOrdering = 0, Scaling = 0;
};

// A zeroed usage, buffer count or window is refused by the reference CreateSwapChain, so these
// must be set.
struct DXGI_SWAP_CHAIN_DESC
{
  DXGI_MODE_DESC BufferDesc;
  DXGI_SAMPLE_DESC SampleDesc;
  uint32_t BufferUsage = 0, BufferCount = 0;
  void* OutputWindow = nullptr;
  int32_t Windowed = 1;
  uint32_t SwapEffect = DXGI_SWAP_EFFECT_DISCARD, Flags = 0;
};

// Description holds at most 127 UTF-16 units and a closing zero.
struct DXGI_ADAPTER_DESC
{
  char16_t Description[128] = {};
  uint32_t VendorId = 0, DeviceId = 0, SubSysId = 0, Revision = 0;
  uint64_t DedicatedVideoMemory = 0, DedicatedSystemMemory = 0, SharedSystemMemory = 0;
};
