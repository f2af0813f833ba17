/*
 * Lays out GUI text as glyph quads plus a cursor position before each character and at the end,
 * and shares finished layouts through a process-wide cache. Get hashes the text and settings,
 * probes a lookup table and, on a miss, generates a layout that s_Cache owns while the table holds
 * a plain pointer to it. Get and drawing stamp a layout with the current frame, and GarbageCollect
 * frees those with old stamps, so callers must not keep a pointer across frames without using it.
 * Quads and cursors are relative to an alignment anchor, which GetAlignmentOffset places inside a
 * rectangle.
 */
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Insertion order is kept in the array; the hash only finds the one entry of a key.
  std::vector<std::unique_ptr<TextMeshGenerator2> > s_Cache;
  // Open addressing over (hash, layout) pairs, a power of two in size and at most half
  // full: a look-up mostly reads one cache line. Rebuilt when it grows and after a
  // collection removed entries.
  struct LookupSlot
  {
    std::uint64_t hash;
    TextMeshGenerator2* layout;
  };
  std::vector<LookupSlot> s_Lookup;
  size_t s_LookupUsed = 0;

  // Linear probing: from a taken slot the search moves on, wrapping through the mask. It ends
  // because the table is kept at most half full; the table must not be empty here.
  void LookupPlace(std::uint64_t hash, TextMeshGenerator2* layout)
  {
    const size_t mask = s_Lookup.size() - 1;
    size_t i = size_t(hash) & mask;
    while (s_Lookup[i].layout != nullptr)
      i = (i + 1) & mask;
    s_Lookup[i] = LookupSlot{hash, layout};
    ++s_LookupUsed;
  }

  // Bumped whenever a dynamic font's glyph texture is emptied.
  unsigned s_GlyphGeneration = 0;
  GlyphTextureClearedHook s_PreviousGlyphHook = nullptr;

  void OnGlyphTextureCleared(Font& font)
  {
    // One counter serves all fonts, so emptying one font's texture also makes the layouts of other
    // fonts regenerate at their next Get.
    ++s_GlyphGeneration;
    if (s_PreviousGlyphHook != nullptr)
      s_PreviousGlyphHook(font);
  }

  void InstallGlyphHook()
  {
    // A second installation would record this hook as its own predecessor, and the call to the
    // previous hook would then recurse without end.
    static bool installed = false;
    if (installed)
      return;
    installed = true;
    s_PreviousGlyphHook = SetGlyphTextureClearedHook(&OnGlyphTextureCleared);
  }

  // Halves round up, below zero too: 2.5 gives 3 and -2.5 gives -2.
  float Nearest(float v) { return std::floor(v + 0.5f); }

  int RenderedFrameCount()
  {
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRenderedFrameCount() : 0;
  }

  Font* ResolveFont(int instanceID)
  {
    return dynamic_cast<Font*>(FindObjectByInstanceID(instanceID));
  }

  std::uint64_t HashKey(const UInt16* text, int length, int font, int alignment, float wrapWidth, float tabSize, int size, int style)
  {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    std::uint32_t wrapBits, tabBits;
    std::memcpy(&wrapBits, &wrapWidth, 4);
    std::memcpy(&tabBits, &tabSize, 4);
    mix(std::uint32_t(font));
    mix(std::uint32_t(alignment));
    mix(wrapBits);
    mix(tabBits);
    mix(std::uint32_t(size));
    mix(std::uint32_t(style));
    mix(std::uint32_t(length));
    // Four characters a step: labels are hashed several times a frame.
    int i = 0;
    for (; i + 4 <= length; i += 4)
    {
      std::uint64_t word;
      std::memcpy(&word, text + i, 8);
      mix(word);
    }
    for (; i < length; ++i)
      mix(text[i]);
    // The multiplications carry bits only upwards, while the table index is taken from the low
    // bits, so the high bits are folded down at the end.
    return h ^ (h >> 29);
  }
}

struct TextMeshGenerator2::Key
{
  static bool Matches(const TextMeshGenerator2& g, const UInt16* text, int length, int font, int alignment, float wrapWidth, float tabSize, int size, int style)
  {
    // Equal hashes do not prove equal keys, so everything is compared. The length check comes
    // before memcmp, which would otherwise read past the shorter text.
    return g.m_FontID == font && g.m_Alignment == alignment && g.m_WrapWidth == wrapWidth && g.m_TabSize == tabSize &&
           int(g.m_Text.size()) == length && g.m_FontSize == size && g.m_FontStyle == style &&
           (length == 0 || std::memcmp(g.m_Text.data(), text, size_t(length) * 2) == 0);
  }
};

TextMeshGenerator2* TextMeshGenerator2::Get(const UInt16* text, int length, Font* font, int alignment, float wrapWidth, float tabSize, int fontSize, int fontStyle)
{
  if (font == nullptr)
    font = GetBuiltinFont();
  if (font == nullptr)
    return nullptr;
  if (text == nullptr || length < 0)
    length = 0;
  bool warn = false;
  if (!font->IsDynamic())
  {
    // The overrides are zeroed before hashing, so a non-dynamic font asked for at size 0 and at
    // size 20 shares one layout.
    warn = fontSize != 0 || fontStyle != 0;
    fontSize = 0;
    fontStyle = 0;
  }
  InstallGlyphHook();
  const int fontID = font->GetInstanceID();
  const std::uint64_t hash = HashKey(text, length, fontID, alignment, wrapWidth, tabSize, fontSize, fontStyle);
  const size_t mask = s_Lookup.size() - 1;
  // An empty slot ends the search, so single slots must not be blanked on removal: entries placed
  // beyond them would no longer be found. The emptiness test guards the first access, as the mask
  // is meaningless for an empty table.
  for (size_t i = size_t(hash) & mask; !s_Lookup.empty() && s_Lookup[i].layout != nullptr; i = (i + 1) & mask)
    if (s_Lookup[i].hash == hash &&
        Key::Matches(*s_Lookup[i].layout, text, length, fontID, alignment, wrapWidth, tabSize, fontSize, fontStyle))
    {
      TextMeshGenerator2* found = s_Lookup[i].layout;
      found->m_LastUsed = RenderedFrameCount();
      if (found->m_GlyphGeneration != s_GlyphGeneration)
      {
        // Regenerated in place, so pointers handed out earlier stay valid. The generation is
        // copied afterwards because the layout's own glyph requests may raise it.
        found->Generate();
        found->m_GlyphGeneration = s_GlyphGeneration;
      }
      return found;
    }
  // Reached only on a miss, so text found in the cache each frame does not repeat the warning.
  if (warn)
    WarningString("Font size and style overrides are only supported for dynamic fonts.");
  auto generator = std::make_unique<TextMeshGenerator2>();
  generator->m_WrapWidth = wrapWidth;
  generator->m_Alignment = alignment;
  generator->m_TabSize = tabSize;
  generator->m_FontID = fontID;
  generator->m_FontSize = fontSize;
  generator->m_FontStyle = fontStyle;
  generator->m_Text.assign(text, text + length);
  generator->m_LastUsed = RenderedFrameCount();
  generator->m_Hash = hash;
  generator->Generate();
  // After the layout: its own glyph requests may have rebuilt the texture, which its
  // quads already account for.
  generator->m_GlyphGeneration = s_GlyphGeneration;
  TextMeshGenerator2* raw = generator.get();
  // The layout must be in s_Cache before the table grows, since RebuildLookup fills the table from
  // there. With 64 slots, the 33rd layout triggers growth to 128.
  s_Cache.push_back(std::move(generator));
  if ((s_LookupUsed + 1) * 2 > s_Lookup.size())
    RebuildLookup(std::max<size_t>(64, s_Lookup.size() * 2));
  else
    LookupPlace(hash, raw);
  return raw;
}

void TextMeshGenerator2::GarbageCollect()
{
  const int now = RenderedFrameCount();
  size_t kept = 0;
  for (size_t i = 0; i < s_Cache.size(); ++i)
  {
    TextMeshGenerator2* g = s_Cache[i].get();
    // A layout last used in frame 100 survives up to frame 105 and is freed in frame 106.
    // Survivors move forward over the gaps, which keeps their order.
    if (now - g->m_LastUsed > 5)
    {
      s_Cache[i].reset();
      continue;
    }
    if (kept != i)
      s_Cache[kept] = std::move(s_Cache[i]);
    ++kept;
  }
  const bool removed = kept != s_Cache.size();
  s_Cache.resize(kept);
  if (removed)
    RebuildLookup(s_Lookup.size());
}

void TextMeshGenerator2::RebuildLookup(size_t capacity)
{
  s_Lookup.assign(capacity, LookupSlot{0, nullptr});
  s_LookupUsed = 0;
  for (const auto& layout : s_Cache)
    LookupPlace(layout->m_Hash, layout.get());
}

void TextMeshGenerator2::ClearCache()
{
  // The table goes first, so that it does not hold pointers to freed layouts.
  s_Lookup.clear();
  s_LookupUsed = 0;
  while (!s_Cache.empty())
    s_Cache.pop_back();
}

size_t TextMeshGenerator2::GetCacheSize()
{
  return s_Cache.size();
}

void ClearTextMeshGeneratorCache()
{
  TextMeshGenerator2::ClearCache();
}

void TextMeshGenerator2::RenderMesh(Object* material, Texture* glyphTexture)
{
  MarkUsed();
  if (m_Indices.empty())
    return;
  // Position and first texture coordinates.
  constexpr unsigned kChannels = (1u << 0) | (1u << 3);
  DrawGUIGeometry(kChannels, m_Vertices.data(), sizeof(TextMeshVertex), int(m_Vertices.size()), m_Indices.data(),
                  int(m_Indices.size()), material, glyphTexture, Vector4f(1, 1, 0, 0));
}

void TextMeshGenerator2::MarkUsed()
{
  m_LastUsed = RenderedFrameCount();
}

Font* TextMeshGenerator2::GetFont() const
{
  // The font is kept as an ID and looked up at each use, so a font destroyed since the layout was
  // made leads to the built-in one, not to a dangling pointer.
  Font* font = ResolveFont(m_FontID);
  return font != nullptr ? font : GetBuiltinFont();
}

// Walks the characters once with a pen. Glyphs are placed as if the line starts at x 0; when a
// line ends, its width is known and alignLine shifts all of it. A word that overruns the wrap
// width is moved to the next line after its quads were written.
void TextMeshGenerator2::Generate()
{
  Font* font = GetFont();
  const int length = int(m_Text.size());
  // Requested for the whole text before any quad is read, since a rebuild of the glyph texture
  // midway would invalidate the coordinates already taken.
  if (font != nullptr && length > 0)
    font->EnsureGlyphsCached(m_Text.data(), length, m_FontSize, UInt32(m_FontStyle));
  const int n = std::min(length, kMaxCharacters);
  const float lineHeight = font != nullptr ? Nearest(font->GetLineHeightForSize(m_FontSize)) : 0.0f;
  // Gives 0 for left, 1 for centre and 2 for right; adding 3 keeps the result in range for
  // negative alignments, so -1 gives 2.
  const int horizontal = ((m_Alignment % 3) + 3) % 3;
  const bool wrapping = m_WrapWidth > 0.0f;

  // Zeroed storage: a tab that wraps writes no vertices and must not leave stray ones.
  m_Vertices.assign(size_t(n) * 4 + 4, TextMeshVertex{0, 0, 0, 0, 0});
  m_Cursors.assign(size_t(n) + 1, Vector2f(0, 0));
  m_Indices.clear();
  m_Indices.reserve(size_t(n) * 6);

  float penX = 0, lineY = 0, lineWidth = 0, pendingSpaces = 0, blockWidth = 0;
  int lineStart = 0, wordStart = 0;
  float wordStartPenX = 0, wordX = 0, wordWidth = 0;

  // Characters without a glyph get four coinciding vertices, so vertex index and character index
  // stay in step and shift can treat all characters alike.
  auto placeAt = [&](int i) {
    for (int v = 0; v < 4; ++v)
      m_Vertices[size_t(i) * 4 + v] = TextMeshVertex{penX, lineY, 0, 0, 0};
  };
  auto shift = [&](int from, int to, float dx, float dy) {
    for (int i = from; i <= to; ++i)
    {
      m_Cursors[size_t(i)].x += dx;
      m_Cursors[size_t(i)].y += dy;
      for (int v = 0; v < 4; ++v)
      {
        m_Vertices[size_t(i) * 4 + v].x += dx;
        m_Vertices[size_t(i) * 4 + v].y += dy;
      }
    }
  };
  auto alignLine = [&](int from, int to, float width) {
    if (horizontal == 1)
      shift(from, to, std::floor(0.5f - width * 0.5f), 0);
    else if (horizontal == 2)
      shift(from, to, -width, 0);
  };

  for (int i = 0; i <= n; ++i)
  {
    // A line break is added behind the last character, so the last line is aligned and counted
    // like the others. Empty text therefore still gets one cursor and the height of one line.
    const UInt16 c = i == n ? UInt16(10) : m_Text[size_t(i)];
    m_Cursors[size_t(i)] = Vector2f(penX, lineY);
    if (c == 9)
    {
      if (pendingSpaces == 0)
        wordStartPenX = penX;
      pendingSpaces = 0;
      wordStart = i + 1;
      // The next stop is strictly beyond the pen: with a tab size of 40, a pen at 50 goes to 80,
      // and one at exactly 40 also goes to 80.
      const float stop = m_TabSize > 0 ? (std::floor(penX / m_TabSize) + 1) * m_TabSize : penX;
      if (wrapping && m_WrapWidth < stop)
      {
        alignLine(lineStart, i - 1, lineWidth);
        // The line the tab ends keeps its width in the block, as a wrapped word's does.
        blockWidth = std::max(blockWidth, std::max(lineWidth, m_TabSize));
        lineY += lineHeight;
        penX = m_TabSize;
        lineWidth = m_TabSize;
        lineStart = wordStart = i + 1;
      }
      else
      {
        penX = stop;
        placeAt(i);
        lineWidth = penX;
        wordX = penX;
        wordWidth = 0;
      }
    }
    else if (c == 10)
    {
      placeAt(i);
      alignLine(lineStart, i, lineWidth);
      lineY += lineHeight;
      penX = 0;
      blockWidth = std::max(blockWidth, lineWidth);
      lineWidth = 0;
      pendingSpaces = 0;
      lineStart = wordStart = i + 1;
    }
    else if (c == 32)
    {
      placeAt(i);
      const float a = font != nullptr ? font->GetAdvance(32, m_FontSize, UInt32(m_FontStyle)) : 0.0f;
      // Only the first space of a run records the pen, so wordStartPenX marks where the visible
      // text ended, while wordX marks where the next word starts.
      if (pendingSpaces == 0)
        wordStartPenX = penX;
      penX += a;
      pendingSpaces += a;
      wordStart = i + 1;
      wordX = penX;
      wordWidth = 0;
    }
    else
    {
      Rectf vert, uv;
      bool flipped = false;
      float k = 0;
      if (font != nullptr)
      {
        font->GetGlyphQuad(c, m_FontSize, UInt32(m_FontStyle), vert, uv, flipped);
        k = Nearest(font->GetAdvance(c, m_FontSize, UInt32(m_FontStyle)));
        float offset = 0;
        if (i > 0 && font->HasKerningValues() && font->FindKerning(m_Text[size_t(i - 1)], c, offset))
        {
          // Kerning is stored for the font's own size: an offset of -2 at size 16 becomes -3 at
          // size 24. Size 0 uses it unscaled.
          if (m_FontSize != 0 && font->GetFontSize() != 0)
            offset = Nearest(float(m_FontSize) * offset / float(font->GetFontSize()));
          penX += offset;
        }
      }
      vert = Rectf(Nearest(vert.x), Nearest(vert.y), Nearest(vert.width), Nearest(vert.height));
      TextMeshVertex* v = &m_Vertices[size_t(i) * 4];
      const float left = penX + vert.x, right = penX + vert.x + vert.width;
      // Glyph rectangles have y upwards and the layout has y downwards, hence the subtraction.
      const float top = lineY - vert.y, bottom = lineY - vert.y - vert.height;
      v[0] = TextMeshVertex{left, top, 0, uv.x, uv.y + uv.height};
      v[1] = TextMeshVertex{right, top, 0, uv.x + uv.width, uv.y + uv.height};
      v[2] = TextMeshVertex{right, bottom, 0, uv.x + uv.width, uv.y};
      v[3] = TextMeshVertex{left, bottom, 0, uv.x, uv.y};
      if (flipped)
      {
        // Swapping two opposite corners and leaving the others exchanges the texture axes, for
        // glyphs stored turned on their side.
        std::swap(v[0].u, v[2].u);
        std::swap(v[0].v, v[2].v);
      }
      const UInt16 b = UInt16(i * 4);
      for (UInt16 index : {UInt16(b + 1), UInt16(b + 2), b, UInt16(b + 2), UInt16(b + 3), b})
        m_Indices.push_back(index);

      if (wrapping && m_WrapWidth < penX + k)
      {
        if (wordStart == lineStart)
        {
          // A word wider than the line breaks before this character.
          wordStart = i;
          wordStartPenX = penX;
          wordX = penX;
          wordWidth = 0;
        }
        alignLine(lineStart, wordStart - 1, wordStartPenX);
        // The current glyph moves too, as its quad is already written. With a wrap width of 50, a
        // word starting at 40 and a pen at 48, an advance of 6 overruns; the word moves left by 40
        // and the pen continues from 8.
        shift(wordStart, i, -wordX, lineHeight);
        // The line that stays ends before the moved word's spaces.
        blockWidth = std::max(blockWidth, wordStartPenX);
        lineY += lineHeight;
        lineStart = wordStart;
        penX -= wordX;
        lineWidth = wordWidth;
        pendingSpaces = 0;
        wordX = 0;
      }
      penX += k;
      // Spaces count only once a glyph follows, so trailing spaces do not push centred or
      // right-aligned text aside.
      lineWidth += k + pendingSpaces;
      pendingSpaces = 0;
      wordWidth += k;
    }
  }

  const float b = Nearest(blockWidth);
  // The left edge relative to the anchor: the anchor is the block's left edge, centre or right
  // edge, matching alignLine.
  const float x = horizontal == 0 ? 0.0f : horizontal == 1 ? -Nearest(blockWidth * 0.5f) : -b;
  m_Bounds = Rectf(x, 0, b, lineY);
}

Vector2f TextMeshGenerator2::GetAlignmentOffset(const Rectf& r) const
{
  const int a = m_Alignment;
  const int h = ((a % 3) + 3) % 3;
  float x = h == 0 ? Nearest(r.x) : h == 1 ? Nearest(r.x + r.width * 0.5f) : Nearest(r.x + r.width);
  // The same centre as above with the sum grouped differently; only floating-point rounding can
  // differ.
  if (a == 7)
    x = Nearest((r.width + r.x + r.x) * 0.5f);
  const float H = m_Bounds.height;
  float y = Nearest(r.y);
  // With y 10, height 40 and a block 16 high, the middle row starts at 22 and the bottom row at
  // 34. Other alignments stay at the top.
  if (a >= 3 && a <= 5)
    y = Nearest((r.y + r.height + r.y - H) * 0.5f);
  else if (a >= 6 && a <= 8)
    y = Nearest(r.y + r.height - H);
  return Vector2f(x, y);
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
  if (m_Cursors.empty())
    return GetAlignmentOffset(rect);
  // Out-of-range indices go to the nearest end, the last being the position after the final
  // character.
  index = std::clamp(index, 0, int(m_Cursors.size()) - 1);
  return m_Cursors[size_t(index)] + GetAlignmentOffset(rect);
}

// Binary search over the cursors, which are ordered by line and then by x. The line is decided
// first, then the nearest position within it.
int TextMeshGenerator2::GetCursorIndexAtPosition(const Rectf& rect, Vector2f point) const
{
  if (m_Cursors.empty())
    return 0;
  const Vector2f p = point - GetAlignmentOffset(rect);
  Font* font = GetFont();
  const float L = font != nullptr ? Nearest(font->GetLineHeightForSize(m_FontSize)) : 0.0f;
  const int last = int(m_Cursors.size()) - 1;
  int lo = 0, hi = last;
  while (lo <= hi)
  {
    const int mid = (lo + hi) / 2;
    const Vector2f& at = m_Cursors[size_t(mid)];
    if (p.y - L >= at.y)
    {
      lo = mid + 1;
      continue;
    }
    if (p.y < at.y)
    {
      hi = mid - 1;
      continue;
    }
    const Vector2f& next = m_Cursors[size_t(std::min(mid + 1, last))];
    // A neighbour on another line counts as very far away, so a point beyond a line's end still
    // picks that line's last position. Otherwise the midpoint decides: between cursors at 10 and
    // 20, x 14 picks the first and 16 the second.
    const float nextX = next.y == at.y ? next.x : 10000.0f;
    if (p.x > (at.x + nextX) * 0.5f)
    {
      lo = mid + 1;
      continue;
    }
    const Vector2f& previous = m_Cursors[size_t(std::max(mid - 1, 0))];
    const float previousX = previous.y == at.y ? previous.x : -10000.0f;
    if (p.x < (previousX + at.x) * 0.5f)
    {
      hi = mid - 1;
      continue;
    }
    return mid;
  }
  // Without an exact hit, hi is the position just before the point; above or left of the text it
  // is -1, which becomes 0.
  return std::max(hi, 0);
}
