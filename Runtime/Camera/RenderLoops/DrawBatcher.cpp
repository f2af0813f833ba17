/*
 * Collects consecutive mesh draws of one pass and hands them to the installed batching functions
 * together, while a draw that cannot join goes out at once. Queued items stay undrawn until a
 * Flush, so callers need one after the last Add, while the renderers still exist.
 */
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"

#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constinit ServiceSlot<const BatchedMeshDrawFunctions> g_Batching;

  void DrawNow(BaseRenderer& renderer, int subsetIndex, const ChannelAssignments& channels, const Matrix4x4f& matrix, int transformType)
  {
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
    renderer.Render(subsetIndex, channels);
  }

  bool SamePass(const ChannelAssignments* a, const ChannelAssignments* b)
  {
    // Compares contents as well as pointers, so equal assignments at different addresses do not
    // split a batch.
    return a == b || (a != nullptr && b != nullptr && *a == *b);
  }
}

void SetBatchedMeshDrawFunctions(const BatchedMeshDrawFunctions* functions)
{
  g_Batching.Install(functions);
}

DrawBatcher::DrawBatcher() : m_Items(kMemRenderer), m_Channels(nullptr)
{
  m_Items.reserve(128);
}

void DrawBatcher::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssignments* channels, const Matrix4x4f& matrix, int transformType)
{
  if (renderer == nullptr || channels == nullptr)
    return;
  if (!SamePass(channels, m_Channels))
  {
    // Flush draws with the old m_Channels and then nulls it, so the new value is stored
    // afterwards.
    Flush();
    m_Channels = channels;
  }
  const BatchedMeshDrawFunctions* batching = g_Batching.Get();
  if ((channels->channelMask & kChannelAssignmentsBatchable) != 0 && renderer->GetRendererType() == kRendererMesh && batching != nullptr &&
      batching->joins(*renderer))
  {
    DrawBatchItem* item = m_Items.emplace_back();
    item->matrix = matrix;
    item->renderer = renderer;
    item->subsetIndex = subsetIndex;
    item->transformType = transformType;
    return;
  }
  // The queued draws come first: the loop's order (far to near for blending) holds.
  Flush();
  DrawNow(*renderer, subsetIndex, *channels, matrix, transformType);
}

void DrawBatcher::Flush()
{
  if (!m_Items.empty() && m_Channels != nullptr)
  {
    const BatchedMeshDrawFunctions* batching = g_Batching.Get();
    // A lone item gains nothing from batching, and items queued before the functions were
    // uninstalled still get drawn, one by one.
    if (m_Items.size() == 1 || batching == nullptr)
      for (const DrawBatchItem& item : m_Items)
        DrawNow(*item.renderer, item.subsetIndex, *m_Channels, item.matrix, item.transformType);
    else
      batching->drawMultiple(m_Items.data(), int(m_Items.size()), *m_Channels);
  }
  m_Items.clear();
  m_Channels = nullptr;
}
