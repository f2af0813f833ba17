#pragma once
// The base of the textures whose texels arrive as a stream of frames (movies,
// cameras). One frame is kept as ARGB32 pixels in a buffer one row and one column
// larger than the frame where the power-of-two device texture has room, so bilinear
// sampling at the picture's right and top edges sees the picture's own edge pixels.
// Every live video texture is on one list that the frame updates. Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

// A decoded picture with 4:2:0 (or, with chromaShiftX/Y 0, 4:2:2 and 4:4:4) chroma.
struct YuvPicture
{
  const uint8_t* y = nullptr;
  const uint8_t* u = nullptr;
  const uint8_t* v = nullptr;
  int width = 0, height = 0;
  int yStride = 0, uvStride = 0;
  int offsetX = 0, offsetY = 0;
  // Chroma columns advanced per pair of picture columns (1 for movies).
  int chromaStep = 1;
  // Chroma subsampling as shifts: 1, 1 for 4:2:0; 1, 0 for 4:2:2; 0, 0 for 4:4:4.
  int chromaShiftX = 1, chromaShiftY = 1;
};

class BaseVideoTexture : public Texture
{
public:
  BaseVideoTexture(MemoryLabel label, CreationKind kind);
  ~BaseVideoTexture() override;

  int GetDimension() const override { return kTexDim2D; }
  bool ExtractImage(ImageBuffer* image, int imageIndex = 0) const override;
  int GetDataWidth() const override { return m_FrameWidth; }
  int GetDataHeight() const override { return m_FrameHeight; }
  bool HasMipMap() const override { return false; }
  int EstimateMemoryBytes() const override;

  virtual void UpdateFrame() = 0;
  virtual void Play() { m_Playing = true; }
  virtual void Pause() { m_Playing = false; }
  virtual void Stop() { m_Playing = false; }
  virtual bool IsPlaying() const { return m_Playing; }
  virtual int GetBufferTextureFormat() const { return kTexFormatARGB32; }

  // Sizes the frame, the buffer and the device texture; false (nothing allocated)
  // when the sizes overflow.
  bool InitVideoMemory(int width, int height);
  void UploadFrameBuffer();
  void ReleaseVideoMemory();
  void YuvToRGBA(const YuvPicture& picture);

  int GetPaddedWidth() const { return m_PaddedWidth; }
  int GetPaddedHeight() const { return m_PaddedHeight; }
  int GetBufferWidth() const { return m_BufferWidth; }
  int GetBufferHeight() const { return m_BufferHeight; }
  uint32_t* GetFrameBuffer() { return m_FrameBuffer; }
  const uint32_t* GetFrameBuffer() const { return m_FrameBuffer; }
  bool DidUpdateThisFrame() const { return m_UpdatedThisFrame; }

  // The frame's steps (main thread).
  static void UpdateAllVideoTextures();
  static void PauseAllVideoTextures();
  static void StopAllVideoTextures();

protected:
  void SetPlayingFlag(bool playing) { m_Playing = playing; }

private:
  int m_FrameWidth = 16, m_FrameHeight = 16;
  int m_PaddedWidth = 16, m_PaddedHeight = 16;
  int m_BufferWidth = 0, m_BufferHeight = 0;
  uint32_t* m_FrameBuffer = nullptr;
  void* m_Allocation = nullptr;
  // Subsampled chroma spread to a sample per column; kept between frames.
  std::vector<uint8_t> m_ChromaSpread;
  bool m_Playing = false;
  bool m_UpdatedThisFrame = false;
  // Live video textures in construction order.
  BaseVideoTexture* m_PreviousVideoTexture = nullptr;
  BaseVideoTexture* m_NextVideoTexture = nullptr;
};
