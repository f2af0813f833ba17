/*
 * Holds a scene's fog, ambient, skybox, halo and flare settings and passes them to the graphics
 * device and the global shader properties. Awake publishes the fog values and the light and halo
 * textures; later fog changes go out through ApplyFog, while strength changes refresh the lights'
 * halos and flares. Ambient light reaches the device only when SetupAmbient is called. Colours
 * stay stored as they were set and are converted at the point of use when the active colour space
 * is linear.
 */
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"

IMPLEMENT_ENGINE_CLASS(RenderSettings, nullptr, nullptr)

namespace
{
// Instance ID of the built-in cookie found by GetSpotCookie, shared by all settings objects; 0
// means none has been found.
int g_SpotCookieID = 0;

bool LinearSpace()
{
  return GetActiveColorSpace() == 1;
}

void SetGlobalTexture(const char* property, Texture* texture)
{
  // A null texture leaves the global property at whatever it held before; it does not clear it.
  if (texture == nullptr)
    return;
  const FastPropertyName name(property);
  TexEnvTextureInfo info;
  MakeTexEnvTextureInfo(*texture, info);
  GetGlobalProperties().SetTexture(name.index, &info);
}
}

RenderSettings* GetRenderSettingsPtr()
{
  return static_cast<RenderSettings*>(GetManagerBySlotIfPresent(kRenderSettingsManager));
}

// More than a lookup: every successful call may add waiting lights to the list, so do not call it
// while iterating over that list.
LightManager* GetLightManagerPtr()
{
  RenderSettings* settings = GetRenderSettingsPtr();
  if (settings == nullptr)
    return nullptr;
  // Lights of a level wake before its settings reach the slot; they join now.
  TakePendingLights(settings->GetLightManager());
  return &settings->GetLightManager();
}

RenderSettings::RenderSettings(MemoryLabel label, CreationKind kind)
  : LevelGameManager(label, kind), m_Fog(false), m_FogColor(0.5f, 0.5f, 0.5f, 1), m_FogMode(3), m_FogDensity(0.01f), m_LinearFogStart(0),
    m_LinearFogEnd(300), m_AmbientLight(0.2f, 0.2f, 0.2f, 1), m_HaloStrength(0.5f), m_FlareStrength(1)
{
}

RenderSettings::~RenderSettings() = default;

void RenderSettings::Reset()
{
  // These values repeat the constructor's defaults, so a change to one place needs the same change
  // in the other.
  Super::Reset();
  m_Fog = false;
  m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
  m_FogMode = 3;
  m_FogDensity = 0.01f;
  m_LinearFogStart = 0;
  m_LinearFogEnd = 300;
  m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1);
  m_HaloStrength = 0.5f;
  m_FlareStrength = 1;
}

void RenderSettings::CheckConsistency()
{
  Super::CheckConsistency();
  // A density of 1.5 becomes 1 and one of -0.2 becomes 0. Flare strength and the linear fog
  // distances are not limited here.
  m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
  m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::ApplyFog()
{
  // Without a device the shader values are skipped, but the applied fog mode is still recorded, as
  // 0 when fog is off.
  if (HasGfxDevice())
  {
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Each scalar is copied into all four components, so a shader reads the same value from any of
    // them.
    values.SetVectorParam(kBuiltinVectorFogStart, Vector4f(m_LinearFogStart, m_LinearFogStart, m_LinearFogStart, m_LinearFogStart));
    values.SetVectorParam(kBuiltinVectorFogEnd, Vector4f(m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd));
    values.SetVectorParam(kBuiltinVectorFogDensity, Vector4f(m_FogDensity, m_FogDensity, m_FogDensity, m_FogDensity));
    // The conversion works on a copy. Writing it back to m_FogColor would convert the colour again
    // on every later call.
    const ColorRGBAf c = LinearSpace() ? GammaToLinearSpaceColor(m_FogColor) : m_FogColor;
    values.SetVectorParam(kBuiltinVectorFogColor, Vector4f(c.r, c.g, c.b, c.a));
  }
  // What passes without a fog mode of their own draw with.
  SetAppliedFogMode(m_Fog ? m_FogMode : 0);
}

void RenderSettings::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  SetGlobalTexture("_LightTextureB0", GetBuiltinAttenuationTexture());
  ApplyFog();
  Texture2D* halo = m_HaloTexture.Get();
  // The scene's own halo texture wins over the built-in one. The cast gives both branches of the
  // conditional a common pointer type.
  SetGlobalTexture("_HaloFalloff", halo != nullptr ? static_cast<Texture*>(halo) : GetBuiltinHaloTexture());
  if (HasGfxDevice())
    GetGfxDevice().DisableLights(0);
  // An awake that carries the load flag skips the refresh; on any other awake the strengths or
  // halo texture may have changed under existing lights.
  if ((reason & kAwakeDidLoad) == 0)
    RefreshLightHalosAndFlares();
}

void RenderSettings::SetHaloStrength(float v)
{
  m_HaloStrength = v;
  RefreshLightHalosAndFlares();
}

void RenderSettings::SetFlareStrength(float v)
{
  m_FlareStrength = v;
  RefreshLightHalosAndFlares();
}

ColorRGBAf RenderSettings::GetAmbientForLighting() const
{
  // The colour space is read on each call, so a switch takes effect without touching the stored
  // colour.
  return LinearSpace() ? GammaToLinearSpaceColor(m_AmbientLight) : m_AmbientLight;
}

void RenderSettings::SetupAmbient() const
{
  const ColorRGBAf c = GetAmbientForLighting();
  // Every component is halved, alpha included: the default 0.2 grey is sent as 0.1 when no linear
  // conversion applies.
  const float color[4] = {c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f};
  GetGfxDevice().SetAmbient(color);
}

Texture2D* RenderSettings::GetSpotCookie() const
{
  // Three sources in order: the scene's own cookie, the built-in one remembered by ID, then a
  // fresh resource lookup. The result is null if all of them fail.
  if (Texture2D* cookie = m_SpotCookie.Get())
    return cookie;
  // Keeping an ID rather than a pointer means a texture that no longer resolves gives null here
  // and is looked up again below.
  Texture2D* builtin = g_SpotCookieID != 0 ? dynamic_instanceID_cast<Texture2D>(g_SpotCookieID) : nullptr;
  if (builtin == nullptr && GetBuiltinResourceManager().IsInitialized())
  {
    builtin = dynamic_pptr_cast<Texture2D>(GetBuiltinResourceManager().GetResource(ClassID::Texture2D, EngineString("Soft.psd")));
    g_SpotCookieID = builtin != nullptr ? builtin->GetInstanceID() : 0;
  }
  return builtin;
}

float RenderSettings::CalcFogFactor(float distance) const
{
  if (!m_Fog)
    return 0.0f;
  // Squared exponential falloff: density 0.01 at distance 100 gives f = 1 and a factor of about
  // 0.632, while distance 0 gives 0. The factor is the share of fog, not of the object's colour.
  const float f = m_FogDensity * distance;
  return 1.0f - std::exp(-(f * f));
}

Material* RenderSettings::GetSkyboxMaterial() const
{
  return m_SkyboxMaterial.Get();
}

void RenderSettings::SetSkyboxMaterial(Material* material)
{
  m_SkyboxMaterial = material;
}

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
  // The plain values are split into two blocks because the skybox reference lies between them in
  // the stream. Merging the blocks would move that reference and change the stored layout.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Fog, "m_Fog", TransferMetaFlags(0x800));
    // The flag is padded so that the colour after it starts on a four-byte boundary.
    transfer.AlignTo4();
    transfer.Transfer(m_FogColor, "m_FogColor", TransferMetaFlags(0x800));
    transfer.Transfer(m_FogMode, "m_FogMode", TransferMetaFlags(0x800));
    transfer.Transfer(m_FogDensity, "m_FogDensity", TransferMetaFlags(0x800));
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", TransferMetaFlags(0x800));
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", TransferMetaFlags(0x800));
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", TransferMetaFlags(0x800));
  }
  transfer.TransferWithTypeString(m_SkyboxMaterial, "m_SkyboxMaterial", GetPPtrMaterialTypeName(), TransferMetaFlags(0x800));
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
  }
  // References stay outside the conditional blocks so that a reference visitor reaches them too.
  transfer.TransferWithTypeString(m_HaloTexture, "m_HaloTexture", GetPPtrTexture2DTypeName());
  transfer.TransferWithTypeString(m_SpotCookie, "m_SpotCookie", GetPPtrTexture2DTypeName());
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
