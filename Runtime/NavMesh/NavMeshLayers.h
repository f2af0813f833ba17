#pragma once
// The project's 32 navigation layers (manager slot 17): a polygon's area picks its
// layer, whose cost multiplies path lengths over it. Agents copy the costs when
// they join the crowd; a changed cost reaches the agents already in it.
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/EngineString.h"

constexpr int kNavMeshLayerCount = 32;

struct NavMeshLayerData
{
  EngineString name;
  float cost = 1.0f;
  int editType = 3;   // bit 0: the name may be edited, bit 1: the cost

  static const char* GetTypeString() { return "NavMeshLayerData"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(name, "name", (editType & 1) != 0 ? kNoTransferFlags : kNotEditableMask);
    transfer.AlignTo4();
    transfer.Transfer(cost, "cost", (editType & 2) != 0 ? kNoTransferFlags : kNotEditableMask);
    transfer.Transfer(editType, "editType", kHideInEditorMask | kNotEditableMask);
  }
};

class NavMeshLayers : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(NavMeshLayers, GlobalGameManager, 126)
  DECLARE_OBJECT_SERIALIZE()
public:
  NavMeshLayers(MemoryLabel label, CreationKind kind);
  ~NavMeshLayers() override;

  void Reset() override;

  // Out of range: "Index out of bounds", nothing changes (Get answers 0).
  void SetLayerCost(unsigned index, float cost);
  float GetLayerCost(unsigned index) const;
  // The lowest index with exactly this name, -1 when none.
  int GetNavMeshLayerFromName(const EngineString& name) const;
  const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }

private:
  NavMeshLayerData m_Layers[kNavMeshLayerCount];
};

NavMeshLayers* GetNavMeshLayers();
