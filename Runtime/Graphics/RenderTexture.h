#pragma once
// RenderTexture: a texture cameras and image effects render into. It holds a
// description (size, colour and depth format, cube, mip and sRGB flags) and two
// device surfaces made on demand (Create, or the first SetActive), released at
// will and made again on the next use after a device reset. The description is
// fixed while surfaces exist: setters log and keep the old value. Main thread.

#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"

enum RenderTextureFormat
{
  kRTFormatARGB32 = 0,
  kRTFormatDepth = 1,
  kRTFormatARGBHalf = 2,
  kRTFormatShadowMap = 3,
  kRTFormatRGB565 = 4,
  kRTFormatARGB4444 = 5,
  kRTFormatARGB1555 = 6,
  kRTFormatDefault = 7,
  kRTFormatA2R10G10B10 = 8,
  kRTFormatDefaultHDR = 9,
  kRTFormatARGB64 = 10,
  kRTFormatCount = 11
};

enum RenderTextureDepthFormat { kDepthFormatNone = 0, kDepthFormat16 = 1, kDepthFormat24 = 2 };

class RenderTexture : public Texture
{
  DECLARE_ENGINE_CLASS(RenderTexture, Texture, 84)
  DECLARE_OBJECT_SERIALIZE()
public:
  RenderTexture(MemoryLabel label, CreationKind kind);
  ~RenderTexture() override;

  void Awake(AwakeReason reason) override;

  int GetDimension() const override { return m_IsCubemap ? kTexDimCUBE : kTexDim2D; }
  bool ExtractImage(ImageBuffer*, int = 0) const override { return false; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  bool HasMipMap() const override { return m_MipMap; }
  void ApplySettings() override;
  void ReuploadToDevice() override {}

  bool Create();
  void Release();
  void DiscardContents();
  bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }

  void SetWidth(int width);
  void SetHeight(int height);
  void SetDepthFormat(int format);
  void SetColorFormat(int format);
  void SetIsCubemap(bool cube);
  void SetUseMipMap(bool mipMap);
  void SetSRGBReadWrite(bool srgb);
  void SetDiscardHint(bool hint) { m_DiscardHint = hint; }

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetColorFormat() const { return m_ColorFormat; }
  int GetDepthFormat() const { return m_DepthFormat; }
  bool GetIsCubemap() const { return m_IsCubemap; }
  bool GetSRGBReadWrite() const { return m_SRGB; }
  bool GetDiscardHint() const { return m_DiscardHint; }
  bool IsPowerOfTwo() const;
  TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
  bool DepthIsTexture() const { return m_DepthIsTexture; }
  RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
  RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }

  // Bytes the surfaces take by the description (64-bit: a large cube map passes 4 GB).
  uint64_t EstimateMemory() const;
  // The same estimate for a description (64-bit).
  static uint64_t EstimateMemory(int width, int height, int colorFormat, int depthFormat, bool cube, bool mipMap);
  void GrabPixels(int x, int y, int width, int height);
  void SetTexelSizeYSign(bool positive);
  void UpdateTexelSize();

  // The device's target: null is the back buffer.
  static RenderTexture* GetActive();
  static void SetActive(RenderTexture* texture, int face = -1, uint32_t flags = 0);
  static void SetEnabled(bool enabled);
  static bool IsEnabled();
  static void ReleaseAll();
  // What the render textures' surfaces take now, by their estimates.
  static uint64_t GetTotalSurfaceMemory();
  static int GetGrabCount();

  static void InitializeClass();
  static void CleanupClass();

private:
  friend bool SetActiveRenderSurfaces(int, RenderSurfaceHandle*, RenderSurfaceHandle, RenderTexture*, int, int, int, uint32_t);
  void DestroySurfaces();

  int m_Width = 256, m_Height = 256;
  int m_ColorFormat = kRTFormatARGB32;
  int m_DepthFormat = kDepthFormat24;
  bool m_IsCubemap = false;
  bool m_MipMap = false;
  bool m_SRGB = false;
  bool m_DepthIsTexture = false;
  bool m_DiscardHint = false;
  bool m_Listed = false;
  TextureID m_SecondaryTexID = 0;
  RenderSurfaceHandle m_ColorHandle = nullptr;
  RenderSurfaceHandle m_DepthHandle = nullptr;
};

// Makes the given surfaces the device's target (texture is what GetActive then
// answers, null for the back buffer). flags bit 0 keeps the viewport. False when
// the target did not change.
bool SetActiveRenderSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* texture, int width,
                             int height, int face, uint32_t flags);
void SetSRGBWriteForTarget(const RenderTexture* target);

// What the render loops know of the current view, installed by the camera code.
struct RenderViewQueries
{
  bool (*currentCameraPixelSize)(float& width, float& height);   // false: no camera renders
  bool (*currentWindowRect)(int rect[4]);                       // x, y, width, height
};
const RenderViewQueries* SetRenderViewQueries(const RenderViewQueries* queries);
bool GetCurrentCameraPixelSize(float& width, float& height);
bool GetCurrentWindowRect(int rect[4]);
