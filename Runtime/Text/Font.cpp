/*
 * Turns characters into quads, texture rectangles and advances for grid fonts, fixed tables of
 * stored records, and dynamic fonts that rasterize glyphs on demand into an Alpha8 texture. A
 * lookup maps the character to an index, then reads either a 256-entry direct table or a sorted
 * list. The const lookups never rasterize, so dynamic text has to pass through EnsureGlyphsCached
 * before its quads and advances are read. That call picks a face, packs each missing glyph and,
 * when the texture is full, clears it and starts again, growing it if needed. Clearing drops the
 * glyph places handed out before, which is why text meshes are rebuilt afterwards.
 */
#include "Runtime/Text/Font.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Platform/FreeType/FreeTypeFontEngine.h"
#include "Runtime/Application/PlayerLoop.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/Utilities/Word.h"

namespace
{
  constexpr const char* kFontFile = "Runtime/Filters/Misc/Font";
  constexpr const char* kNativeFile = "Runtime/Filters/Misc/DynamicFontWindowsNative";
  constexpr LogSite kOverrideQuadSite = {kFontFile, 97};
  constexpr LogSite kOverrideCachedSite = {kFontFile, 145};
  constexpr LogSite kOverrideAdvanceSite = {kFontFile, 200};
  constexpr LogSite kNoFontNamesSite = {kFontFile, 324};
  constexpr LogSite kNoTextureSite = {kFontFile, 343};
  constexpr LogSite kNoMaterialTextureSite = {kFontFile, 348};
  constexpr LogSite kNamesOnFixedFontSite = {kFontFile, 420};
  constexpr LogSite kTextureTooLargeSite = {kFontFile, 431};
  constexpr LogSite kAddResourceSite = {kNativeFile, 137};
  constexpr LogSite kFontsNotFoundSite = {kNativeFile, 199};
  constexpr LogSite kNoDynamicFontSite = {kNativeFile, 206};
  constexpr LogSite kGlyphOutlineSite = {kNativeFile, 252};

  constinit ServiceSlot<FontEngine> g_FontEngine;
  std::unique_ptr<FontEngine> s_DefaultFontEngine;
  GfxResourceHook s_PreviousTextureReupload = nullptr;

  void ReuploadTexturesAndFonts()
  {
    // The hook that was installed earlier still has to run, since only one hook is registered at a
    // time. Dynamic fonts then clear themselves: they keep no full copy of their glyph pixels to
    // upload again, so the glyphs must be rasterized anew.
    if (s_PreviousTextureReupload != nullptr)
      s_PreviousTextureReupload();
    ClearDynamicFontsAfterDeviceReset();
  }

  void InitializeFontClass()
  {
    s_DefaultFontEngine = CreateFreeTypeFontEngine();
    // The slot holds a plain pointer; s_DefaultFontEngine keeps the ownership.
    g_FontEngine.Install(s_DefaultFontEngine.get());
    s_PreviousTextureReupload = SetGfxTextureReuploadHook(&ReuploadTexturesAndFonts);
  }

  void CleanupFontClass()
  {
    SetGfxTextureReuploadHook(s_PreviousTextureReupload);
    s_PreviousTextureReupload = nullptr;
    // Empties the slot before the default engine is destroyed, so GetFontEngine cannot return a
    // dead pointer. An engine installed through SetFontEngine is left in place.
    if (g_FontEngine.Get() == s_DefaultFontEngine.get())
      g_FontEngine.Install(nullptr);
    s_DefaultFontEngine.reset();
  }

  // Orders by index, then size, then style: (65, 0, 1) comes before (65, 12, 0). FindRecord,
  // FindSorted and InsertSorted all search with this order, so a change here affects the three
  // together.
  bool KeyLess(const CharacterInfo& a, UInt32 index, SInt32 size, UInt32 style)
  {
    if (a.index != index)
      return a.index < index;
    if (a.size != size)
      return a.size < size;
    return a.style < style;
  }

  bool KeyEquals(const CharacterInfo& a, UInt32 index, SInt32 size, UInt32 style)
  {
    return a.index == index && a.size == size && a.style == style;
  }

  void LogOverride(int site)
  {
    const char* text = "Font size and style overrides are only supported for dynamic fonts.";
    if (site == 0)
      ENGINE_LOG_AT(kOverrideQuadSite, text, kLogModeError, 0);
    else if (site == 1)
      ENGINE_LOG_AT(kOverrideCachedSite, text, kLogModeError, 0);
    else
      ENGINE_LOG_AT(kOverrideAdvanceSite, text, kLogModeError, 0);
  }

  // Gives RasterizeSystemGlyph a non-null address to return for a glyph that succeeded but has no
  // pixels, because null means failure there.
  const UInt8 kNoPixels = 0;
}

FontEngine* GetFontEngine() { return g_FontEngine.Get(); }
FontEngine* SetFontEngine(FontEngine* engine) { return g_FontEngine.Install(engine); }

IMPLEMENT_ENGINE_CLASS(Font, &InitializeFontClass, &CleanupFontClass)

template<class TransferFunction>
void CharacterInfo::Transfer(TransferFunction& transfer)
{
  transfer.DeclareVersion(2);
  transfer.TransferWithTypeString(index, "index", "unsigned int");
  transfer.Transfer(uv, "uv");
  transfer.Transfer(vert, "vert");
  transfer.Transfer(width, "width");
  // Records stored at another version take their advance from the width of their quad.
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    if (!transfer.IsStoredVersion(2))
      width = vert.width;
  }
}

Font::Font(MemoryLabel label, CreationKind kind)
  : NamedObject(label, kind), m_PerCharacterKerning(PerCharacterKerning::allocator_type(label)),
    m_CharacterRects(CharacterInfos::allocator_type(label)), m_FontNames(FontNames::allocator_type(label)),
    m_DirectTable(256, CharacterInfo(), CharacterInfos::allocator_type(label)),
    m_GlyphBuffer(std::vector<UInt8, STLAllocator<UInt8, kMemFont> >::allocator_type(label)),
    m_StoredGlyph(std::vector<UInt8, STLAllocator<UInt8, kMemFont> >::allocator_type(kMemFontTemp))
{
  ResetPacking();
}

Font::~Font()
{
  CloseSystemFont();
}

void Font::Reset()
{
  Super::Reset();
  m_Kerning = 1.0f;
  m_LineSpacing = 0.1f;
  m_FontCountX = 16;
  m_FontCountY = 16;
  m_AsciiStartOffset = 0;
  m_ConvertCase = 0;
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  TRANSFER(m_AsciiStartOffset);
  TRANSFER(m_FontCountX);
  TRANSFER(m_FontCountY);
  TRANSFER(m_Kerning);
  TRANSFER(m_LineSpacing);
  transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning", kPerCharacterKerningMask);
  TRANSFER(m_ConvertCase);
  transfer.TransferWithTypeString(m_DefaultMaterial, "m_DefaultMaterial", GetPPtrMaterialTypeName());
  // The records of a dynamic font are a cache, so an empty list is transferred in their place: the
  // field stays in the stream, and whatever is read is dropped. This relies on m_ConvertCase
  // having been transferred first.
  if (m_ConvertCase == kFontDynamic)
  {
    CharacterInfos unused{STLAllocator<CharacterInfo, kMemFont>(kMemFontTemp)};
    transfer.Transfer(unused, "m_CharacterRects", kHideInEditorMask);
  }
  else
    transfer.Transfer(m_CharacterRects, "m_CharacterRects", kHideInEditorMask);
  transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
  transfer.Transfer(m_KerningValues, "m_KerningValues", kHideInEditorMask);
  transfer.Transfer(m_GridFont, "m_GridFont", kHideInEditorMask);
  transfer.AlignTo4();
  transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
  transfer.AlignTo4();
  // The size is an integer in memory but a float in the stream, so 12.9 reads as 12. The range
  // test comes before the cast because converting a float that does not fit is undefined;
  // 2147483520 is the largest float below 2^31, and NaN fails both comparisons.
  float fontSize = float(m_FontSize);
  transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
  if constexpr (TransferFunction::kIsReading)
  {
    // Truncated toward zero; what no int holds reads as 0.
    m_FontSize = (fontSize > -2147483520.0f && fontSize < 2147483520.0f) ? SInt32(fontSize) : 0;
  }
  transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
  transfer.TransferWithTypeString(m_DefaultStyle, "m_DefaultStyle", "unsigned int", kHideInEditorMask);
  transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Version 1 data holds a spacing that is one lower: a stored 0.1 becomes 1.1.
    if (transfer.IsStoredVersion(1))
      m_LineSpacing += 1.0f;
  }
}

IMPLEMENT_OBJECT_SERIALIZE(Font)

UInt32 Font::CharacterIndex(UInt16 c) const
{
  // With case conversion only the low byte of the character survives, sign-extended. The
  // subtraction is unsigned: with an offset of 32, 'A' (65) gives 33, while character 10 wraps to
  // 4294967274 and so falls outside the direct table.
  SInt32 code = c;
  if (m_ConvertCase == kFontUpperCase)
    code = SInt8(ToUpperASCII(char(c & 0xFF)));
  else if (m_ConvertCase == kFontLowerCase)
    code = SInt8(ToLowerASCII(char(c & 0xFF)));
  return UInt32(code) - UInt32(m_AsciiStartOffset);
}

float Font::GetLineHeightForSize(SInt32 size) const
{
  // Scales the spacing in proportion to the size: a spacing of 20 at font size 16 gives 40 for
  // size 32. Size 0 stands for the font's own size, and a font size of 0 would divide by zero, so
  // both return the spacing unscaled.
  if (size != 0 && m_FontSize != 0)
    return float(size) * m_LineSpacing / float(m_FontSize);
  return m_LineSpacing;
}

bool Font::NormalizeRequest(SInt32& size, UInt32& style, int site) const
{
  // The font's own size and 0 mean the same request; folding them into 0 makes both find one
  // record. PackGlyph stores its records by the same rule. A font that is not dynamic logs the
  // override and falls back to size 0 and style 0, so the result is always true.
  if (size == m_FontSize)
    size = 0;
  if (!IsDynamic() && (size != 0 || style != 0))
  {
    LogOverride(site);
    size = 0;
    style = 0;
  }
  return true;
}

const CharacterInfo* Font::FindRecord(UInt32 index, SInt32 size, UInt32 style) const
{
  // A direct slot is returned even when nothing was stored in it, giving an empty quad and an
  // advance of 0. Null comes only from the sorted list.
  if (index < 256 && size == 0 && style == 0)
    return &m_DirectTable[index];
  auto it = std::lower_bound(m_SortedGlyphs.begin(), m_SortedGlyphs.end(), 0,
                             [&](const CharacterInfo& a, int) { return KeyLess(a, index, size, style); });
  if (it != m_SortedGlyphs.end() && KeyEquals(*it, index, size, style))
    return &*it;
  return nullptr;
}

CharacterInfo* Font::FindSorted(UInt32 index, SInt32 size, UInt32 style)
{
  auto it = std::lower_bound(m_SortedGlyphs.begin(), m_SortedGlyphs.end(), 0,
                             [&](const CharacterInfo& a, int) { return KeyLess(a, index, size, style); });
  if (it != m_SortedGlyphs.end() && KeyEquals(*it, index, size, style))
    return &*it;
  return nullptr;
}

void Font::InsertSorted(const CharacterInfo& record)
{
  auto it = std::lower_bound(m_SortedGlyphs.begin(), m_SortedGlyphs.end(), 0,
                             [&](const CharacterInfo& a, int) { return KeyLess(a, record.index, record.size, record.style); });
  // The first record with a given key stays; later duplicates are ignored.
  if (it != m_SortedGlyphs.end() && KeyEquals(*it, record.index, record.size, record.style))
    return;
  m_SortedGlyphs.insert(it, record);
}

void Font::GetGlyphQuad(UInt16 c, SInt32 size, UInt32 style, Rectf& vert, Rectf& uv, bool& flipped) const
{
  UInt32 index = CharacterIndex(c);
  flipped = false;
  if (m_GridFont)
  {
    if (!IsGridUsable())
    {
      vert = Rectf();
      uv = Rectf();
      return;
    }
    // Grid quads are one unit wide and hang one unit down from y = 0; GetGridPixelScale supplies a
    // factor based on the cell width. Cells are counted from the top left while v grows upwards.
    // In a 16 x 16 grid, index 33 is column 1, row 2, so u = 0.0625, the top edge is 0.875 and the
    // rectangle starts at v = 0.8125 with a height of 0.0625.
    vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
    SInt32 cx = m_FontCountX, cy = m_FontCountY;
    SInt16 column = SInt16(index % UInt32(cx));
    SInt16 row = SInt16(index / UInt32(cx));
    float stepX = 1.0f / float(cx), stepY = 1.0f / float(cy);
    float u = float(column) * stepX;
    float top = 1.0f - float(row) * stepY;
    uv = Rectf(u, top - stepY, (u + stepX) - u, top - (top - stepY));
    return;
  }
  NormalizeRequest(size, style, 0);
  const CharacterInfo* record = FindRecord(index, size, style);
  if (record == nullptr)
  {
    vert = Rectf();
    uv = Rectf();
    return;
  }
  vert = record->vert;
  uv = record->uv;
  flipped = record->flipped;
}

float Font::GetAdvance(UInt16 c, SInt32 size, UInt32 style) const
{
  UInt32 index = CharacterIndex(c);
  if (m_GridFont)
  {
    // A grid font has no records with widths. Its advance is the kerning times a factor for the
    // character, or the kerning alone if none is listed: kerning 2 and factor 0.5 give 1. The
    // search needs m_AdvanceFactors sorted by key, as Awake leaves it.
    SInt32 key = SInt32(index);
    auto it = std::lower_bound(m_AdvanceFactors.begin(), m_AdvanceFactors.end(), key,
                               [](const std::pair<SInt32, float>& a, SInt32 k) { return a.first < k; });
    if (it != m_AdvanceFactors.end() && it->first == key)
      return m_Kerning * it->second;
    return m_Kerning;
  }
  NormalizeRequest(size, style, 2);
  const CharacterInfo* record = FindRecord(index, size, style);
  return record != nullptr ? record->width * m_Kerning : 0.0f;
}

float Font::GetTabUnitAdvance() const
{
  // A grid font measures its own tab cell (character 9); the other fonts use the advance of the
  // space (32).
  return GetAdvance(m_GridFont ? 9 : 32, 0, 0);
}

bool Font::IsGlyphCached(UInt16 c, SInt32 size, UInt32 style)
{
  UInt32 index = CharacterIndex(c);
  // In a usable 16 x 16 grid the indices 0 to 255 count as cached. The 64-bit product cannot
  // overflow for 32-bit cell counts.
  if (m_GridFont)
    return IsGridUsable() && UInt64(index) < UInt64(m_FontCountX) * UInt64(m_FontCountY);
  NormalizeRequest(size, style, 1);
  if (index < 256 && size == 0 && style == 0)
  {
    CharacterInfo& direct = m_DirectTable[index];
    // A non-zero advance is what marks a direct slot as filled.
    if (direct.width != 0.0f)
    {
      direct.lastUsedFrame = GetPlayerFrameCount();
      return true;
    }
  }
  if (CharacterInfo* record = FindSorted(index, size, style))
  {
    record->lastUsedFrame = GetPlayerFrameCount();
    return true;
  }
  return false;
}

bool Font::HasCharacter(UInt16 c)
{
  // For a dynamic font this asks whether a face can supply the character, not whether its glyph is
  // cached. It has a side effect: the current face may change, and a fallback face may be opened.
  if (IsDynamic())
    return SelectSystemFontForCharacter(c);
  return IsGlyphCached(c, 0, 0);
}

float Font::GetGridPixelScale() const
{
  if (!m_GridFont)
    return 1.0f;
  Texture* texture = m_Texture.Get();
  if (texture == nullptr)
  {
    // A font may keep its texture on its material only.
    Material* material = dynamic_cast<Material*>(m_DefaultMaterial.Get());
    static const FastPropertyName mainTex("_MainTex");
    texture = material != nullptr ? material->GetTexture(mainTex.index) : nullptr;
    if (texture == nullptr)
    {
      if (material == nullptr)
        ENGINE_LOG_AT(kNoTextureSite, "Unable to find texture for font", kLogModeError, GetInstanceID());
      else
        ENGINE_LOG_AT(kNoMaterialTextureSite, "Unable to find texture for font", kLogModeError, GetInstanceID());
      return 1.0f;
    }
  }
  if (m_FontCountX <= 0)
    return 1.0f;
  // Converts cell units to texture pixels: a texture 256 wide with 16 columns has cells of 16
  // pixels and gives 0.0625. The division is an integer one, so a texture narrower than its column
  // count yields 0 and falls back to 1.
  int cellWidth = texture->GetDataWidth() / m_FontCountX;
  return cellWidth > 0 ? 1.0f / float(cellWidth) : 1.0f;
}

void Font::SetFontNames(const FontNames& names)
{
  if (!IsDynamic())
  {
    ENGINE_LOG_AT(kNamesOnFixedFontSite, "Font.names can only be set for dynamic fonts.", kLogModeError, GetInstanceID());
    return;
  }
  m_FontNames = names;
  // The old faces must be closed first, because OpenSystemFont searches for a face only while
  // m_MainFace is null. The cached glyphs were drawn with the old faces, so they go as well.
  CloseSystemFont();
  OpenSystemFont();
  ClearGlyphTexture();
}

void Font::RebuildGlyphTables()
{
  std::fill(m_DirectTable.begin(), m_DirectTable.end(), CharacterInfo());
  m_SortedGlyphs.clear();
  for (size_t i = 0; i < m_CharacterRects.size(); ++i)
  {
    CharacterInfo& record = m_CharacterRects[i];
    // An index of 0xFFFFFFFF means that the record carries none, and its position in the list is
    // used. The value is written back to m_CharacterRects, so later rebuilds keep it.
    if (record.index == 0xFFFFFFFFu)
      record.index = UInt32(i);
    // Records for 256 and above, or with their own size or style, go to the sorted list. For
    // duplicates the two tables differ: the last record wins in the direct table, the first in the
    // sorted list.
    if (record.index >= 256 || record.size != 0 || record.style != 0)
      InsertSorted(record);
    else
      m_DirectTable[record.index] = record;
  }
}

bool Font::FindKerning(UInt16 first, UInt16 second, float& offset) const
{
  // Stored pairs are ordered by the low bytes of their characters, taken as signed.
  auto low = [](UInt16 v) { return SInt8(v & 0xFF); };
  // Only low bytes are compared, so 0x0141 matches a pair stored for 0x41, and 0xE9 counts as -23
  // and sorts before 'A'. The search must use the same signed order as the stored pairs. When no
  // pair matches, the offset is left untouched.
  auto it = std::lower_bound(m_KerningValues.pairs.begin(), m_KerningValues.pairs.end(), 0,
                             [&](const FontKerningTable::Entry& e, int)
                             {
                               if (low(e.first.first) != low(first))
                                 return low(e.first.first) < low(first);
                               return low(e.first.second) < low(second);
                             });
  if (it == m_KerningValues.pairs.end() || low(it->first.first) != low(first) || low(it->first.second) != low(second))
    return false;
  offset = it->second;
  return true;
}

void Font::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  m_AdvanceFactors.clear();
  for (const auto& entry : m_PerCharacterKerning)
  {
    // Keys are shifted by the start offset just as CharacterIndex shifts characters, so GetAdvance
    // can search with its index: character 65 with offset 32 becomes 33. The first entry for a key
    // is kept.
    SInt32 key = SInt32(UInt32(entry.first) - UInt32(m_AsciiStartOffset));
    auto it = std::lower_bound(m_AdvanceFactors.begin(), m_AdvanceFactors.end(), key,
                               [](const std::pair<SInt32, float>& a, SInt32 k) { return a.first < k; });
    if (it == m_AdvanceFactors.end() || it->first != key)
      m_AdvanceFactors.insert(it, std::make_pair(key, entry.second));
  }
  RebuildGlyphTables();
  if (m_GridFont && !IsGridUsable())
    ErrorStringObject(FormatToString("Font '%s' has a character grid of %d x %d cells; its characters are left empty.", GetName(),
                             m_FontCountX, m_FontCountY),
                      this);
  if (IsDynamic())
  {
    // OpenSystemFont looks for the embedded and installed faces by name, so the list needs at
    // least one entry.
    if (m_FontNames.empty())
    {
      ENGINE_LOG_AT(kNoFontNamesSite, "Font does not contain font names!", kLogModeError, GetInstanceID());
      m_FontNames.push_back(MakeEngineString("Arial"));
    }
    CloseSystemFont();
    OpenSystemFont();
    ClearGlyphTexture();
  }
  // Text that already uses the font has to take up the changed data; during a load no refresh is
  // made here.
  if ((reason & kAwakeDidLoad) == 0)
    RefreshAllTextMeshes();
}

// ---- The glyph cache ----

void Font::ResetPacking()
{
  // Corners are the candidate positions for the next glyph, starting with the origin alone.
  // Clearing the set invalidates m_ScanCursor, so it is set again at once.
  m_PlacedRects.clear();
  m_Corners.clear();
  m_ScanCursor = m_Corners.insert(Corner{0, 0}).first;
  m_OccupiedWidth = std::min(m_TexWidth, UInt32(kMaxTextureSize));
  m_OccupiedHeight = std::min(m_TexHeight, UInt32(kMaxTextureSize));
  // One bit per texel, with each row rounded up to whole 64-bit words: a width of 100 takes 2
  // words, 256 takes 4.
  m_OccupiedWords = (m_OccupiedWidth + 63u) / 64u;
  m_Occupied.assign(size_t(m_OccupiedWords) * m_OccupiedHeight, 0);
}

bool Font::RegionFree(SInt32 x, SInt32 y, SInt32 width, SInt32 height) const
{
  // The rectangle is clipped to the bitmap, and anything outside counts as free; Fits does the
  // bounds check.
  SInt64 x0 = std::max<SInt64>(x, 0), y0 = std::max<SInt64>(y, 0);
  SInt64 x1 = std::min<SInt64>(SInt64(x) + width, m_OccupiedWidth), y1 = std::min<SInt64>(SInt64(y) + height, m_OccupiedHeight);
  if (x0 >= x1 || y0 >= y1)
    return true;
  size_t first = size_t(x0) >> 6, last = size_t(x1 - 1) >> 6;
  // The masks select the bits of the rectangle in its first and last word. For x = 60 and width 10
  // the words are 0 and 1, with bits 60 to 63 in the first and 0 to 5 in the second. If both ends
  // lie in one word, the two masks are combined.
  uint64_t firstMask = ~uint64_t(0) << (x0 & 63);
  uint64_t lastMask = ~uint64_t(0) >> (63 - ((x1 - 1) & 63));
  for (SInt64 row = y0; row < y1; ++row)
  {
    const uint64_t* line = m_Occupied.data() + size_t(row) * m_OccupiedWords;
    if (first == last)
    {
      if ((line[first] & firstMask & lastMask) != 0)
        return false;
      continue;
    }
    if ((line[first] & firstMask) != 0 || (line[last] & lastMask) != 0)
      return false;
    for (size_t w = first + 1; w < last; ++w)
      if (line[w] != 0)
        return false;
  }
  return true;
}

void Font::MarkRegion(SInt32 x, SInt32 y, SInt32 width, SInt32 height)
{
  SInt64 x0 = std::max<SInt64>(x, 0), y0 = std::max<SInt64>(y, 0);
  SInt64 x1 = std::min<SInt64>(SInt64(x) + width, m_OccupiedWidth), y1 = std::min<SInt64>(SInt64(y) + height, m_OccupiedHeight);
  if (x0 >= x1 || y0 >= y1)
    return;
  size_t first = size_t(x0) >> 6, last = size_t(x1 - 1) >> 6;
  // These are the same clipping and masks as in RegionFree; the two must agree, or placed glyphs
  // could overlap.
  uint64_t firstMask = ~uint64_t(0) << (x0 & 63);
  uint64_t lastMask = ~uint64_t(0) >> (63 - ((x1 - 1) & 63));
  for (SInt64 row = y0; row < y1; ++row)
  {
    uint64_t* line = m_Occupied.data() + size_t(row) * m_OccupiedWords;
    if (first == last)
    {
      line[first] |= firstMask & lastMask;
      continue;
    }
    line[first] |= firstMask;
    for (size_t w = first + 1; w < last; ++w)
      line[w] = ~uint64_t(0);
    line[last] |= lastMask;
  }
}

bool Font::Fits(SInt32 x, SInt32 y, SInt32 width, SInt32 height) const
{
  if (x < 0 || y < 0)
    return false;
  // The sums are taken in 64 bits so that they cannot wrap, and a negative width or height turns
  // into a huge value and is rejected.
  if (UInt64(UInt32(x)) + UInt64(UInt32(width)) > m_TexWidth || UInt64(UInt32(y)) + UInt64(UInt32(height)) > m_TexHeight)
    return false;
  return RegionFree(x, y, width, height);
}

bool Font::FindPlacement(SInt32 width, SInt32 height, SInt32& x, SInt32& y, Corners::iterator& chosen)
{
  // The scan resumes where the last placement left off instead of retrying the earlier corners for
  // each glyph. If it reaches the end it restarts once from the first corner; when it began there,
  // all corners have been tried and the texture is full for this size.
  Corners::iterator it = m_ScanCursor;
  for (; it != m_Corners.end(); ++it)
    if (Fits(it->x, it->y, width, height))
      break;
  if (it == m_Corners.end())
  {
    if (m_ScanCursor == m_Corners.begin())
      return false;
    m_ScanCursor = m_Corners.begin();
    for (it = m_Corners.begin(); it != m_Corners.end(); ++it)
      if (Fits(it->x, it->y, width, height))
        break;
    if (it == m_Corners.end())
      return false;
  }
  // The caller gets the corner itself as well as the position, because the position may now slide
  // left and then up, away from the corner that has to be erased.
  chosen = it;
  x = it->x;
  y = it->y;
  // The region already fits: one pixel further only the new column (or row) can collide.
  while (x > 0 && RegionFree(x - 1, y, 1, height))
    --x;
  while (y > 0 && RegionFree(x, y - 1, width, 1))
    --y;
  return true;
}

void Font::UploadGlyphPixels(Texture2D& texture, const UInt8* pixels, SInt32 x, SInt32 y, SInt32 width, SInt32 height)
{
  // The pixels must be tightly packed rows, since width * height is passed as their size. Without
  // a device nothing is uploaded, but the caller's packing goes on.
  if (!HasGfxDevice())
    return;
  int colorSpace = GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : 0;
  GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), pixels, width * height, 0, x, y, width, height,
                                        kTexFormatAlpha8, colorSpace);
}

// Returns false only when there is no room, and then no record has been added, so the caller can
// clear the texture and try again. SelectSystemFontForCharacter must have chosen the face
// beforehand. A glyph without pixels, such as a space, gets a record with its advance but takes no
// room in the texture.
bool Font::PackGlyph(UInt16 c, SInt32 size, UInt32 style)
{
  UInt32 width = 0, height = 0, pitch = 0;
  Rectf vert;
  float advance = 0.0f;
  // The default style affects only the drawing. The record keeps the style as requested, so that
  // lookups with that style find it.
  const UInt8* pixels = RasterizeSystemGlyph(c, size, style | m_DefaultStyle, width, height, pitch, vert, advance);
  if (pixels == nullptr)
  {
    width = height = pitch = 0;
    vert = Rectf();
    advance = 0.0f;
  }
  bool hasBitmap = pixels != nullptr && width != 0 && height != 0;

  std::vector<UInt8, STLAllocator<UInt8, kMemFont> >& stored = m_StoredGlyph;
  UInt32 storedWidth = width, storedHeight = height;
  bool flipped = false;
  const UInt8* upload = pixels;
  if (hasBitmap && height < width)
  {
    // Glyphs wider than tall are stored upright, with rows and columns exchanged and both
    // reversed. For a glyph 3 wide and 2 high, the first pixel goes to (3 - 0) * 2 - 0 - 1 = 5,
    // the last place of a block 2 wide and 3 high. The flipped flag tells users of the quad about
    // it.
    stored.resize(size_t(width) * height);
    for (UInt32 i = 0; i < width; ++i)
      for (UInt32 j = 0; j < height; ++j)
        stored[size_t(width - i) * height - j - 1] = pixels[size_t(j) * pitch + i];
    storedWidth = height;
    storedHeight = width;
    flipped = true;
    upload = stored.data();
  }
  else if (hasBitmap && pitch > width)
  {
    // Removes the padding at the end of each row, because the upload expects rows of exactly the
    // glyph's width.
    stored.resize(size_t(width) * height);
    for (UInt32 j = 0; j < height; ++j)
      std::memcpy(stored.data() + size_t(j) * width, pixels + size_t(j) * pitch, width);
    upload = stored.data();
  }

  SInt32 x = 0, y = 0;
  if (hasBitmap)
  {
    // The margin is reserved to the right and below but not uploaded: with a margin of 1, a glyph
    // of 10 x 14 occupies 11 x 15. It keeps neighbouring glyphs apart.
    SInt32 placedWidth = SInt32(storedWidth) + m_GlyphMargin, placedHeight = SInt32(storedHeight) + m_GlyphMargin;
    Corners::iterator chosen;
    if (!FindPlacement(placedWidth, placedHeight, x, y, chosen))
      return false;
    if (Texture2D* texture = dynamic_pptr_cast<Texture2D>(m_Texture.Get()))
      UploadGlyphPixels(*texture, upload, x, y, SInt32(storedWidth), SInt32(storedHeight));
    m_PlacedRects.push_back(PlacedRect{x, y, placedWidth, placedHeight});
    MarkRegion(x, y, placedWidth, placedHeight);
    // The cursor moves on before the erase, which invalidates the chosen iterator. The used corner
    // is replaced by two new ones, right of the glyph and below it: 11 x 15 placed at (0, 0) adds
    // (11, 0) and (0, 15).
    m_ScanCursor = std::next(chosen);
    m_Corners.erase(chosen);
    m_Corners.insert(Corner{x + placedWidth, y});
    m_Corners.insert(Corner{x, y + placedHeight});
  }

  CharacterInfo record;
  // No case conversion is applied, yet the index equals that of CharacterIndex: the dynamic mode
  // is itself a value of m_ConvertCase, so neither upper nor lower case can be set with it.
  record.index = UInt32(c) - UInt32(m_AsciiStartOffset);
  if (hasBitmap)
  {
    float tw = float(m_TexWidth), th = float(m_TexHeight);
    // The rectangle starts at the glyph's last stored row and has a negative height. In a 256 x
    // 256 texture, a glyph of 8 x 16 at (32, 0) gets (0.125, 0.0625, 0.03125, -0.0625).
    record.uv = Rectf(float(x) / tw, float(y + SInt32(storedHeight)) / th, float(storedWidth) / tw, -(float(storedHeight) / th));
  }
  record.vert = vert;
  record.width = advance;
  record.size = size == m_FontSize ? 0 : size;
  record.style = style;
  record.lastUsedFrame = GetPlayerFrameCount();
  record.flipped = flipped;
  m_CharacterRects.push_back(record);
  if (record.index < 256 && record.size == 0 && record.style == 0)
    m_DirectTable[record.index] = record;
  else
    InsertSorted(record);
  return true;
}

namespace
{
  GlyphTextureClearedHook s_GlyphTextureCleared = nullptr;
}

GlyphTextureClearedHook SetGlyphTextureClearedHook(GlyphTextureClearedHook hook)
{
  // There is a single hook; returning the old one lets the caller restore it later.
  GlyphTextureClearedHook previous = s_GlyphTextureCleared;
  s_GlyphTextureCleared = hook;
  return previous;
}

bool Font::ClearGlyphTexture()
{
  m_CharacterRects.clear();
  RebuildGlyphTables();
  // The glyph places are gone, whether or not the texture can be made again.
  if (s_GlyphTextureCleared != nullptr)
    s_GlyphTextureCleared(*this);
  // This is where the growth in EnsureGlyphsCached ends. The size returns to the maximum, so a
  // later attempt starts from an allowed one.
  if (m_TexWidth > UInt32(kMaxTextureSize) || m_TexHeight > UInt32(kMaxTextureSize))
  {
    ENGINE_LOG_AT(kTextureTooLargeSite,
                  "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
                  "texture. Try using less text or a smaller font size.",
                  kLogModeError, GetInstanceID());
    m_TexWidth = m_TexHeight = UInt32(kMaxTextureSize);
    return false;
  }
  Texture2D* texture = dynamic_pptr_cast<Texture2D>(m_Texture.Get());
  if (texture == nullptr)
    return false;
  // The glyphs live on the device only; a device reset clears this cache instead.
  texture->SetIsUnreloadable(true);
  // The texture is made again only if its size changed. With the size unchanged, m_TextureLost
  // forces a new upload, because after a device reset the dimensions alone would not show that
  // anything is gone.
  if (UInt32(texture->GetDataWidth()) != m_TexWidth || UInt32(texture->GetDataHeight()) != m_TexHeight)
  {
    if (!texture->InitTexture(int(m_TexWidth), int(m_TexHeight), kTexFormatAlpha8, 0, 1))
      return false;
    texture->RebuildMipsAndUpload();
  }
  else if (m_TextureLost)
    texture->RebuildMipsAndUpload();
  m_TextureLost = false;
  if (HasGfxDevice())
  {
    // Packing writes only the glyph rectangles, so without this old pixels would remain in the
    // margins and free areas.
    std::vector<UInt8, STLAllocator<UInt8, kMemFontTemp> > zeros(size_t(m_TexWidth) * m_TexHeight, 0,
                                                                  STLAllocator<UInt8, kMemFontTemp>(kMemFontTemp));
    UploadGlyphPixels(*texture, zeros.data(), 0, 0, SInt32(m_TexWidth), SInt32(m_TexHeight));
  }
  // The occupancy bitmap is sized from the texture dimensions, which may have grown since the last
  // clear.
  ResetPacking();
  return true;
}

bool Font::EnsureGlyphsCached(const UInt16* characters, SInt32 count, SInt32 size, UInt32 style)
{
  if (!IsDynamic())
    return true;
  if (m_Texture.Get() == nullptr && !ClearGlyphTexture())
    return false;
  struct Request { UInt16 c; SInt32 size; UInt32 style; };
  std::vector<Request, STLAllocator<Request, kMemFontTemp> > work{STLAllocator<Request, kMemFontTemp>(kMemFontTemp)};
  bool rebuilt = false;
  SInt32 total = count < 0 ? 0 : count;
  SInt32 i = 0;
  while (i < total)
  {
    Request r = rebuilt ? work[size_t(i)] : Request{characters[i], size, style};
    // The order of the tests matters. Selecting the face comes first because PackGlyph draws with
    // it, and a character no face offers is skipped without counting as a failure. The cache test
    // keeps repeated characters from being packed twice.
    if (SelectSystemFontForCharacter(r.c) && !IsGlyphCached(r.c, r.size, r.style) && !PackGlyph(r.c, r.size, r.style))
    {
      // The first time the room runs out, the texture is cleared at its present size, which may
      // suffice once old glyphs are gone. Each later failure doubles one side: 256 x 256 becomes
      // 256 x 512, then 512 x 512. The requests are collected here because ClearGlyphTexture
      // empties m_CharacterRects.
      if (!rebuilt)
      {
        int frame = GetPlayerFrameCount();
        for (SInt32 k = 0; k < total; ++k)
          work.push_back(Request{characters[k], size, style});
        for (const CharacterInfo& record : m_CharacterRects)
          if (record.lastUsedFrame == frame)
            work.push_back(Request{UInt16(record.index + UInt32(m_AsciiStartOffset)), record.size, record.style});
        rebuilt = true;
        total = SInt32(work.size());
      }
      else if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
      else
        m_TexHeight *= 2;
      if (!ClearGlyphTexture())
        return false;
      // The clear also dropped the glyphs packed so far in this call, so the whole list is
      // processed again.
      i = 0;
      continue;
    }
    ++i;
  }
  // Glyphs have moved in the texture, so meshes built earlier hold outdated texture rectangles.
  if (rebuilt)
    RefreshAllTextMeshes();
  return true;
}

// ---- The font engine's faces ----

void Font::OpenSystemFont()
{
  FontEngine* engine = GetFontEngine();
  if (engine == nullptr)
  {
    ENGINE_LOG_AT(kNoDynamicFontSite, "Could not set up dynamic font!", kLogModeError, GetInstanceID());
    return;
  }
  // Remembered so that the memory font is later removed from the engine that created it, even if
  // another one has been installed since.
  m_Engine = engine;
  if (!m_FontData.empty())
  {
    m_MemoryFont = engine->AddMemoryFont(reinterpret_cast<const uint8_t*>(m_FontData.data()), m_FontData.size());
    if (m_MemoryFont == 0)
      ENGINE_LOG_AT(kAddResourceSite, "Cannot add font resource", kLogModeError, GetInstanceID());
  }
  // The embedded font answers to any of the names before the installed fonts do, so
  // a font that brings its own face looks the same on every machine.
  if (m_MemoryFont != 0)
    for (const EngineString& name : m_FontNames)
      if ((m_MainFace = engine->FindFace(std::string(name.c_str()), m_MemoryFont)) != nullptr)
        break;
  if (m_MainFace == nullptr)
    for (const EngineString& name : m_FontNames)
      if ((m_MainFace = engine->FindFace(std::string(name.c_str()), 0)) != nullptr)
        break;
  if (m_MainFace == nullptr)
  {
    ENGINE_LOG_AT(kFontsNotFoundSite, FormatToString("Failed to find fonts for font asset '%s'", GetName()), kLogModeWarning,
                  GetInstanceID());
    m_MainFace = engine->FindFace("Arial", 0);
    if (m_MainFace == nullptr)
      m_MainFace = engine->FindFace("sans-serif", 0);
  }
  // Without a face m_MainFace stays null, and SelectSystemFontForCharacter then refuses every
  // character, so no glyph is requested from it.
  if (m_MainFace == nullptr)
  {
    ENGINE_LOG_AT(kNoDynamicFontSite, "Could not set up dynamic font!", kLogModeError, GetInstanceID());
    return;
  }
  m_CurrentFace = m_MainFace.get();
}

void Font::CloseSystemFont()
{
  // The current face is a plain pointer into one of the two owned faces, so it is cleared first.
  // The faces go before the memory font they may come from. If the engine has been replaced or
  // removed, it may no longer exist, and the font handle is dropped without calling it.
  m_CurrentFace = nullptr;
  m_LinkedFace.reset();
  m_MainFace.reset();
  if (m_Engine != nullptr && m_MemoryFont != 0 && GetFontEngine() == m_Engine)
    m_Engine->RemoveMemoryFont(m_MemoryFont);
  m_MemoryFont = 0;
  m_Engine = nullptr;
}

bool Font::SelectSystemFontForCharacter(UInt16 c)
{
  if (c < 32 || (c >= 128 && c <= 158))
    return false;
  if (m_MainFace == nullptr)
    return false;
  if (m_MainFace->HasCharacter(c))
  {
    m_CurrentFace = m_MainFace.get();
    return true;
  }
  // The last fallback face is kept, so a run of characters it covers needs no new search by the
  // engine.
  if (m_LinkedFace != nullptr && m_LinkedFace->HasCharacter(c))
  {
    m_CurrentFace = m_LinkedFace.get();
    return true;
  }
  if (m_Engine == nullptr || GetFontEngine() != m_Engine)
    return false;
  // The current face may point to the linked face, which the next assignment destroys; pointing it
  // back to the main face avoids a dangling pointer if no fallback is found.
  m_CurrentFace = m_MainFace.get();
  m_LinkedFace = m_Engine->FindFallbackFace(*m_MainFace, c);
  if (m_LinkedFace == nullptr)
    return false;
  m_CurrentFace = m_LinkedFace.get();
  return true;
}

const UInt8* Font::RasterizeSystemGlyph(UInt16 c, SInt32 size, UInt32 style, UInt32& width, UInt32& height, UInt32& pitch,
                                        Rectf& vert, float& advance)
{
  width = height = pitch = 0;
  vert = Rectf();
  advance = 0.0f;
  if (m_CurrentFace == nullptr)
    return nullptr;
  SInt32 pixelSize = size != 0 ? size : m_FontSize;
  FontEngineGlyph glyph;
  if (!m_CurrentFace->RasterizeGlyph(c, pixelSize, style, glyph))
  {
    char shown = (c >= 32 && c < 127) ? char(c) : '?';
    ENGINE_LOG_AT(kGlyphOutlineSite, FormatToString("Could not get Glyph outline: '%c'", shown), kLogModeError, GetInstanceID());
    return nullptr;
  }
  width = glyph.width;
  height = glyph.height;
  pitch = glyph.pitch;
  advance = float(SInt16(glyph.advance));
  // m_Ascent belongs to the font's own size and is scaled to the requested one: with font size 16
  // and ascent 13, a request for 32 subtracts 26. The quad extends downwards, hence the negative
  // height.
  float ratio = m_FontSize != 0 ? float(pixelSize) / float(m_FontSize) : 1.0f;
  vert = Rectf(float(glyph.originX + 1), float(glyph.originY) - ratio * m_Ascent, float(width), -float(height));
  size_t bytes = size_t(pitch) * height;
  m_GlyphBuffer.resize(bytes);
  UInt8* out = m_GlyphBuffer.data();
  if (glyph.coverage == nullptr)
    std::fill(m_GlyphBuffer.begin(), m_GlyphBuffer.end(), UInt8(0));
  else
    for (size_t k = 0; k < bytes; ++k)
    {
      // Coverage is multiplied by 4 and limited to 255: 40 gives 160, and 64 or more gives 255.
      // Without the limit, 64 would wrap to 0.
      unsigned value = unsigned(glyph.coverage[k]) * 4u;
      out[k] = UInt8(value > 255u ? 255u : value);
    }
  // The buffer belongs to the font and is overwritten by the next call, so the caller has to use
  // the pixels before then.
  return bytes != 0 ? m_GlyphBuffer.data() : &kNoPixels;
}

void RefreshAllTextMeshes()
{
  ObjectList meshes;
  FindObjectsOfClass(TextMesh::kClassID, &meshes, false);
  for (Object* object : meshes)
    static_cast<TextMesh*>(object)->RebuildMesh();
}

void ClearDynamicFontsAfterDeviceReset()
{
  ObjectList fonts;
  FindObjectsOfClass(Font::kClassID, &fonts, false);
  bool any = false;
  for (Object* object : fonts)
  {
    Font* font = static_cast<Font*>(object);
    if (!font->IsDynamic())
      continue;
    // Must be set before the clear; with an unchanged size, ClearGlyphTexture would otherwise keep
    // the lost texture.
    font->m_TextureLost = true;
    font->ClearGlyphTexture();
    any = true;
  }
  // One refresh after all fonts are cleared is enough, since it rebuilds the meshes of every font.
  if (any)
    RefreshAllTextMeshes();
}
