#pragma once
// The asset of one terrain (class 156): the splat database, the tree and detail data
// and the heightmap, plus its users: GameObjects that hear "OnTerrainChanged" with the
// flag word of what changed.

#include <set>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

class GameObject;

// The flag word of "OnTerrainChanged".
enum TerrainChangedFlags
{
  kTerrainHeightmapChanged = 1,
  kTerrainTreeInstancesChanged = 2,
  kTerrainDelayedHeightmapUpdate = 4,
  kTerrainPrototypesChanged = 8,
  kTerrainDetailLayersChanged = 16,
  kTerrainWillBeDestroyed = 256
};

class TerrainData : public NamedObject
{
  DECLARE_ENGINE_CLASS(TerrainData, NamedObject, 156)
  DECLARE_OBJECT_SERIALIZE()
public:
  TerrainData(MemoryLabel label, CreationKind kind);
  ~TerrainData() override;

  // What a script's "new TerrainData()" makes: a flat 33 x 33 map, awoken as made by code.
  static TerrainData* CreateFromScript();

  void Awake(AwakeReason reason) override;
  void ThreadAwake() override;

  void AddUser(GameObject* user);
  int RemoveUser(GameObject* user);
  bool HasUser(GameObject* user) const;
  const std::set<SInt32>& GetUsers() const { return m_Users; }
  void NotifyUsers(int flags);
  // How many notices carried the flag bit so far (bits 0..8): renderers that do not
  // listen compare it between frames.
  int GetChangeCount(int flagBit) const { return m_ChangeCounts[flagBit]; }

  SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
  TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
  DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
  Heightmap& GetHeightmap() { return m_Heightmap; }

private:
  // The damaged parts of a read asset replaced, with one error each.
  void ValidateAfterRead();

  SplatDatabase m_SplatDatabase;
  TreeDatabase m_TreeDatabase;
  DetailDatabase m_DetailDatabase;
  Heightmap m_Heightmap;
  std::set<SInt32> m_Users;
  int m_ChangeCounts[9] = {};
};

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
  transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
  transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
  if constexpr (TransferFunction::kIsReading)
    ValidateAfterRead();
}
