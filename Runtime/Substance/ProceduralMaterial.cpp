/*
 * Drives a material whose textures the Substance engine computes from named inputs. SetInput and
 * its enum and texture forms queue values with the SubstanceSystem; SetInputValue is what stores a
 * value in m_Inputs and marks it modified. Generate pushes marked inputs and the outputs they
 * alter to the engine handle, then goes over both again as hints. The handle lives in
 * reference-counted linked data, so a material without it has to be linked before it can generate.
 * An instance made by Clone gets its own textures on its first rebuild.
 */
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kMaterialSite = {"Runtime/Graphics/ProceduralMaterial", 0};

  // One lock serves every material. SetInputValue calls ReleaseLinkedData while holding it, so the
  // code relies on a thread being able to take it again.
  Mutex s_InputLock;
  // Linked output UID -> texture, for the one generation in progress (worker thread).
  std::map<unsigned, ProceduralTexture*> s_OutputTextures;

  void LogMaterial(const char* text, int instanceID) { ENGINE_LOG_AT(kMaterialSite, text, kLogModeError, instanceID); }
  bool IsConstSizeOrSeed(const EngineString& name) { return name == "$outputsize" || name == "$randomseed"; }
}

IMPLEMENT_ENGINE_CLASS(ProceduralMaterial, nullptr, nullptr)

Mutex& GetSubstanceInputLock() { return s_InputLock; }

UInt64 SubstanceCacheBudget(int level)
{
  // Levels 0 to 2 are 128, 256 and 512 MiB in bytes. Level 3 returns 0 and anything else 1, so the
  // two can be told apart.
  switch (level)
  {
    case 0: return 134217728ull;
    case 1: return 268435456ull;
    case 2: return 536870912ull;
    case 3: return 0;
    default: return 1;
  }
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, CreationKind kind) : Material(label, kind) {}

ProceduralMaterial::~ProceduralMaterial()
{
  // The system lets go of this material before its data is released. The slots are deleted last,
  // because ApplyInputs has handed the engine the addresses of their descriptors.
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->RemoveMaterial(this);
  ReleaseLinkedData();
  for (SubstanceTextureInputSlot* slot : m_ImageSlots)
    delete slot;
  m_ImageSlots.clear();
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    // A visitor looks for references only, so it gets the textures of the material and of its
    // inputs, not the sizes, flags or rate.
    transfer.Transfer(m_Textures, "m_Textures");
    for (SubstanceInput& input : m_Inputs)
      transfer.Transfer(input.value.texture, "texture");
    return;
  }
  else
  {
    bool oldSize = false;
    // Only SafeBinaryRead compares stored versions here. Data of version 2 or below has one number
    // for both sides, so an m_MaximumSize of 512 becomes 512 x 512.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
      oldSize = transfer.IsStoredVersionAtMost(2);
    if (oldSize)
    {
      int maximumSize = m_Width;
      transfer.Transfer(maximumSize, "m_MaximumSize");
      m_Width = m_Height = maximumSize;
    }
    else
    {
      transfer.Transfer(m_Width, "m_Width");
      transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

void ProceduralMaterial::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  if (SubstanceSystem* system = GetSubstanceSystem())
  {
    system->RegisterMaterial(this);
    // Loaded on the main thread without a loading thread's awake: queued here instead.
    if ((reason & kAwakeDidLoad) && !m_Textures.empty() && GetEngineHandle() == nullptr)
      system->QueueForLinking(this);
  }
}

void ProceduralMaterial::ThreadAwake()
{
  if (!m_Textures.empty() && GetEngineHandle() == nullptr)
    if (SubstanceSystem* system = GetSubstanceSystem())
      system->QueueForLinking(this);
}

void ProceduralMaterial::SetSubstancePackage(SubstanceArchive* archive)
{
  m_SubstancePackage = archive;
  m_Package = archive;
}

// ---------------------------------------------------------------- inputs

SubstanceInput* ProceduralMaterial::FindInput(const EngineString& name)
{
  // The result points into m_Inputs, so callers take s_InputLock first and must not keep the
  // pointer after letting it go. Of two inputs with one name the first is found.
  for (SubstanceInput& input : m_Inputs)
    if (input.name == name)
      return &input;
  return nullptr;
}

SubstanceInput* ProceduralMaterial::FindInputByIdentifier(unsigned identifier)
{
  for (SubstanceInput& input : m_Inputs)
    if (input.internalIdentifier == identifier)
      return &input;
  return nullptr;
}

bool ProceduralMaterial::HasInput(const EngineString& name)
{
  Mutex::AutoLock lock(s_InputLock);
  return FindInput(name) != nullptr;
}

bool ProceduralMaterial::GetInputBoolean(const EngineString& name)
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceInput* input = FindInput(name);
  return input != nullptr && input->value.scalar[0] > 0.5f;
}

float ProceduralMaterial::GetInputFloat(const EngineString& name)
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceInput* input = FindInput(name);
  return input != nullptr ? input->value.scalar[0] : 0.0f;
}

void ProceduralMaterial::GetInputVector(const EngineString& name, float out[4])
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceInput* input = FindInput(name);
  for (int i = 0; i < 4; ++i)
    out[i] = input != nullptr ? input->value.scalar[i] : 0.0f;
}

int ProceduralMaterial::GetInputEnum(const EngineString& name)
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceInput* input = FindInput(name);
  if (input == nullptr)
    return -1;
  // The fraction is cut before the comparison: with enum values 2, 4 and 8 a stored 4.7 gives
  // index 1. A value outside the list gives -1, like an unknown name.
  const float v = std::trunc(input->value.scalar[0]);
  for (size_t i = 0; i < input->enumValues.size(); ++i)
    if (float(input->enumValues[i].value) == v)
      return int(i);
  return -1;
}

Texture2D* ProceduralMaterial::GetInputTexture(const EngineString& name)
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceInput* input = FindInput(name);
  if (input == nullptr || input->internalType != kSubstanceImage || input->value.texture.GetInstanceID() == 0)
    return nullptr;
  return dynamic_cast<Texture2D*>(FindOrLoadObject(input->value.texture.GetInstanceID()));
}

void ProceduralMaterial::SetInput(const EngineString& name, const float value[4])
{
  Mutex::AutoLock lock(s_InputLock);
  // An unknown name is ignored. Only a pending value goes to the system, so the getters return the
  // old one until SetInputValue stores it.
  if (FindInput(name) == nullptr)
    return;
  SubstanceValue v;
  std::copy(value, value + 4, v.scalar);
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->SetPendingInput(this, name, v);
}

void ProceduralMaterial::SetInputEnum(const EngineString& name, int index)
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceInput* input = FindInput(name);
  if (input == nullptr || index < 0 || size_t(index) >= input->enumValues.size())
    return;
  SubstanceValue v;
  v.scalar[0] = float(input->enumValues[index].value);
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->SetPendingInput(this, name, v);
}

void ProceduralMaterial::SetInputTexture(const EngineString& name, Texture2D* texture)
{
  Mutex::AutoLock lock(s_InputLock);
  // Slots are numbered by texture inputs alone: for inputs float, texture, float, texture the last
  // has slot 1. The count therefore has to advance over each texture input passed on the way.
  size_t textureInputs = 0;
  for (SubstanceInput& input : m_Inputs)
  {
    if (input.name == name)
    {
      if (input.type == kSubstancePropertyTexture && textureInputs < m_ImageSlots.size())
      {
        // The slot takes the texture at once, and FillImageInput reads it from there, while the
        // input's own value is only queued.
        m_ImageSlots[textureInputs]->texture = texture;
        SubstanceValue v;
        v.texture = texture;
        if (SubstanceSystem* system = GetSubstanceSystem())
          system->SetPendingInput(this, name, v);
      }
      return;
    }
    if (input.type == kSubstancePropertyTexture)
      ++textureInputs;
  }
}

// Under the input lock too: the worker's hint pass rewrites the same flags.
bool ProceduralMaterial::IsInputCached(const EngineString& name)
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceInput* input = FindInput(name);
  return input != nullptr && (input->flags & kSubstanceInputCached);
}

void ProceduralMaterial::CacheInput(const EngineString& name, bool cached)
{
  Mutex::AutoLock lock(s_InputLock);
  if (SubstanceInput* input = FindInput(name))
    input->flags = cached ? (input->flags | kSubstanceInputCached) : (input->flags & ~unsigned(kSubstanceInputCached));
}

void ProceduralMaterial::ClearCache()
{
  {
    Mutex::AutoLock lock(s_InputLock);
    for (SubstanceInput& input : m_Inputs)
      input.flags &= ~unsigned(kSubstanceInputCached);
  }
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->QueueForGenerationNow(this);
}

void ProceduralMaterial::SetInputValue(const EngineString& name, const SubstanceValue& value)
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceInput* input = FindInput(name);
  if (input == nullptr)
    return;
  SubstanceValue clamped = value;
  input->ClampValue(clamped);
  // Only the components the type has are written; the others keep their values. The modified mark
  // set below makes the next ApplyInputs push the input.
  if (input->type == kSubstancePropertyTexture)
    input->value.texture = clamped.texture;
  else
    for (int i = 0; i < SubstanceComponentCount(input->internalType); ++i)
      input->value.scalar[i] = clamped.scalar[i];
  input->flags |= kSubstanceInputModified;
  // With the flag turned off ApplyInputs no longer skips these two inputs, so the new value is
  // pushed after the relinking.
  if ((GetSubstanceFlags() & kProceduralConstSizeAndSeed) && IsConstSizeOrSeed(input->name))
  {
    // The constants are baked into the linked data: the next generation links again.
    EnableFlag(kProceduralConstSizeAndSeed, false);
    ReleaseLinkedData();
  }
}

void ProceduralMaterial::SetCacheSize(int level)
{
  SubstanceLinkedData* data = GetLinkedData();
  if (data == nullptr)
    return;
  data->configuredCacheLevel = level;
  data->workingCacheLevel = level == 0 ? 1 : level == 1 ? 2 : (level == 2 || level == 3) ? 3 : 0;
}

int ProceduralMaterial::GetCacheSize() const
{
  SubstanceLinkedData* data = GetLinkedData();
  // This is the working level, so SetCacheSize(0) reads back as 1; 4 means there is no linked
  // data.
  return data != nullptr ? data->workingCacheLevel.load() : 4;
}

void ProceduralMaterial::ReleaseLinkedData()
{
  Mutex::AutoLock lock(s_InputLock);
  // The exchange detaches this material in one step, so a second call finds null and returns.
  // Whoever brings the count to 0 releases the handle first and then the block, which has to come
  // from the malloc family because free returns it.
  SubstanceLinkedData* data = m_LinkedData.exchange(nullptr);
  if (data == nullptr || --data->referenceCount > 0)
    return;
  if (data->handle != nullptr)
    substanceHandleRelease(data->handle);
  std::free(data->data);
  delete data;
}

// ---------------------------------------------------------------- generation

bool ProceduralMaterial::Generate()
{
  // An instance still waiting for its own textures cannot generate yet: CloneTexturesForInstance
  // clears the flag and queues the linking.
  if ((GetSubstanceFlags() & kProceduralCloneTextures) && GetEngineHandle() == nullptr)
    return false;
  SubstanceSystem* system = GetSubstanceSystem();
  // A material that reaches this point unlinked is packed on its own; the test below catches the
  // case where that gave no handle.
  if (GetEngineHandle() == nullptr && system != nullptr)
    system->PackAlone(this);
  if (system != nullptr)
    system->SelectBudgetFor(this);
  if (m_Textures.empty() || GetEngineHandle() == nullptr)
  {
    LogMaterial("Substance processing failed", GetInstanceID());
    return false;
  }
  // The order matters. The value pass collects the outputs to compute, and the hint pass clears
  // the marks the value pass tests, so it must come second. Only the hint pass over the inputs and
  // textures of width 0 set changed.
  bool changed = false;
  std::set<unsigned> outputs;
  ApplyInputs(changed, false, outputs);
  ApplyOutputs(changed, false, outputs);
  ApplyInputs(changed, true, outputs);
  ApplyOutputs(changed, true, outputs);
  if (!changed)
    return false;
  SubstanceHandle* handle = GetEngineHandle();
  if (substanceHandleStart(handle, 0) != kSubstanceOK)
    LogMaterial("Failed to start substance computation", GetInstanceID());
  substanceHandleEndPass(handle);
  return true;
}

void ProceduralMaterial::ApplyInputs(bool& changed, bool hints, std::set<unsigned>& outputs)
{
  Mutex::AutoLock lock(s_InputLock);
  SubstanceHandle* handle = GetEngineHandle();
  size_t imageCounter = 0;
  for (SubstanceInput& input : m_Inputs)
  {
    // The image number is taken before any skip below, so it keeps matching m_ImageSlots when an
    // earlier image input is unchanged.
    const size_t imageIndex = imageCounter;
    if (input.internalType == kSubstanceImage)
      ++imageCounter;
    if ((GetSubstanceFlags() & kProceduralConstSizeAndSeed) && IsConstSizeOrSeed(input.name))
      continue;
    if (!hints)
    {
      if (!(input.flags & (kSubstanceInputModified | kSubstanceInputMustPush)))
        continue;
      const void* value = nullptr;
      float floats[4];
      int32_t ints[4];
      if (input.internalType >= 0 && input.internalType <= 3)
      {
        std::copy(input.value.scalar, input.value.scalar + 4, floats);
        value = floats;
      }
      else if (SubstanceIsIntegerType(input.internalType))
      {
        for (int i = 0; i < 4; ++i)
        {
          const double t = std::trunc(double(input.value.scalar[i]));
          // The bounds are checked before the cast, since converting an out-of-range double to
          // int32_t is undefined. 2.9 gives 2, 3e9 gives INT32_MAX, and NaN fails the first
          // comparison and gives INT32_MIN.
          ints[i] = !(t >= -2147483648.0) ? INT32_MIN : t > 2147483647.0 ? INT32_MAX : int32_t(t);
        }
        value = ints;
      }
      else if (input.internalType == kSubstanceImage)
      {
        // What is pushed is the address of the slot's descriptor, so the slot has to stay alive
        // and in place; FillImageInput puts the pixels behind it.
        if (imageIndex < m_ImageSlots.size())
          value = &m_ImageSlots[imageIndex]->descriptor;
        else
          LogMaterial("failed to apply substance input image", GetInstanceID());
      }
      else
        LogMaterial("unsupported substance input type", GetInstanceID());
      if (value != nullptr && substanceHandlePushInput(handle, 0, input.internalIndex, uint32_t(input.internalType), value, nullptr) != kSubstanceOK)
        LogMaterial("Failed to apply substance input", GetInstanceID());
      outputs.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
      continue;
    }
    if (input.flags & (kSubstanceInputModified | kSubstanceInputCached))
    {
      // A hint carries no value, only the input's index and type. kSubstanceInputNoHint suppresses
      // the call, but the input still counts as a change. The cached mark is not cleared, so a
      // cached input sets changed in every generation.
      if (!(input.flags & kSubstanceInputNoHint) &&
          substanceHandlePushInput(handle, kSubstancePushHint, input.internalIndex, uint32_t(input.internalType), nullptr, nullptr) != kSubstanceOK)
        LogMaterial("Failed to apply substance input as hint", GetInstanceID());
      changed = true;
      input.flags &= ~unsigned(kSubstanceInputModified);
    }
    if (input.flags & kSubstanceInputMustPush)
    {
      changed = true;
      input.flags &= ~unsigned(kSubstanceInputMustPush);
    }
  }
}

void ProceduralMaterial::ApplyOutputs(bool& changed, bool hints, std::set<unsigned>& outputs)
{
  // The main thread's uploads change the texture parameters under the same lock.
  Mutex::AutoLock lock(s_InputLock);
  // Textures whose parameters have width 0 are computed whether or not an input alters them.
  // Adding them once is enough, since the hint pass gets the same set.
  if (!hints)
    for (ProceduralTexture* texture : m_ResolvedTextures)
      if (texture != nullptr && texture->GetTextureParameters().width == 0)
      {
        outputs.insert(texture->GetUIDHigh());
        changed = true;
      }
  s_OutputTextures.clear();
  std::vector<uint32_t> list;
  // The high id matches the ids in alteredTexturesUID, while the low id is what the engine is
  // given and the map is keyed by. An id without a resolved texture is passed over.
  for (unsigned uid : outputs)
    for (ProceduralTexture* texture : m_ResolvedTextures)
      if (texture != nullptr && texture->GetUIDHigh() == uid)
      {
        s_OutputTextures[texture->GetUIDLow()] = texture;
        list.push_back(texture->GetUIDLow());
        break;
      }
  if (!list.empty() &&
      substanceHandlePushOutputs(GetEngineHandle(), hints ? kSubstanceOutputsHint : kSubstanceOutputsCompute, list.data(), uint32_t(list.size()), 0) != kSubstanceOK)
    LogMaterial("Failed to apply substance texture outputs", GetInstanceID());
}

ProceduralTexture* FindGeneratedTextureForOutput(unsigned linkedUID)
{
  auto it = s_OutputTextures.find(linkedUID);
  return it != s_OutputTextures.end() ? it->second : nullptr;
}

// Makes the pixels the engine asks for one image input: finds the slot, reshapes its image if the
// request differs from the last one, draws the texture into it and hands the descriptor back
// through request. With an unknown input, format or slot it logs and leaves request as it came.
void ProceduralMaterial::FillImageInput(unsigned index, SubstanceImageDescriptor& request)
{
  size_t slotNumber = 0;
  SubstanceInput* found = nullptr;
  for (SubstanceInput& input : m_Inputs)
  {
    if (input.internalIndex == index)
    {
      found = &input;
      break;
    }
    if (input.internalType == kSubstanceImage)
      ++slotNumber;
  }
  if (found == nullptr)
  {
    LogMaterial("Failed to push Substance texture input", GetInstanceID());
    return;
  }
  int format;
  bool wide = false;
  switch (request.requestedFormat)
  {
    case 0: format = kTexFormatRGBA32; break;
    case 8: format = kTexFormatRGB24; break;
    case 16: format = kTexFormatRGBA32; wide = true; break;
    case 24: format = kTexFormatRGB24; wide = true; break;
    case 1: format = kTexFormatDXT1; break;
    case 9: format = kTexFormatDXT3; break;
    case 17: format = kTexFormatDXT5; break;
    case 12: format = kTexFormatAlpha8; break;
    default:
      LogMaterial("Failed to push Substance texture input : unsupported format", GetInstanceID());
      return;
  }
  if (slotNumber >= m_ImageSlots.size())
  {
    LogMaterial("Failed to push Substance texture input : unexpected error", GetInstanceID());
    return;
  }
  SubstanceTextureInputSlot& slot = *m_ImageSlots[slotNumber];
  SubstanceImageDescriptor& d = slot.descriptor;
  // Sizes are held to 1 to 4096, so 0 becomes 1 and 5000 becomes 4096. Both are read before d is
  // written, as d may be the request itself.
  const uint32_t w = std::clamp<uint32_t>(request.requestedWidth, 1, 4096), h = std::clamp<uint32_t>(request.requestedHeight, 1, 4096);
  // The request may arrive in the slot's own descriptor: the image's shape says what was made last.
  const bool reshape = slot.image.GetWidth() != int(w) || slot.image.GetHeight() != int(h) || slot.image.GetFormat() != format ||
                       d.pixelFormat != request.requestedFormat || (wide != !slot.wide.empty()) || d.data == nullptr;
  if (reshape)
  {
    if (&request != &d)
      d = request;
    d.width = uint16_t(w);
    d.height = uint16_t(h);
    d.pixelFormat = request.requestedFormat;
    d.reserved13 = 0;
    d.reserved14 = request.requestedExtra;
    slot.image.Reformat(int(w), int(h), format);
    slot.wide.clear();
    if (wide)
    {
      // One 16-bit element per component. d.data points into this vector, so resizing it later
      // without setting d.data again would leave the descriptor pointing at freed memory.
      slot.wide.assign(size_t(w) * h * (request.requestedFormat == 16 ? 4 : 3), 0);
      d.data = slot.wide.data();
    }
    else
      d.data = slot.image.GetImageData();
  }
  if (slot.texture == nullptr)
  {
    const uint8_t white[4] = {255, 255, 255, 255};
    slot.image.Fill(white);
  }
  else
  {
    // Only an extracted picture needs its rows turned over; the plain fills look the same either
    // way up.
    if (slot.texture->ExtractImage(&slot.image, 0))
      slot.image.FlipVertically();
    else
    {
      LogMaterial("Incorrect ProceduralMaterial input", GetInstanceID());
      ENGINE_LOG_AT(kMaterialSite,
                    slot.texture->GetRawImageData() != nullptr
                        ? "ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it to RAW, then reimport the material"
                        : "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
                    kLogModeError, slot.texture->GetInstanceID());
      const uint8_t clear[4] = {0, 0, 0, 0};
      slot.image.Fill(clear);
    }
  }
  if (wide && slot.image.GetImageData() != nullptr)
  {
    const size_t channels = request.requestedFormat == 16 ? 4 : 3;
    const uint8_t* src = slot.image.GetImageData();
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0, 128 becomes 32896
    // and 255 becomes 65535. i counts components, not pixels.
    for (size_t i = 0; i < size_t(w) * h * channels && i < slot.wide.size(); ++i)
      slot.wide[i] = uint16_t(src[i] * 257);
  }
  if (&request != &d)
    request = d;
}

void ProceduralMaterial::RebuildTextures()
{
  // The first rebuild of an instance clones its textures and queues the linking; later ones queue
  // a plain generation.
  if (GetSubstanceFlags() & kProceduralCloneTextures)
    CloneTexturesForInstance();
  else if (SubstanceSystem* system = GetSubstanceSystem())
    system->QueueForGeneration(this, false);
}

void ProceduralMaterial::RebuildTexturesImmediately()
{
  RebuildTextures();
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->WaitForMaterial(this);
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
  ProceduralMaterial* copy = static_cast<ProceduralMaterial*>(CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  if (copy == nullptr)
    return nullptr;
  copy->Reset();
  // Awake runs while m_Textures is still empty, so it cannot queue the copy for linking with
  // textures that belong to the source.
  copy->Awake(kAwakeInstantiateOrCreate);
  copy->m_SubstancePackage = m_SubstancePackage;
  copy->m_Package = m_Package;
  copy->m_Width = m_Width;
  copy->m_Height = m_Height;
  copy->m_Textures = m_Textures;
  {
    // The worker's hint pass rewrites input flags, hence the lock around the copy.
    Mutex::AutoLock lock(s_InputLock);
    copy->m_Inputs = m_Inputs;
  }
  copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
  // The copy has no linked data of its own and still refers to the source's textures; the clone
  // flag makes Generate refuse it until they are replaced. Without the constant flag $outputsize
  // and $randomseed are pushed like other inputs.
  copy->SetSubstanceFlags((GetSubstanceFlags() & ~unsigned(kProceduralNotLoadTimeGenerated | kProceduralConstSizeAndSeed)) | kProceduralCloneTextures | kProceduralInstance);
  copy->ResolveReferences();
  return copy;
}

void ProceduralMaterial::CloneTexturesForInstance()
{
  for (PPtr<ProceduralTexture>& reference : m_Textures)
  {
    // A texture that cannot be loaded or copied leaves a null entry, which keeps the positions of
    // the others; ApplyOutputs skips nulls.
    ProceduralTexture* source = dynamic_cast<ProceduralTexture*>(FindOrLoadObject(reference.GetInstanceID()));
    ProceduralTexture* copy = source != nullptr ? source->CloneForMaterial(this) : nullptr;
    reference = copy;
  }
  m_ResolvedTextures.clear();
  for (PPtr<ProceduralTexture>& reference : m_Textures)
    m_ResolvedTextures.push_back(reference.Get());
  {
    Mutex::AutoLock lock(s_InputLock);
    // The handle this instance is about to get has received none of its values, so all are pushed
    // once; the hint pass clears the mark.
    for (SubstanceInput& input : m_Inputs)
      input.flags |= kSubstanceInputMustPush;
  }
  // The flag goes off before the queueing, because Generate turns away a material that has it and
  // no handle.
  EnableFlag(kProceduralCloneTextures, false);
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->QueueForLinking(this);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
  if (m_AnimationUpdateRate <= 0)
    return;
  // The rate is in milliseconds: at 40, an update at time 1.0 lets the next one run after 1.04. A
  // time that has gone back updates at once, so a restarted clock does not stall the animation.
  if (!(time < m_LastAnimationTime) && !(time > m_LastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f))
    return;
  m_LastAnimationTime = time;
  {
    Mutex::AutoLock lock(s_InputLock);
    if (FindInput(EngineString("$time")) != nullptr)
    {
      SubstanceValue v;
      v.scalar[0] = time;
      if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetPendingInput(this, EngineString("$time"), v);
    }
  }
  RebuildTextures();
}

void RefreshAllProceduralMaterials()
{
  InstanceIDList ids;
  Object::FindAllDerivedObjects(ProceduralMaterial::kClassID, &ids, true);
  if (ids.empty())
    return;
  // The system is waited for before any texture is reset, so that no generation in progress is
  // still working on them.
  if (SubstanceSystem* system = GetSubstanceSystem())
    system->WaitUntilIdle(nullptr);
  for (int id : ids)
  {
    ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(FindObjectByInstanceID(id));
    if (material == nullptr)
      continue;
    for (PPtr<ProceduralTexture>& reference : material->GetTextureReferences())
      if (ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(FindOrLoadObject(reference.GetInstanceID())))
        texture->ResetForRegeneration();
    material->RebuildTextures();
  }
}
