/*
 * Finds fonts with fontconfig, opens them with FreeType and renders single glyphs to 0-64
 * coverage. FreeTypeFontEngine resolves a name either within one memory font or among the
 * installed fonts, and returns a FreeTypeFace that can outlive it. Engine and faces share one
 * FreeTypeLibrary, whose mutex guards opening, closing and rasterising, and whose single glyph
 * buffer holds the latest result. The fontconfig setup is loaded on first need, and the list of
 * installed full names is built once from it. Names are compared in ASCII lower case.
 */
#include "Platform/FreeType/FreeTypeFontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_SFNT_NAMES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_IDS_H
#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <vector>

namespace
{
  // Bytes outside A-Z stay as they are, so UTF-8 text survives, but accented letters keep their
  // case.
  std::string LowerASCII(std::string text)
  {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    return text;
  }

  // Writes one to four bytes by range: 0xE9 becomes C3 A9, 0x20AC becomes E2 82 AC. Surrogates
  // must be resolved or dropped beforehand, as DecodeUTF16BE does.
  void AppendUTF8(std::string& out, uint32_t c)
  {
    if (c < 0x80)
      out += char(c);
    else if (c < 0x800)
    {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
    else
    {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }

  std::string DecodeUTF16BE(const FT_Byte* bytes, FT_UInt length)
  {
    std::string out;
    // Reads whole two-byte units; an odd last byte is ignored.
    for (FT_UInt i = 0; i + 1 < length; i += 2)
    {
      uint32_t unit = (uint32_t(bytes[i]) << 8) | bytes[i + 1];
      if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < length)
      {
        uint32_t low = (uint32_t(bytes[i + 2]) << 8) | bytes[i + 3];
        if (low >= 0xDC00 && low < 0xE000)
        {
          // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
          // extra step of 2 skips the low half.
          AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          i += 2;
          continue;
        }
      }
      // A surrogate without its partner is dropped, as it has no valid UTF-8 form.
      if (unit >= 0xD800 && unit < 0xE000)
        continue;
      AppendUTF8(out, unit);
    }
    return out;
  }

  // The name table's full name (Windows names first), else family and style.
  std::string FullNameOf(FT_Face face)
  {
    std::string mac;
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i)
    {
      FT_SfntName name;
      if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FULL_NAME)
        continue;
      if (name.platform_id == TT_PLATFORM_MICROSOFT &&
          (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_SYMBOL_CS))
      {
        std::string text = DecodeUTF16BE(name.string, name.string_len);
        if (!text.empty())
          return text;
      }
      else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN && mac.empty())
      {
        // Only the ASCII part of Mac Roman is kept, since its upper half differs from Unicode. The
        // loop goes on afterwards because a later Microsoft entry still wins.
        for (FT_UInt k = 0; k < name.string_len; ++k)
          if (name.string[k] < 0x80)
            mac += char(name.string[k]);
      }
    }
    if (!mac.empty())
      return mac;
    std::string family = face->family_name != nullptr ? face->family_name : "";
    std::string style = face->style_name != nullptr ? face->style_name : "";
    if (!style.empty() && LowerASCII(style) != "regular")
      return family.empty() ? style : family + " " + style;
    return family;
  }

  bool IsRegular(FT_Face face) { return (face->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC)) == 0; }

  // What every face of one engine shares; faces keep it alive past the engine.
  struct FreeTypeLibrary
  {
    FT_Library library = nullptr;
    std::vector<uint8_t> glyphBuffer;
    // Opening and closing a face change the library's own lists, so both happen under this lock.
    // It is not recursive: a caller that holds it must not call OpenMemoryFace, OpenFileFace,
    // HasCharacter or a face's destructor.
    std::mutex mutex;

    FreeTypeLibrary()
    {
      if (FT_Init_FreeType(&library) != 0)
      {
        // A null library is the sign of failure that AddMemoryFont, FindFace and FindFallbackFace
        // test before they go on.
        library = nullptr;
        return;
      }
      // Set before any face is opened, and after FT_Init_FreeType, which may itself take
      // properties from the environment; the values given here replace those.
      FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
      FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);
      FT_UInt cffHinting = FT_HINTING_ADOBE;
      FT_Property_Set(library, "cff", "hinting-engine", &cffHinting);
      FT_Bool noStemDarkening = 1;
      FT_Property_Set(library, "cff", "no-stem-darkening", &noStemDarkening);
    }
    ~FreeTypeLibrary()
    {
      if (library != nullptr)
        FT_Done_FreeType(library);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  };

  typedef std::shared_ptr<const std::vector<uint8_t> > FontBytes;

  // Owns its FT_Face and closes it under the library's lock. The lock ends with the destructor's
  // body, before the members go, so the mutex still exists when it is released.
  class FreeTypeFace : public FontEngineFace
  {
  public:
    FreeTypeFace(std::shared_ptr<FreeTypeLibrary> library, FT_Face face, FontBytes bytes)
      : m_Library(std::move(library)), m_Face(face), m_Bytes(std::move(bytes)),
        m_Family(face->family_name != nullptr ? face->family_name : "")
    {
    }
    ~FreeTypeFace() override
    {
      std::lock_guard<std::mutex> lock(m_Library->mutex);
      FT_Done_Face(m_Face);
    }

    const std::string& GetFamilyName() const override { return m_Family; }
    bool HasCharacter(uint32_t c) const override
    {
      std::lock_guard<std::mutex> lock(m_Library->mutex);
      return FT_Get_Char_Index(m_Face, c) != 0;
    }
    bool RasterizeGlyph(uint32_t c, int32_t pixelSize, uint32_t style, FontEngineGlyph& out) override;

  private:
    std::shared_ptr<FreeTypeLibrary> m_Library;
    FT_Face m_Face;
    // FreeType reads a memory font in place, so the bytes must live as long as the face, even
    // after RemoveMemoryFont. Null for a face opened from a file.
    FontBytes m_Bytes;
    std::string m_Family;
  };

  // Loads the outline, slants or thickens it if needed, renders it and converts it into the shared
  // buffer. Since that buffer belongs to the library, a glyph from another face of the same engine
  // overwrites it too. On failure out is left at its defaults.
  bool FreeTypeFace::RasterizeGlyph(uint32_t c, int32_t pixelSize, uint32_t style, FontEngineGlyph& out)
  {
    out = FontEngineGlyph();
    if (pixelSize <= 0 || pixelSize > 4096)
      return false;
    std::lock_guard<std::mutex> lock(m_Library->mutex);
    if (FT_Set_Pixel_Sizes(m_Face, 0, FT_UInt(pixelSize)) != 0)
      return false;
    if (FT_Load_Char(m_Face, c, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
      return false;
    FT_GlyphSlot slot = m_Face->glyph;
    // Slant and weight are synthesised only if the face lacks them; a bold face asked for bold
    // stays as it is. Both work on the outline, so they come before rendering, and emboldening
    // also changes the advance read below.
    if ((style & kFontEngineItalic) != 0 && (m_Face->style_flags & FT_STYLE_FLAG_ITALIC) == 0)
      FT_GlyphSlot_Oblique(slot);
    if ((style & kFontEngineBold) != 0 && (m_Face->style_flags & FT_STYLE_FLAG_BOLD) == 0)
      FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    // An empty bitmap, such as a space, passes whatever its mode: the glyph has no pixels but
    // still has an advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.width != 0)
      return false;
    uint32_t width = bitmap.width, height = bitmap.rows;
    // Rounds up to a multiple of 4: width 5 gives 8, and 8 stays 8. The buffer is zeroed first, so
    // the padding bytes are 0.
    uint32_t pitch = (width + 3u) & ~3u;
    std::vector<uint8_t>& buffer = m_Library->glyphBuffer;
    buffer.assign(size_t(pitch) * height, 0);
    for (uint32_t row = 0; row < height && width != 0; ++row)
    {
      // A negative pitch means that the bottom row comes first in memory. With 10 rows, row 0 is
      // then read from 9 pitches in.
      const unsigned char* source = bitmap.pitch >= 0 ? bitmap.buffer + size_t(row) * size_t(bitmap.pitch)
                                                      : bitmap.buffer + size_t(height - 1 - row) * size_t(-bitmap.pitch);
      uint8_t* target = buffer.data() + size_t(row) * pitch;
      for (uint32_t x = 0; x < width; ++x)
      {
        unsigned value;
        // One bit per pixel, highest bit first: x = 10 tests 0x20 in byte 1.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
          value = (source[x >> 3] & (0x80u >> (x & 7))) != 0 ? 255u : 0u;
        else
          value = source[x];
        // Scales 0-255 to 0-64 with rounding: 255 gives 16447 / 255 = 64, 128 gives 32, 2 gives 1
        // and 1 gives 0.
        target[x] = uint8_t((value * 64u + 127u) / 255u);
      }
    }
    out.coverage = buffer.data();
    out.width = width;
    out.height = height;
    out.pitch = pitch;
    out.originX = slot->bitmap_left;
    out.originY = slot->bitmap_top;
    // The advance is in 1/64 pixel, and adding 32 rounds it: 608 (9.5 pixels) becomes 640 >> 6 =
    // 10.
    out.advance = int32_t((slot->advance.x + 32) >> 6);
    return true;
  }

  // One entry per full name, so a font with names in several languages appears several times with
  // the same file and index.
  struct InstalledFont
  {
    std::string file;
    int index = 0;
    std::string fullName;   // lower case
  };

  class FreeTypeFontEngine : public FontEngine
  {
  public:
    FreeTypeFontEngine() : m_Library(std::make_shared<FreeTypeLibrary>()) {}
    ~FreeTypeFontEngine() override
    {
      if (m_Config != nullptr)
        FcConfigDestroy(m_Config);
    }

    int32_t AddMemoryFont(const uint8_t* data, size_t size) override;
    // Faces already found keep working, as they hold their own reference to the bytes.
    void RemoveMemoryFont(int32_t memoryFont) override { m_MemoryFonts.erase(memoryFont); }
    std::vector<std::string> GetMemoryFontFamilies(int32_t memoryFont) override;
    std::unique_ptr<FontEngineFace> FindFace(const std::string& name, int32_t memoryFont) override;
    std::unique_ptr<FontEngineFace> FindFallbackFace(const FontEngineFace& main, uint32_t c) override;

  private:
    FT_Face OpenMemoryFace(const FontBytes& bytes, FT_Long index)
    {
      FT_Face face = nullptr;
      std::lock_guard<std::mutex> lock(m_Library->mutex);
      if (FT_New_Memory_Face(m_Library->library, bytes->data(), FT_Long(bytes->size()), index, &face) != 0)
        return nullptr;
      return face;
    }
    std::unique_ptr<FontEngineFace> OpenFileFace(const std::string& file, int index)
    {
      FT_Face face = nullptr;
      {
        std::lock_guard<std::mutex> lock(m_Library->mutex);
        if (FT_New_Face(m_Library->library, file.c_str(), index, &face) != 0)
          return nullptr;
      }
      // The lock covers just the opening. No bytes are passed, because FreeType reads the file
      // itself.
      return std::make_unique<FreeTypeFace>(m_Library, face, nullptr);
    }
    bool EnsureConfig();
    void ListInstalledFonts();
    static bool PatternFileAndIndex(FcPattern* pattern, std::string& file, int& index);

    std::shared_ptr<FreeTypeLibrary> m_Library;
    std::map<int32_t, FontBytes> m_MemoryFonts;
    // Handles start at 1 and are not reused after removal, which leaves 0 free to mean failure
    // here and "installed fonts" in FindFace.
    int32_t m_NextMemoryFont = 1;
    FcConfig* m_Config = nullptr;
    bool m_ConfigTried = false;
    bool m_Listed = false;
    std::vector<InstalledFont> m_Installed;
  };

  int32_t FreeTypeFontEngine::AddMemoryFont(const uint8_t* data, size_t size)
  {
    // The size goes to FreeType as an FT_Long, which has 32 bits on some platforms, hence the
    // upper limit.
    if (m_Library->library == nullptr || data == nullptr || size == 0 || size > size_t(0x7fffffff))
      return 0;
    FontBytes bytes = std::make_shared<const std::vector<uint8_t> >(data, data + size);
    // Opened only to prove that the bytes hold a face, then closed; FindFace opens its own.
    FT_Face face = OpenMemoryFace(bytes, 0);
    if (face == nullptr)
      return 0;
    {
      std::lock_guard<std::mutex> lock(m_Library->mutex);
      FT_Done_Face(face);
    }
    int32_t handle = m_NextMemoryFont++;
    m_MemoryFonts[handle] = bytes;
    return handle;
  }

  std::vector<std::string> FreeTypeFontEngine::GetMemoryFontFamilies(int32_t memoryFont)
  {
    std::vector<std::string> families;
    auto found = m_MemoryFonts.find(memoryFont);
    if (found == m_MemoryFonts.end())
      return families;
    // The real count is known only once a face is open, so the loop starts with 1 and takes
    // num_faces from there. If face 0 does not open, the loop ends with an empty list. The cap of
    // 256 bounds what a font file can claim.
    FT_Long faceCount = 1;
    for (FT_Long index = 0; index < faceCount && index < 256; ++index)
    {
      FT_Face face = OpenMemoryFace(found->second, index);
      if (face == nullptr)
        continue;
      faceCount = face->num_faces;
      families.push_back(face->family_name != nullptr ? face->family_name : "");
      std::lock_guard<std::mutex> lock(m_Library->mutex);
      FT_Done_Face(face);
    }
    return families;
  }

  bool FreeTypeFontEngine::EnsureConfig()
  {
    if (!m_ConfigTried)
    {
      // Marked before loading, so a failed load is remembered and not repeated for each lookup.
      m_ConfigTried = true;
      m_Config = FcInitLoadConfigAndFonts();
    }
    return m_Config != nullptr;
  }

  bool FreeTypeFontEngine::PatternFileAndIndex(FcPattern* pattern, std::string& file, int& index)
  {
    FcChar8* path = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch || path == nullptr)
      return false;
    file = reinterpret_cast<const char*>(path);
    index = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    return true;
  }

  void FreeTypeFontEngine::ListInstalledFonts()
  {
    if (m_Listed || !EnsureConfig())
      return;
    m_Listed = true;
    // An empty pattern matches every installed font; the object set limits the result to the three
    // fields read below.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FULLNAME, nullptr);
    FcFontSet* set = FcFontList(m_Config, all, objects);
    if (set != nullptr)
    {
      for (int i = 0; i < set->nfont; ++i)
      {
        InstalledFont font;
        if (!PatternFileAndIndex(set->fonts[i], font.file, font.index))
          continue;
        FcChar8* fullName = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FULLNAME, n, &fullName) == FcResultMatch; ++n)
        {
          font.fullName = LowerASCII(reinterpret_cast<const char*>(fullName));
          m_Installed.push_back(font);
        }
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
  }

  std::unique_ptr<FontEngineFace> FreeTypeFontEngine::FindFace(const std::string& name, int32_t memoryFont)
  {
    if (m_Library->library == nullptr || name.empty())
      return nullptr;
    std::string wanted = LowerASCII(name);
    if (memoryFont != 0)
    {
      auto found = m_MemoryFonts.find(memoryFont);
      if (found == m_MemoryFonts.end())
        return nullptr;
      // Best family match so far. A full-name match wins at once and closes it; otherwise it is
      // returned after all faces have been seen.
      FT_Face byFamily = nullptr;
      FT_Long faceCount = 1;
      for (FT_Long index = 0; index < faceCount && index < 256; ++index)
      {
        FT_Face face = OpenMemoryFace(found->second, index);
        if (face == nullptr)
          continue;
        faceCount = face->num_faces;
        if (LowerASCII(FullNameOf(face)) == wanted)
        {
          if (byFamily != nullptr)
          {
            std::lock_guard<std::mutex> lock(m_Library->mutex);
            FT_Done_Face(byFamily);
          }
          return std::make_unique<FreeTypeFace>(m_Library, face, found->second);
        }
        bool familyMatches = face->family_name != nullptr && LowerASCII(face->family_name) == wanted;
        if (familyMatches && (byFamily == nullptr || (!IsRegular(byFamily) && IsRegular(face))))
        {
          // A regular face replaces an earlier bold or italic one, but not another regular one.
          // After the swap, face holds the displaced match, or null, and the code below closes it.
          std::swap(byFamily, face);
        }
        if (face != nullptr)
        {
          std::lock_guard<std::mutex> lock(m_Library->mutex);
          FT_Done_Face(face);
        }
      }
      if (byFamily != nullptr)
        return std::make_unique<FreeTypeFace>(m_Library, byFamily, found->second);
      return nullptr;
    }

    ListInstalledFonts();
    // Full names come first, so that a name such as "Arial Bold" gets that very face rather than a
    // family's default one.
    for (const InstalledFont& font : m_Installed)
      if (font.fullName == wanted)
        return OpenFileFace(font.file, font.index);
    if (m_Config == nullptr)
      return nullptr;

    // A family, or one of the families configured to stand in for it (metric-
    // compatible aliases); the generic defaults that follow them do not count.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(m_Config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    auto isGeneric = [](const std::string& lower)
    {
      return lower == "sans-serif" || lower == "serif" || lower == "monospace" || lower == "sans" || lower == "mono" ||
             lower == "cursive" || lower == "fantasy" || lower == "system-ui" || lower == "emoji" || lower == "math";
    };
    // A generic name takes whatever the configuration prefers for it.
    bool anyMatch = isGeneric(wanted);
    std::vector<std::string> accepted;
    FcChar8* family = nullptr;
    // Collects the names up to the first generic one. If the pattern reads arial, arimo,
    // sans-serif, dejavu sans, then arial and arimo are accepted. The strings belong to the
    // pattern, which is destroyed below, so copies are kept.
    for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &family) == FcResultMatch; ++n)
    {
      std::string lower = LowerASCII(reinterpret_cast<const char*>(family));
      if (isGeneric(lower))
        break;
      accepted.push_back(lower);
    }
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(m_Config, pattern, &result);
    FcPatternDestroy(pattern);
    std::unique_ptr<FontEngineFace> face;
    if (match != nullptr)
    {
      // FcFontMatch returns the nearest font even when nothing fits the name, so the result counts
      // only if one of its families was accepted. Otherwise the caller gets null instead of an
      // unrelated font.
      bool taken = anyMatch;
      for (int n = 0; !taken && FcPatternGetString(match, FC_FAMILY, n, &family) == FcResultMatch; ++n)
      {
        std::string lower = LowerASCII(reinterpret_cast<const char*>(family));
        for (const std::string& candidate : accepted)
          taken = taken || candidate == lower;
      }
      std::string file;
      int index = 0;
      if (taken && PatternFileAndIndex(match, file, index))
        face = OpenFileFace(file, index);
      FcPatternDestroy(match);
    }
    return face;
  }

  // Puts main's family and the character into one pattern and lets fontconfig sort the installed
  // fonts by closeness to it. The first one that really has the character is opened.
  std::unique_ptr<FontEngineFace> FreeTypeFontEngine::FindFallbackFace(const FontEngineFace& main, uint32_t c)
  {
    if (m_Library->library == nullptr || !EnsureConfig())
      return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!main.GetFamilyName().empty())
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(main.GetFamilyName().c_str()));
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(m_Config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcTrue trims fonts that add no characters to those before them, which shortens the list to
    // walk.
    FcFontSet* sorted = FcFontSort(m_Config, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    std::unique_ptr<FontEngineFace> face;
    if (sorted != nullptr)
    {
      for (int i = 0; i < sorted->nfont && face == nullptr; ++i)
      {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, c))
          continue;
        std::string file;
        int index = 0;
        if (!PatternFileAndIndex(sorted->fonts[i], file, index))
          continue;
        face = OpenFileFace(file, index);
        // fontconfig's character set may differ from the character map FreeType selected, so the
        // opened face is asked itself. If it says no, the reset lets the loop go on to the next
        // font.
        if (face != nullptr && !face->HasCharacter(c))
          face.reset();
      }
      FcFontSetDestroy(sorted);
    }
    return face;
  }
}

std::unique_ptr<FontEngine> CreateFreeTypeFontEngine()
{
  return std::make_unique<FreeTypeFontEngine>();
}
