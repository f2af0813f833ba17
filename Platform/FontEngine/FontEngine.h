#pragma once
// The font engine the dynamic fonts draw through: fonts registered from memory,
// faces found by name, character coverage, a fallback face per character and one
// glyph rasterised at a time. Glyphs come in the form the fonts store: coverage
// 0-64 per pixel, rows from the top padded to a multiple of 4 bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum FontEngineStyle : uint32_t
{
  kFontEngineBold = 1,
  kFontEngineItalic = 2
};

struct FontEngineGlyph
{
  // Valid until the next rasterisation through the same engine.
  const uint8_t* coverage = nullptr;
  uint32_t width = 0, height = 0, pitch = 0;   // the black box
  int32_t originX = 0, originY = 0;            // its upper left corner from the pen, y up
  int32_t advance = 0;                         // whole pixels
};

class FontEngineFace
{
public:
  virtual ~FontEngineFace() = default;
  virtual const std::string& GetFamilyName() const = 0;
  virtual bool HasCharacter(uint32_t c) const = 0;
  // False when the face has no outline for c at that size.
  virtual bool RasterizeGlyph(uint32_t c, int32_t pixelSize, uint32_t style, FontEngineGlyph& out) = 0;
};

class FontEngine
{
public:
  virtual ~FontEngine() = default;
  // A font file's bytes (copied); 0 when they hold no face.
  virtual int32_t AddMemoryFont(const uint8_t* data, size_t size) = 0;
  virtual void RemoveMemoryFont(int32_t memoryFont) = 0;
  // The family names of a memory font's faces, in face order.
  virtual std::vector<std::string> GetMemoryFontFamilies(int32_t memoryFont) = 0;
  // By full name (case-insensitive) or family. With a memory font only its faces
  // are searched, otherwise the installed ones. Null when nothing answers to name.
  virtual std::unique_ptr<FontEngineFace> FindFace(const std::string& name, int32_t memoryFont) = 0;
  // An installed face that shows c, the one closest to main; null when none does.
  virtual std::unique_ptr<FontEngineFace> FindFallbackFace(const FontEngineFace& main, uint32_t c) = 0;
};
