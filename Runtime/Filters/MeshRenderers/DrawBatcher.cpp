/*
 * Handles each incoming draw under a single current pass. Add flushes when the pass changes, then
 * either stores the draw for later or sets the world matrix and renders at once; Flush empties the
 * queue, through MeshRenderer::RenderMultiple if it holds more than one item, and forgets the
 * pass.
 */
#include "Runtime/Filters/MeshRenderers/DrawBatcher.h"

#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
  void DrawNow(BaseRenderer& renderer, int subsetIndex, const ChannelAssignments& channels, const Matrix4x4f& matrix, int transformType)
  {
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
    renderer.Render(subsetIndex, channels);
  }

  // Equal contents count as the same pass, so the queue keeps the first pointer it was given. A
  // null m_Channels matches no pass, so the first Add after a Flush stores its own pointer.
  bool SamePass(const ChannelAssignments* a, const ChannelAssignments* b)
  {
    return a == b || (a != nullptr && b != nullptr && *a == *b);
  }
}

DrawBatcher::DrawBatcher() : m_Items(kMemRenderer), m_Channels(nullptr) {}

void DrawBatcher::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssignments* channels, const Matrix4x4f& matrix, int transformType)
{
  if (renderer == nullptr || channels == nullptr)
    return;
  if (!SamePass(channels, m_Channels))
  {
    Flush();
    m_Channels = channels;
  }
  // Stand-ins of unbuilt renderer classes report the mesh type too: only a real
  // MeshRenderer may join a batch.
  MeshRenderer* mesh = renderer->GetRendererType() == kRendererMesh ? dynamic_cast<MeshRenderer*>(renderer) : nullptr;
  if ((channels->channelMask & kChannelAssignmentsBatchable) != 0 && mesh != nullptr)
  {
    DrawBatchItem* item = m_Items.emplace_back();
    item->matrix = matrix;
    item->renderer = mesh;
    item->subsetIndex = subsetIndex;
    item->transformType = transformType;
    return;
  }
  // Earlier items of the same pass stay queued, so this draw reaches the device before them.
  DrawNow(*renderer, subsetIndex, *channels, matrix, transformType);
}

void DrawBatcher::Flush()
{
  if (!m_Items.empty() && m_Channels != nullptr)
  {
    if (m_Items.size() == 1)
      DrawNow(*m_Items[0].renderer, m_Items[0].subsetIndex, *m_Channels, m_Items[0].matrix, m_Items[0].transformType);
    else
      MeshRenderer::RenderMultiple(m_Items.data(), int(m_Items.size()), *m_Channels);
  }
  m_Items.clear();
  m_Channels = nullptr;
}
