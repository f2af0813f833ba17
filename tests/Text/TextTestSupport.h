/*
 * Lets tests run the font code against glyphs whose size and pixels are known in advance.
 * BoxFontEngine answers each face request with a thin wrapper around its single BoxFontFace, so a
 * test can change boxes or read the rasterising log there while fonts hold their own wrappers.
 * ScopedFontEngine makes an engine current for a scope, and FontTest creates fonts and textures
 * and deletes them at the end of the test.
 */
#pragma once
// Fonts for the text tests: a font engine whose glyphs are boxes of fixed sizes
// (coverage 64 but for the first pixel, 63), a device that records sub-rectangle
// uploads, and a fixture that installs both and makes fonts and textures.

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>
#include "BaseClasses/ObjectTestSupport.h"
#include "Graphics/TextureTestSupport.h"
#include "Runtime/Text/Font.h"

class BoxFontFace : public FontEngineFace
{
public:
  struct Box { uint32_t width, height; int32_t advance; };
  std::map<uint32_t, Box> boxes;      // characters with their own boxes
  Box defaultBox{8, 8, 9};
  std::set<uint32_t> missing;         // characters the face does not have
  // Every request in order, repeats included, so a test can tell whether a glyph was rasterised
  // again.
  std::vector<uint32_t> rasterised;
  // Holds the pixels that the last glyph's coverage points to. The next RasterizeGlyph call
  // overwrites them, so a caller has to use or copy them first.
  std::vector<uint8_t> buffer;
  std::string family = "Box Sans";

  const std::string& GetFamilyName() const override { return family; }
  bool HasCharacter(uint32_t c) const override { return missing.count(c) == 0; }
  // Size and style are ignored and the call succeeds even for a character listed as missing; only
  // HasCharacter reports that.
  bool RasterizeGlyph(uint32_t c, int32_t, uint32_t, FontEngineGlyph& out) override
  {
    rasterised.push_back(c);
    auto found = boxes.find(c);
    Box box = found != boxes.end() ? found->second : defaultBox;
    out.width = box.width;
    out.height = box.height;
    // Rounds the row length up to a multiple of four: width 8 stays 8, width 9 becomes 12. The
    // padding bytes stay 0, so reading by width instead of pitch gives visibly wrong rows.
    out.pitch = (box.width + 3u) & ~3u;
    buffer.assign(size_t(out.pitch) * box.height, 0);
    for (uint32_t y = 0; y < box.height; ++y)
      for (uint32_t x = 0; x < box.width; ++x)
        buffer[size_t(y) * out.pitch + x] = (x == 0 && y == 0) ? 63 : 64;
    out.coverage = buffer.data();
    out.originX = 0;
    out.originY = int32_t(box.height);
    out.advance = box.advance;
    return true;
  }
};

// Hands out one shared box face for every name; it outlives the fonts.
class BoxFontEngine : public FontEngine
{
public:
  BoxFontFace face;
  // Any non-empty data gets the same handle and empty data gets 0. As handles are not told apart,
  // removing one has nothing to undo.
  int32_t AddMemoryFont(const uint8_t*, size_t size) override { return size != 0 ? 7 : 0; }
  void RemoveMemoryFont(int32_t) override {}
  std::vector<std::string> GetMemoryFontFamilies(int32_t) override { return {face.family}; }
  std::unique_ptr<FontEngineFace> FindFace(const std::string&, int32_t) override
  {
    // The caller owns and destroys what it receives, so it gets a new wrapper and the shared face
    // stays with the engine. The requested name and style play no part.
    return std::make_unique<ForwardingFace>(face);
  }
  // With no fallback, a character in the missing set stays missing.
  std::unique_ptr<FontEngineFace> FindFallbackFace(const FontEngineFace&, uint32_t) override { return nullptr; }

private:
  class ForwardingFace : public FontEngineFace
  {
  public:
    explicit ForwardingFace(BoxFontFace& target) : m_Target(target) {}
    const std::string& GetFamilyName() const override { return m_Target.GetFamilyName(); }
    bool HasCharacter(uint32_t c) const override { return m_Target.HasCharacter(c); }
    bool RasterizeGlyph(uint32_t c, int32_t size, uint32_t style, FontEngineGlyph& out) override
    {
      return m_Target.RasterizeGlyph(c, size, style, out);
    }

  private:
    // A reference into the engine, which must therefore outlive every face it handed out.
    BoxFontFace& m_Target;
  };
};

class SubUploadRecordingDevice : public TextureRecordingDevice
{
public:
  struct SubUpload { TextureID texture; int x, y, width, height, format; std::vector<uint8_t> bytes; };
  std::vector<SubUpload> subUploads;
  void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int, int x, int y, int width, int height,
                              int format, int) override
  {
    // Copies the bytes, since the caller may reuse its buffer after the call.
    subUploads.push_back({texture, x, y, width, height, format, std::vector<uint8_t>(data, data + dataSize)});
  }
};

class ScopedFontEngine
{
public:
  // Does not own the engine, which has to live at least as long as this scope. Nested scopes
  // restore in reverse order.
  explicit ScopedFontEngine(FontEngine* engine) : m_Previous(SetFontEngine(engine)) {}
  ~ScopedFontEngine() { SetFontEngine(m_Previous); }

private:
  FontEngine* m_Previous;
};

class FontTest : public testing::Test
{
protected:
  void SetUp() override { EnsureEngineClassesRegistered(); }
  void TearDown() override
  {
    // Newest first, so an object goes before those made earlier that it may refer to, as a dynamic
    // font does to its texture.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      DeleteObject(*it);
    made.clear();
  }
  template<class T>
  T* Make()
  {
    T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    // TearDown deletes whatever is listed here, so tests must not delete these objects themselves.
    made.push_back(object);
    return object;
  }
  // A dynamic font at size 16 on its own Alpha8 texture, awoken.
  Font* MakeDynamicFont(const char* name = "Box Sans", int size = 16, float ascent = 0.0f)
  {
    Texture2D* texture = Make<Texture2D>();
    Font* font = Make<Font>();
    font->SetName("Dynamic");
    font->SetConvertCase(kFontDynamic);
    font->SetGrid(false, 16, 16);
    font->SetFontSize(size);
    font->SetAscent(ascent);
    font->SetTexture(texture);
    font->GetFontNamesForLoad().push_back(MakeEngineString(name));
    // Comes last so that the font wakes with its texture, size and names in place.
    font->Awake(kAwakeDidLoad);
    return font;
  }
  // A table font: each character a record of the given advance, 1 unit high.
  Font* MakeTableFont(const std::vector<std::pair<UInt16, float> >& advances, float lineSpacing = 2.0f)
  {
    Font* font = Make<Font>();
    font->SetGrid(false, 16, 16);
    font->SetLineSpacing(lineSpacing);
    for (const auto& entry : advances)
    {
      CharacterInfo record;
      record.index = entry.first;
      // The negative height makes the quad reach down from the pen: advance 5 gives x from 0 to 5
      // and y from 0 to -1.
      record.vert = Rectf(0.0f, 0.0f, entry.second, -1.0f);
      record.uv = Rectf(0.0f, 0.0f, 0.5f, 0.5f);
      record.width = entry.second;
      font->GetCharacterRects().push_back(record);
    }
    font->Awake(kAwakeDidLoad);
    return font;
  }
  // Plain char may be signed; without the inner cast a byte such as 0x80 could widen to 0xFF80
  // instead of 0x0080.
  UInt16 Code(char c) { return UInt16(static_cast<unsigned char>(c)); }

  std::vector<Object*> made;
};

// Turns each byte into one unit without decoding UTF-8, so it suits ASCII text. The text must end
// in a zero byte, which is not copied.
inline std::vector<UInt16> UTF16(const char* text)
{
  std::vector<UInt16> out;
  for (const char* p = text; *p != 0; ++p)
    out.push_back(UInt16(static_cast<unsigned char>(*p)));
  return out;
}
