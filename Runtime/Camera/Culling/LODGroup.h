#pragma once
// Groups the renderers of one object into levels of detail. While registered and
// enabled it owns a record in the LODGroupManager; its renderers' scene nodes
// carry the record index and their level bits, which each culling pass tests
// against the group's selection. Main thread only.

#include <vector>
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Renderer;

struct LODRenderer
{
  PPtr<Renderer> renderer;
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
  static const char* GetTypeString() { return "LODRenderer"; }
};

struct LOD
{
  float screenRelativeHeight = 0.0f;
  std::vector<LODRenderer> renderers;
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
  static const char* GetTypeString() { return "LOD"; }
};

class LODGroup : public Component
{
  DECLARE_ENGINE_CLASS(LODGroup, Component, 205)
  DECLARE_OBJECT_SERIALIZE()
public:
  LODGroup(MemoryLabel label, CreationKind kind);
  ~LODGroup() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void Reset() override;
  void ResetFromContext() override;
  void Deactivate(DeactivationKind kind) override;

  int GetLODCount() const { return int(m_LODs.size()); }
  const LOD& GetLOD(int index) const { return m_LODs[size_t(index)]; }
  void SetLODs(const std::vector<LOD>& lods) { m_LODs = lods; }
  float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
  void SetScreenRelativeTransitionHeight(float v) { m_ScreenRelativeTransitionHeight = v; }
  const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
  void SetLocalReferencePoint(const Vector3f& point);
  float GetSize() const { return m_Size; }
  void SetSize(float size);
  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }

  // -1 not registered, 0 registered while disabled, else the record index.
  int GetLODGroupIndex() const { return m_LODGroupIndex; }
  // Stores the index and writes it into the registered renderers' nodes.
  void SetLODGroupIndex(int index);
  void SetLODGroupIndexField(int index) { m_LODGroupIndex = index; }
  void GetLODInfo(const Renderer* renderer, int& recordIndex, int& lodMask) const;
  void RemoveRenderer(Renderer* renderer);
  void Register();
  void LeaveLODSystem();
  void OnTransformChanged(int changeMask);
  float GetWorldSpaceScale() const;
  Vector3f GetWorldReferencePoint() const;

private:
  void RegisterRenderers();
  void ClearRenderers();

  Vector3f m_LocalReferencePoint;
  float m_Size;
  float m_ScreenRelativeTransitionHeight;
  std::vector<LOD> m_LODs;
  bool m_Enabled;
  int m_LODGroupIndex;
  std::vector<Renderer*> m_Renderers;
};

template<class TransferFunction>
void LODRenderer::Transfer(TransferFunction& transfer)
{
  transfer.Transfer(renderer, "renderer");
}

template<class TransferFunction>
void LOD::Transfer(TransferFunction& transfer)
{
  if constexpr (!TransferFunction::kIsPPtrVisitor)
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
  transfer.Transfer(renderers, "renderers");
}

// Stored counts are bounded by these sizes: a reference, and a height with a count.
template<>
struct SerializeTraits<LODRenderer>
{
  static const char* GetTypeString(const LODRenderer*) { return "LODRenderer"; }
  template<class TransferFunction>
  static void Transfer(LODRenderer& data, TransferFunction& transfer) { data.Transfer(transfer); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};

template<>
struct SerializeTraits<LOD>
{
  static const char* GetTypeString(const LOD*) { return "LOD"; }
  template<class TransferFunction>
  static void Transfer(LOD& data, TransferFunction& transfer) { data.Transfer(transfer); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};
