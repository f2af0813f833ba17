#pragma once
// Pictures drawn through the Direct3D 9 layer's GL executor, compared with reference
// PNGs under tests/GfxDevice/d3d/references/<renderer>-<mesa version>/ (written by
// ZENTU_WRITE_GL_REFERENCES=1 like the OpenGL ones; look at them before committing).

#include <string>
#include <vector>

// "llvmpipe-22.3.6" of the GL the executor draws on (a probe context of its own).
std::string D3D9GLReferenceKey();
// ARGB32 read-back rows (bottom first) compared as RGBA within tolerance.
void ExpectD3D9PictureMatches(const std::string& name, const std::vector<uint8_t>& argb, int width, int height, int tolerance = 2);
