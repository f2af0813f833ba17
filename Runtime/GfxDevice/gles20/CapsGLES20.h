#pragma once
// What an OpenGL ES 2.0 driver can do, as the capability record holds it: the facts
// read from the driver, and the record filled from them.

#include <string>

struct GraphicsCaps;

// The driver's answers. The integer queries keep the value written before them when
// the driver leaves them unset: -1 for the size limits and the anisotropy, which then
// keep the record's earlier values; probes: 565, 4444 and 5551 colour attachments.
struct GLES20DriverFacts
{
  std::string renderer, extensions;
  int combinedTextureUnits = 8;
  int maxTextureSize = -1, maxCubeMapSize = -1, maxRenderbufferSize = -1;
  int maxAnisotropy = -1;
  int maxVertexAttributes = 16;
  bool renderTexture565 = false, renderTexture4444 = false, renderTexture5551 = false;
};

// Fills every field the ES 2.0 device answers for; the rest keep their values.
void ApplyGLES20Caps(GraphicsCaps& caps, const GLES20DriverFacts& facts);

// Reads the facts from the current ES context; lookup gives the GL functions by name.
typedef void (*GLES20Proc)();
GLES20DriverFacts ReadGLES20DriverFacts(GLES20Proc (*lookup)(const char* name));
