/*
 * Lends render textures by description and takes them back for reuse. A request is first reduced
 * to a concrete format, sRGB flag and size, then matched against m_Free; only a miss creates a
 * texture. Its instance ID sits in m_Taken while borrowed, and ReleaseTempBuffer moves it to
 * m_Free stamped with m_Frame, which GarbageCollect advances and compares. The pool holds IDs
 * instead of pointers, so each use looks the object up again and copes with one that is gone. The
 * free functions wrap the single s_Manager.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  RenderBufferManager* s_Manager = nullptr;

  // A free texture not asked for again lives this many upkeeps past its release.
  constexpr int kMaxFreeFrames = 15;

  // The class check guards the static_cast, since an instance ID alone does not prove the object
  // is a RenderTexture.
  RenderTexture* ResolveTexture(int instanceID)
  {
    Object* object = FindObjectByInstanceID(instanceID);
    if (object == nullptr)
      object = LoadObjectByInstanceID(instanceID);
    return object != nullptr && ClassDerivesFrom(object->GetClassID(), RenderTexture::kClassID) ? static_cast<RenderTexture*>(object) : nullptr;
  }

  // Only looks among objects already in memory: loading one just to delete it would be pointless,
  // and an ID that is gone is ignored.
  void DestroyTexture(int instanceID)
  {
    if (Object* object = FindObjectByInstanceID(instanceID))
      DeleteObject(object);
  }
}

RenderBufferManager::~RenderBufferManager() { Cleanup(); }

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, bool cube, bool discardHint,
                                                  int readWrite)
{
  bool hasDevice = HasGfxDevice();
  // Resolved before the search because textures store concrete formats: SetColorFormat replaces
  // kRTFormatDefault, so comparing against the placeholder would miss textures that fit.
  if (colorFormat == kRTFormatDefault)
    colorFormat = hasDevice ? GetGfxDevice().GetDefaultRTFormat() : kRTFormatARGB32;
  else if (colorFormat == kRTFormatDefaultHDR)
    colorFormat = hasDevice ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
  int hdr = hasDevice ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
  // With readWrite 0 in linear colour space, an ARGB32 request gives true, while the device's
  // default HDR format gives false.
  bool srgb = (readWrite == 0 ? IsLinearColorSpaceActive() : readWrite == 2) && colorFormat != hdr;

  if (width < 1 || height < 1)
  {
    float cameraWidth = 0, cameraHeight = 0;
    if (cube || !GetCurrentCameraPixelSize(cameraWidth, cameraHeight))
      return nullptr;
    // Each side is replaced on its own and rounded to nearest: -1 x 256 under a camera 799.6 wide
    // gives 800 x 256.
    if (width == -1)
      width = int(cameraWidth + 0.5f);
    if (height == -1)
      height = int(cameraHeight + 0.5f);
  }
  else if (cube && (!IsPowerOfTwoSize(width) || height != width))
    return nullptr;

  // Releases append at the back, so the first match is the one that has waited longest. An entry
  // whose texture no longer resolves is passed over here and left for GarbageCollect to age out.
  for (auto entry = m_Free.begin(); entry != m_Free.end(); ++entry)
  {
    RenderTexture* texture = ResolveTexture(entry->instanceID);
    if (texture == nullptr || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
        texture->GetIsCubemap() != cube || texture->GetSRGBReadWrite() != srgb || texture->GetWidth() != width || texture->GetHeight() != height)
      continue;
    // The insert comes before the erase because it still reads the ID through the iterator.
    m_Taken.insert(entry->instanceID);
    m_Free.erase(entry);
    // The previous borrower may have changed the sampling settings, so they must not carry over to
    // the next one.
    texture->GetSettings().Reset();
    texture->GetSettings().m_WrapMode = 1;
    texture->SetDiscardHint(discardHint);
    if (discardHint)
      texture->DiscardContents();
    return texture;
  }

  ++m_NameCounter;
  Object* object = CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
  if (object == nullptr)
    return nullptr;
  RenderTexture* texture = static_cast<RenderTexture*>(object);
  texture->Reset();
  texture->SetHideFlags(kDontUnload);
  texture->SetName(FormatToString("TempBuffer %d", m_NameCounter).c_str());
  texture->SetWidth(width);
  texture->SetHeight(height);
  texture->SetColorFormat(colorFormat);
  texture->SetDepthFormat(depthFormat);
  texture->SetIsCubemap(cube);
  // Set after the colour format, which SetSRGBReadWrite compares with the HDR format to decide
  // whether the flag holds.
  texture->SetSRGBReadWrite(srgb);
  texture->Awake(kAwakeInstantiateOrCreate);
  m_Taken.insert(texture->GetInstanceID());
  return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
  if (texture == nullptr)
    return;
  // Looking in m_Taken also rejects a second release of the same texture, which would otherwise
  // list it twice and lend it to two borrowers.
  auto taken = m_Taken.find(texture->GetInstanceID());
  if (taken == m_Taken.end())
  {
    ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture);
    return;
  }
  m_Taken.erase(taken);
  m_Free.push_back({m_Frame, texture->GetInstanceID()});
}

void RenderBufferManager::GarbageCollect()
{
  ++m_Frame;
  for (auto entry = m_Free.begin(); entry != m_Free.end();)
  {
    // A texture released at frame 10 survives the upkeep that reaches 25 (difference 15) and goes
    // at 26.
    if (m_Frame - entry->frame > kMaxFreeFrames || m_Frame < entry->frame)
    {
      // The ID is copied first, since erase destroys the entry that holds it.
      int id = entry->instanceID;
      entry = m_Free.erase(entry);
      DestroyTexture(id);
    }
    else
      ++entry;
  }
}

void RenderBufferManager::Cleanup()
{
  // Both containers are emptied into locals before anything is deleted, so a call back into the
  // pool during deletion cannot disturb the loops.
  std::set<int> taken;
  taken.swap(m_Taken);
  std::list<FreeEntry> free;
  free.swap(m_Free);
  for (int id : taken)
    DestroyTexture(id);
  for (const FreeEntry& entry : free)
    DestroyTexture(entry.instanceID);
}

void InitializeRenderBufferManager()
{
  if (s_Manager == nullptr)
    s_Manager = new RenderBufferManager();
}

void CleanupRenderBufferManager()
{
  delete s_Manager;
  s_Manager = nullptr;
}

RenderBufferManager* GetRenderBufferManagerPointer() { return s_Manager; }

void GarbageCollectRenderBuffers()
{
  if (s_Manager != nullptr)
    s_Manager->GarbageCollect();
}

void DestroyAllRenderBuffers()
{
  if (s_Manager != nullptr)
    s_Manager->Cleanup();
}
