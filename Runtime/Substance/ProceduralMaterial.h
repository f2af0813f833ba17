#pragma once
// A material whose textures are generated from a procedural package. Its inputs are
// changed by scripts only through the processing system's queues: a setter waits for
// the next generation, and the getters read the value of the last one.
#include <atomic>
#include <map>
#include <vector>
#include "Platform/ProceduralEngine/ProceduralEngine.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Substance/SubstanceInput.h"
#include "Runtime/Threads/Mutex.h"

class ProceduralTexture;
class SubstanceArchive;
class Texture2D;

// The linked package and its engine handle, shared by the materials linked together.
struct SubstanceLinkedData
{
  UInt8* data = nullptr;
  size_t size = 0;
  SubstanceHandle* handle = nullptr;
  std::atomic<int> workingCacheLevel{0};
  std::atomic<int> configuredCacheLevel{4};
  int referenceCount = 1;   // changed only under the input lock
};

struct SubstanceTextureInputSlot
{
  Texture2D* texture = nullptr;
  ImageBuffer image;
  SubstanceImageDescriptor descriptor = {};
  std::vector<uint16_t> wide;   // 16-bit channel values when the engine asks for them
};

enum ProceduralMaterialFlags : unsigned
{
  kProceduralNotLoadTimeGenerated = 2,
  kProceduralAnimated = 4,
  kProceduralCloneTextures = 8,
  kProceduralConstSizeAndSeed = 0x20,
  kProceduralGenerateAfterLink = 0x40,
  kProceduralInstance = 0x80
};

// The one re-entrant lock over every procedural material's inputs.
Mutex& GetSubstanceInputLock();
// Bytes of the engine budget for a cache level: 128, 256, 512 MiB, none (0); other levels 1.
UInt64 SubstanceCacheBudget(int level);

class ProceduralMaterial : public Material
{
  DECLARE_ENGINE_CLASS(ProceduralMaterial, Material, 185)
  DECLARE_OBJECT_SERIALIZE()
public:
  ProceduralMaterial(MemoryLabel label, CreationKind kind);
  ~ProceduralMaterial() override;

  void Awake(AwakeReason reason) override;
  void ThreadAwake() override;

  // Inputs.
  bool HasInput(const EngineString& name);
  bool GetInputBoolean(const EngineString& name);
  float GetInputFloat(const EngineString& name);
  void GetInputVector(const EngineString& name, float out[4]);
  int GetInputEnum(const EngineString& name);
  Texture2D* GetInputTexture(const EngineString& name);
  void SetInput(const EngineString& name, const float value[4]);
  void SetInputEnum(const EngineString& name, int index);
  void SetInputTexture(const EngineString& name, Texture2D* texture);
  bool IsInputCached(const EngineString& name);
  void CacheInput(const EngineString& name, bool cached);
  void ClearCache();
  // Applies a value at once (the worker and the queues, with pending changes).
  void SetInputValue(const EngineString& name, const SubstanceValue& value);

  // Cache levels.
  void SetCacheSize(int level);
  int GetCacheSize() const;

  // Generation (worker thread).
  bool Generate();
  void ApplyInputs(bool& changed, bool hints, std::set<unsigned>& outputs);
  void ApplyOutputs(bool& changed, bool hints, std::set<unsigned>& outputs);
  void FillImageInput(unsigned index, SubstanceImageDescriptor& descriptor);

  // Requests (main thread).
  void RebuildTextures();
  void RebuildTexturesImmediately();
  void CloneTexturesForInstance();
  ProceduralMaterial* Clone();
  Material* MakeInstanceCopy() override { return Clone(); }
  void UpdateAnimation(float time);

  // Linking.
  bool ResolveReferences();
  void ReleaseLinkedData();
  // Published by the worker with its handle set; read by the main thread's requests.
  SubstanceLinkedData* GetLinkedData() const { return m_LinkedData.load(std::memory_order_acquire); }
  void SetLinkedData(SubstanceLinkedData* data) { m_LinkedData.store(data, std::memory_order_release); }
  SubstanceHandle* GetEngineHandle() const
  {
    SubstanceLinkedData* data = GetLinkedData();
    return data != nullptr ? data->handle : nullptr;
  }

  SubstanceArchive* GetSubstancePackage() const { return m_Package; }
  void SetSubstancePackage(SubstanceArchive* archive);
  int GetSubstancePackageID() const { return m_SubstancePackage.GetInstanceID(); }
  // The flags are read by the worker while the main thread's requests change them.
  unsigned GetSubstanceFlags() const { return std::atomic_ref<unsigned>(const_cast<unsigned&>(m_Flags)).load(); }
  void SetSubstanceFlags(unsigned flags) { std::atomic_ref<unsigned>(m_Flags).store(flags); }
  void EnableFlag(unsigned flag, bool on)
  {
    if (on)
      std::atomic_ref<unsigned>(m_Flags).fetch_or(flag);
    else
      std::atomic_ref<unsigned>(m_Flags).fetch_and(~flag);
  }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  void SetSize(int width, int height) { m_Width = width; m_Height = height; }
  int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
  void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
  std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
  std::vector<PPtr<ProceduralTexture> >& GetTextureReferences() { return m_Textures; }
  std::vector<ProceduralTexture*>& GetResolvedTextures() { return m_ResolvedTextures; }
  std::vector<SubstanceTextureInputSlot*>& GetImageSlots() { return m_ImageSlots; }

  // Linking helpers.
  SubstanceInput* FindInput(const EngineString& name);
  SubstanceInput* FindInputByIdentifier(unsigned identifier);

private:
  PPtr<SubstanceArchive> m_SubstancePackage;
  SubstanceArchive* m_Package = nullptr;
  std::atomic<SubstanceLinkedData*> m_LinkedData{nullptr};
  int m_Width = 9;
  int m_Height = 9;
  std::vector<PPtr<ProceduralTexture> > m_Textures;
  std::vector<ProceduralTexture*> m_ResolvedTextures;
  std::vector<SubstanceInput> m_Inputs;
  std::vector<SubstanceTextureInputSlot*> m_ImageSlots;
  int m_AnimationUpdateRate = 42;
  float m_LastAnimationTime = 0.0f;
  unsigned m_Flags = 0;
};

// Links the listed materials together into one shared engine handle (worker thread).
bool PackSubstances(const std::vector<ProceduralMaterial*>& materials);
bool ShuffleOutputs(SubstanceLinkerHandle* handle, std::vector<ProceduralTexture*>& textures, std::vector<SubstanceInput>& inputs);
void OnLinkerUIDChanged(uint32_t kind, uint32_t oldUID, uint32_t newUID);
// After a device reset or a new texture limit: every material is generated again.
void RefreshAllProceduralMaterials();
// The texture of the generation in progress that shows a linked output (worker thread).
ProceduralTexture* FindGeneratedTextureForOutput(unsigned linkedUID);
