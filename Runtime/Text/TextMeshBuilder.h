#pragma once
// Lays a UTF-16 text out in one font as quads: four vertices (position, one
// texture coordinate; 20 bytes) per character and six indices per visible glyph.
// The block of lines is placed by one of nine anchors and each line inside the
// block's width by an alignment. A short-lived value: it keeps nothing between
// layouts.

#include <vector>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/UTF8.h"

class Font;

struct TextMeshVertex
{
  float x, y, z;
  float u, v;
};
static_assert(sizeof(TextMeshVertex) == 20);

class TextMeshBuilder
{
public:
  // 16-bit indices reach 65,536 vertices: longer texts are cut there.
  static constexpr SInt32 kMaxCharacters = 16384;

  struct LineMeasure
  {
    float width;
    SInt32 next;
  };

  TextMeshBuilder() = default;

  bool SetText(const EngineString& utf8);
  void SetTextUTF16(const UInt16* text, SInt32 count);
  void SetFont(Font* font) { m_Font = font; }
  Font* GetFont() const;

  void SetOffsetZ(float z) { m_OffsetZ = z; }
  void SetAlignment(SInt16 alignment) { m_Alignment = alignment; }
  // Anchors outside 0-8 place the block as anchor 0.
  void SetAnchor(SInt16 anchor) { m_Anchor = (anchor >= 0 && anchor <= 8) ? anchor : 0; }
  void SetCharacterSize(float size) { m_CharacterSize = size; }
  void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
  void SetTabWidth(float width) { m_TabWidth = width; }
  void SetPixelCorrect(bool on) { m_PixelCorrect = on; }
  void SetFontSize(SInt32 size) { m_FontSize = size; }
  void SetFontStyle(UInt32 style) { m_FontStyle = style; }
  float GetCharacterSize() const { return m_CharacterSize; }
  SInt32 GetTextLength() const { return SInt32(m_Text.size()); }
  const UInt16* GetText() const { return m_Text.data(); }

  LineMeasure MeasureLine(SInt32 start) const;
  void CacheGlyphs();
  AABB GetBounds();
  // The streams hold at least 4 vertices and 6 indices per character.
  void Build(TextMeshVertex* vertices, UInt16* indices, SInt32& vertexCount, SInt32& indexCount, AABB& bounds) const;

private:
  float Advance(UInt16 c) const;
  // Tab stop after p; a width of 0 or less leaves the pen where it is.
  float NextTabStop(float p) const;
  void BlockOrigin(float& x0, float& y0, float& width, float& height) const;
  AABB BoundsOf(float x0, float y0, float width, float height) const;

  std::vector<UInt16> m_Text;
  Font* m_Font = nullptr;
  float m_OffsetZ = 0.0f;
  SInt16 m_Alignment = 0;
  SInt16 m_Anchor = 0;
  float m_CharacterSize = 1.0f;
  float m_LineSpacing = 0.0f;
  float m_TabWidth = 0.0f;
  bool m_PixelCorrect = false;
  SInt32 m_FontSize = 0;
  UInt32 m_FontStyle = 0;
};

// The built-in font "Arial.ttf", looked up once; null when the built-in
// resources do not have it.
Font* GetBuiltinFont();
