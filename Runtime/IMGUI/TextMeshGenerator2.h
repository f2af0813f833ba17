#pragma once
// The GUI's own text layout: one generator holds one text laid out with one set of
// settings (glyph quads in GUI space, y downwards, origin at the block's top-left;
// the pen position before every character; the block's bounds). Generators live in
// a process-wide cache, so text drawn and measured every frame is laid out once;
// entries unused for more than five rendered frames are dropped. Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Text/TextMeshBuilder.h"

class Font;
class Object;
class Texture;

class TextMeshGenerator2
{
public:
  // 16-bit indices: longer texts are laid out up to this many characters.
  static constexpr int kMaxCharacters = 16382;

  // The cached layout for the key, made on first request; no font means the built-in
  // one. Null only when there is no font at all.
  static TextMeshGenerator2* Get(const UInt16* text, int length, Font* font, int alignment, float wrapWidth, float tabSize, int fontSize, int fontStyle);
  // Drops entries unused for more than five rendered frames; once per frame.
  static void GarbageCollect();
  static void ClearCache();
  static size_t GetCacheSize();

  Vector2f GetAlignmentOffset(const Rectf& rect) const;
  Vector2f GetCursorPosition(const Rectf& rect, int index) const;
  int GetCursorIndexAtPosition(const Rectf& rect, Vector2f point) const;
  // Marks the layout as drawn this frame.
  void MarkUsed();
  // Draws the glyph quads, positioned by the device's current matrices, with every
  // pass of the material and the glyph texture as "_MainTex".
  void RenderMesh(Object* material, Texture* glyphTexture);

  Font* GetFont() const;
  const Rectf& GetBounds() const { return m_Bounds; }
  const std::vector<Vector2f>& GetCursorPositions() const { return m_Cursors; }
  const std::vector<TextMeshVertex>& GetVertices() const { return m_Vertices; }
  const std::vector<UInt16>& GetIndices() const { return m_Indices; }
  int GetLastUsed() const { return m_LastUsed; }
  int GetFontSize() const { return m_FontSize; }

  struct Key;

private:
  void Generate();
  static void RebuildLookup(size_t capacity);

  float m_WrapWidth = 0;
  int m_Alignment = 0;
  float m_TabSize = 0;
  int m_FontID = 0;
  int m_FontSize = 0;
  int m_FontStyle = 0;
  Rectf m_Bounds;
  std::vector<UInt16> m_Text;
  std::vector<TextMeshVertex> m_Vertices;
  std::vector<UInt16> m_Indices;
  std::vector<Vector2f> m_Cursors;
  int m_LastUsed = 0;
  unsigned m_GlyphGeneration = 0;
  std::uint64_t m_Hash = 0;
};

// Every cached layout points into its font's glyph texture: rebuilding that texture,
// loading a level and shutting down empty the cache. A rebuild in the middle of a GUI
// pass may not free layouts the pass still holds, so a layout made before the last
// rebuild is laid out again, in place, when it is next asked for.
void ClearTextMeshGeneratorCache();
