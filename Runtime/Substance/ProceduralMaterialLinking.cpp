/*
 * Links the packages of several materials into one and gives those materials a shared engine
 * handle. PackSubstances resolves references, pushes each package into the linker, adds shuffled
 * outputs, selects the ones to keep, links, and then looks up where each input landed in the
 * result. While a material is current in s_PushedMaterial, the UID callback writes renamed
 * identifiers back to it, so that pointer must be set before the push. The high UID of a texture
 * and the internal identifier of an input are the stable keys for matching; the low UID and the
 * runtime identifier follow the linker's renames.
 */
#include "Runtime/Substance/ProceduralMaterial.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"

namespace
{
  constexpr LogSite kLinkSite = {"Runtime/Graphics/ProceduralMaterial", 0};
  void LogLink(const char* text, int instanceID) { ENGINE_LOG_AT(kLinkSite, text, kLogModeError, instanceID); }

  // The material whose package is being pushed, for the linker's UID callback.
  ProceduralMaterial* s_PushedMaterial = nullptr;

  // On the main thread this loads the object and always returns true: a missing object, or one of
  // the wrong type, empties the reference. On another thread, ID 12 with a null pointer gives
  // false, while ID 0 with a null pointer passes as a reference that is simply empty.
  template<class T>
  bool ResolvePPtrForSubstance(PPtr<T>& reference, T*& pointer)
  {
    if (CurrentThreadIsMainThread())
    {
      const int id = reference.GetInstanceID();
      pointer = id != 0 ? dynamic_cast<T*>(FindOrLoadObject(id)) : nullptr;
      if (pointer == nullptr)
        reference = PPtr<T>();
      return true;
    }
    // Off the main thread nothing is loaded: only what is already resolved counts.
    return !(pointer == nullptr && reference.GetInstanceID() != 0);
  }

  // Releases on each early return. The linker handle goes before the context it was created from,
  // and the null checks cover a creation that failed halfway.
  struct LinkerScope
  {
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* handle = nullptr;
    ~LinkerScope()
    {
      if (handle != nullptr)
        substanceLinkerHandleRelease(handle);
      if (context != nullptr)
        substanceLinkerContextRelease(context);
    }
  };

  int32_t TruncateToInt(float v)
  {
    // The negated comparison also catches NaN, which becomes INT32_MIN. Out-of-range values are
    // clamped, because casting them would be undefined: -2.7 gives -2 and 1e10 gives INT32_MAX.
    const double t = std::trunc(double(v));
    return !(t >= -2147483648.0) ? INT32_MIN : t > 2147483647.0 ? INT32_MAX : int32_t(t);
  }

  // Data made before identifiers existed: the package alone is linked to read them.
  void MakeInputIdentifiers(ProceduralMaterial& material, SubstanceContext* engine)
  {
    SubstanceArchive* archive = material.GetSubstancePackage();
    LinkerScope linker;
    // This context has no UID callback, so linking here leaves the current material's low UIDs and
    // runtime identifiers alone.
    if (substanceLinkerContextCreate(&linker.context, kSubstanceLinkerVersion, kSubstanceLinkerMode) != kSubstanceOK ||
        substanceLinkerHandleCreate(&linker.handle, linker.context) != kSubstanceOK ||
        substanceLinkerHandlePushAssemblyMemory(linker.handle, archive->GetBufferData(), archive->GetBufferSize()) != kSubstanceOK)
      return;
    const uint8_t* data = nullptr;
    size_t size = 0;
    SubstanceHandle* handle = nullptr;
    if (substanceLinkerHandleLink(linker.handle, &data, &size) != kSubstanceOK || substanceHandleInit(&handle, engine, data, size, nullptr) != kSubstanceOK)
      return;
    for (SubstanceInput& input : material.GetInputs())
    {
      // The lookup goes by the input's index in the lone package, so it has to happen before
      // PackSubstances rewrites internalIndex for the linked one.
      SubstanceInputDesc desc;
      if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == kSubstanceOK)
        input.internalIdentifier = desc.uid;
    }
    // Released before LinkerScope's destructor runs, since this handle was made over bytes that
    // came from the linker.
    substanceHandleRelease(handle);
  }
}

bool ProceduralMaterial::ResolveReferences()
{
  if (m_Textures.empty() || !ResolvePPtrForSubstance(m_SubstancePackage, m_Package))
    return false;
  size_t imageIndex = 0;
  for (SubstanceInput& input : m_Inputs)
  {
    if (input.internalType != kSubstanceImage)
      continue;
    // Slots pair with image inputs by order, not by input index: with inputs float, image, image,
    // the two images use slots 0 and 1. Slots are added when short and never removed here.
    if (imageIndex >= m_ImageSlots.size())
      m_ImageSlots.push_back(new SubstanceTextureInputSlot());
    if (!ResolvePPtrForSubstance(input.value.texture, m_ImageSlots[imageIndex]->texture))
      return false;
    ++imageIndex;
  }
  // Only the main thread may size the pointer array. A worker that finds a different size reports
  // failure, as the main thread has not yet resolved this texture list.
  const bool mainThread = CurrentThreadIsMainThread();
  if (mainThread)
    m_ResolvedTextures.resize(m_Textures.size(), nullptr);
  else if (m_ResolvedTextures.size() != m_Textures.size())
    return false;
  for (size_t i = 0; i < m_Textures.size(); ++i)
  {
    if (!ResolvePPtrForSubstance(m_Textures[i], m_ResolvedTextures[i]))
      return false;
    if (mainThread && m_ResolvedTextures[i] != nullptr)
      m_ResolvedTextures[i]->GetSubstanceMaterial();
  }
  return true;
}

void OnLinkerUIDChanged(uint32_t kind, uint32_t oldUID, uint32_t newUID)
{
  ProceduralMaterial* material = s_PushedMaterial;
  if (material == nullptr)
    return;
  if (kind == 0)
  {
    // Matching uses the high UID, which stays fixed, so a texture is still found after its low UID
    // has been replaced.
    for (ProceduralTexture* texture : material->GetResolvedTextures())
      if (texture != nullptr && texture->GetUIDHigh() == oldUID)
      {
        texture->SetUIDLow(newUID);
        return;
      }
  }
  else if (kind == 1)
  {
    for (SubstanceInput& input : material->GetInputs())
      if (input.internalIdentifier == oldUID)
      {
        input.runtimeIdentifier = newUID;
        return;
      }
  }
}

bool ShuffleOutputs(SubstanceLinkerHandle* handle, std::vector<ProceduralTexture*>& textures, std::vector<SubstanceInput>& inputs)
{
  for (ProceduralTexture* texture : textures)
    if (texture == nullptr)
      return false;
  // Each texture gets a new output composed channel by channel from linked outputs. Channels are
  // given as source UID, channel index and a pair of levels, which are filled in only where
  // floatsGiven is 1.
  for (ProceduralTexture* texture : textures)
  {
    const unsigned source = texture->GetUIDLow();
    // Kept because the low UID is overwritten with the shuffled output's UID below, while
    // PackSubstances selects outputs by this earlier one.
    texture->SetSourceUID(source);
    SubstanceShuffleChannel r = {source, 0, 0, 0}, g = {source, 1, 0, 0}, b = {source, 2, 0, 0}, a = {source, 3, 0, 0};
    SubstanceShuffleDescriptor descriptor = {};
    ProceduralTexture* alphaSource = nullptr;
    switch (texture->GetLightmapFormat())
    {
      case 4:
        descriptor.floatsGiven = 1;
        r = {source, 0, 0.0f, 1.0f};
        g = {source, 1, 1.0f, 0.0f};
        b = {source, 2, 0.0f, 1.0f};
        a = {source, 3, 0.0f, 1.0f};
        break;
      case 3:
        descriptor.floatsGiven = 1;
        r = g = b = {source, 1, 1.0f, 0.0f};
        a = {source, 0, 0.0f, 1.0f};
        break;
      default:
        descriptor.floatsGiven = 0;
        if (texture->GetType() == 5)
          a = {source, 0, 0, 0};
        // Alpha comes from channel 0 of the first texture whose type matches the requested source.
        // Without a match, the alpha chosen above stays.
        if (texture->GetAlphaSource() != 0)
        {
          for (ProceduralTexture* other : textures)
            if (other->GetType() == texture->GetAlphaSource())
            {
              alphaSource = other;
              break;
            }
          if (alphaSource != nullptr)
            a = {alphaSource->GetUIDLow(), 0, 0, 0};
        }
        break;
    }
    const bool argb = texture->GetTextureParameters().textureFormat == 5;
    if (argb)
    {
      descriptor.channels[0] = a; descriptor.channels[1] = r; descriptor.channels[2] = g; descriptor.channels[3] = b;
    }
    else
    {
      descriptor.channels[0] = r; descriptor.channels[1] = g; descriptor.channels[2] = b; descriptor.channels[3] = a;
    }
    uint32_t newUID = 0;
    const uint32_t pixelFormat = texture->GetTextureParameters().textureFormat == 12 ? kSubstancePixelDXT5 : kSubstancePixelRGBA8;
    if (substanceLinkerHandleShuffleOutput(handle, &newUID, pixelFormat, 0, 2, &descriptor) != kSubstanceOK)
      return false;
    texture->SetUIDLow(newUID);
    // This texture now contains a channel of the alpha source, so an input that alters the source
    // must list this texture as altered too.
    if (alphaSource != nullptr)
      for (SubstanceInput& input : inputs)
        if (input.alteredTexturesUID.count(alphaSource->GetUIDHigh()))
          input.alteredTexturesUID.insert(texture->GetUIDHigh());
  }
  return true;
}

bool PackSubstances(const std::vector<ProceduralMaterial*>& materials)
{
  if (materials.empty())
    return false;
  SubstanceSystem* system = GetSubstanceSystem();
  if (system == nullptr)
    return false;
  LinkerScope linker;
  if (substanceLinkerContextCreate(&linker.context, kSubstanceLinkerVersion, kSubstanceLinkerMode) != kSubstanceOK)
  {
    LogLink("Failed to initialize substance linker context", 0);
    return false;
  }
  if (substanceLinkerContextSetCallback(linker.context, kSubstanceLinkerCallbackUID, reinterpret_cast<void*>(&OnLinkerUIDChanged)) != kSubstanceOK)
  {
    LogLink("Failed to set substance linker context", 0);
    return false;
  }
  if (substanceLinkerHandleCreate(&linker.handle, linker.context) != kSubstanceOK)
  {
    LogLink("Failed to initialize substance linker", 0);
    return false;
  }

  std::vector<ProceduralMaterial*> packed;
  for (ProceduralMaterial* material : materials)
  {
    // References are resolved first because that fills in the package pointer tested last. A
    // material that already has an engine handle is skipped, so packing it again does nothing.
    if (!material->ResolveReferences() || material->GetEngineHandle() != nullptr || material->GetSubstancePackage() == nullptr)
      continue;
    Mutex::AutoLock inputLock(GetSubstanceInputLock());
    s_PushedMaterial = material;
    // Low UIDs start equal to the high ones, and runtime identifiers to the internal ones, before
    // the push. An identifier the linker does not rename is then already right.
    for (ProceduralTexture* texture : material->GetResolvedTextures())
      if (texture != nullptr)
        texture->SetUIDLow(texture->GetUIDHigh());
    std::vector<SubstanceInput>& inputs = material->GetInputs();
    // The first input stands for the whole list: a zero identifier there means that identifiers
    // have to be read from the package.
    if (!inputs.empty() && inputs.front().internalIdentifier == 0)
      MakeInputIdentifiers(*material, system->GetContext());
    for (SubstanceInput& input : inputs)
      input.runtimeIdentifier = input.internalIdentifier;
    SubstanceArchive* archive = material->GetSubstancePackage();
    if (substanceLinkerHandlePushAssemblyMemory(linker.handle, archive->GetBufferData(), archive->GetBufferSize()) != kSubstanceOK)
    {
      LogLink("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material->GetInstanceID());
      continue;
    }
    if (!ShuffleOutputs(linker.handle, material->GetResolvedTextures(), inputs))
    {
      LogLink("Failed to pack substance (ShuffleOutputs)", material->GetInstanceID());
      continue;
    }
    // The size and seed are fixed into the linked package as whole numbers, so 9.0 becomes 9. A
    // failure is only logged, and the material is still packed.
    if (material->GetSubstanceFlags() & kProceduralConstSizeAndSeed)
      for (SubstanceInput& input : inputs)
      {
        if (input.name != "$outputsize" && input.name != "$randomseed")
          continue;
        int32_t values[4];
        for (int i = 0; i < 4; ++i)
          values[i] = TruncateToInt(input.value.scalar[i]);
        if (substanceLinkerConstifyInput(linker.handle, input.runtimeIdentifier, values) != kSubstanceOK)
          LogLink("Failed to pack substance (substanceLinkerConstifyInput)", material->GetInstanceID());
      }
    packed.push_back(material);
  }
  // From here the callback returns early, so selecting and linking cannot change a material's
  // identifiers.
  s_PushedMaterial = nullptr;
  if (packed.empty())
    return false;
  if (substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectClear, 0) != kSubstanceOK)
  {
    LogLink("Failed to pack substances (substanceLinkerHandleSelectOutputs)", 0);
    return false;
  }
  // Walking backwards lets a failing material be erased without shifting the ones still to be
  // visited.
  for (size_t i = packed.size(); i-- > 0;)
  {
    for (ProceduralTexture* texture : packed[i]->GetResolvedTextures())
    {
      if (texture == nullptr)
        continue;
      if (substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectKeep, texture->GetSourceUID()) != kSubstanceOK)
      {
        LogLink("Failed to pack substance (Substance_Linker_Select_Select)", packed[i]->GetInstanceID());
        packed.erase(packed.begin() + i);
        break;
      }
    }
  }
  if (packed.empty())
    return false;
  const uint8_t* linkedBytes = nullptr;
  size_t linkedSize = 0;
  if (substanceLinkerHandleLink(linker.handle, &linkedBytes, &linkedSize) != kSubstanceOK)
  {
    LogLink("Failed to pack substances (substanceLinkerHandleLink)", packed.front()->GetInstanceID());
    return false;
  }
  SubstanceLinkedData* shared = new SubstanceLinkedData();
  // The linker's bytes are copied because LinkerScope releases the linker on return, while the
  // engine handle lives on. aligned_alloc wants a size that is a multiple of the alignment, so 100
  // bytes are rounded up to 128.
  shared->data = static_cast<UInt8*>(std::aligned_alloc(32, (linkedSize + 31) / 32 * 32));
  std::memcpy(shared->data, linkedBytes, linkedSize);
  shared->size = linkedSize;
  ProceduralMaterial* first = packed.front();
  // The handle is made before the record is published to the main thread.
  Mutex::AutoLock inputLock(GetSubstanceInputLock());
  const bool initialised = substanceHandleInit(&shared->handle, system->GetContext(), shared->data, shared->size, nullptr) == kSubstanceOK;
  if (!initialised)
    shared->handle = nullptr;
  // The first material takes the record even when initialisation failed, so the record has an
  // owner; its null handle lets a later call try that material again. The initial referenceCount
  // of 1 stands for this owner.
  first->ReleaseLinkedData();
  first->SetLinkedData(shared);
  if (!initialised)
  {
    LogLink("Failed to pack substances (substanceHandleInit)", first->GetInstanceID());
    return false;
  }
  for (ProceduralMaterial* material : packed)
  {
    bool error = false;
    for (SubstanceInput& input : material->GetInputs())
    {
      // Linking renumbers inputs, so the index is searched again by runtime identifier until the
      // engine refuses an index. 0xFFFFFFFF marks an input that was not found, which is accepted
      // only for the size and seed of a material with the constant flag.
      input.internalIndex = 0xFFFFFFFFu;
      SubstanceInputDesc desc;
      for (uint32_t index = 0; substanceHandleGetInputDesc(shared->handle, index, &desc) == kSubstanceOK; ++index)
        if (desc.uid == input.runtimeIdentifier)
        {
          input.internalIndex = index;
          break;
        }
      if (input.internalIndex == 0xFFFFFFFFu &&
          !((material->GetSubstanceFlags() & kProceduralConstSizeAndSeed) && (input.name == "$outputsize" || input.name == "$randomseed")))
        error = true;
    }
    if (error)
    {
      LogLink("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
      continue;
    }
    // The first material already holds the reference counted at creation, so only the others drop
    // their old record and add one. Three materials sharing the record bring the count to 3.
    if (material != first)
    {
      material->ReleaseLinkedData();
      ++shared->referenceCount;
      material->SetLinkedData(shared);
    }
  }
  return true;
}
