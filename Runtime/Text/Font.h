#pragma once
// The font asset: grid fonts (a texture of equal cells), table fonts (a glyph
// record per character, made offline) and dynamic fonts, whose glyphs are
// rasterised on demand through the font engine and packed into the font's own
// Alpha8 texture. Every text user asks it where a character's quad lies, which
// part of the texture it shows and how far the pen moves after it.

#include <memory>
#include <set>
#include <utility>
#include <vector>
#include "Platform/FontEngine/FontEngine.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

class Texture;
class Texture2D;

struct CharacterInfo
{
  UInt32 index = 0xFFFFFFFFu;   // all bits: the record's position in the table
  Rectf uv;
  Rectf vert;                   // from the pen; height negative downwards
  float width = 0.0f;           // advance before the font's kerning scale
  SInt32 size = 0;              // 0: the font's own size
  UInt32 style = 0;
  SInt32 lastUsedFrame = 0;
  bool flipped = false;         // stored turned in the texture

  static const char* GetTypeString() { return "CharacterInfo"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Kerning pairs in stored order, kept in the stored "map" form.
struct FontKerningTable
{
  typedef std::pair<std::pair<UInt16, UInt16>, float> Entry;
  std::vector<Entry, STLAllocator<Entry> > pairs;
};

template<>
struct SerializeTraits<FontKerningTable>
{
  static const char* GetTypeString(const FontKerningTable*) { return "map"; }
  template<class TransferFunction>
  static void Transfer(FontKerningTable& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data.pairs); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 0;
};

enum FontConvertCase
{
  kFontNoCaseConversion = 0,
  kFontUpperCase = 1,
  kFontLowerCase = 2,
  kFontDynamic = -2
};

class Font;

// Called after a dynamic font's glyph texture was emptied: every layout made before
// points at glyph places that are gone. Returns the hook it replaces.
typedef void (*GlyphTextureClearedHook)(Font& font);
GlyphTextureClearedHook SetGlyphTextureClearedHook(GlyphTextureClearedHook hook);

class Font : public NamedObject
{
  DECLARE_ENGINE_CLASS(Font, NamedObject, 128)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<CharacterInfo, STLAllocator<CharacterInfo, kMemFont> > CharacterInfos;
  typedef std::vector<std::pair<SInt32, float>, STLAllocator<std::pair<SInt32, float>, kMemFont> > PerCharacterKerning;
  typedef std::vector<EngineString, STLAllocator<EngineString, kMemFont> > FontNames;

  static constexpr int kMaxTextureSize = 4096;

  Font(MemoryLabel label, CreationKind kind);
  ~Font() override;

  void Awake(AwakeReason reason) override;
  void Reset() override;

  float GetLineHeightForSize(SInt32 size) const;
  void GetGlyphQuad(UInt16 c, SInt32 size, UInt32 style, Rectf& vert, Rectf& uv, bool& flipped) const;
  float GetAdvance(UInt16 c, SInt32 size, UInt32 style) const;
  float GetTabUnitAdvance() const;
  bool IsGlyphCached(UInt16 c, SInt32 size, UInt32 style);
  bool HasCharacter(UInt16 c);
  float GetGridPixelScale() const;
  void SetFontNames(const FontNames& names);
  void RebuildGlyphTables();

  // Dynamic fonts: the glyph cache.
  bool EnsureGlyphsCached(const UInt16* characters, SInt32 count, SInt32 size, UInt32 style);
  bool PackGlyph(UInt16 c, SInt32 size, UInt32 style);
  bool ClearGlyphTexture();

  // Dynamic fonts: the faces of the font engine.
  void OpenSystemFont();
  void CloseSystemFont();
  bool SelectSystemFontForCharacter(UInt16 c);
  // Coverage 0-255, rows of pitch bytes; valid until the next call on this font.
  const UInt8* RasterizeSystemGlyph(UInt16 c, SInt32 size, UInt32 style, UInt32& width, UInt32& height, UInt32& pitch,
                                    Rectf& vert, float& advance);

  bool IsDynamic() const { return m_ConvertCase == kFontDynamic; }
  bool IsGridFont() const { return m_GridFont; }
  bool IsGridUsable() const { return m_FontCountX > 0 && m_FontCountY > 0; }
  bool HasKerningValues() const { return !m_KerningValues.pairs.empty(); }
  // The offset of the pair, found the way stored pairs are searched; false when none.
  bool FindKerning(UInt16 first, UInt16 second, float& offset) const;

  // Fields, for loaders, scripts and tests.
  SInt32 GetAsciiStartOffset() const { return m_AsciiStartOffset; }
  void SetAsciiStartOffset(SInt32 v) { m_AsciiStartOffset = v; }
  void SetGrid(bool grid, SInt32 countX, SInt32 countY) { m_GridFont = grid; m_FontCountX = countX; m_FontCountY = countY; }
  SInt32 GetFontCountX() const { return m_FontCountX; }
  SInt32 GetFontCountY() const { return m_FontCountY; }
  float GetKerning() const { return m_Kerning; }
  void SetKerning(float v) { m_Kerning = v; }
  float GetLineSpacing() const { return m_LineSpacing; }
  void SetLineSpacing(float v) { m_LineSpacing = v; }
  PerCharacterKerning& GetPerCharacterKerning() { return m_PerCharacterKerning; }
  SInt32 GetConvertCase() const { return m_ConvertCase; }
  void SetConvertCase(SInt32 v) { m_ConvertCase = v; }
  PPtr<Object> GetMaterial() const { return m_DefaultMaterial; }
  void SetMaterial(PPtr<Object> material) { m_DefaultMaterial = material; }
  CharacterInfos& GetCharacterRects() { return m_CharacterRects; }
  PPtr<Texture> GetTexture() const { return m_Texture; }
  void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
  FontKerningTable& GetKerningValues() { return m_KerningValues; }
  std::vector<char>& GetFontData() { return m_FontData; }
  SInt32 GetFontSize() const { return m_FontSize; }
  void SetFontSize(SInt32 v) { m_FontSize = v; }
  float GetAscent() const { return m_Ascent; }
  void SetAscent(float v) { m_Ascent = v; }
  UInt32 GetDefaultStyle() const { return m_DefaultStyle; }
  void SetDefaultStyle(UInt32 v) { m_DefaultStyle = v; }
  const FontNames& GetFontNames() const { return m_FontNames; }
  FontNames& GetFontNamesForLoad() { return m_FontNames; }

  // Packing state, for tests.
  UInt32 GetTexWidth() const { return m_TexWidth; }
  // The size the next clear makes the texture with.
  void SetPackingTextureSize(UInt32 width, UInt32 height)
  {
    m_TexWidth = width;
    m_TexHeight = height;
  }
  UInt32 GetTexHeight() const { return m_TexHeight; }
  struct PlacedRect { SInt32 x, y, width, height; };
  const std::vector<PlacedRect>& GetPlacedRects() const { return m_PlacedRects; }
  const CharacterInfo* FindRecord(UInt32 index, SInt32 size, UInt32 style) const;
  UInt32 CharacterIndex(UInt16 c) const;

private:
  struct Corner { SInt32 x, y; };
  struct CornerOrder
  {
    bool operator()(const Corner& a, const Corner& b) const
    {
      SInt64 sa = SInt64(a.x) + a.y, sb = SInt64(b.x) + b.y;
      return sa != sb ? sa < sb : a.x < b.x;
    }
  };
  typedef std::set<Corner, CornerOrder> Corners;

  // Size and style a fixed font can serve; logs the override at the caller's place.
  bool NormalizeRequest(SInt32& size, UInt32& style, int site) const;
  CharacterInfo* FindSorted(UInt32 index, SInt32 size, UInt32 style);
  void InsertSorted(const CharacterInfo& record);
  bool Fits(SInt32 x, SInt32 y, SInt32 width, SInt32 height) const;
  // Whether no placed rectangle covers a pixel of the region (pixels outside the
  // occupancy map are free).
  bool RegionFree(SInt32 x, SInt32 y, SInt32 width, SInt32 height) const;
  void MarkRegion(SInt32 x, SInt32 y, SInt32 width, SInt32 height);
  bool FindPlacement(SInt32 width, SInt32 height, SInt32& x, SInt32& y, Corners::iterator& chosen);
  void UploadGlyphPixels(Texture2D& texture, const UInt8* pixels, SInt32 x, SInt32 y, SInt32 width, SInt32 height);
  void ResetPacking();

  SInt32 m_AsciiStartOffset = 0;
  SInt32 m_FontCountX = 16;
  SInt32 m_FontCountY = 16;
  float m_Kerning = 1.0f;
  float m_LineSpacing = 0.1f;
  PerCharacterKerning m_PerCharacterKerning;
  SInt32 m_ConvertCase = 0;
  PPtr<Object> m_DefaultMaterial;
  CharacterInfos m_CharacterRects;
  PPtr<Texture> m_Texture;
  FontKerningTable m_KerningValues;
  bool m_GridFont = true;
  std::vector<char> m_FontData;
  SInt32 m_FontSize = 0;
  float m_Ascent = 0.0f;
  UInt32 m_DefaultStyle = 0;
  FontNames m_FontNames;

  CharacterInfos m_DirectTable;
  std::vector<CharacterInfo> m_SortedGlyphs;
  std::vector<std::pair<SInt32, float> > m_AdvanceFactors;

  UInt32 m_TexWidth = 256, m_TexHeight = 256;
  SInt32 m_GlyphMargin = 1;
  std::vector<PlacedRect> m_PlacedRects;
  // The placed rectangles as one bit per pixel, rows of 64-bit words: the same
  // answers as a scan over the rectangles, in time of the region's size.
  std::vector<uint64_t> m_Occupied;
  UInt32 m_OccupiedWidth = 0, m_OccupiedHeight = 0, m_OccupiedWords = 0;
  Corners m_Corners;
  Corners::iterator m_ScanCursor;
  // Set after a device reset: the texture is made again on the device.
  bool m_TextureLost = false;

  FontEngine* m_Engine = nullptr;
  int32_t m_MemoryFont = 0;
  std::unique_ptr<FontEngineFace> m_MainFace;
  std::unique_ptr<FontEngineFace> m_LinkedFace;
  FontEngineFace* m_CurrentFace = nullptr;
  std::vector<UInt8, STLAllocator<UInt8, kMemFont> > m_GlyphBuffer;
  std::vector<UInt8, STLAllocator<UInt8, kMemFont> > m_StoredGlyph;   // turned or compacted pixels

  friend void ClearDynamicFontsAfterDeviceReset();
};

// Every live TextMesh lays its text out again.
void RefreshAllTextMeshes();
// After the device lost its textures: every dynamic font empties its cache onto a
// texture made again, and the text meshes take their glyphs anew.
void ClearDynamicFontsAfterDeviceReset();

// The font engine dynamic fonts use; installed at the font class's start-up (the
// FreeType engine), replaced through SetFontEngine (tests). Empty: dynamic fonts show nothing.
FontEngine* GetFontEngine();
FontEngine* SetFontEngine(FontEngine* engine);
