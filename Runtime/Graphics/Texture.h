#pragma once
// Texture: the base of every texture kind. It holds the sampling settings, the
// device texture id (taken from the device at construction, never reused), the
// usage mode and colour space of the stored texels, UV scale and texel size,
// and the texture environments that reference it. The process-wide anisotropic
// filtering mode and master texture limit live here with the operations that
// push a change to every loaded texture. Main thread only.
//
// The operations a kind answers have neutral bodies here (not pure): a class
// whose code is not built yet is stood in by a plain Texture.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Serialize/SerializeMacros.h"

class ImageBuffer;
class ImageView;
class TexEnv;

enum TextureAnisoMode { kTexAnisoDisabled = 0, kTexAnisoPerTexture = 1, kTexAnisoForceEnabled = 2 };

class Texture : public NamedObject
{
  DECLARE_ENGINE_CLASS(Texture, NamedObject, 27)
  DECLARE_OBJECT_SERIALIZE()
public:
  Texture(MemoryLabel label, CreationKind kind);
  ~Texture() override;

  void Reset() override;
  void CheckConsistency() override;

  virtual int GetDimension() const { return kTexDim2D; }
  virtual bool ExtractImage(ImageBuffer* image, int imageIndex = 0) const { return false; }
  virtual TextureID GetTextureID() const { return m_TexID; }
  virtual int GetDataWidth() const { return 0; }
  virtual int GetDataHeight() const { return 0; }
  virtual int GetDeviceWidth() const { return GetDataWidth(); }
  virtual int GetDeviceHeight() const { return GetDataHeight(); }
  virtual bool HasMipMap() const { return false; }
  virtual void ApplySettings();
  virtual void ReuploadToDevice() {}

  // Each setter applies only when the value changes.
  void SetFilterMode(int mode);
  void SetAnisoLevel(int level);
  void SetWrapMode(int mode);
  void SetMipMapBias(float bias);
  void SetLightmapFormat(int format);
  void SetStoredColorSpace(int colorSpace);
  void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

  const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
  GLTextureSettings& GetSettings() { return m_TextureSettings; }
  int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
  int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
  int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
  float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
  int GetLightmapFormat() const { return m_LightmapFormat; }
  int GetStoredColorSpace() const { return m_ColorSpace; }
  TextureID GetUnscaledTextureID() const { return m_TexID; }
  float GetTexelSizeX() const { return m_TexelSizeX; }
  float GetTexelSizeY() const { return m_TexelSizeY; }
  float GetUVScaleX() const { return m_UVScaleX; }
  float GetUVScaleY() const { return m_UVScaleY; }

  // The colour space sent with uploads: the stored one while the active space is linear.
  int GetActiveTextureColorSpace() const;

  // Texture environments referencing this texture, in the order added.
  void AddTexEnvUser(TexEnv* user);
  void RemoveTexEnvUser(TexEnv* user);
  size_t GetTexEnvUserCount() const { return m_TexEnvUsers.size(); }
  void NotifyMipBiasChanged();
  // The UV scale into every environment that uses the texture (a video frame that
  // fills only part of its device texture, a render texture's reset scale).
  void NotifyUVScaleChanged();

  static void SetAnisotropicFilteringMode(int mode);
  static int GetAnisotropicFilteringMode();
  static void SetMasterTextureLimit(int limit, bool reload);
  static int GetMasterTextureLimit();
  // After a device reset: every texture, in instance ID order.
  static void ReuploadAllTextures();

  static void InitializeClass();
  static void CleanupClass();

protected:
  GLTextureSettings m_TextureSettings;
  TextureID m_TexID = 0;
  int m_LightmapFormat = 0;
  int m_ColorSpace = 0;
  float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
  float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;
  std::vector<TexEnv*, STLAllocator<TexEnv*, kMemTexture> > m_TexEnvUsers;
};

// Device access of the texture classes: nothing happens without a device.
TextureID CreateTextureIDFromDevice();

// The active colour space (1 linear), installed by the application layer's start-up;
// empty: gamma. Returns what was installed before.
bool IsLinearColorSpaceActive();
// Run after every texture was uploaded again (device reset, new texture limit): the
// procedural materials' refresh, installed by their class start-up. Returns the previous one.
typedef void (*ProceduralRefreshFunction)();
ProceduralRefreshFunction SetProceduralMaterialRefresh(ProceduralRefreshFunction refresh);
