/*
 * Answers questions about Direct3D 9 formats and result codes from fixed tables. The three format
 * functions depend on nothing but their argument, while the error text may be written into a
 * static buffer.
 */
#include "Runtime/GfxDevice/d3d/D3D9Utils.h"
#include <cstdio>
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

// Counts the bits a pixel takes in storage, including unused and stencil bits: D24X8 is 32 and
// D15S1 is 16. Block-compressed formats give their average, so a 4 x 4 block of DXT1 at 4 bits a
// pixel makes 8 bytes.
int GetD3D9FormatBits(D3DFORMAT format)
{
  switch (format)
  {
  case D3DFMT_UNKNOWN: case D3DFMT_NULL:
    return 0;
  case D3DFMT_DXT1:
    return 4;
  case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_DXT3: case D3DFMT_DXT5:
    return 8;
  case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4:
  case D3DFMT_A8L8: case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_L16:
  case D3DFMT_R16F: case D3DFMT_DF16:
    return 16;
  // R8G8B8 is counted as 32: drivers pad it.
  case D3DFMT_R8G8B8: case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_A8B8G8R8:
  case D3DFMT_A2R10G10B10: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_R32F:
  case D3DFMT_DF24: case D3DFMT_INTZ: case D3DFMT_RAWZ:
    return 32;
  case D3DFMT_A16B16G16R16F:
    return 64;
  case D3DFMT_A32B32G32R32F:
    return 128;
  default:
    // An unlisted format is reported as an error but still gets a usable nonzero size.
    ErrorString(FormatToString("Unknown D3D format %x", format));
    return 32;
  }
}

int GetD3D9StencilBits(D3DFORMAT format)
{
  switch (format)
  {
  case D3DFMT_D15S1: return 1;
  case D3DFMT_D24X4S4: return 4;
  case D3DFMT_D24S8: return 8;
  default: return 0;
  }
}

// Formats with an X in place of the alpha channel, such as X8R8G8B8, fall to the default and have
// 0 alpha bits.
int GetD3D9AlphaBits(D3DFORMAT format)
{
  switch (format)
  {
  case D3DFMT_A8R8G8B8: case D3DFMT_A8R3G3B2: return 8;
  case D3DFMT_A4R4G4B4: return 4;
  case D3DFMT_A2B10G10R10: case D3DFMT_A2R10G10B10: return 2;
  case D3DFMT_A1R5G5B5: return 1;
  default: return 0;
  }
}

namespace
{
struct ErrorText
{
  uint32_t code;
  const char* text;
};
const ErrorText kErrorTexts[] = {
  {0x0876086F, "no mipmap autogen"}, {0x88760818, "wrong texture format"}, {0x88760819, "unsupported color op"},
  {0x8876081A, "unsupported color arg"}, {0x8876081B, "unsupported alpha op"}, {0x8876081C, "unsupported alpha arg"},
  {0x8876081D, "too many texture operations"}, {0x8876081E, "conflicting texture filters"},
  {0x8876081F, "unsupported factor value"}, {0x88760821, "conflicting render states"},
  {0x88760822, "unsupported texture filter"}, {0x88760826, "conflicting texture palettes"},
  {0x88760827, "internal driver error"}, {0x88760866, "requested item not found"},
  {0x88760867, "more data than fits into buffer"}, {0x88760868, "device lost"}, {0x88760869, "device not reset"},
  {0x8876086A, "queried technique not available"}, {0x8876017C, "out of VRAM"}, {0x8876086B, "invalid device"},
  {0x8876086C, "invalid call"}, {0x8876086D, "driver invalid call"}, {0x8876021C, "was still drawing"},
  {0x00000000, "S_OK"}, {0x80004005, "E_FAIL"}, {0x80070057, "E_INVALIDARG"}, {0x8007000E, "out of memory"},
};
// Static, so that the returned pointer outlives the call. The longest message takes 31 bytes with
// its terminator.
char s_UnknownErrorText[64];
}

const char* D3D9ErrorString(HRESULT hr)
{
  // HRESULT is signed and failure codes are negative, so the code is compared as unsigned to match
  // the table's hexadecimal values.
  for (const ErrorText& entry : kErrorTexts)
    if (entry.code == uint32_t(hr))
      return entry.text;
  snprintf(s_UnknownErrorText, sizeof(s_UnknownErrorText), "unknown error, code 0x%X", uint32_t(hr));
  return s_UnknownErrorText;
}
