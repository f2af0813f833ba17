#pragma once
// A texture over a screen rectangle: the Transform's position and scale in
// viewport units, widened by pixel insets, drawn as a nine-part grid whose
// borders keep their pixel sizes.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Text/GUIElement.h"

class Texture;
class Transform;

class GUITexture : public GUIElement
{
  DECLARE_ENGINE_CLASS(GUITexture, GUIElement, 131)
  DECLARE_OBJECT_SERIALIZE()
public:
  GUITexture(MemoryLabel label, CreationKind kind) : GUIElement(label, kind) {}
  ~GUITexture() override;

  void Awake(AwakeReason reason) override;
  void Reset() override;

  void RenderInCamera(const Rectf& cameraPixelRect) override;
  Rectf GetScreenRect(const Rectf& cameraPixelRect) override;

  Texture* GetTexture() const;
  void SetTexture(Texture* texture);
  const ColorRGBAf& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBAf& color);
  const Rectf& GetPixelInset() const { return m_PixelInset; }
  void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
  void SetBorders(int left, int right, int top, int bottom)
  {
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
  }
  void SetupProperties();
  const Vector4f& GetScaleOffset() const { return m_ScaleOffset; }

private:
  PPtr<Texture> m_Texture;
  ColorRGBAf m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
  Rectf m_PixelInset;
  int m_LeftBorder = 0, m_RightBorder = 0, m_TopBorder = 0, m_BottomBorder = 0;

  int m_TextureWidth = 0, m_TextureHeight = 0, m_MipShift = 0;
  Vector4f m_ScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
};

// Matrices for drawing in pixels of a w x h viewport (y up); the constructor
// saves the device's, the destructor puts them back. pixelExact: the pixel matrix
// with the half-texel offset of devices that need it, so texels land on pixels.
class GUIPixelMatrixScope
{
public:
  GUIPixelMatrixScope(float width, float height, bool pixelExact);
  ~GUIPixelMatrixScope();

private:
  float m_World[16], m_View[16], m_Projection[16];
};
