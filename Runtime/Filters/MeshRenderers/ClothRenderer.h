#pragma once
// Draws the cloth of its GameObject (class 161) from one dynamic VBO, uploaded only for
// a new simulation result, a new channel set or a lost buffer; bounds from the
// simulated positions (already in world space); pauses the cloth while invisible.

#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include <algorithm>
#include "Runtime/Serialize/SerializeMacros.h"

class Cloth;
class VBO;

class ClothRenderer : public Renderer
{
  DECLARE_ENGINE_CLASS(ClothRenderer, Renderer, 161)
  DECLARE_OBJECT_SERIALIZE()
public:
  ClothRenderer(MemoryLabel label, CreationKind kind);
  ~ClothRenderer() override;

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void Render(int subsetIndex, const ChannelAssignments& channels) override;
  void UpdateTransformInfo() override;
  void BecameVisible() override;
  void BecameInvisible() override;

  bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
  void SetPauseWhenNotVisible(bool value) { m_PauseWhenNotVisible = value; }

  void UpdateMeshData();
  void UpdateBounds();
  // The channels of the mask the cloth could not supply.
  uint32_t UpdateVBO(uint32_t channels);

  const AABB& GetBounds() const { return m_Bounds; }
  uint32_t GetUploadedChannels() const { return m_UploadedChannels; }
  uint32_t GetMissingChannels() const { return m_MissingChannels; }
  int GetUploadCount() const { return m_UploadCount; }
  bool IsPausedByVisibility() const { return m_PausedByVisibility; }

private:
  Cloth* FindCloth() const;
  VBO* m_VBO;
  uint32_t m_UploadedChannels;
  uint32_t m_MissingChannels;
  AABB m_Bounds;
  bool m_PauseWhenNotVisible;
  bool m_PausedByVisibility;
  bool m_BoundsPending;
  int m_UploadCount;
};

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_PauseWhenNotVisible);
}
