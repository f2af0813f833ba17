#pragma once
// One camera query over a PVSDataBlock, translating the culling scene's frustum and
// list into the occlusion runtime's camera setup and visible list.

#include "Runtime/Camera/OcclusionData/OcclusionRuntime.h"
#include "Runtime/Occlusion/PVSQuery.h"

class PVSOcclusionQuery : public OcclusionQuery
{
public:
  explicit PVSOcclusionQuery(const uint8_t* blob) : m_Query(blob) {}
  void SetPortalState(const uint32_t* words) override { m_Query.SetPortalState(words); }
  void SetScratch(void* scratch) override { m_Query.SetScratch(scratch); }
  void Run(uint32_t queryMode, OcclusionVisibleList& visible, const OcclusionFrustum& frustum) override;
  bool ResultsAreFrustumCulled() const override { return m_Query.HasObjectBounds(); }
  int GetLastStatus() const { return m_Query.GetStatus(); }

private:
  Occlusion::PVSQuery m_Query;
};
