#pragma once
// The culling scene's side of the occlusion runtime (Runtime/Occlusion): a loaded
// block of visibility data behind the PVSData interface, and the runtime that the
// scene's occlusion slot starts with.

#include "Runtime/Camera/OcclusionData/OcclusionRuntime.h"
#include "Runtime/Occlusion/PVSData.h"

class PVSDataBlock : public PVSData
{
public:
  // Null when the bytes are no usable visibility data.
  static PVSDataBlock* Load(const uint8_t* bytes, size_t length);
  ~PVSDataBlock() override;
  int GetStaticObjectCount() const override { return m_View.GetStaticObjectCount(); }
  int GetPortalCount() const override { return m_View.GetPortalCount(); }
  int GetStaticObjectUserIndex(int i) const override { return m_View.GetStaticObjectSourceIndex(i); }
  int GetPortalUserIndex(int j) const override { return m_View.GetPortalSourceIndex(j); }
  size_t GetDataSize() const override { return m_View.TotalSize(); }
  const uint8_t* GetData() const override { return m_Blob; }
  OcclusionQuery* CreateQuery() const override;

private:
  explicit PVSDataBlock(uint8_t* blob) : m_Blob(blob), m_View(blob) {}
  uint8_t* m_Blob;
  Occlusion::PVSDataView m_View;
};

extern const OcclusionRuntime kPVSOcclusionRuntime;
