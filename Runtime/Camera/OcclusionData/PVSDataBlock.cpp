/*
 * Binds the occlusion runtime's free functions to the scene's PVSData and OcclusionRuntime
 * interfaces. A block owns the loaded blob until its destructor frees it, and each query it
 * creates is handed that same pointer, so the scene deletes its query before the data.
 */
#include "Runtime/Camera/OcclusionData/PVSDataBlock.h"
#include <new>
#include "Runtime/Camera/OcclusionData/PVSOcclusionQuery.h"
#include "Runtime/Occlusion/PVSQuery.h"

static_assert(kOcclusionScratchSize == Occlusion::kQueryScratchSize);

PVSDataBlock* PVSDataBlock::Load(const uint8_t* bytes, size_t length)
{
  uint8_t* blob = Occlusion::LoadPVSData(bytes, length);
  if (blob == nullptr)
    return nullptr;
  PVSDataBlock* block = new (std::nothrow) PVSDataBlock(blob);
  // The block owns the blob only once it is constructed, so if its own allocation fails the blob
  // is freed here.
  if (block == nullptr)
    Occlusion::FreePVSData(blob);
  return block;
}

PVSDataBlock::~PVSDataBlock()
{
  Occlusion::FreePVSData(m_Blob);
}

OcclusionQuery* PVSDataBlock::CreateQuery() const
{
  return new (std::nothrow) PVSOcclusionQuery(m_Blob);
}

namespace
{
PVSData* LoadBlock(const uint8_t* bytes, size_t length)
{
  return PVSDataBlock::Load(bytes, length);
}

void InitScratch(void* scratch)
{
  Occlusion::PVSQueryScratch::Init(scratch);
}

bool TestBox(const void* scratch, const Vector3f& minimum, const Vector3f& maximum)
{
  const float lo[3] = {minimum.x, minimum.y, minimum.z};
  const float hi[3] = {maximum.x, maximum.y, maximum.z};
  return Occlusion::TestBoxWithScratch(scratch, lo, hi);
}
}

constinit const OcclusionRuntime kPVSOcclusionRuntime = {&LoadBlock, &InitScratch, &TestBox};
