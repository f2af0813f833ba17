#pragma once
// Cloth that follows the skinned mesh of the GameObject's SkinnedMeshRenderer (class
// 163). Every frame the skinned positions and normals become the cloth's constraint
// positions; each simulated (welded) vertex may stray from its place only within its
// coefficients (maxDistance scaled by the fade blend, the bias, the backstop sphere).
// The cloth lives in a skinned-cloth scene of its own, simulated in the root bone's
// orientation without its translation (the root's motion enters as accelerations), and
// its results are written back into the renderer's skinned buffer, in the root's
// frame, before it is drawn. The renderer is reached through
// SkinnedClothRendererFunctions. Main thread, except WriteBackSkinnedVertices.

#include <vector>

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Math/Quaternion.h"

class Component;

// The layout the physics layer's constraint coefficients take (16 bytes).
struct ClothConstrainCoefficients
{
  float maxDistance = 0.05f;
  float maxDistanceBias = 0;
  float collisionSphereRadius = 0.5f;
  float collisionSphereDistance = 0;

  static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(maxDistance);
    TRANSFER(maxDistanceBias);
    TRANSFER(collisionSphereRadius);
    TRANSFER(collisionSphereDistance);
  }
};
static_assert(sizeof(ClothConstrainCoefficients) == 16, "scripts and the layer take the records as they are");

class SkinnedCloth : public Cloth
{
  DECLARE_ENGINE_CLASS(SkinnedCloth, Cloth, 163)
  DECLARE_OBJECT_SERIALIZE()
public:
  SkinnedCloth(MemoryLabel label, CreationKind kind);
  ~SkinnedCloth() override;

  void Reset() override;
  void LateUpdate() override;
  void SetEnabled(bool enabled) override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void CreateCloth() override;
  void DestroyCloth() override;

  const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
  // Copies as many records as the cloth holds (the caller checks the count), then applies them.
  void SetCoefficients(const ClothConstrainCoefficients* coefficients);
  float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
  void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
  float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
  void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
  void SetEnabledFading(bool enabled, float interpolationTime);
  float GetBlend() const { return m_Blend; }
  float GetBlendTarget() const { return m_BlendTarget; }

  // The renderer's cloth pass: its skinned buffer (positions at the start of each
  // vertex, normals and tangents at their offsets or null, one stride), in the world's
  // orientation relative to the root bone's position.
  void SetSkinnedVertices(void* positions, void* normals, void* tangents, size_t stride);
  // After the cloth's scene stepped (a worker thread): the results into that buffer, in
  // the root bone's frame. The buffer is forgotten afterwards, so a cloth that was not
  // fed this frame writes nothing.
  void WriteBackSkinnedVertices();
  // The linked renderer goes away first: the cloth forgets it and its buffer.
  void OnRendererDestroyed(Component* renderer);

private:
  void ApplyCoefficients();
  Component* FindRenderer() const;
  void LinkRenderer(bool link);
  void Link(Component& renderer);
  Vector3f GetRootPosition() const;

  float m_Blend;
  float m_BlendTarget;
  float m_BlendTime;
  bool m_NeedPositions;
  uint8_t* m_SkinnedPositions;
  uint8_t* m_SkinnedNormals;
  uint8_t* m_SkinnedTangents;
  size_t m_SkinnedStride;
  Quaternionf m_RootRotation;
  Vector3f m_LastRootPosition;
  Vector3f m_LastRootVelocity;
  float m_WorldVelocityScale;
  float m_WorldAccelerationScale;
  Component* m_LinkedRenderer;   // the renderer whose link names this cloth, if any
  IntrusiveListNode m_LateUpdateNode;
  std::vector<ClothConstrainCoefficients> m_Coefficients;
};

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_WorldVelocityScale);
  TRANSFER(m_WorldAccelerationScale);
  transfer.Transfer(m_Coefficients, "m_Coefficients", TransferMetaFlags(0x1));
}
