#pragma once
// Source vertex channels by the names shader texts use for them.

// "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT" in any case give 0..5;
// anything else -1.
int GetShaderChannelIndex(const char* name);
