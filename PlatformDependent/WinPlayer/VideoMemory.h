#pragma once
// How much video memory the display adapter has, for the graphics back ends' capability
// record and log line ("    VRAM:     %i MB (via %s)").
#include <string>

// monitor: the output showing the game ("HDMI-A-1"), or null/empty for the first
// connected output. Tries the adapter driving that output ("DXGI"), then the video
// devices 0 to 7 in order ("registry"), then gives 64 ("fallback"). Never fails.
// method (when not null) receives one of the three static texts.
int DetectVideoMemoryMB(const char* monitor, const char** method);
// The same over another sysfs tree (tests).
int DetectVideoMemoryMBUnder(const std::string& sysfsRoot, const char* monitor, const char** method);
