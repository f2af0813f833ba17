/*
 * Keeps a camera's effects sorted by component position and runs them as a chain, each one reading
 * the picture the previous one wrote. Prepare has to run before the scene is drawn, because it
 * takes the two pool targets from which DoRender later picks its source and destination; the
 * regular stage hands both back at its end. While an effect runs, file-wide stage pointers tell
 * SetRenderTargetForImageFilter when the destination may share the source's depth buffer. The
 * blits set up the material, matrices and target around a quad for each pass, and read a texture's
 * orientation from the sign of its texel height.
 */
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include "Runtime/Camera/ImageEffects/CameraDepthTextures.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The running stage, read by SetRenderTargetForImageFilter while an effect draws.
RenderTexture* s_StageSource = nullptr;
RenderTexture* s_StageDestination = nullptr;
bool s_InImageEffect = false;
// Keeps Prepare from logging the same error on every render.
bool s_ReportedNoRenderTextures = false;
// An instance ID instead of a pointer: if the material is destroyed elsewhere, the lookup gives
// null and GetBlitCopyMaterial makes a new one.
int s_BlitCopyMaterial = 0;

enum { kImmediateQuads = 2 };

bool CanUseImageFilters()
{
  // Camera-sized targets are rarely powers of two.
  return RenderTexture::IsEnabled() && gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.npotSupport != 0;
}

bool LinearColorSpace()
{
  return GetActiveColorSpace() == 1;
}

int MainTexID()
{
  return FastPropertyName("_MainTex").index;
}

Material* GetBlitCopyMaterial()
{
  if (Material* existing = dynamic_instanceID_cast<Material>(s_BlitCopyMaterial))
    return existing;
  Shader* shader = GetCameraBuiltinShader(kBuiltinBlitCopy);
  Material* material = shader != nullptr ? Material::CreateWithShader(shader, kHideRemovedComponent) : nullptr;
  // A failure stores 0, so the next call tries again.
  s_BlitCopyMaterial = material != nullptr ? material->GetInstanceID() : 0;
  return material;
}

// A null source leaves the material's own _MainTex as it is and reports no flip. The flip is
// reported even when the material has no _MainTex property.
void SetSourceTexture(Material& material, Texture* source, bool& flip)
{
  flip = false;
  if (source == nullptr)
    return;
  if (material.HasProperty(MainTexID()))
    material.SetTexture(MainTexID(), source);
  flip = source->GetTexelSizeY() < 0.0f;
}
}

ImageFilters::~ImageFilters()
{
  // Marked before anything else, so that a DoRender still running further up the stack learns that
  // its members are gone once the effect returns.
  DestructionWatch::MarkDestroyed(m_Watches);
  ReleaseTargets();
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
  if (filter.behaviour == nullptr)
    return;
  std::vector<ImageFilter>& list = filter.opaque ? m_Opaque : m_Regular;
  const int k = GetComponentIndex(*filter.behaviour);
  auto at = list.begin();
  // Searches from the back. With indices 1, 3, 3 in the list, a new 2 stops at the 1 and goes in
  // behind it, while a new 3 goes to the end. If no entry has an index as low, the loop runs out
  // and the filter goes to the front.
  for (auto it = list.end(); it != list.begin();)
  {
    --it;
    if (GetComponentIndex(*it->behaviour) <= k)
    {
      at = it + 1;
      break;
    }
  }
  list.insert(at, filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
  // The flags are left out of the comparison, so the caller need not know which list holds the
  // entry.
  auto same = [&](const ImageFilter& e) { return e.behaviour == filter.behaviour && e.callback == filter.callback; };
  m_Opaque.erase(std::remove_if(m_Opaque.begin(), m_Opaque.end(), same), m_Opaque.end());
  m_Regular.erase(std::remove_if(m_Regular.begin(), m_Regular.end(), same), m_Regular.end());
}

void ImageFilters::RemoveBehaviour(const Object& behaviour)
{
  auto same = [&](const ImageFilter& e) { return e.behaviour == &behaviour; };
  m_Opaque.erase(std::remove_if(m_Opaque.begin(), m_Opaque.end(), same), m_Opaque.end());
  m_Regular.erase(std::remove_if(m_Regular.begin(), m_Regular.end(), same), m_Regular.end());
}

// Clears each slot that names the texture before the pool gets it back, since the pool may hand
// the same texture to someone else.
void ImageFilters::ReleaseFromPool(RenderTexture* texture)
{
  if (texture == nullptr)
    return;
  if (texture == m_FirstTarget)
    m_FirstTarget = nullptr;
  if (texture == m_SecondTarget)
    m_SecondTarget = nullptr;
  if (texture == m_CurrentTarget)
    m_CurrentTarget = nullptr;
  if (RenderBufferManager* pool = GetRenderBufferManagerPointer())
    pool->ReleaseTempBuffer(texture);
}

void ImageFilters::ReleaseTargets()
{
  // Copied first because ReleaseFromPool empties the slots as it goes. The comparison below keeps
  // one texture in both slots from being released twice.
  RenderTexture* first = m_FirstTarget;
  RenderTexture* second = m_SecondTarget;
  ReleaseFromPool(first);
  if (second != first)
    ReleaseFromPool(second);
}

void ImageFilters::Prepare(bool usesImageEffectTexture, bool hdr)
{
  if (!HasAny() && !usesImageEffectTexture)
    return;
  if (!CanUseImageFilters())
  {
    if (!s_ReportedNoRenderTextures)
      ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
    s_ReportedNoRenderTextures = true;
    return;
  }
  // Targets left by a render that never reached its final stage go back first.
  ReleaseTargets();
  const bool linear = LinearColorSpace();
  // The scene is drawn into this target, so it is the one with a depth buffer.
  m_FirstTarget = GetImageFilterTempTexture(true, hdr, linear);
  // The second target receives the result of the opaque stage. If one of the opaque effects
  // converts to LDR, that result is LDR: with hdr true, the first target is then HDR and the
  // second is not.
  bool secondHDR = hdr;
  for (const ImageFilter& e : m_Opaque)
    if (e.transformsToLDR)
      secondHDR = false;
  m_SecondTarget = GetImageFilterTempTexture(false, secondHDR, linear);
}

// Answers the second target exactly when opaque effects exist and DoRender sends their stage
// there; the two conditions must be changed together. With one opaque and one regular effect and
// no image-effect texture, the answer is the second target without a screen grab and the first
// target with one.
RenderTexture* ImageFilters::GetSceneTarget(bool usesImageEffectTexture, bool screenGrab) const
{
  if (m_Opaque.empty() || (m_Regular.empty() && !usesImageEffectTexture) || (screenGrab && !usesImageEffectTexture))
    return m_FirstTarget;
  return m_SecondTarget;
}

RenderTexture* ImageFilters::ReplaceTempTexture(RenderTexture* texture, bool linear)
{
  if (texture == nullptr)
    return nullptr;
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  RenderTexture* made = pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatDefault, false, false, linear ? 2 : 1) : nullptr;
  if (made != nullptr)
    made->SetTexelSizeYSign(true);
  // Noted before the release, which empties the slots. The new texture is also taken before the
  // old one goes back, so the pool cannot return the same one.
  const bool wasFirst = texture == m_FirstTarget, wasSecond = texture == m_SecondTarget;
  ReleaseFromPool(texture);
  if (wasFirst)
    m_FirstTarget = made;
  if (wasSecond)
    m_SecondTarget = made;
  return made;
}

bool ImageFilters::DoRender(RenderTexture* finalDestination, bool usesImageEffectTexture, bool opaqueStage, bool screenGrab, bool hdr)
{
  // True says only that these filters still exist, not that something was drawn.
  if (!CanUseImageFilters())
    return true;
  DestructionWatch watch(m_Watches);
  m_CurrentTarget = RenderTexture::GetActive();
  RenderTexture* source = nullptr;
  RenderTexture* destination = finalDestination;
  if (opaqueStage)
  {
    // The opaque stage reads the scene from the first target. It writes to the second when regular
    // effects will read on from there or when the camera keeps rendering into an image-effect
    // texture; otherwise it writes to the final destination.
    source = m_FirstTarget;
    if ((!m_Regular.empty() && !screenGrab) || usesImageEffectTexture)
      destination = m_SecondTarget;
  }
  else
    source = GetSceneTarget(usesImageEffectTexture, screenGrab);
  s_StageSource = source;
  s_StageDestination = destination;

  // A copy: an effect may switch itself or another effect off while it runs.
  const std::vector<ImageFilter> list = opaqueStage ? m_Opaque : m_Regular;
  const bool linear = LinearColorSpace();
  bool stageHDR = hdr;
  RenderTexture* held = nullptr;
  bool drawn = false;
  // Two textures are enough for a chain of any length. With source S and three effects, the first
  // draws S into a new T, the second draws T back into S, and the third draws S into the
  // destination. A conversion to LDR breaks this reuse, since HDR textures must not carry the
  // picture from there on.
  for (size_t i = 0; i < list.size(); ++i)
  {
    const ImageFilter& e = list[i];
    const bool last = i + 1 == list.size();
    RenderTexture* out = destination;
    if (!last)
    {
      // The spare texture is still HDR at this point, so it is exchanged for an LDR one. If there
      // is no spare yet, the replacement is null and the next test takes a new LDR texture.
      if (e.transformsToLDR && stageHDR)
      {
        held = ReplaceTempTexture(held, linear);
        stageHDR = false;
      }
      if (held == nullptr)
        held = GetImageFilterTempTexture(false, stageHDR, linear);
      out = held;
    }
    s_StageSource = source;
    s_InImageEffect = true;
    // The targets as they are now: the destructor of filters destroyed by the effect
    // releases them, this stage only its own.
    RenderTexture* const first = m_FirstTarget;
    RenderTexture* const second = m_SecondTarget;
    if (e.callback != nullptr && e.behaviour != nullptr)
      e.callback(*e.behaviour, source, out);
    s_InImageEffect = false;
    // The members may not be read from here on; the locals and the pool are all that is left.
    if (!watch.Alive())
    {
      RenderTexture* const own[3] = {held, source, out};
      RenderBufferManager* pool = GetRenderBufferManagerPointer();
      // Returns each texture once. For every effect but the last, held and out are the same
      // pointer, which the search through the earlier entries filters out. The two targets were
      // released by the destructor, and the destination is not this chain's to release.
      for (int k = 0; k < 3 && pool != nullptr; ++k)
        if (own[k] != nullptr && own[k] != first && own[k] != second && own[k] != destination && std::find(own, own + k, own[k]) == own + k)
          pool->ReleaseTempBuffer(own[k]);
      s_StageSource = s_StageDestination = nullptr;
      return false;
    }
    drawn = true;
    // The HDR source is of no more use after the conversion. Setting it to null leaves no spare
    // below, so the next effect gets a fresh LDR texture.
    if (e.transformsToLDR && hdr && !stageHDR && source != nullptr)
    {
      ReleaseFromPool(source);
      source = nullptr;
    }
    else if (source != nullptr)
      source->SetTexelSizeYSign(true);
    if (!last)
    {
      held = source;
      source = out;
    }
  }
  bool copied = false;
  // With no regular effects, nothing has yet carried the picture from the image-effect texture to
  // the final destination.
  if (!opaqueStage && usesImageEffectTexture && m_Regular.empty() && source != nullptr)
  {
    BlitCopy(source, finalDestination);
    copied = true;
  }
  if (drawn || copied)
    m_CurrentTarget = finalDestination;
  // Only temporaries taken by this stage go back here. After the opaque stage both targets stay,
  // because the regular stage still reads from them and releases them below.
  for (RenderTexture* t : {held, source})
    if (t != nullptr && t != m_FirstTarget && t != m_SecondTarget && t != destination)
    {
      if (RenderBufferManager* pool = GetRenderBufferManagerPointer())
        pool->ReleaseTempBuffer(t);
      if (t == m_CurrentTarget)
        m_CurrentTarget = nullptr;
    }
  if (!opaqueStage)
    ReleaseTargets();
  s_StageSource = s_StageDestination = nullptr;
  if (HasGfxDevice())
    GetGfxDevice().SetSRGBWrite(false);
  return true;
}

// Only a linear LDR texture gets readWrite 2; HDR textures and those of the other colour space get
// 1. The result is null when there is no pool, and callers have to allow for that.
RenderTexture* GetImageFilterTempTexture(bool withDepth, bool hdr, bool linear)
{
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  if (pool == nullptr)
    return nullptr;
  int format = kRTFormatDefault;
  int readWrite = 2;
  if (!linear || hdr)
  {
    readWrite = 1;
    format = hdr ? kRTFormatDefaultHDR : kRTFormatDefault;
  }
  RenderTexture* texture = pool->GetTempBuffer(-1, -1, withDepth ? kDepthFormat24 : kDepthFormatNone, format, false, false, readWrite);
  if (texture != nullptr)
    texture->SetTexelSizeYSign(true);
  return texture;
}

void SetRenderTargetForImageFilter(RenderTexture* texture, int face)
{
  RenderTexture* source = s_StageSource;
  // The depth buffer is shared only at equal sizes, since colour and depth surfaces bound together
  // have to match. A null texture, the screen, takes the plain path.
  if (s_InImageEffect && texture != nullptr && texture == s_StageDestination && source != nullptr &&
      texture->GetWidth() == source->GetWidth() && texture->GetHeight() == source->GetHeight())
  {
    // The surface handle is read directly below, so the texture must be created first.
    if (!texture->IsCreated())
      texture->Create();
    RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
    SetActiveRenderSurfaces(1, &color, source->GetDepthSurfaceHandle(), texture, texture->GetWidth(), texture->GetHeight(), face, 0);
  }
  else
    RenderTexture::SetActive(texture, face);
  SetSRGBWriteForTarget(texture);
}

// Expects the pass and an ortho projection to be set already, as Blit does.
void DrawFullscreenQuad(bool flip, float u, float v)
{
  GfxDevice& device = GetGfxDevice();
  // Flipping swaps the v of the bottom and top edges: with v 1, the bottom gets 1 and the top 0.
  const float a = flip ? v : 0.0f, b = flip ? 0.0f : v;
  device.ImmediateBegin(kImmediateQuads);
  device.ImmediateColor(1, 1, 1, 1);
  device.ImmediateTexCoordAll(0, a, 0);
  device.ImmediateVertex(0, 0, 0.1f);
  device.ImmediateTexCoordAll(0, b, 0);
  device.ImmediateVertex(0, 1, 0.1f);
  device.ImmediateTexCoordAll(u, b, 0);
  device.ImmediateVertex(1, 1, 0.1f);
  device.ImmediateTexCoordAll(u, a, 0);
  device.ImmediateVertex(1, 0, 0.1f);
  device.ImmediateEnd();
}

// Sets one texture unit for each tap, so it must be called before the vertex it belongs to. With
// su 1/256, an offset of 2 moves u by 2/256, two texels of a 256-wide source. The offset's y is
// negated under flip to match the reversed v.
void SetMultiTapTexCoords(float su, float sv, float baseU, float baseV, bool flip, int count, const Vector2f* offsets)
{
  GfxDevice& device = GetGfxDevice();
  for (int i = 0; i < count && offsets != nullptr; ++i)
  {
    const float y = flip ? -offsets[i].y : offsets[i].y;
    device.ImmediateTexCoord(i, offsets[i].x * su + baseU, y * sv + baseV, 0);
  }
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget)
{
  if (material == nullptr || !HasGfxDevice())
    return;
  const int passCount = material->GetPassCount();
  // Checked before the target is set, so a wrong pass number leaves the current target alone.
  if (pass != -1 && (pass < 0 || pass >= passCount))
  {
    ErrorString("Invalid pass number for Graphics.Blit");
    return;
  }
  if (setTarget)
    SetRenderTargetForImageFilter(destination, 0);
  bool flip = false;
  // Must come before SetPass, which applies the material's properties to the device.
  SetSourceTexture(*material, source, flip);
  DeviceMatrixState matrices;
  matrices.Save();
  LoadOrtho(-1.0f, 100.0f);
  // With three passes, -1 draws 0, 1 and 2, while pass 1 draws only that one.
  for (int p = pass == -1 ? 0 : pass; p < (pass == -1 ? passCount : pass + 1); ++p)
  {
    material->SetPass(p, 0, true);
    DrawFullscreenQuad(flip, 1.0f, 1.0f);
  }
  matrices.Restore();
}

void ImageFilters::BlitCopy(Texture* source, RenderTexture* destination)
{
  if (Material* material = GetBlitCopyMaterial())
    Blit(source, destination, material, -1, true);
}

void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int count, const Vector2f* offsets)
{
  if (material == nullptr || !HasGfxDevice())
    return;
  if (offsets == nullptr)
    count = 0;
  SetRenderTargetForImageFilter(destination, 0);
  bool flip = false;
  SetSourceTexture(*material, source, flip);
  float su = 0.0f, sv = 0.0f;
  if (source != nullptr)
  {
    // A width or height of 0 gives scale 0 instead of a division by zero, and all taps then fall
    // on the same coordinate.
    su = source->GetDeviceWidth() > 0 ? 1.0f / float(source->GetDeviceWidth()) : 0.0f;
    sv = source->GetDeviceHeight() > 0 ? 1.0f / float(source->GetDeviceHeight()) : 0.0f;
  }
  const int blurOffsets = FastPropertyName("_BlurOffsets").index;
  GfxDevice& device = GetGfxDevice();
  DeviceMatrixState matrices;
  matrices.Save();
  LoadOrtho(-1.0f, 100.0f);
  const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int p = 0; p < material->GetPassCount(); ++p)
  {
    const Vector2f first = count > 0 ? offsets[0] : Vector2f(0, 0);
    // The shader gets the first offset in x and y and the flip as 1 or 0 in the last component, so
    // it can work out taps itself.
    material->SetColor(blurOffsets, ColorRGBAf(first.x, first.y, 0.0f, flip ? 1.0f : 0.0f));
    material->SetPass(p, 0, true);
    device.ImmediateBegin(kImmediateQuads);
    for (const auto& c : corners)
    {
      const float vb = c[1] == 0.0f ? (flip ? 1.0f : 0.0f) : (flip ? 0.0f : 1.0f);
      SetMultiTapTexCoords(su, sv, c[0], vb, flip, count, offsets);
      device.ImmediateVertex(c[0], c[1], 0.1f);
    }
    device.ImmediateEnd();
  }
  matrices.Restore();
}

// Something that is not a component, or has no game object, gets -1 and so sorts ahead of real
// positions in AddImageFilter.
int GetComponentIndex(const Object& behaviour)
{
  const Component* component = dynamic_cast<const Component*>(&behaviour);
  GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
  if (go == nullptr)
    return -1;
  for (int i = 0; i < go->GetComponentCount(); ++i)
    if (go->GetComponentAtIndex(i) == component)
      return i;
  return -1;
}

void CleanupImageFilterMaterials()
{
  // The copy material goes before the built-in shaders it was made from. The ID is reset so that a
  // later blit builds a new material.
  if (Material* material = dynamic_instanceID_cast<Material>(s_BlitCopyMaterial))
    DeleteObject(material);
  s_BlitCopyMaterial = 0;
  CleanupCameraDepthTextureMaterials();
  CleanupCameraBuiltinShaders();
}
