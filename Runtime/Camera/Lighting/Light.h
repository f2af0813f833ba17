#pragma once
// A real-time light: spot, directional or point (area lights are for baking only).
// Keeps the stored settings, the values drawing needs (final colour, light texture
// and keyword, cone values, the cached fixed-function record), and its place in the
// scene's light list while it is enabled on an active object. Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/BitField.h"

class Texture;
class Flare;

enum LightType
{
  kLightSpot = 0,
  kLightDirectional = 1,
  kLightPoint = 2,
  kLightArea = 3
};

enum LightRenderMode
{
  kLightRenderAuto = 0,
  kLightRenderImportant = 1,
  kLightRenderNotImportant = 2
};

enum LightmappingMode
{
  kLightmappingRealtimeOnly = 0,
  kLightmappingAuto = 1,
  kLightmappingBakedOnly = 2
};

struct ShadowSettings
{
  int m_Type = 0;
  int m_Resolution = -1;
  float m_Strength = 1.0f;
  float m_Bias = 0.05f;
  float m_Softness = 4.0f;
  float m_SoftnessFade = 1.0f;
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
  static const char* GetTypeString() { return "ShadowSettings"; }
};

// 1 / (1 + 25x) for x = d²/r², faded to 0 between 0.64 and 1 (made with the
// built-in attenuation texture, whose texels are these values).
float ComputeLightAttenuation(float squaredDistanceOverSquaredRange);
float LightQuadAttenuation(float range);
class Light;
// The first min(count, device lights) lights as fixed-function lights 0.., the rest off.
void SetupVertexLights(int count, Light* const* lights);
class LightManager;
// Lights switched on while no scene settings were in their slot join the list.
void TakePendingLights(LightManager& manager);
// Every live light refreshes its halo and flare (the strengths changed).
void RefreshLightHalosAndFlares();

class Light : public Behaviour
{
  DECLARE_ENGINE_CLASS(Light, Behaviour, 108)
  DECLARE_OBJECT_SERIALIZE()
public:
  Light(MemoryLabel label, CreationKind kind);
  ~Light() override;

  static void InitializeClass();
  static void CleanupClass() {}

  void Reset() override;
  void CheckConsistency() override;
  void Awake(AwakeReason reason) override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;

  int GetType() const { return m_Type; }
  void SetType(int type);
  const ColorRGBAf& GetColor() const { return m_Color; }
  void SetColor(const ColorRGBAf& color);
  float GetIntensity() const { return m_Intensity; }
  void SetIntensity(float intensity);
  float GetRange() const { return m_Range; }
  void SetRange(float range);
  float GetSpotAngle() const { return m_SpotAngle; }
  void SetSpotAngle(float angle);
  float GetCookieSize() const { return m_CookieSize; }
  int GetShadows() const { return m_Shadows.m_Type; }
  void SetShadows(int type);
  const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
  // Read by the shadow passes as they stand: nothing derived to refresh.
  void SetShadowStrength(float v) { m_Shadows.m_Strength = v; }
  void SetShadowBias(float v) { m_Shadows.m_Bias = v; }
  void SetShadowSoftness(float v) { m_Shadows.m_Softness = v; }
  void SetShadowSoftnessFade(float v) { m_Shadows.m_SoftnessFade = v; }
  int GetRenderMode() const { return m_RenderMode; }
  void SetRenderMode(int mode) { m_RenderMode = mode; m_VertexLightValid = false; }
  UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
  void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
  int GetLightmapping() const { return m_Lightmapping; }
  void SetLightmapping(int mode) { m_Lightmapping = mode; }
  bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
  void SetActuallyLightmapped(bool v) { m_ActuallyLightmapped = v; }
  Texture* GetCookie() const;
  void SetCookie(Texture* cookie);
  int GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }

  void Precalc();
  int GetEffectiveLightmapping() const;
  bool IsValidToRender() const;
  float GetImportance(const Vector3f& objectCenter) const;
  float GetMainLightBrightness() const;
  float AttenuationForSqrDistance(float sqrDistance) const;
  GfxVertexLight ComputeVertexLightData() const;
  void SetupVertexLight(int index);
  void GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
  void SetLightKeyword() const;
  void SetupShaderColorAndTexture(float multiplier) const;
  void SetupPixelLight(float multiplier) const;

  const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
  const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
  // Transform direction of (0, 0, 1): where the light shines.
  Vector3f GetForward() const;
  const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
  int GetLightKeyword() const { return m_LightKeyword; }
  int GetTextureMode() const { return m_TextureMode; }
  int GetLightTextureID() const { return m_LightTexture; }
  float GetSpotCotangent() const { return m_SpotCotangent; }
  float GetSpotInvCosine() const { return m_SpotInvCosine; }

  void TransformChanged();

  // The light's flare slot and halo entry: kept while it has a flare (a halo) and is
  // enabled on an active object, given back otherwise and when it leaves its lists.
  Flare* GetFlare() const;
  int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
  void SetFlare(Flare* flare);
  bool GetDrawHalo() const { return m_DrawHalo; }
  void SetDrawHalo(bool v) { m_DrawHalo = v; SetupHalo(); }
  void SetupFlare();
  void SetupHalo();
  void ReleaseFlareAndHalo();
  int GetFlareHandle() const { return m_FlareHandle; }
  int GetHaloHandle() const { return m_HaloHandle; }
  bool IsInLightList() const { return m_ListPrev != nullptr || m_ListNext != nullptr || m_InList; }

  // The light list's links (LightManager only).
  Light* m_ListPrev = nullptr;
  Light* m_ListNext = nullptr;
  bool m_InList = false;

private:
  void RefreshPlacement();
  void ChangedSetting();
  void UpdateMainLightIfListed();

  int m_Type;
  ColorRGBAf m_Color;
  float m_Intensity;
  float m_Range;
  float m_SpotAngle;
  float m_CookieSize;
  ShadowSettings m_Shadows;
  PPtr<Texture> m_Cookie;
  bool m_DrawHalo;
  bool m_ActuallyLightmapped;
  PPtr<Flare> m_Flare;
  int m_RenderMode;
  BitField m_CullingMask;
  int m_Lightmapping;

  Matrix4x4f m_WorldToLocal;
  Vector3f m_WorldPosition;
  ColorRGBAf m_FinalColor;
  int m_LightTexture;
  int m_TextureMode;
  int m_LightKeyword;
  float m_SpotCotangent;
  float m_SpotInvCosine;
  mutable GfxVertexLight m_VertexLight;
  mutable bool m_VertexLightValid;
  int m_FlareHandle = -1;
  int m_HaloHandle = 0;
};
