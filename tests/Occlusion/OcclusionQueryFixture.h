#pragma once
// Visibility data written by our own writer and loaded, with a query over it.

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSDataWriter.h"
#include "Runtime/Occlusion/PVSQuery.h"

class OcclusionQueryFixture : public ::testing::Test
{
protected:
  // A failure when the loader refuses the data.
  void Use(const Occlusion::PVSWriterScene& scene)
  {
    m_Bytes = Occlusion::WritePVSData(scene);
    m_Blob.reset(Occlusion::LoadPVSData(m_Bytes.data(), m_Bytes.size()));
    ASSERT_NE(m_Blob, nullptr);
    m_Query = std::make_unique<Occlusion::PVSQuery>(m_Blob.get());
  }

  struct Free
  {
    void operator()(uint8_t* blob) const { Occlusion::FreePVSData(blob); }
  };
  std::vector<uint8_t> m_Bytes;
  std::unique_ptr<uint8_t, Free> m_Blob;
  std::unique_ptr<Occlusion::PVSQuery> m_Query;
};
