/*
 * Keeps a renderer's world placement and bounds cached behind two dirty flags, both set from
 * construction, so the first bounds query runs the virtual update before answering.
 */
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include <cmath>
#include "Runtime/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(RendererType type)
  : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_RendererType(type), m_LightmapIndex(255), m_CastShadows(true),
    m_ReceiveShadows(true), m_IsVisibleInScene(false), m_TransformDirty(true), m_BoundsDirty(true), m_TransformInfo(),
    m_CustomProperties(nullptr)
{
  m_TransformInfo.worldMatrix.ResetToIdentity();
  m_TransformInfo.invScale = 1.0f;
  m_TransformInfo.transformType = 1;
}

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::RefreshTransformInfo()
{
  UpdateTransformInfo();
  m_TransformDirty = false;
  m_BoundsDirty = false;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
  if (m_TransformDirty || m_BoundsDirty)
    RefreshTransformInfo();
  out = m_TransformInfo.worldAABB;
}

// 255 passed in is accepted too but is the none marker, so it reads back as -1; 300 logs an error
// and also leaves none, not the previous index.
void BaseRenderer::SetLightmapIndex(int index)
{
  if (index == -1)
    m_LightmapIndex = 255;
  else if (index >= 0 && index <= 255)
    m_LightmapIndex = uint8_t(index);
  else
  {
    m_LightmapIndex = 255;
    ErrorString("Lightmap index must be less than 256");
  }
}

bool IsFiniteVector3(const Vector3f& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
