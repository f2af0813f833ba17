#pragma once
// Cubemap: six square power-of-two faces stored face after face, each with its
// own mip chain. Uploaded whole, always clamped; no resampled or padded copies,
// no skipped mips, and the faces stay in memory even when not readable. A cube
// map without six faces is refused, never uploaded.

#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D
{
  DECLARE_ENGINE_CLASS(Cubemap, Texture2D, 89)
public:
  Cubemap(MemoryLabel label, CreationKind kind) : Texture2D(label, kind) {}

  int GetDimension() const override { return kTexDimCUBE; }
  void UploadTexture(bool newTexture) override;
  // imageCount is always 6.
  bool InitTexture(int width, int height, int format, int flags, int imageCount = 6) override;

protected:
  bool IsStoredShapeValid() const override;
};
