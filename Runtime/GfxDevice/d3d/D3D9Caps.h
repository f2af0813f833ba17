#pragma once
// The capability record from the Direct3D 9 caps, the adapter identifier and format
// probes, then the vendor and driver rules.

#include <cstdint>
#include "Platform/Direct3D9/D3D9Types.h"

struct GraphicsCaps;

void FillGraphicsCapsD3D9();
// driverHigh, driverLow: the two halves of the identifier's 64-bit driver version.
void ApplyD3D9Workarounds(GraphicsCaps& caps, uint32_t vendorID, uint32_t driverHigh, uint32_t driverLow);
bool IsSRGBReadFormatSupported(D3DFORMAT format);
// The Direct3D format of engine texture formats 0-12 (0: none).
D3DFORMAT GetD3D9FormatOfTextureFormat(int format);
