#include "Runtime/Graphics/BaseVideoTexture.h"

#include <algorithm>
#include <array>
#include <cstring>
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
  BaseVideoTexture* s_LastVideoTexture = nullptr;

  struct YuvTables
  {
    std::array<int32_t, 256> luma{}, uToBlue{}, uToGreen{}, vToGreen{}, vToRed{};
    // Indexed from -384 to 639.
    std::array<uint8_t, 1024> clamp{};
  };

  constexpr YuvTables MakeYuvTables()
  {
    YuvTables t;
    for (int i = 0; i < 256; ++i)
    {
      t.luma[i] = (298 * (i - 16)) >> 8;
      t.uToBlue[i] = (516 * (i - 128) + 128) >> 8;
      t.uToGreen[i] = (100 * (i - 128) + 128) >> 8;
      t.vToGreen[i] = (208 * (i - 128) + 128) >> 8;
      t.vToRed[i] = (409 * (i - 128) + 128) >> 8;
    }
    for (int i = -384; i < 640; ++i)
      t.clamp[size_t(i + 384)] = uint8_t(i < 0 ? 0 : i > 255 ? 255 : i);
    return t;
  }

  constexpr YuvTables kYuv = MakeYuvTables();

  inline uint8_t Clamp(int value) { return kYuv.clamp[size_t(std::clamp(value, -384, 639) + 384)]; }

  constexpr uint32_t kOpaqueBlack = 0x000000FFu;  // bytes A, R, G, B = 255, 0, 0, 0 (little-endian)

  int ActiveColorSpaceOf(const Texture& texture) { return texture.GetActiveTextureColorSpace(); }
}

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, CreationKind kind) : Texture(label, kind)
{
  m_PreviousVideoTexture = s_LastVideoTexture;
  if (s_LastVideoTexture != nullptr)
    s_LastVideoTexture->m_NextVideoTexture = this;
  else
    s_FirstVideoTexture = this;
  s_LastVideoTexture = this;
}

BaseVideoTexture::~BaseVideoTexture()
{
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
  return int(std::min<int64_t>(int64_t(m_PaddedWidth) * m_PaddedHeight * 4, std::numeric_limits<int>::max()));
}

bool BaseVideoTexture::InitVideoMemory(int width, int height)
{
  ReleaseVideoMemory();
  m_FrameWidth = width;
  m_FrameHeight = height;
  m_PaddedWidth = NextPowerOfTwoSize(width);
  m_PaddedHeight = NextPowerOfTwoSize(height);
  m_BufferWidth = std::min(width + 1, m_PaddedWidth);
  m_BufferHeight = std::min(height + 1, m_PaddedHeight);

  if (m_BufferHeight == std::numeric_limits<int32_t>::max())
  {
    ErrorString("integer overflow in addition");
    return false;
  }
  const int64_t pixels = (int64_t(m_BufferHeight) + 1) * int64_t(m_BufferWidth);
  if (width <= 0 || height <= 0 || pixels > std::numeric_limits<int32_t>::max() || pixels * 4 > std::numeric_limits<int32_t>::max())
  {
    ErrorString("integer overflow in multiplication");
    return false;
  }

  m_Allocation = ENGINE_MALLOC_ALIGNED(GetMemoryLabel(), size_t(pixels) * 4, 8);
  uint32_t* all = static_cast<uint32_t*>(m_Allocation);
  std::fill(all, all + pixels, kOpaqueBlack);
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
    device.UploadTexture2D(m_TexID, kTexDim2D, reinterpret_cast<const uint8_t*>(black), int(devicePixels * 4), m_PaddedWidth, m_PaddedHeight,
                           GetBufferTextureFormat(), 1, 1 /* create */, 0, 0, colorSpace);
    device.SetTextureParams(m_TexID, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, colorSpace);
  }
  m_UpdatedThisFrame = true;
  m_UVScaleX = float(m_FrameWidth) / float(m_PaddedWidth);
  m_UVScaleY = float(m_FrameHeight) / float(m_PaddedHeight);
  return true;
}

void BaseVideoTexture::UploadFrameBuffer()
{
  if (m_FrameBuffer == nullptr)
    return;
  if (m_BufferHeight > m_FrameHeight && m_BufferHeight > 1)
    std::memcpy(m_FrameBuffer + size_t(m_FrameHeight) * m_BufferWidth, m_FrameBuffer + size_t(m_FrameHeight - 1) * m_BufferWidth,
                size_t(m_BufferWidth) * 4);
  if (m_BufferWidth > m_FrameWidth && m_BufferWidth > 1)
    for (int row = 0; row < m_BufferHeight; ++row)
    {
      uint32_t* line = m_FrameBuffer + size_t(row) * m_BufferWidth;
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
  m_Allocation = nullptr;
  m_FrameBuffer = nullptr;
}

bool BaseVideoTexture::ExtractImage(ImageBuffer* image, int imageIndex) const
{
  if (m_FrameBuffer == nullptr || image == nullptr)
    return false;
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
  for (int row = 0; row < rows; ++row)
  {
    uint32_t* out = m_FrameBuffer + ptrdiff_t(rows - 1 - row) * m_BufferWidth;
    const uint8_t* luma = picture.y + size_t(picture.offsetY + row) * size_t(picture.yStride) + size_t(picture.offsetX);
    const size_t chromaRow = size_t((picture.offsetY >> sy) + (row >> sy)) * size_t(picture.uvStride);
    for (int column = 0; column < columns; ++column)
    {
      const size_t chroma = chromaRow + size_t(sx != 0 ? (picture.offsetX >> 1) + (column >> 1) * picture.chromaStep : picture.offsetX + column);
      const int u = picture.u[chroma], v = picture.v[chroma];
      const int l = kYuv.luma[luma[column]];
      uint8_t* px = reinterpret_cast<uint8_t*>(out + column);
      px[1] = Clamp(l + kYuv.vToRed[v]);
      px[2] = Clamp(l - kYuv.uToGreen[u] - kYuv.vToGreen[v]);
      px[3] = Clamp(l + kYuv.uToBlue[u]);
    }
  }
}

void BaseVideoTexture::UpdateAllVideoTextures()
{
  for (BaseVideoTexture* t = s_FirstVideoTexture; t != nullptr;)
  {
    BaseVideoTexture* next = t->m_NextVideoTexture;
    t->m_UpdatedThisFrame = false;
    if (t->IsPlaying())
      t->UpdateFrame();
    t = next;
  }
}

void BaseVideoTexture::PauseAllVideoTextures()
{
  for (BaseVideoTexture* t = s_FirstVideoTexture; t != nullptr; t = t->m_NextVideoTexture)
    t->Pause();
}

void BaseVideoTexture::StopAllVideoTextures()
{
  for (BaseVideoTexture* t = s_FirstVideoTexture; t != nullptr; t = t->m_NextVideoTexture)
    t->Stop();
}
