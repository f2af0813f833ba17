#pragma once
// Texture3D: one width x height image per depth slice (m_ImageCount = depth,
// m_CompleteImageSize = one slice with its two-dimensional mip chain). All
// three sizes are powers of two; uploaded whole, data kept after upload.

#include "Runtime/Graphics/Texture2D.h"

class Texture3D : public Texture2D
{
  DECLARE_ENGINE_CLASS(Texture3D, Texture2D, 117)
public:
  Texture3D(MemoryLabel label, CreationKind kind) : Texture2D(label, kind) {}

  int GetDimension() const override { return kTexDim3D; }
  void UploadTexture(bool newTexture) override;
  // imageCount is the depth.
  bool InitTexture(int width, int height, int format, int flags, int depth) override;
  int GetDepth() const { return m_ImageCount; }

protected:
  bool IsStoredShapeValid() const override;
};
