#include "Runtime/Text/TextMeshBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Text/Font.h"

namespace
{
  std::atomic<int> s_BuiltinFontID{0};

  // Whole part for v >= 0, whole part of v - 0.99999994 below (in double, so
  // that -2.0 stays -2): floor but for values just under an integer.
  float LayoutFloor(float v)
  {
    // From 2^23 on a float is whole; infinities and NaN (damaged fonts) stay as they are
    // instead of overflowing the integer.
    if (!(std::fabs(v) < 8388608.0f))
      return v;
    if (v >= 0.0f)
      return float(SInt64(v));
    return float(SInt64(double(v) - 0.99999994));
  }
}

Font* GetBuiltinFont()
{
  int id = s_BuiltinFontID.load(std::memory_order_acquire);
  if (id == 0)
  {
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (!resources.IsInitialized())
      return nullptr;
    Object* font = resources.GetResource(Font::kClassID, MakeEngineString("Arial.ttf"));
    if (font == nullptr)
      return nullptr;
    id = font->GetInstanceID();
    s_BuiltinFontID.store(id, std::memory_order_release);
  }
  return dynamic_instanceID_cast<Font>(id);
}

bool TextMeshBuilder::SetText(const EngineString& utf8)
{
  UTF16Array converted;
  m_Text.clear();
  if (!UTF8ToUTF16Array(utf8, converted))
    return false;
  size_t count = std::min(converted.size(), size_t(kMaxCharacters));
  m_Text.assign(converted.begin(), converted.begin() + std::ptrdiff_t(count));
  return true;
}

void TextMeshBuilder::SetTextUTF16(const UInt16* text, SInt32 count)
{
  SInt32 kept = std::clamp(count, SInt32(0), kMaxCharacters);
  m_Text.assign(text, text + kept);
}

Font* TextMeshBuilder::GetFont() const
{
  return m_Font != nullptr ? m_Font : GetBuiltinFont();
}

float TextMeshBuilder::Advance(UInt16 c) const
{
  Font* font = GetFont();
  return font != nullptr ? font->GetAdvance(c, m_FontSize, m_FontStyle) * m_CharacterSize : 0.0f;
}

float TextMeshBuilder::NextTabStop(float p) const
{
  if (!(m_TabWidth > 0.0f))
    return p;
  return (LayoutFloor(p / m_TabWidth) + 1.0f) * m_TabWidth;
}

TextMeshBuilder::LineMeasure TextMeshBuilder::MeasureLine(SInt32 start) const
{
  SInt32 n = SInt32(m_Text.size());
  if (start >= n || m_Text[size_t(start)] == 10)
    return LineMeasure{0.0f, start + 1};
  float p = 0.0f, width = 0.0f;
  SInt32 i = start;
  for (; i < n; ++i)
  {
    UInt16 c = m_Text[size_t(i)];
    if (c == 10)
      break;
    if (c == 32)
      p += Advance(32);
    else if (c == 9)
      p = NextTabStop(p);
    else
    {
      p += Advance(c);
      width = p;
    }
  }
  return LineMeasure{width, i + 1};
}

void TextMeshBuilder::CacheGlyphs()
{
  if (Font* font = GetFont())
    font->EnsureGlyphsCached(m_Text.data(), SInt32(m_Text.size()), m_FontSize, m_FontStyle);
}

void TextMeshBuilder::BlockOrigin(float& x0, float& y0, float& width, float& height) const
{
  SInt32 n = SInt32(m_Text.size());
  width = 0.0f;
  SInt32 lines = 0;
  for (SInt32 start = 0; n > 0 && start < n;)
  {
    LineMeasure line = MeasureLine(start);
    width = std::max(width, line.width);
    ++lines;
    start = line.next;
  }
  Font* font = GetFont();
  float lineHeight = font != nullptr ? font->GetLineHeightForSize(m_FontSize) * m_LineSpacing * m_CharacterSize : 0.0f;
  height = lineHeight * float(lines);
  static const float kAnchorX[9] = {0.0f, -0.5f, -1.0f, 0.0f, -0.5f, -1.0f, 0.0f, -0.5f, -1.0f};
  static const float kAnchorY[9] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
  int anchor = (m_Anchor >= 0 && m_Anchor <= 8) ? m_Anchor : 0;
  x0 = kAnchorX[anchor] == 0.0f ? 0.0f : (kAnchorX[anchor] == -1.0f ? -width : -width / 2.0f);
  y0 = kAnchorY[anchor] == 0.0f ? 0.0f : (kAnchorY[anchor] == 1.0f ? height : height / 2.0f);
}

AABB TextMeshBuilder::BoundsOf(float x0, float y0, float width, float height) const
{
  float z = m_OffsetZ;
  Vector3f center(((x0 + 0.0f) + (x0 + width)) * 0.5f, ((y0 - height) + (y0 + 0.0f)) * 0.5f, (z + z) * 0.5f);
  Vector3f extent(((x0 + width) - (x0 + 0.0f)) * 0.5f, ((y0 + 0.0f) - (y0 - height)) * 0.5f, (z - z) * 0.5f);
  return AABB(center, extent);
}

AABB TextMeshBuilder::GetBounds()
{
  CacheGlyphs();
  float x0, y0, width, height;
  BlockOrigin(x0, y0, width, height);
  return BoundsOf(x0, y0, width, height);
}

void TextMeshBuilder::Build(TextMeshVertex* vertices, UInt16* indices, SInt32& vertexCount, SInt32& indexCount,
                            AABB& bounds) const
{
  float x0, y0, blockWidth, blockHeight;
  BlockOrigin(x0, y0, blockWidth, blockHeight);
  bounds = BoundsOf(x0, y0, blockWidth, blockHeight);
  vertexCount = 0;
  indexCount = 0;
  Font* font = GetFont();
  SInt32 n = SInt32(m_Text.size());
  if (font == nullptr || n == 0)
    return;
  const bool snap = m_PixelCorrect && !font->IsGridFont();
  auto S = [snap](float v) { return snap ? LayoutFloor(v + 0.5f) : v; };
  const float cs = m_CharacterSize;
  const float lineHeight = font->GetLineHeightForSize(m_FontSize) * m_LineSpacing * cs;
  const bool kerning = font->HasKerningValues();
  const float z = m_OffsetZ;
  float x = x0, y = y0;
  bool newLine = true;
  auto emitPoint = [&](float px, float py)
  {
    for (int k = 0; k < 4; ++k)
    {
      TextMeshVertex& v = vertices[vertexCount + k];
      v.x = px;
      v.y = py;
      v.z = z;
    }
  };
  for (SInt32 i = 0; i < n; ++i)
  {
    UInt16 c = m_Text[size_t(i)];
    if (newLine)
    {
      float w = MeasureLine(i).width;
      if (m_Alignment == 1)
        x += (blockWidth - w) * 0.5f;
      else if (m_Alignment == 2)
        x += blockWidth - w;
      newLine = false;
    }
    if (c == 32)
    {
      emitPoint(S(x), S(y));
      x += Advance(32);
    }
    else if (c == 9)
    {
      if (m_TabWidth > 0.0f)
        x = (LayoutFloor((x - x0) / m_TabWidth) + 1.0f) * m_TabWidth + x0;
      emitPoint(S(x), S(y));
    }
    else if (c == 10)
    {
      x = x0;
      y -= lineHeight;
      emitPoint(S(x0), S(y));
      newLine = true;
    }
    else
    {
      Rectf vert, uv;
      bool flipped = false;
      font->GetGlyphQuad(c, m_FontSize, m_FontStyle, vert, uv, flipped);
      vert.x *= cs;
      vert.y *= cs;
      vert.width *= cs;
      vert.height *= cs;
      float offset = 0.0f;
      if (kerning && i > 0 && font->FindKerning(m_Text[size_t(i - 1)], c, offset))
        x += offset * cs;
      TextMeshVertex* v = vertices + vertexCount;
      float left = S(x + vert.x), right = S(x + vert.x + vert.width);
      float top = S(y + vert.y), bottom = S(y + vert.y + vert.height);
      v[0] = TextMeshVertex{left, top, z, uv.x, uv.y + uv.height};
      v[1] = TextMeshVertex{right, top, z, uv.x + uv.width, uv.y + uv.height};
      v[2] = TextMeshVertex{right, bottom, z, uv.x + uv.width, uv.y};
      v[3] = TextMeshVertex{left, bottom, z, uv.x, uv.y};
      if (flipped)
      {
        std::swap(v[0].u, v[2].u);
        std::swap(v[0].v, v[2].v);
      }
      UInt16 b = UInt16(vertexCount);
      UInt16* out = indices + indexCount;
      out[0] = UInt16(b + 1);
      out[1] = UInt16(b + 2);
      out[2] = b;
      out[3] = UInt16(b + 2);
      out[4] = UInt16(b + 3);
      out[5] = b;
      indexCount += 6;
      x += Advance(c);
      if (snap)
        x = LayoutFloor(x + 0.5f);
    }
    vertexCount += 4;
  }
}
