#pragma once
// An estimate of the graphics card's pixel fill rate from its PCI ids, read from the
// table in GpuPixelFillrates.def.

// Megapixels per second; -1 for a card not in the table (or not known there).
int LookupGpuPixelFillrate(int vendorID, int deviceID);
