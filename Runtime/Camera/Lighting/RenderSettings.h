#pragma once
// The per-scene rendering settings (manager slot 19): fog, ambient light, the skybox
// material, halo and flare strengths, the halo texture and the default spot cookie;
// it carries the scene's light list. Main thread only.

#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Material;
class Texture2D;

class RenderSettings : public LevelGameManager
{
  DECLARE_ENGINE_CLASS(RenderSettings, LevelGameManager, 104)
  DECLARE_OBJECT_SERIALIZE()
public:
  RenderSettings(MemoryLabel label, CreationKind kind);
  ~RenderSettings() override;

  void Reset() override;
  void CheckConsistency() override;
  void Awake(AwakeReason reason) override;

  void ApplyFog();
  // The ambient colour, halved, to the device's fixed-function state.
  void SetupAmbient() const;
  // The ambient colour the forward block starts from (linear in linear space).
  ColorRGBAf GetAmbientForLighting() const;
  Texture2D* GetSpotCookie() const;
  float CalcFogFactor(float distance) const;

  bool GetUseFog() const { return m_Fog; }
  void SetUseFog(bool v) { m_Fog = v; ApplyFog(); }
  const ColorRGBAf& GetFogColor() const { return m_FogColor; }
  void SetFogColor(const ColorRGBAf& c) { m_FogColor = c; ApplyFog(); }
  int GetFogMode() const { return m_FogMode; }
  void SetFogMode(int mode) { m_FogMode = mode; ApplyFog(); }
  float GetFogDensity() const { return m_FogDensity; }
  void SetFogDensity(float v) { m_FogDensity = v; ApplyFog(); }
  float GetLinearFogStart() const { return m_LinearFogStart; }
  void SetLinearFogStart(float v) { m_LinearFogStart = v; ApplyFog(); }
  float GetLinearFogEnd() const { return m_LinearFogEnd; }
  void SetLinearFogEnd(float v) { m_LinearFogEnd = v; ApplyFog(); }
  const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
  void SetAmbientLight(const ColorRGBAf& c) { m_AmbientLight = c; ApplyFog(); }
  float GetHaloStrength() const { return m_HaloStrength; }
  // Both strengths refresh every light's halo and flare.
  void SetHaloStrength(float v);
  float GetFlareStrength() const { return m_FlareStrength; }
  void SetFlareStrength(float v);
  Material* GetSkyboxMaterial() const;
  void SetSkyboxMaterial(Material* material);

  LightManager& GetLightManager() { return m_LightManager; }

private:
  bool m_Fog;
  ColorRGBAf m_FogColor;
  int m_FogMode;
  float m_FogDensity;
  float m_LinearFogStart;
  float m_LinearFogEnd;
  ColorRGBAf m_AmbientLight;
  PPtr<Material> m_SkyboxMaterial;
  float m_HaloStrength;
  float m_FlareStrength;
  PPtr<Texture2D> m_HaloTexture;
  PPtr<Texture2D> m_SpotCookie;
  LightManager m_LightManager;
};

RenderSettings* GetRenderSettingsPtr();
