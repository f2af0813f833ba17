#pragma once
// Queues the draws of mesh renderers that share one pass so that runs of them are
// drawn as static or dynamic batches; everything else is drawn at once, after the
// queue, so that draws keep the order they were added in. Main thread.

#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;

// One queued draw as the batcher hands it over.
struct DrawBatchItem
{
  Matrix4x4f matrix;
  BaseRenderer* renderer;
  int subsetIndex;
  int transformType;
};

// The mesh renderers' side, installed at their class start-up: whether a renderer may
// be queued, and how two or more queued items of one pass are drawn. Without it every
// draw goes at once.
struct BatchedMeshDrawFunctions
{
  bool (*joins)(const BaseRenderer& renderer);
  void (*drawMultiple)(const DrawBatchItem* items, int count, const ChannelAssignments& channels);
};
void SetBatchedMeshDrawFunctions(const BatchedMeshDrawFunctions* functions);

class DrawBatcher
{
public:
  DrawBatcher();
  ~DrawBatcher() { Flush(); }
  DrawBatcher(const DrawBatcher&) = delete;
  DrawBatcher& operator=(const DrawBatcher&) = delete;

  // A pass other than the queued one flushes the queue first. The description must
  // stay alive until the next Add with another one or the next Flush.
  void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssignments* channels, const Matrix4x4f& matrix, int transformType);
  void Flush();
  size_t GetQueuedCount() const { return m_Items.size(); }

private:
  dynamic_array<DrawBatchItem> m_Items;
  const ChannelAssignments* m_Channels;
};
