/*
 * Turns a light's stored settings and its transform into what drawing reads: final colour, light
 * texture, shader keyword, cone values and a cached fixed-function record. Awake and the setters
 * that touch derived values run Precalc, which rebuilds them and then pushes halo and flare to
 * their managers; the fixed-function record waits for the next SetupVertexLight. Switching a light
 * on reads its placement and puts it in the LightManager's list, or in a pending list here until
 * TakePendingLights hands it over. Changes of type, colour, intensity or shadows are also reported
 * to the manager, which elects the main light.
 */
#include "Runtime/Camera/Lighting/Light.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(Light, &Light::InitializeClass, nullptr)

namespace
{
constexpr int kCubemapClassID = 89;

// The unchecked cast relies on InitializeClass registering this handler under ClassID::Light.
void OnTransformChangedHandler(Object* receiver, int, MessageArgument&)
{
  static_cast<Light*>(receiver)->TransformChanged();
}

// The weights add up to 1, so white gives 1 and the result times intensity can be compared between
// lights.
float Luminance(const ColorRGBAf& c)
{
  return 0.59f * c.g + 0.3f * c.r + 0.11f * c.b;
}

bool LinearSpace()
{
  return GetActiveColorSpace() == 1;
}

Vector4f ToVector(const ColorRGBAf& c)
{
  return Vector4f(c.r, c.g, c.b, c.a);
}
}

namespace
{
// Raw pointers without ownership: a light must be taken out before it dies, which the destructor
// and RemoveFromUpdateLists do through ForgetPending.
std::vector<Light*> g_PendingLights;

void ForgetPending(Light* light)
{
  g_PendingLights.erase(std::remove(g_PendingLights.begin(), g_PendingLights.end(), light), g_PendingLights.end());
}
}

void TakePendingLights(LightManager& manager)
{
  if (g_PendingLights.empty())
    return;
  // The list is emptied before AddLight runs, so the loop walks a private copy that later changes
  // to g_PendingLights cannot disturb.
  std::vector<Light*> pending;
  pending.swap(g_PendingLights);
  for (Light* light : pending)
    manager.AddLight(*light);
}

// Scales squared distance so that 1 / (1 + q * d²) falls to 1/26 at the range: range 10 gives q =
// 0.25, and d = 10 gives 1 / (1 + 25).
float LightQuadAttenuation(float range)
{
  return 25.0f / (range * range);
}

void SetupVertexLights(int count, Light* const* lights)
{
  // A negative count becomes 0, so just the switch-off below runs. A count above the device limit
  // drops the lights at the end of the array, so the caller puts the most important ones first.
  const int n = std::max(0, std::min(count, gGraphicsCaps.maxLights));
  for (int i = 0; i < n; ++i)
    lights[i]->SetupVertexLight(i);
  GetGfxDevice().DisableLights(n);
}

// The names and their order form the stored layout of the settings; changing either affects data
// already saved.
template<class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
  transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(0x800));
  transfer.Transfer(m_Resolution, "m_Resolution");
  transfer.Transfer(m_Strength, "m_Strength");
  transfer.Transfer(m_Bias, "m_Bias");
  transfer.Transfer(m_Softness, "m_Softness");
  transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
}

// The derived members start with neutral values, not with those of the default point light
// (Precalc would choose texture mode 1 and keyword 3), so they mean something only once Precalc
// has run. The invalid flag makes SetupVertexLight compute the record before first use.
Light::Light(MemoryLabel label, CreationKind kind)
  : Behaviour(label, kind), m_Type(kLightPoint), m_Color(1, 1, 1, 1), m_Intensity(1), m_Range(10), m_SpotAngle(30), m_CookieSize(10),
    m_DrawHalo(false), m_ActuallyLightmapped(false), m_RenderMode(kLightRenderAuto), m_CullingMask(0xFFFFFFFFu),
    m_Lightmapping(kLightmappingAuto), m_WorldToLocal(Matrix4x4f::Identity()), m_WorldPosition(0, 0, 0), m_FinalColor(1, 1, 1, 1),
    m_LightTexture(0), m_TextureMode(3), m_LightKeyword(1), m_SpotCotangent(1), m_SpotInvCosine(1), m_VertexLightValid(false)
{
  m_VertexLight.position = Vector4f(0, 0, 0, 1);
  m_VertexLight.spotDirection = Vector4f(0, 0, 1, 1);
  m_VertexLight.color = Vector4f(0, 0, 0, 1);
  m_VertexLight.range = m_VertexLight.quadraticAttenuation = m_VertexLight.spotAngle = 0;
  m_VertexLight.type = 1;
}

Light::~Light()
{
  // Halo and flare entries, the pending pointer and the list links all outlive this object unless
  // given back here. RemoveLight also elects another main light if this was the one.
  ReleaseFlareAndHalo();
  ForgetPending(this);
  if (IsInLightList())
    if (LightManager* manager = GetLightManagerPtr())
      manager->RemoveLight(*this);
}

void Light::InitializeClass()
{
  RegisterMessageHandler(ClassID::Light, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
}

// Puts settings back to the constructor's defaults. The cookie and flare references are not
// touched here, and derived values keep their old results until Precalc runs again.
void Light::Reset()
{
  Super::Reset();
  m_Type = kLightPoint;
  m_Color = ColorRGBAf(1, 1, 1, 1);
  m_Intensity = 1;
  m_Range = 10;
  m_SpotAngle = 30;
  m_CookieSize = 10;
  m_Shadows = ShadowSettings();
  m_DrawHalo = false;
  m_RenderMode = kLightRenderAuto;
  m_CullingMask.m_Bits = 0xFFFFFFFFu;
  m_Lightmapping = kLightmappingAuto;
}

Texture* Light::GetCookie() const
{
  return m_Cookie.Get();
}

// Drops a cookie that does not fit the light type and clamps the numbers. It recomputes nothing,
// so a caller that changed a setting runs Precalc afterwards.
void Light::CheckConsistency()
{
  Super::CheckConsistency();
  if (Texture* cookie = GetCookie())
  {
    const bool cube = cookie->GetClassID() == kCubemapClassID;
    // Point lights take cubemaps only and the other types take anything but cubemaps. A spot light
    // with a cubemap compares false with true, so the cookie goes.
    if ((m_Type == kLightPoint) != cube)
      m_Cookie = PPtr<Texture>();
    else if (m_Type == kLightSpot && cookie->GetDataHeight() != cookie->GetDataWidth())
    {
      ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", this);
      m_Cookie = PPtr<Texture>();
    }
  }
  m_Range = std::max(m_Range, 0.0f);
  // Keeps the half angle between 0.5 and 89.5 degrees, away from the zeros of the sine and cosine
  // that Precalc divides by.
  m_SpotAngle = std::max(std::min(m_SpotAngle, 179.0f), 1.0f);
  m_CookieSize = std::max(m_CookieSize, 0.0f);
  m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
  m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
  m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

// Caches the placement that culling, halos and shader setup read. Without a game object or
// transform the old values stay. The matrix is taken without scale, and CullLights depends on that
// when it inverts the rotation by transposing it.
void Light::RefreshPlacement()
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (t == nullptr)
    return;
  t->GetWorldToLocalMatrixNoScale(m_WorldToLocal);
  m_WorldPosition = t->GetPosition();
}

// Asks the transform at each call instead of using the cached placement, and falls back to +Z
// without one.
Vector3f Light::GetForward() const
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  return t != nullptr ? t->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
}

void Light::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  GameObject* go = GetGameObjectPtr();
  if ((int(reason) & 1) == 0 && GetEnabled() && go != nullptr && go->IsActive())
  {
    // Has to come before Precalc, which passes m_WorldPosition on to the halo and flare.
    RefreshPlacement();
    UpdateMainLightIfListed();
  }
  m_VertexLightValid = false;
  Precalc();
}

// Placement comes first because both the manager's culling and the halo and flare setup use it.
void Light::AddToUpdateLists()
{
  RefreshPlacement();
  // With no manager to join, the light is parked once; the search prevents a second entry when
  // this is called again.
  if (LightManager* manager = GetLightManagerPtr())
    manager->AddLight(*this);
  else if (std::find(g_PendingLights.begin(), g_PendingLights.end(), this) == g_PendingLights.end())
    g_PendingLights.push_back(this);
  SetupHalo();
  SetupFlare();
}

void Light::RemoveFromUpdateLists()
{
  ReleaseFlareAndHalo();
  // Covers a light switched off before any manager took it; for one that is not pending this does
  // nothing.
  ForgetPending(this);
  if (IsInLightList())
    if (LightManager* manager = GetLightManagerPtr())
      manager->RemoveLight(*this);
}

// A light outside the list skips the refresh, since AddToUpdateLists reads the placement when it
// is switched on. The vertex record is dropped in either case, as it contains position and
// direction.
void Light::TransformChanged()
{
  if (IsInLightList())
  {
    RefreshPlacement();
    Precalc();
  }
  m_VertexLightValid = false;
}

void Light::UpdateMainLightIfListed()
{
  if (IsInLightList())
    if (LightManager* manager = GetLightManagerPtr())
      manager->UpdateMainLight(*this);
}

// Common tail for type, colour and intensity, which feed the vertex record, the derived values and
// the main-light election alike. A setter that skips one of these steps would leave that consumer
// with old data.
void Light::ChangedSetting()
{
  m_VertexLightValid = false;
  Precalc();
  UpdateMainLightIfListed();
}

void Light::SetType(int type)
{
  m_Type = type;
  ChangedSetting();
}

void Light::SetColor(const ColorRGBAf& color)
{
  m_Color = color;
  ChangedSetting();
}

void Light::SetIntensity(float intensity)
{
  // NaN becomes 0: the light list's elections compare brightness.
  m_Intensity = intensity > 0.0f ? std::min(intensity, 8.0f) : 0.0f;
  ChangedSetting();
}

void Light::SetRange(float range)
{
  // Written so that NaN fails the comparison and becomes 0 along with negative ranges. The
  // main-light election is not told, because GetMainLightBrightness does not read the range.
  m_Range = range > 0.0f ? range : 0.0f;
  m_VertexLightValid = false;
  Precalc();
}

void Light::SetSpotAngle(float angle)
{
  m_SpotAngle = angle;
  // Clamps before Precalc divides by the sine of the half angle: an angle of 0 arrives there as 1.
  CheckConsistency();
  m_VertexLightValid = false;
  Precalc();
}

void Light::SetShadows(int type)
{
  m_Shadows.m_Type = type;
  // Shadows multiply a directional light's brightness by 16 in the election; Precalc reads no
  // shadow setting, so it is not run.
  UpdateMainLightIfListed();
}

void Light::SetCookie(Texture* cookie)
{
  const int id = cookie != nullptr ? cookie->GetInstanceID() : 0;
  // Compares ids, with 0 for no cookie, so setting the same cookie again costs nothing.
  if (id == m_Cookie.GetInstanceID())
    return;
  m_Cookie = cookie;
  // May reject the new cookie at once, for instance a non-square one on a spot light. Precalc
  // follows so that it sees the cookie that remains.
  CheckConsistency();
  Precalc();
}

// Rebuilds the values derived from type, cookie, colour, intensity and spot angle. Call it after
// any of these changes; it can be repeated freely.
void Light::Precalc()
{
  Texture* cookie = GetCookie();
  // Texture mode selects the matrix in GetLightMatrix and the keyword is a bit number for
  // SetLightKeyword. The pairs are spot 0 and 0, directional 3 and 1, directional with cookie 2
  // and 2, point 1 and 3, point with cookie 1 and 4. Area lights keep whatever was there.
  switch (m_Type)
  {
  case kLightSpot:
  {
    Texture* texture = cookie;
    if (texture == nullptr)
      if (RenderSettings* settings = GetRenderSettingsPtr())
        texture = settings->GetSpotCookie();
    m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
    m_TextureMode = 0;
    m_LightKeyword = 0;
    break;
  }
  case kLightDirectional:
    m_LightTexture = cookie != nullptr ? cookie->GetInstanceID() : 0;
    m_TextureMode = cookie != nullptr ? 2 : 3;
    m_LightKeyword = cookie != nullptr ? 2 : 1;
    break;
  case kLightPoint:
  {
    Texture* texture = cookie != nullptr ? cookie : static_cast<Texture*>(GetBuiltinAttenuationTexture());
    m_LightTexture = texture != nullptr ? texture->GetInstanceID() : 0;
    m_TextureMode = 1;
    m_LightKeyword = cookie != nullptr ? 4 : 3;
    break;
  }
  default:
    break;
  }
  // The colour is converted before intensity is applied, so intensity scales linear light:
  // doubling it doubles the final colour. Alpha is scaled as well.
  const ColorRGBAf base = LinearSpace() ? GammaToLinearSpaceColor(m_Color) : m_Color;
  m_FinalColor = ColorRGBAf(base.r * m_Intensity, base.g * m_Intensity, base.b * m_Intensity, base.a * m_Intensity);
  // Half the cone angle in radians. 30 degrees gives h = 0.262, a cotangent of 3.73 and an inverse
  // cosine of 1.035.
  const float h = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.14159265f;
  m_SpotCotangent = std::cos(h) / std::sin(h);
  m_SpotInvCosine = 1.0f / std::cos(h);
  // These come last because SetupFlare hands on the m_FinalColor computed above.
  SetupHalo();
  SetupFlare();
}

// ---- Flare and halo upkeep ----

void RefreshLightHalosAndFlares()
{
  // Both setups read their strength from RenderSettings, so running them again passes the new
  // values on. Lights that are switched off go through too and merely give back a handle they
  // still hold.
  InstanceIDList lights;
  Object::FindAllDerivedObjects(ClassID::Light, &lights, false);
  for (int id : lights)
    if (Light* light = dynamic_instanceID_cast<Light>(id))
    {
      light->SetupHalo();
      light->SetupFlare();
    }
}

Flare* Light::GetFlare() const
{
  return m_Flare.Get();
}

void Light::SetFlare(Flare* flare)
{
  const int id = flare != nullptr ? flare->GetInstanceID() : 0;
  if (id == m_Flare.GetInstanceID())
    return;
  m_Flare = flare;
  GameObject* go = GetGameObjectPtr();
  // An inactive light only stores the reference; AddToUpdateLists sets up the flare when it is
  // switched on.
  if (GetEnabled() && go != nullptr && go->IsActive())
    SetupFlare();
}

// Brings the flare slot in line with the current state and may be called repeatedly: it adds a
// slot at first need, updates it later, and deletes it once the flare, the object or the enabled
// state is gone. A handle of -1 means no slot.
void Light::SetupFlare()
{
  Flare* flare = GetFlare();
  GameObject* go = GetGameObjectPtr();
  if (flare != nullptr && go != nullptr && go->IsActive() && GetEnabled())
  {
    const bool directional = m_Type == kLightDirectional;
    // A directional light has no useful position, so the direction it shines in goes into the same
    // argument and the flag tells the two apart.
    const Vector3f position = directional ? GetForward() : m_WorldPosition;
    RenderSettings* settings = GetRenderSettingsPtr();
    const float brightness = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
    FlareManager& manager = GetFlareManager();
    if (m_FlareHandle == -1)
      m_FlareHandle = manager.AddFlare();
    manager.UpdateFlare(m_FlareHandle, flare, position, directional, brightness, m_FinalColor, 1 << (go->GetLayer() & 31), 6);
  }
  else if (m_FlareHandle != -1)
  {
    GetFlareManager().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
  }
}

void Light::SetupHalo()
{
  GameObject* go = GetGameObjectPtr();
  HaloManager* manager = GetHaloManager();
  if (!m_DrawHalo || go == nullptr || !go->IsActive() || !GetEnabled())
  {
    // The handle is cleared even if the manager is gone, so a later call cannot use an entry that
    // no longer exists.
    if (m_HaloHandle != 0 && manager != nullptr)
      manager->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
    return;
  }
  if (manager == nullptr)
    return;
  RenderSettings* settings = GetRenderSettingsPtr();
  const float s = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
  if (m_HaloHandle == 0)
    m_HaloHandle = manager->AddHalo();
  // AddHalo can hand back 0, the value for no halo; the next call then tries again.
  if (m_HaloHandle == 0)
    return;
  // Settings strength, intensity and alpha dim the halo together, and the strength also scales its
  // size: 0.5 with range 10 gives 5. The stored colour is used, not the linear m_FinalColor.
  const float k = s * m_Intensity * m_Color.a;
  const ColorRGBA32 color(ColorRGBAf(m_Color.r * k, m_Color.g * k, m_Color.b * k, m_Color.a * k));
  manager->UpdateHalo(m_HaloHandle, m_WorldPosition, color, s * m_Range, 1 << (go->GetLayer() & 31));
}

// Resetting each handle makes a second call harmless, which matters because both
// RemoveFromUpdateLists and the destructor get here.
void Light::ReleaseFlareAndHalo()
{
  if (m_HaloHandle != 0)
  {
    if (HaloManager* manager = GetHaloManager())
      manager->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
  }
  if (m_FlareHandle != -1)
  {
    GetFlareManager().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
  }
}

// The chosen mode counts only once the light has really been lightmapped; until then an auto or
// baked-only light acts as real-time. Area lights are the exception and are baked-only regardless.
int Light::GetEffectiveLightmapping() const
{
  if (m_Type == kLightArea)
    return kLightmappingBakedOnly;
  return m_ActuallyLightmapped ? m_Lightmapping : kLightmappingRealtimeOnly;
}

// Refuses ranges near zero, because importance and the light matrix divide by the range.
// GatherObjectLights asks this before it calls GetImportance.
bool Light::IsValidToRender() const
{
  if (m_Type == kLightSpot)
    return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
  if (m_Type == kLightPoint)
    return m_Range >= 1e-8f;
  return true;
}

// Same curve as the fixed-function falloff. With range 10, a distance of 5 gives 1 / (1 + 6.25) =
// 0.138; at the full range it is still 1/26, not 0.
float Light::AttenuationForSqrDistance(float sqrDistance) const
{
  return 1.0f / (1.0f + 25.0f * sqrDistance / (m_Range * m_Range));
}

// Ranks lights for one object by brightness at its centre. A directional light has no falloff, and
// shadows multiply its rank by 16.
float Light::GetImportance(const Vector3f& center) const
{
  const float lum = Luminance(m_Color) * m_Intensity;
  if (m_Type == kLightDirectional)
    return m_Shadows.m_Type != 0 ? lum * 16.0f : lum;
  return lum * AttenuationForSqrDistance(SqrMagnitude(center - m_WorldPosition));
}

// 0 means the light cannot be the main light, since UpdateMainLight accepts only positive values.
// With the factor of 16, a shadowed light of brightness 0.1 scores 1.6 and beats an unshadowed one
// of 1.5.
float Light::GetMainLightBrightness() const
{
  if (m_Type != kLightDirectional || m_RenderMode == kLightRenderNotImportant || GetEffectiveLightmapping() == kLightmappingBakedOnly)
    return 0.0f;
  const float lum = Luminance(m_Color) * m_Intensity;
  return m_Shadows.m_Type != 0 ? lum * 16.0f : lum;
}

// In the position, w = 1 marks a point and w = 0 a direction. A spot angle of -1 stands for no
// cone, and an area light keeps these starting values with its own colour.
GfxVertexLight Light::ComputeVertexLightData() const
{
  GfxVertexLight v;
  v.position = Vector4f(0, 0, 0, 1);
  v.spotDirection = Vector4f(1, 0, 0, 0);
  v.quadraticAttenuation = 0;
  v.spotAngle = -1;
  v.color = ToVector(m_FinalColor);
  v.range = m_Range;
  v.type = m_Type;
  const Vector3f forward = GetForward();
  switch (m_Type)
  {
  case kLightSpot:
    v.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1);
    v.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0);
    v.quadraticAttenuation = LightQuadAttenuation(m_Range);
    v.spotAngle = m_SpotAngle;
    break;
  case kLightDirectional:
    // Holds the direction the light shines in, while SetupPixelLight passes the opposite one.
    v.position = Vector4f(forward.x, forward.y, forward.z, 0);
    break;
  case kLightPoint:
    v.position = Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1);
    v.quadraticAttenuation = LightQuadAttenuation(m_Range);
    break;
  case kLightArea:
    break;
  default:
    ErrorStringObject("Unsupported light type", this);
    break;
  }
  return v;
}

// Recomputes the record only after something cleared m_VertexLightValid, so new code that changes
// an input of ComputeVertexLightData has to clear the flag too.
void Light::SetupVertexLight(int index)
{
  if (!m_VertexLightValid)
  {
    m_VertexLight = ComputeVertexLightData();
    m_VertexLightValid = true;
  }
  GetGfxDevice().SetLight(index, m_VertexLight);
}

// Builds the matrix from world space to light texture space. In texture mode 3 it leaves out as it
// was, so the caller must pass an initialised matrix.
void Light::GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
  Matrix4x4f s;
  switch (m_TextureMode)
  {
  case 0:
  {
    Matrix4x4f p = Matrix4x4f::Identity();
    // Makes w = 2 * z * tan(half angle), scaled like x and y, so dividing by w puts the cone's
    // edge at 0.5. At 30 degrees and z = 10, the edge is at x = 2.68 and w is 5.36 before scaling.
    p.Get(3, 2) = 2.0f / m_SpotCotangent;
    p.Get(3, 3) = 0.0f;
    s.MakeScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
    out = p * s * worldToLight;
    break;
  }
  case 1:
    s.MakeScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
    out = s * worldToLight;
    break;
  case 2:
  {
    // Maps one cookie size to one unit and the offset centres it: with size 10, x from -5 to 5
    // becomes 0 to 1. Depth is flattened to 0.
    s.MakeScale(Vector3f(1.0f / m_CookieSize, 1.0f / m_CookieSize, 0.0f));
    Matrix4x4f t;
    t.MakeTranslation(Vector3f(0.5f, 0.5f, 0.0f));
    out = t * s * worldToLight;
    break;
  }
  default:
    break;
  }
}

void Light::SetLightKeyword() const
{
  // Bits 0 to 4 belong to the five light keywords, of which one is set at a time; the other global
  // keywords are kept. Keyword 3 sets the bit of value 8.
  SetGlobalShaderKeywords((GetGlobalShaderKeywords() & ~ShaderKeywordSet(31)) | (ShaderKeywordSet(1) << m_LightKeyword));
}

void Light::SetupShaderColorAndTexture(float multiplier) const
{
  static const int colorIndex = BuiltinVector("_LightColor0");
  GetGfxDevice().GetBuiltinParamValues().SetVectorParam(colorIndex, ToVector(m_FinalColor) * multiplier);
  // With no texture, or an id that no longer resolves, the global slot keeps its previous texture.
  if (m_LightTexture != 0)
    if (Texture* texture = dynamic_instanceID_cast<Texture>(m_LightTexture))
    {
      static const FastPropertyName name("_LightTexture0");
      TexEnvTextureInfo info;
      MakeTexEnvTextureInfo(*texture, info);
      GetGlobalProperties().SetTexture(name.index, &info);
    }
}

void Light::SetupPixelLight(float multiplier) const
{
  static const int positionIndex = BuiltinVector("_WorldSpaceLightPos0");
  static const int matrixIndex = BuiltinMatrix("_LightMatrix0");
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  if (m_Type == kLightDirectional)
  {
    const Vector3f back = -GetForward();
    values.SetVectorParam(positionIndex, Vector4f(back.x, back.y, back.z, 0));
  }
  else
    values.SetVectorParam(positionIndex, Vector4f(m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1));
  // Starts from the current matrix because GetLightMatrix writes nothing for a directional light
  // without a cookie; the same value then goes back.
  Matrix4x4f m = values.GetMatrixParam(matrixIndex);
  GetLightMatrix(m_WorldToLocal, m);
  values.SetMatrixParam(matrixIndex, m);
  SetLightKeyword();
  SetupShaderColorAndTexture(multiplier);
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  // A visitor that only collects object references skips the plain values and sees just the cookie
  // and the flare.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Type, "m_Type", TransferMetaFlags(0x800));
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", TransferMetaFlags(0x800));
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", TransferMetaFlags(0x800));
    bool oldData = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
      oldData = transfer.IsStoredVersionAtMost(2);
    // Data up to version 2 has no cookie size, so it is derived from the spot angle, which must
    // already have been read: 30 becomes 60.
    if (oldData)
      m_CookieSize = 2.0f * m_SpotAngle;
    else
      transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
  }
  transfer.TransferWithTypeString(m_Cookie, "m_Cookie", GetPPtrTextureTypeName());
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", TransferMetaFlags(0x800));
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    // The two bools above take single bytes, so the stream is padded before the next field.
    transfer.AlignTo4();
  }
  transfer.TransferWithTypeString(m_Flare, "m_Flare", GetPPtrFlareTypeName());
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(Light)
