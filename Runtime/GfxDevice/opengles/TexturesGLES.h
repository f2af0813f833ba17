#pragma once
// Texture upload and read-back of the OpenGL ES 1.x device: native formats where the
// driver takes them, everything else converted (DXT decompressed on the CPU).

#include <cstdint>

// The format to upload a source format as; the flags say whether the upload is
// compressed data and whether it must be decompressed first (with its warning).
int ChooseUploadFormatGLES(int format, bool& nativeCompressed, bool& decompress);
