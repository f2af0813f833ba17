/*
 * Draws a texture over a rectangle made from the Transform and a pixel inset, cut into pieces by
 * its borders. The scale and offset for the texture coordinates are derived from a remembered
 * texture size and mip shift, which Awake, SetTexture and RenderInCamera refresh before calling
 * SetupProperties. GUIPixelMatrixScope, used by GUIText as well, swaps the device's matrices for a
 * pixel projection and restores them when it ends.
 */
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"

IMPLEMENT_ENGINE_CLASS(GUITexture, nullptr, nullptr)


GUIPixelMatrixScope::GUIPixelMatrixScope(float width, float height, bool pixelExact)
{
  GfxDevice& device = GetGfxDevice();
  // The old matrices are copied out by value, because the calls at the end of this constructor
  // overwrite them on the device.
  std::memcpy(m_World, device.GetWorldMatrix().GetPtr(), sizeof(m_World));
  std::memcpy(m_View, device.GetViewMatrix().GetPtr(), sizeof(m_View));
  std::memcpy(m_Projection, device.GetProjectionMatrix().GetPtr(), sizeof(m_Projection));
  Matrix4x4f identity, projection;
  identity.ResetToIdentity();
  projection.MakeOrtho(0.0f, width, 0.0f, height, -1.0f, 100.0f);
  // The pixel matrix's half-texel offset (as the camera utilities' LoadPixelMatrix
  // makes it): on devices with pixel centres on whole coordinates texels meet pixels.
  if (pixelExact && device.UsesHalfTexelOffset())
  {
    // The vertical shift changes sign with whether a render surface is active; the horizontal one
    // does not.
    const float v = device.GetActiveRenderSurface() != nullptr ? 0.5f : -0.5f;
    // Entry (0, 0) of the projection is 2 / width, so half of it is half a pixel in clip space:
    // 1/640 at width 640.
    projection.Get(0, 3) -= 0.5f * projection.Get(0, 0);
    projection.Get(1, 3) -= v * projection.Get(1, 1);
  }
  device.SetProjectionMatrix(projection, false);
  device.SetViewMatrix(identity);
  device.SetWorldMatrix(identity);
}

GUIPixelMatrixScope::~GUIPixelMatrixScope()
{
  GfxDevice& device = GetGfxDevice();
  device.SetProjectionMatrix(Matrix4x4f(m_Projection), false);
  device.SetViewMatrix(Matrix4x4f(m_View));
  device.SetWorldMatrix(Matrix4x4f(m_World));
}

GUITexture::~GUITexture() {}

void GUITexture::Reset()
{
  Super::Reset();
  m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
  m_PixelInset = Rectf();
  m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Texture, "m_Texture", kEditorDisplaysCharacterMap);
  transfer.Transfer(m_Color, "m_Color", kEditorDisplaysCharacterMap);
  TRANSFER(m_PixelInset);
  TRANSFER(m_LeftBorder);
  TRANSFER(m_RightBorder);
  TRANSFER(m_TopBorder);
  TRANSFER(m_BottomBorder);
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

void GUITexture::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  if (Texture* texture = m_Texture.Get())
  {
    m_TextureWidth = texture->GetDataWidth();
    m_TextureHeight = texture->GetDataHeight();
    // The master texture limit counts only for textures with mipmaps; others keep a shift of 0.
    // These three values must be set before SetupProperties, which reads them.
    m_MipShift = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
  }
  SetupProperties();
}

Texture* GUITexture::GetTexture() const { return m_Texture.Get(); }

void GUITexture::SetTexture(Texture* texture)
{
  m_Texture = texture;
  // A null texture leaves the old size in place, which does no harm: RenderInCamera returns before
  // using it.
  if (texture != nullptr)
  {
    m_TextureWidth = texture->GetDataWidth();
    m_TextureHeight = texture->GetDataHeight();
    m_MipShift = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
  }
  SetupProperties();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
  m_Color = color;
  SetupProperties();
}

void GUITexture::SetupProperties()
{
  Texture* texture = m_Texture.Get();
  if (texture == nullptr)
    return;
  m_ScaleOffset = GUITextureScaleOffset(*texture, m_TextureWidth, m_TextureHeight, m_MipShift);
}

Rectf GUITexture::GetScreenRect(const Rectf& C)
{
  Transform* transform = ComponentTransform(*this);
  Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
  Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
  // Position is the centre and scale the size, as fractions of the camera; the inset moves both
  // edges and its width moves only the right one. With p.x 0.5, s.x 0.25, width 800 and inset x
  // 10, width 20, the edges are 310 and 530. At scale 0 the inset alone gives the size.
  float x = (p.x - s.x / 2.0f) * C.width + m_PixelInset.x;
  float right = (p.x + s.x / 2.0f) * C.width + m_PixelInset.x + m_PixelInset.width;
  float y = (p.y - s.y / 2.0f) * C.height + m_PixelInset.y;
  float top = (p.y + s.y / 2.0f) * C.height + m_PixelInset.y + m_PixelInset.height;
  return Rectf(x, y, right - x, top - y);
}

void GUITexture::RenderInCamera(const Rectf& C)
{
  Texture* texture = m_Texture.Get();
  if (texture == nullptr || !HasGfxDevice())
    return;
  // The texture's size or the global limit may have changed since the last draw, so both are
  // compared here and the scale and offset are made again only on a difference.
  int shift = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
  if (texture->GetDataWidth() != m_TextureWidth || texture->GetDataHeight() != m_TextureHeight || shift != m_MipShift)
  {
    m_TextureWidth = texture->GetDataWidth();
    m_TextureHeight = texture->GetDataHeight();
    m_MipShift = shift;
    SetupProperties();
  }
  GUIPixelMatrixScope pixels(C.width, C.height, true);
  Rectf r = GetScreenRect(C);
  // Enough for a three by three split by the borders: a four by four grid of vertices, and nine
  // quads of six indices.
  GUITextureVertex vertices[16];
  UInt16 indices[54];
  int indexCount = 0;
  int vertexCount = BuildGUITextureQuads(r, Rectf(0.0f, 0.0f, 1.0f, 1.0f), m_TextureWidth, m_TextureHeight, m_LeftBorder,
                                         m_RightBorder, m_TopBorder, m_BottomBorder, ColorRGBA32(m_Color), true, true,
                                         vertices, indices, indexCount);
  DrawGUIGeometry(kGUITextureChannels, vertices, sizeof(GUITextureVertex), vertexCount, indices, indexCount, nullptr, texture,
                  m_ScaleOffset);
}
