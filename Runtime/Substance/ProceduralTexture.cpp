/*
 * Turns computed engine outputs into a device texture and keeps the link between that texture and
 * its material. Loading or cloning leaves the stored width at 0, and the first UploadSubstanceData
 * then creates the device texture and records its real size, mip count and format. Later uploads
 * reuse that texture while those four values stay the same. A clone also carries a one-time flag
 * that makes its first upload replace the original texture in the new material's property sheet.
 * Writes to the size and format during upload and reset happen under the substance input lock.
 */
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kReleaseTextureSite = {"Runtime/Graphics/ProceduralTexture", 127};
}

IMPLEMENT_ENGINE_CLASS(ProceduralTexture, nullptr, nullptr)

int GetDefaultProceduralTextureFormat(int format) { return format != 0 ? kTexFormatARGB32 : kTexFormatDXT5; }

ProceduralTexture::ProceduralTexture(MemoryLabel label, CreationKind kind) : Texture(label, kind) {}

ProceduralTexture::~ProceduralTexture()
{
  // The lookup does not load: a material that is already gone gives null here instead of being
  // brought back while its texture is destroyed.
  Object* object = m_SubstanceMaterial.GetInstanceID() != 0 ? FindObjectByInstanceIDLocked(m_SubstanceMaterial.GetInstanceID()) : nullptr;
  ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(object);
  // RemoveTextureMaterial reads m_Material, so the cached pointer is refreshed first. The removal
  // drops the material's queued and finished work, whose records hold raw pointers to this
  // texture.
  m_Material = material;
  if (material != nullptr)
    if (SubstanceSystem* system = GetSubstanceSystem())
      system->RemoveTextureMaterial(this);
  if ((m_TextureFlags & kFlagDeviceTexture) && HasGfxDevice())
    GetGfxDevice().DeleteTexture(m_TexID);
}

void ProceduralTexture::SetFormat(int format)
{
  // Values other than 0 and 1 fall back to 0. So 1 gives ARGB32, while 0 and, for example, 7 give
  // DXT5.
  m_Format = (format == 0 || format == 1) ? format : 0;
  m_TextureParameters.textureFormat = GetDefaultProceduralTextureFormat(m_Format);
}

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // A visitor that looks for object references needs just the material, so the plain values are
  // passed over.
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    if (m_Format != 0 && m_Format != 1)
      m_Format = 0;
    return;
  }
  else
  {
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_Format, "Format");
    transfer.Transfer(m_TextureParameters, "m_TextureParameters");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    if constexpr (TransferFunction::kIsReading)
    {
      // Stored data can hold a value outside 0 and 1, and the format chosen below depends on it.
      if (m_Format != 0 && m_Format != 1)
        m_Format = 0;
      // The next computed output re-creates the device texture.
      if (!(m_TextureFlags & kFlagDeviceTexture))
      {
        m_TextureParameters.width = 0;
        m_TextureParameters.textureFormat = GetDefaultProceduralTextureFormat(m_Format);
      }
    }
  }
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

void ProceduralTexture::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // With a device texture present, m_TextureParameters describes what was uploaded, so the format
  // must not be reset to the default below.
  if (m_TextureFlags & kFlagDeviceTexture)
    return;
  if (m_SubstanceMaterial.GetInstanceID() != 0 && !IsObjectAvailable(m_SubstanceMaterial.GetInstanceID()))
    FindOrLoadObject(m_SubstanceMaterial.GetInstanceID());
  UploadBakedData();
  m_TextureParameters.textureFormat = GetDefaultProceduralTextureFormat(m_Format);
}

bool ProceduralTexture::UploadBakedData()
{
  // The engine runs on every platform of this player: the baked pixels are never needed.
  return true;
}

void ProceduralTexture::UploadSubstanceData(SubstanceTextureRecord& record, bool keepData)
{
  // A count of 0 means the record does not state one; it is derived from the size, because the
  // byte count and the comparison below need a real number.
  if (record.mipCount == 0)
    record.mipCount = uint8_t(CalculateMipMapCount(record.width, record.height, 1));
  const int format = record.pixelFormat == kSubstancePixelDXT5 ? kTexFormatDXT5 : m_TextureParameters.textureFormat;
  const int width = record.width, height = record.height, mips = record.mipCount;
  // A stored 256 x 256 texture that receives a 512 x 512 record is re-created. After a reset the
  // stored width is 0, which differs from the width of a real output and has the same effect.
  const bool recreate = width != m_TextureParameters.width || height != m_TextureParameters.height || mips != m_TextureParameters.mipLevels ||
                        format != m_TextureParameters.textureFormat || !(m_TextureFlags & kFlagDeviceTexture);
  const int colorSpace = GetActiveTextureColorSpace();
  if (HasGfxDevice())
  {
    GfxDevice& device = GetGfxDevice();
    // The old texture is deleted before the upload below creates its successor under the same
    // m_TexID.
    if (recreate && (m_TextureFlags & kFlagDeviceTexture))
      device.DeleteTexture(m_TexID);
    const uint32_t bytes = CalculateMipMapOffset(width, height, format, mips);
    device.UploadTexture2D(m_TexID, 2, static_cast<const uint8_t*>(record.data), int(bytes), width, height, format, mips, recreate ? 1 : 0,
                           Texture::GetMasterTextureLimit(), m_LightmapFormat, colorSpace);
  }
  {
    // ResetForRegeneration writes these fields under the same lock. The braces fill
    // TextureParameters in declaration order: width, height, mip levels, format.
    Mutex::AutoLock lock(GetSubstanceInputLock());
    m_TextureFlags |= kFlagDeviceTexture;
    m_TextureParameters = {width, height, mips, format};
  }
  // The pixels belong to the engine's context and must go back through it. Clearing record.data
  // tells ReleaseRecords that nothing is left to give back, so the buffer is not released twice.
  if (!keepData)
  {
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr || substanceContextReleaseTexture(system->GetContext(), record.data) != kSubstanceOK)
      ENGINE_LOG_AT(kReleaseTextureSite, "Failed to release substance texture data", kLogModeError, GetInstanceID());
    record.data = nullptr;
  }
  // This waits until the upload is done, so the material switches to a texture that already has
  // its content.
  if (m_TextureFlags & kFlagTakeOverOriginal)
    TakeOverOriginal();
  if (HasGfxDevice())
    m_TextureSettings.Apply(m_TexID, 2, mips != 1, colorSpace);
}

void ProceduralTexture::TakeOverOriginal()
{
  // Finds each slot of the material that still shows the device texture this one was cloned from
  // and assigns this texture instead.
  ProceduralMaterial* material = GetSubstanceMaterial();
  if (material != nullptr)
  {
    PropertySheet& sheet = material->GetProperties();
    // The slot IDs are gathered first, so SetTexture does not alter the sheet while ForEachTexEnv
    // walks it.
    std::vector<int> ids;
    sheet.ForEachTexEnv([&](int id, const TexEnv& env) {
      if (env.GetAssignedTextureID() == TextureID(m_CopiedFromTexID))
        ids.push_back(id);
    });
    for (int id : ids)
      material->SetTexture(id, this);
  }
  // Cleared even when no material was found, so the swap is tried once per clone.
  m_TextureFlags &= ~kFlagTakeOverOriginal;
}

ProceduralTexture* ProceduralTexture::CloneForMaterial(ProceduralMaterial* material)
{
  ProceduralTexture* copy = static_cast<ProceduralTexture*>(CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  if (copy == nullptr)
    return nullptr;
  // Reset and Awake run on the still empty object. Its material reference is unset at that point,
  // so Awake has nothing to load.
  copy->Reset();
  copy->Awake(kAwakeInstantiateOrCreate);
  copy->SetSubstanceMaterial(material);
  copy->m_SubstanceTextureUID = m_SubstanceTextureUID;
  copy->m_Type = m_Type;
  copy->m_AlphaSource = m_AlphaSource;
  copy->m_Format = m_Format;
  copy->m_TextureParameters = m_TextureParameters;
  // The flag and the source's texture ID work together: TakeOverOriginal compares the ID with the
  // slots at the first upload. The copy does not inherit the device texture flag and gets a
  // texture of its own.
  copy->m_TextureFlags |= kFlagTakeOverOriginal;
  copy->m_CopiedFromTexID = int(m_TexID);
  copy->SetLightmapFormat(m_LightmapFormat);
  // Must follow the copy of m_TextureParameters, whose width is the original's and would otherwise
  // be reported for a texture that has no pixels yet.
  copy->ResetForRegeneration();
  return copy;
}

void ProceduralTexture::ResetForRegeneration()
{
  Mutex::AutoLock lock(GetSubstanceInputLock());
  // The device texture and its flag stay as they are, so the old picture can be shown until the
  // next upload sees the width mismatch and replaces it.
  m_TextureParameters.width = 0;
  m_TextureParameters.textureFormat = GetDefaultProceduralTextureFormat(m_Format);
}

ProceduralMaterial* ProceduralTexture::GetSubstanceMaterial()
{
  // Refreshes the cached pointer on each call and may load the material. An object of another
  // class yields null through the cast.
  m_Material = m_SubstanceMaterial.GetInstanceID() != 0 ? dynamic_cast<ProceduralMaterial*>(FindOrLoadObject(m_SubstanceMaterial.GetInstanceID())) : nullptr;
  return m_Material;
}

void ProceduralTexture::SetSubstanceMaterial(ProceduralMaterial* material)
{
  m_SubstanceMaterial = material;
  m_Material = material;
}
