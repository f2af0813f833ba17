#pragma once
// Small Direct3D 9 helpers shared by the back end: bits of a format, stencil and
// alpha bits, the text of a result code.

#include "Platform/Direct3D9/D3D9Types.h"

int GetD3D9FormatBits(D3DFORMAT format);
int GetD3D9StencilBits(D3DFORMAT format);
int GetD3D9AlphaBits(D3DFORMAT format);
// The text of a result code; an unknown code is formatted into one buffer that the
// next unknown code overwrites.
const char* D3D9ErrorString(HRESULT hr);
