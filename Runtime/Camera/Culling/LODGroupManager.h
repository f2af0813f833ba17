#pragma once
// One record per enabled LOD group: its world reference point and the distance at
// which each level stops. Each culling pass selects, per group, the bits of the
// levels to draw (two neighbours while they cross-fade) and a fade value. Record
// 0 is reserved: index 0 in a scene node means "no group". Main thread only.

#include <cstdint>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class LODGroup;
struct CullingParameters;

constexpr int kMaximumLODLevels = 8;

struct LODGroupRecord
{
  Vector3f worldReferencePoint;
  float cullDistanceSqr;
  float lodDistances[kMaximumLODLevels];
  int32_t lodCount;
  float fadeDistance;
  LODGroup* group;
};

class LODGroupManager
{
public:
  LODGroupManager();

  const uint8_t* SelectLODs(const CullingParameters& parameters);
  float GetLODFade(int recordIndex, int rendererLODMask) const;
  void AddGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
  void UpdateGroup(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
  void RemoveGroup(LODGroup& group);
  void SetWorldReferencePoint(int index, const Vector3f& point) { m_Records[size_t(index)].worldReferencePoint = point; }

  float GetLODBias() const { return m_LODBias; }
  void SetLODBias(float bias) { m_LODBias = bias; }
  int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
  void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }
  int GetRecordCount() const { return int(m_Records.size()); }
  const LODGroupRecord& GetRecord(int index) const { return m_Records[size_t(index)]; }
  uint8_t GetSelectedMask(int index) const { return m_LODMasks[size_t(index)]; }

private:
  dynamic_array<uint8_t> m_LODMasks;
  dynamic_array<float> m_LODFades;
  dynamic_array<LODGroupRecord> m_Records;
  float m_LODBias;
  int m_MaximumLODLevel;
};

LODGroupManager& GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();
