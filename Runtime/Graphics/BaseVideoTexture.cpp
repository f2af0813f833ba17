/*
 * Holds the current frame of each video texture as ARGB32 pixels in main memory and sends it to
 * the device. InitVideoMemory must succeed first: it allocates the buffer and creates a black
 * device texture. After that YuvToRGBA converts a decoded picture into the buffer, bottom row
 * first in memory, and UploadFrameBuffer pads the edges and sends it; without a buffer both return
 * at once. The conversion has plain and AVX2 versions that give equal results, picked at run time.
 * Constructor and destructor keep a linked list of the live textures, which the static functions
 * walk to update, pause or stop them.
 */
#include "Runtime/Graphics/BaseVideoTexture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <immintrin.h>
#include <limits>
#include <vector>
#include "Runtime/Allocator/ZentuDefaultAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Main thread only; intrusive so joining and leaving never allocate.
  BaseVideoTexture* s_FirstVideoTexture = nullptr;
  // The tail pointer makes joining at the end constant-time and keeps the list in construction
  // order.
  BaseVideoTexture* s_LastVideoTexture = nullptr;


  // One row of ARGB32 pixels (bytes A, R, G, B) from luma and per-column chroma with
  // the studio-range coefficients 298 (luma), 409 (V to red), 100 and 208 (U and V to
  // green), 516 (U to blue), in 8-bit fixed point; plain arithmetic rather than lookup
  // tables, so the compiler vectorises the loop. An AVX2 copy is picked at run time
  // by a plain check (no resolver functions: those run before sanitizer runtimes start).
#define VIDEO_CONVERT_ROW_BODY                                                               \
  for (int c = 0; c < columns; ++c)                                                          \
  {                                                                                          \
    const int l = (298 * (int(luma[c]) - 16)) >> 8;                                          \
    const int cu = int(u[c]) - 128, cv = int(v[c]) - 128;                                    \
    const int r = std::clamp(l + ((409 * cv + 128) >> 8), 0, 255);                           \
    const int g = std::clamp(l - ((100 * cu + 128) >> 8) - ((208 * cv + 128) >> 8), 0, 255); \
    const int b = std::clamp(l + ((516 * cu + 128) >> 8), 0, 255);                           \
    out[c] = 0xFFu | uint32_t(r) << 8 | uint32_t(g) << 16 | uint32_t(b) << 24;               \
  }
  // Two columns to each chroma sample.
#define VIDEO_SPREAD_CHROMA_BODY        \
  const int pairs = columns / 2;        \
  for (int k = 0; k < pairs; ++k)       \
  {                                     \
    to[2 * k] = from[k];                \
    to[2 * k + 1] = from[k];            \
  }                                     \
  if (columns & 1)                      \
    to[columns - 1] = from[pairs];

#if defined(__clang__)
#define VIDEO_VECTORISE
#else
// GCC is asked for O3 on these functions alone, so they are vectorised even in a build at a lower
// level. Clang does not support this attribute.
#define VIDEO_VECTORISE __attribute__((optimize("O3")))
#endif

  // All rows must be at least columns long, chroma included, and out must not overlap the inputs
  // because of __restrict. Luma 16 with chroma 128 gives l = 0, so black; luma 235 gives 298 * 219
  // >> 8 = 254 in all three colours.
  VIDEO_VECTORISE void ConvertRowBase(const uint8_t* __restrict luma, const uint8_t* __restrict u, const uint8_t* __restrict v,
                                      uint32_t* __restrict out, int columns)
  {
    VIDEO_CONVERT_ROW_BODY
  }
  // The target attribute lets the compiler emit AVX2 instructions here, which fault on a processor
  // without them. It may be called only after HasAvx2 has returned true.
  VIDEO_VECTORISE __attribute__((target("avx2"))) void ConvertRowAvx2(const uint8_t* __restrict luma, const uint8_t* __restrict u,
                                                                        const uint8_t* __restrict v, uint32_t* __restrict out, int columns)
  {
    VIDEO_CONVERT_ROW_BODY
  }
  // Reads (columns + 1) / 2 samples: five columns take samples 0, 0, 1, 1, 2, the last one through
  // the odd-column branch.
  VIDEO_VECTORISE void SpreadChromaBase(const uint8_t* __restrict from, uint8_t* __restrict to, int columns) { VIDEO_SPREAD_CHROMA_BODY }
  VIDEO_VECTORISE __attribute__((target("avx2"))) void SpreadChromaAvx2(const uint8_t* __restrict from, uint8_t* __restrict to, int columns)
  {
    VIDEO_SPREAD_CHROMA_BODY
  }
#undef VIDEO_CONVERT_ROW_BODY
#undef VIDEO_SPREAD_CHROMA_BODY
#undef VIDEO_VECTORISE

  // The same formulas on one chroma sample per two columns, 32 columns a step in 16-bit
  // lanes (the compiler's loop above works in 32-bit ones and wants the chroma spread
  // first). Each product that would not fit 16 bits is split exactly: 298 = 256 + 42,
  // 409 = 256 + 153, 516 = 512 + 4, as floor((256a + b) / 256) = a + floor(b / 256); the
  // saturating pack is the clamp. The results are those of the row above, bit for bit.
  __attribute__((target("avx2"))) void ConvertRowHalfChromaAvx2(const uint8_t* __restrict luma, const uint8_t* __restrict u,
                                                                const uint8_t* __restrict v, uint32_t* __restrict out, int columns)
  {
    // The 16-bit lanes are signed, so each product below has to stay within -32768 to 32767. The
    // largest in size is 208 * -128 = -26624.
    const __m256i c16 = _mm256_set1_epi16(16), c128 = _mm256_set1_epi16(128), zero = _mm256_setzero_si256();
    const __m256i k42 = _mm256_set1_epi16(42), k153 = _mm256_set1_epi16(153), k100 = _mm256_set1_epi16(100);
    const __m256i k208 = _mm256_set1_epi16(208), k4 = _mm256_set1_epi16(4), alpha = _mm256_set1_epi8(char(0xFF));
    int c = 0;
    for (; c + 32 <= columns; c += 32)
    {
      // Sixteen chroma samples serve the 32 columns of a step. Removing the bias of 128 leaves
      // values from -128 to 127.
      const __m256i cu = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + c / 2))), c128);
      const __m256i cv = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + c / 2))), c128);
      // For cv = 100 the full form gives (40900 + 128) >> 8 = 160. The split form gives 100 +
      // ((15300 + 128) >> 8) = 100 + 60, the same value with no product above 16 bits.
      const __m256i rt = _mm256_add_epi16(cv, _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(cv, k153), c128), 8));
      // Both green products fit as they are, but each is rounded and shifted separately, as in the
      // scalar row. Adding them before the shift could change the last bit.
      const __m256i gt = _mm256_add_epi16(_mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(cu, k100), c128), 8),
                                          _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(cv, k208), c128), 8));
      // Twice cu stands for the 512 / 256 part. For cu = 100 that is 200 + ((400 + 128) >> 8) =
      // 202, as 516 gives directly.
      const __m256i bt = _mm256_add_epi16(_mm256_add_epi16(cu, cu), _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(cu, k4), c128), 8));
      // Each term twice: columns 0-7 | 16-23 and 8-15 | 24-31, as the luma unpacks below.
      const __m256i rLo = _mm256_unpacklo_epi16(rt, rt), rHi = _mm256_unpackhi_epi16(rt, rt);
      const __m256i gLo = _mm256_unpacklo_epi16(gt, gt), gHi = _mm256_unpackhi_epi16(gt, gt);
      const __m256i bLo = _mm256_unpacklo_epi16(bt, bt), bHi = _mm256_unpackhi_epi16(bt, bt);
      // Unpacking works inside each 128-bit half, so the low result holds columns 0-7 and 16-23.
      // Doubling the chroma terms with the same kind of unpack keeps luma and chroma lanes
      // matched.
      const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + c));
      __m256i lLo = _mm256_sub_epi16(_mm256_unpacklo_epi8(y, zero), c16);
      __m256i lHi = _mm256_sub_epi16(_mm256_unpackhi_epi8(y, zero), c16);
      // 298 / 256 is 1 + 42 / 256: luma 235 gives 219 + (9198 >> 8) = 219 + 35 = 254. There is no
      // rounding term here, since the scalar formula has none for luma.
      lLo = _mm256_add_epi16(lLo, _mm256_srai_epi16(_mm256_mullo_epi16(lLo, k42), 8));
      lHi = _mm256_add_epi16(lHi, _mm256_srai_epi16(_mm256_mullo_epi16(lHi, k42), 8));
      // Packed back into column order 0-31.
      const __m256i r = _mm256_packus_epi16(_mm256_add_epi16(lLo, rLo), _mm256_add_epi16(lHi, rHi));
      const __m256i g = _mm256_packus_epi16(_mm256_sub_epi16(lLo, gLo), _mm256_sub_epi16(lHi, gHi));
      const __m256i b = _mm256_packus_epi16(_mm256_add_epi16(lLo, bLo), _mm256_add_epi16(lHi, bHi));
      // Pairing alpha with red and green with blue as bytes, then pairing those as 16-bit units,
      // yields the byte order A, R, G, B in each pixel.
      const __m256i arLo = _mm256_unpacklo_epi8(alpha, r), arHi = _mm256_unpackhi_epi8(alpha, r);
      const __m256i gbLo = _mm256_unpacklo_epi8(g, b), gbHi = _mm256_unpackhi_epi8(g, b);
      const __m256i p0 = _mm256_unpacklo_epi16(arLo, gbLo), p1 = _mm256_unpackhi_epi16(arLo, gbLo);   // 0-3 | 16-19, 4-7 | 20-23
      const __m256i p2 = _mm256_unpacklo_epi16(arHi, gbHi), p3 = _mm256_unpackhi_epi16(arHi, gbHi);   // 8-11 | 24-27, 12-15 | 28-31
      __m256i* to = reinterpret_cast<__m256i*>(out + c);
      // The unpacks left columns 0-3 and 16-19 in one register. Selector 0x20 joins the two low
      // halves and 0x31 the two high halves, so the four stores run through columns 0 to 31 in
      // order.
      _mm256_storeu_si256(to, _mm256_permute2x128_si256(p0, p1, 0x20));
      _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
      _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
      _mm256_storeu_si256(to + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    // The remaining columns, up to 31 of them, or the whole of a narrower row, use the scalar
    // formula. Since c is a multiple of 32 here, c >> 1 continues at the right chroma sample.
    for (; c < columns; ++c)
    {
      const int l = (298 * (int(luma[c]) - 16)) >> 8;
      const int cu = int(u[c >> 1]) - 128, cv = int(v[c >> 1]) - 128;
      const int r = std::clamp(l + ((409 * cv + 128) >> 8), 0, 255);
      const int g = std::clamp(l - ((100 * cu + 128) >> 8) - ((208 * cv + 128) >> 8), 0, 255);
      const int b = std::clamp(l + ((516 * cu + 128) >> 8), 0, 255);
      out[c] = 0xFFu | uint32_t(r) << 8 | uint32_t(g) << 16 | uint32_t(b) << 24;
    }
  }

  bool HasAvx2()
  {
    // The processor is asked once, at the first call; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
  }
  void ConvertRow(const uint8_t* luma, const uint8_t* u, const uint8_t* v, uint32_t* out, int columns)
  {
    (HasAvx2() ? ConvertRowAvx2 : ConvertRowBase)(luma, u, v, out, columns);
  }
  void SpreadChroma(const uint8_t* from, uint8_t* to, int columns) { (HasAvx2() ? SpreadChromaAvx2 : SpreadChromaBase)(from, to, columns); }

  constexpr uint32_t kOpaqueBlack = 0x000000FFu;  // bytes A, R, G, B = 255, 0, 0, 0 (little-endian)

  int ActiveColorSpaceOf(const Texture& texture) { return texture.GetActiveTextureColorSpace(); }
}

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, CreationKind kind) : Texture(label, kind)
{
  // Joins at the tail. The object is linked before a derived constructor has run, so the list must
  // not be walked from inside construction.
  m_PreviousVideoTexture = s_LastVideoTexture;
  if (s_LastVideoTexture != nullptr)
    s_LastVideoTexture->m_NextVideoTexture = this;
  else
    s_FirstVideoTexture = this;
  s_LastVideoTexture = this;
}

BaseVideoTexture::~BaseVideoTexture()
{
  // The buffer is freed first, then the neighbours are joined around this object. At either end of
  // the list the head or tail pointer takes the place of the missing neighbour.
  ReleaseVideoMemory();
  if (m_PreviousVideoTexture != nullptr)
    m_PreviousVideoTexture->m_NextVideoTexture = m_NextVideoTexture;
  else
    s_FirstVideoTexture = m_NextVideoTexture;
  if (m_NextVideoTexture != nullptr)
    m_NextVideoTexture->m_PreviousVideoTexture = m_PreviousVideoTexture;
  else
    s_LastVideoTexture = m_PreviousVideoTexture;
  if (HasGfxDevice())
    GetGfxDevice().DeleteTexture(m_TexID);
}

int BaseVideoTexture::EstimateMemoryBytes() const
{
  // Counts the padded device texture at four bytes a pixel, not the main-memory buffer. The
  // product is formed in 64 bits and capped, so a huge size cannot turn negative.
  return int(std::min<int64_t>(int64_t(m_PaddedWidth) * m_PaddedHeight * 4, std::numeric_limits<int>::max()));
}

bool BaseVideoTexture::InitVideoMemory(int width, int height)
{
  // The old buffer goes before the new sizes are checked, so after a failed call the texture has
  // no buffer and the upload, conversion and extraction refuse to run.
  ReleaseVideoMemory();
  m_FrameWidth = width;
  m_FrameHeight = height;
  m_PaddedWidth = NextPowerOfTwoSize(width);
  m_PaddedHeight = NextPowerOfTwoSize(height);
  // A 320x240 frame is padded to 512x256 and gets a 321x241 buffer. A frame 256 wide already fills
  // its padded width, so it gets no spare column.
  m_BufferWidth = std::min(width + 1, m_PaddedWidth);
  m_BufferHeight = std::min(height + 1, m_PaddedHeight);

  if (m_BufferHeight == std::numeric_limits<int32_t>::max())
  {
    ErrorString("integer overflow in addition");
    return false;
  }
  // One row more than the buffer height is allocated. The test on pixels comes before the one on
  // bytes, so the multiplication by 4 is done on a small number; the limit also keeps the int byte
  // count in UploadFrameBuffer from overflowing.
  const int64_t pixels = (int64_t(m_BufferHeight) + 1) * int64_t(m_BufferWidth);
  if (width <= 0 || height <= 0 || pixels > std::numeric_limits<int32_t>::max() || pixels * 4 > std::numeric_limits<int32_t>::max())
  {
    ErrorString("integer overflow in multiplication");
    return false;
  }

  m_Allocation = ENGINE_MALLOC_ALIGNED(GetMemoryLabel(), size_t(pixels) * 4, 8);
  uint32_t* all = static_cast<uint32_t*>(m_Allocation);
  std::fill(all, all + pixels, kOpaqueBlack);
  // The frame starts one row into the allocation, leaving a spare row in front. Freeing must
  // therefore use m_Allocation, never m_FrameBuffer.
  m_FrameBuffer = all + m_BufferWidth;

  const int colorSpace = ActiveColorSpaceOf(*this);
  if (HasGfxDevice())
  {
    GfxDevice& device = GetGfxDevice();
    const int64_t devicePixels = int64_t(m_PaddedWidth) * m_PaddedHeight;
    // Below 500 pixels on the stack, else allocated.
    uint32_t small[500];
    std::vector<uint32_t> large;
    uint32_t* black = small;
    if (devicePixels > 500)
    {
      large.assign(size_t(devicePixels), kOpaqueBlack);
      black = large.data();
    }
    else
      std::fill(small, small + devicePixels, kOpaqueBlack);
    // The device texture is created at the full padded size, while later uploads replace the
    // buffer's rectangle alone. The rest stays opaque black.
    device.UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<const uint8_t*>(black), int(devicePixels * 4), m_PaddedWidth, m_PaddedHeight,
                           GetBufferTextureFormat(), 1, 1 /* create */, 0, 0, colorSpace);
    device.SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, colorSpace);
  }
  m_UpdatedThisFrame = true;
  // The share of the padded texture that the picture covers: 320 / 512 = 0.625 and 240 / 256 =
  // 0.9375 for a 320x240 frame.
  m_UVScaleX = float(m_FrameWidth) / float(m_PaddedWidth);
  m_UVScaleY = float(m_FrameHeight) / float(m_PaddedHeight);
  NotifyUVScaleChanged();
  return true;
}

void BaseVideoTexture::UploadFrameBuffer()
{
  if (m_FrameBuffer == nullptr)
    return;
  // Repeats the frame's last row in the spare row above it. This has to come before the column
  // step, which runs over every buffer row and so fills the corner texel as well.
  if (m_BufferHeight > m_FrameHeight && m_BufferHeight > 1)
    std::memcpy(m_FrameBuffer + size_t(m_FrameHeight) * m_BufferWidth, m_FrameBuffer + size_t(m_FrameHeight - 1) * m_BufferWidth,
                size_t(m_BufferWidth) * 4);
  if (m_BufferWidth > m_FrameWidth && m_BufferWidth > 1)
    for (int row = 0; row < m_BufferHeight; ++row)
    {
      uint32_t* line = m_FrameBuffer + size_t(row) * m_BufferWidth;
      // Repeats each row's last picture pixel, so that bilinear filtering at the edge does not mix
      // in black or an older frame.
      line[m_FrameWidth] = line[m_FrameWidth - 1];
    }
  if (HasGfxDevice())
    GetGfxDevice().UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_FrameBuffer), m_BufferWidth * m_BufferHeight * 4, 0, 0, 0,
                                          m_BufferWidth, m_BufferHeight, GetBufferTextureFormat(), ActiveColorSpaceOf(*this));
  m_UpdatedThisFrame = true;
}

void BaseVideoTexture::ReleaseVideoMemory()
{
  if (m_Allocation != nullptr)
    ENGINE_FREE(GetMemoryLabel(), m_Allocation);
  // Clearing both pointers makes a second release do nothing and marks the texture as having no
  // frame.
  m_Allocation = nullptr;
  m_FrameBuffer = nullptr;
}

bool BaseVideoTexture::ExtractImage(ImageBuffer* image, int imageIndex) const
{
  if (m_FrameBuffer == nullptr || image == nullptr)
    return false;
  // The view is as wide as the frame but steps by the buffer's row size, which leaves out the
  // spare column. There is one image, so imageIndex is not used.
  ImageView frame(m_FrameWidth, m_FrameHeight, m_BufferWidth * 4, GetBufferTextureFormat(), const_cast<uint32_t*>(m_FrameBuffer));
  image->BlitFrom(frame, 2);
  return true;
}

void BaseVideoTexture::YuvToRGBA(const YuvPicture& picture)
{
  if (m_FrameBuffer == nullptr || picture.u == nullptr || picture.v == nullptr || picture.y == nullptr || picture.height <= 0 || picture.width <= 0)
    return;
  // Rows and columns past the picture (the odd pair's second line) are not read:
  // they would land in the spare row in front of the buffer or in the spare column,
  // which the upload overwrites or never sends.
  const int rows = std::min(picture.height, m_FrameHeight);
  const int columns = std::min(picture.width, m_FrameWidth);
  const int sx = picture.chromaShiftX, sy = picture.chromaShiftY;
  // The step applies to subsampled chroma. With a horizontal shift of 0 the chroma is read one
  // sample per column, whatever chromaStep says.
  const int step = sx != 0 ? picture.chromaStep : 1;
  // Subsampled chroma is spread to one sample per column first.
  std::vector<uint8_t>& spread = m_ChromaSpread;
  if (sx != 0)
    spread.resize(size_t(columns) * 2);
  // A value that no chroma row offset takes, so the first row always spreads its chroma.
  size_t spreadRow = ~size_t(0);
  for (int row = 0; row < rows; ++row)
  {
    // Rows are written in reverse: of 240 rows, picture row 0 goes to buffer row 239 and row 239
    // to buffer row 0.
    uint32_t* out = m_FrameBuffer + ptrdiff_t(rows - 1 - row) * m_BufferWidth;
    const uint8_t* luma = picture.y + size_t(picture.offsetY + row) * size_t(picture.yStride) + size_t(picture.offsetX);
    // With 4:2:0 and offsetY 2, picture rows 0 and 1 both read chroma row 1, and rows 2 and 3 read
    // chroma row 2.
    const size_t chromaRow = size_t((picture.offsetY >> sy) + (row >> sy)) * size_t(picture.uvStride) + size_t(picture.offsetX >> sx);
    const uint8_t* u = picture.u + chromaRow;
    const uint8_t* v = picture.v + chromaRow;
    // This converter takes the subsampled samples directly, but they must be adjacent. Other
    // steps, and processors without AVX2, use the spread buffer below.
    if (sx != 0 && step == 1 && HasAvx2())
    {
      ConvertRowHalfChromaAvx2(luma, u, v, out, columns);
      continue;
    }
    if (sx != 0)
    {
      // Rows sharing a chroma row spread it once.
      if (chromaRow != spreadRow)
      {
        spreadRow = chromaRow;
        if (step == 1)
        {
          // The first half of the buffer holds U and the second half V, each with one sample per
          // column.
          SpreadChroma(u, spread.data(), columns);
          SpreadChroma(v, spread.data() + columns, columns);
        }
        else
          for (int c = 0; c < columns; ++c)
          {
            // With a step of 2, columns 4 and 5 both read the sample at offset 4, which suits U
            // and V stored alternately.
            const size_t at = size_t(c >> 1) * size_t(step);
            spread[size_t(c)] = u[at];
            spread[size_t(columns) + size_t(c)] = v[at];
          }
      }
      u = spread.data();
      v = spread.data() + columns;
    }
    ConvertRow(luma, u, v, out, columns);
  }
}

void BaseVideoTexture::UpdateAllVideoTextures()
{
  for (BaseVideoTexture* t = s_FirstVideoTexture; t != nullptr;)
  {
    // The link is read before the update, so a texture may destroy itself in its own UpdateFrame.
    BaseVideoTexture* next = t->m_NextVideoTexture;
    // Cleared for paused textures too, so the flag stays true only where this pass brings a new
    // upload.
    t->m_UpdatedThisFrame = false;
    if (t->IsPlaying())
      t->UpdateFrame();
    t = next;
  }
}

void BaseVideoTexture::PauseAllVideoTextures()
{
  // Here the link is read after the call, so an override of Pause must not destroy its texture;
  // the same holds for Stop below.
  for (BaseVideoTexture* t = s_FirstVideoTexture; t != nullptr; t = t->m_NextVideoTexture)
    t->Pause();
}

void BaseVideoTexture::StopAllVideoTextures()
{
  for (BaseVideoTexture* t = s_FirstVideoTexture; t != nullptr; t = t->m_NextVideoTexture)
    t->Stop();
}
