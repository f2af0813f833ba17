#pragma once
// What an OpenGL ES 1.x driver can do, as the capability record holds it: the facts
// read from the driver, and the record filled from them (testable without a driver).

#include <string>

struct GraphicsCaps;

// The driver's answers. Integer queries keep the value written before them when the
// driver leaves them unset. Probes: colour attachments 565, 4444 and 5551; a 4x4
// DXT1 upload the driver takes without error.
struct GLESDriverFacts
{
  std::string renderer, vendor, version, extensions;
  bool hasExtensionString = true;
  int maxTexUnits = 2;
  int maxTextureSize = 1024, maxRenderbufferSize = 1024;
  int maxAnisotropy = 1;
  bool renderTexture565 = false, renderTexture4444 = false, renderTexture5551 = false;
  bool dxtUploadWorks = false;
};

// Fills every field the ES 1.x device answers for; the rest keep their values.
void ApplyGLESCaps(GraphicsCaps& caps, const GLESDriverFacts& facts);

// Reads the facts from the current ES 1.x context (through the entry-point table)
// and prints the renderer summary.
GLESDriverFacts ReadGLESDriverFacts();

// The integer base-2 logarithm of a size (the highest mip level of a texture of it).
int HighestMipLevelForSize(int size);
