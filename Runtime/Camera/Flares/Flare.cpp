/*
 * Turns a flare's element list into camera-facing quads and works out which part of the texture
 * each element shows. Draw takes a source point in camera space, places each element on the line
 * from that point through the view axis, gets its rectangle from GetImageRect and writes four
 * vertices into the device's dynamic buffer. The half texel that shrinks the rectangles is
 * measured lazily: the constructor, Awake and SetTexture set it to -1, and the next Draw reads the
 * texel size again.
 */
#include "Runtime/Camera/Flares/Flare.h"
#include <cmath>
#include <utility>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/Flares/StripVertex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(Flare, nullptr, nullptr)

ColorRGBA32 ToDeviceVertexColor(ColorRGBA32 color)
{
  // Only red and blue trade places: (10, 20, 30, 255) becomes (30, 20, 10, 255).
  if (gGraphicsCaps.usesBGRAVertexColors)
    std::swap(color.r, color.b);
  return color;
}

template<class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
  transfer.Transfer(m_ImageIndex, "m_ImageIndex", TransferMetaFlags(0x800));
  transfer.Transfer(m_Position, "m_Position", TransferMetaFlags(0x800));
  transfer.Transfer(m_Size, "m_Size", TransferMetaFlags(0x800));
  transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
  transfer.Transfer(m_UseLightColor, "m_UseLightColor");
  transfer.Transfer(m_Rotate, "m_Rotate");
  transfer.Transfer(m_Zoom, "m_Zoom");
  transfer.Transfer(m_Fade, "m_Fade");
}

Flare::Flare(MemoryLabel label, CreationKind kind) : NamedObject(label, kind), m_TextureLayout(0), m_UseFog(true)
{
  m_HalfTexel[0] = m_HalfTexel[1] = -1.0f;
}

Flare::~Flare() = default;

// Leaves a single white element of size 0.5 at the source. The texture is not touched, so a half
// texel already measured still holds.
void Flare::Reset()
{
  Super::Reset();
  FlareElement element;
  element.m_ImageIndex = 0;
  element.m_Position = 0.0f;
  element.m_Size = 0.5f;
  element.m_Color = ColorRGBAf(1, 1, 1, 0);
  element.m_UseLightColor = true;
  element.m_Rotate = false;
  element.m_Zoom = true;
  element.m_Fade = true;
  m_Elements.assign(1, element);
  m_UseFog = true;
  m_TextureLayout = 0;
}

// Loading writes the texture reference without going through SetTexture, so a half texel measured
// earlier may belong to another texture and is dropped here.
void Flare::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  m_HalfTexel[0] = m_HalfTexel[1] = -1.0f;
}

Texture* Flare::GetTexture() const
{
  return m_FlareTexture.Get();
}

void Flare::SetTexture(Texture* texture)
{
  m_FlareTexture = texture;
  m_HalfTexel[0] = m_HalfTexel[1] = -1.0f;
}

// Layout 0 has one wide image over y 0 to 0.5 and four small ones beyond it: b = 4 gives c = 1, r
// = 1 and the rectangle (0.5, 0.75) to (1, 1). Layout 1 has one large, two medium and then small
// images: b = 6 gives (0.75, 0.625) to (1, 0.75).
void Flare::GetImageRect(int layout, int b, const float h[2], Vector2f& min, Vector2f& max)
{
  bool insetMin = true;
  if (layout == 0)
  {
    if (b == 0)
    {
      min = Vector2f(0, 0);
      max = Vector2f(1, 0.5f);
    }
    else
    {
      const int c = (b - 1) & 1, r = (b - 1) >> 1;
      min = Vector2f(0.5f * c, 0.5f + 0.25f * r);
      max = Vector2f(0.5f * (c + 1), 0.5f + 0.25f * (r + 1));
    }
  }
  else if (layout == 1)
  {
    if (b >= 0 && b <= 2)
    {
      // The large and the two medium images keep their lower corner exact.
      const Vector2f mins[3] = {Vector2f(0, 0), Vector2f(0, 0.5f), Vector2f(0, 0.75f)};
      const Vector2f maxs[3] = {Vector2f(1, 0.5f), Vector2f(0.5f, 0.75f), Vector2f(0.5f, 1)};
      min = mins[b];
      max = maxs[b];
      insetMin = false;
    }
    else
    {
      const int c = (b - 3) & 1, r = (b - 3) >> 1;
      min = Vector2f(0.5f + 0.25f * c, 0.5f + 0.125f * r);
      max = Vector2f(0.5f + 0.25f * (c + 1), 0.5f + 0.125f * (r + 1));
    }
  }
  else
  {
    // Grids of (n - 1) x (n - 1) cells; a negative layout from damaged data is taken as
    // one whole image (its cell count would overflow).
    const int g = layout >= 2 ? layout - 1 : 1;
    const float e = 1.0f / float(g);
    const int c = b % g, r = b / g;
    min = Vector2f(c * e, r * e);
    max = Vector2f((c + 1) * e, (r + 1) * e);
  }
  // The inset keeps bilinear filtering at a quad's edge from picking up the neighbouring image.
  if (insetMin)
  {
    min.x += h[0];
    min.y += h[1];
  }
  max.x -= h[0];
  max.y -= h[1];
}

void Flare::Draw(const Vector3f& viewPoint, float brightness, const ColorRGBAf& sourceColor, const ChannelAssignments& channels)
{
  if (m_HalfTexel[0] == -1.0f)
  {
    Texture* texture = GetTexture();
    m_HalfTexel[0] = texture != nullptr ? texture->GetTexelSizeX() * 0.5f : 0.0f;
    m_HalfTexel[1] = texture != nullptr ? texture->GetTexelSizeY() * 0.5f : 0.0f;
  }
  Vector2f dir(1, 0);
  const float lengthSquared = viewPoint.x * viewPoint.x + viewPoint.y * viewPoint.y;
  // A source almost on the view axis has no usable direction; dir then stays (1, 0) and nothing is
  // divided by a length near zero.
  if (lengthSquared > 0.00001f)
  {
    const float length = std::sqrt(lengthSquared);
    dir = Vector2f(viewPoint.x / length, viewPoint.y / length);
  }
  if (m_UseFog)
    if (RenderSettings* settings = GetRenderSettingsPtr())
      brightness *= 1.0f - settings->CalcFogFactor(viewPoint.z);
  if (m_Elements.empty())
    return;

  const uint32_t count = uint32_t(m_Elements.size());
  DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  if (!vbo.GetChunk(kStripVertexChannels, count * 4, 0, kDrawQuads, &vertexMemory, &indexMemory))
    return;
  StripVertex* out = static_cast<StripVertex*>(vertexMemory);
  for (const FlareElement& element : m_Elements)
  {
    Vector2f min, max;
    GetImageRect(m_TextureLayout, int(element.m_ImageIndex), m_HalfTexel, min, max);
    const float vLow = 1.0f - min.y, vHigh = 1.0f - max.y;
    // Multiplying by depth cancels the perspective divide, so the size on screen does not depend
    // on distance. Size 50 at z = -10 with brightness 1 gives s = -5; the negative sign puts
    // out[0] at the upper right, where it takes max.x.
    const float scale = element.m_Zoom ? brightness * 0.01f : 0.01f;
    const float s = element.m_Size * viewPoint.z * scale;
    float ax = s, ay = s;
    if (element.m_Rotate)
    {
      // The corners are (ax, ay) and its quarter turns, so one diagonal of the quad follows dir.
      // 1.4 is close to the square root of 2, the ratio of half diagonal to half side, which keeps
      // the size of an unrotated quad.
      ax = dir.x * (s * 1.4f);
      ay = dir.y * (s * 1.4f);
    }
    const float t = element.m_Position;
    const Vector3f c((1.0f - t) * viewPoint.x, (1.0f - t) * viewPoint.y, viewPoint.z);
    ColorRGBAf color;
    // m_Fade matters only with the light's colour; an element using its own colour is scaled by
    // brightness regardless.
    if (!element.m_UseLightColor)
      color = ColorRGBAf(element.m_Color.r * brightness, element.m_Color.g * brightness, element.m_Color.b * brightness,
                         element.m_Color.a * brightness);
    else
    {
      color = ColorRGBAf(element.m_Color.r * sourceColor.r, element.m_Color.g * sourceColor.g, element.m_Color.b * sourceColor.b,
                         element.m_Color.a * sourceColor.a);
      if (element.m_Fade)
        color = ColorRGBAf(color.r * brightness, color.g * brightness, color.b * brightness, color.a * brightness);
    }
    const ColorRGBA32 word = ToDeviceVertexColor(ColorRGBA32(color));
    out[0] = {Vector3f(c.x - ax, c.y - ay, c.z), word, max.x, vLow};
    out[1] = {Vector3f(c.x + ay, c.y - ax, c.z), word, min.x, vLow};
    out[2] = {Vector3f(c.x + ax, c.y + ay, c.z), word, min.x, vHigh};
    out[3] = {Vector3f(c.x - ay, c.y + ax, c.z), word, max.x, vHigh};
    out += 4;
  }
  vbo.ReleaseChunk(count * 4, 0);
  vbo.DrawChunk(channels, count * 2);
}

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.TransferWithTypeString(m_FlareTexture, "m_FlareTexture", GetPPtrTextureTypeName(), TransferMetaFlags(0x800));
  // A visitor that looks for object references needs only the texture; the fields below hold none.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", TransferMetaFlags(0x800));
    transfer.Transfer(m_Elements, "m_Elements", TransferMetaFlags(0x800));
    transfer.Transfer(m_UseFog, "m_UseFog");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(Flare)
