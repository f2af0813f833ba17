#pragma once
// Queues the draws of mesh renderers that share one pass so that runs of them are
// drawn as static or dynamic batches; everything else is drawn at once. Main thread.

#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;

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
