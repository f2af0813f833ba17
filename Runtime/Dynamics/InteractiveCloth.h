#pragma once
// A Mesh simulated as a free piece of cloth in the simulated scene (class 160): taken
// into world space when the kit cloth is made, then moved, collided, torn, inflated
// and pinned to colliders by the physics layer; a ClothRenderer draws it.

#include <vector>

#include "Runtime/Dynamics/Cloth.h"

class Collider;

struct ClothAttachment
{
  PPtr<Collider> m_Collider;
  bool m_TwoWayInteraction = false;
  bool m_Tearable = false;

  static const char* GetTypeString() { return "ClothAttachment"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TRANSFER(m_Collider);
    TRANSFER(m_TwoWayInteraction);
    TRANSFER(m_Tearable);
  }
};

class InteractiveCloth : public Cloth
{
  DECLARE_ENGINE_CLASS(InteractiveCloth, Cloth, 160)
  DECLARE_OBJECT_SERIALIZE()
public:
  InteractiveCloth(MemoryLabel label, CreationKind kind);
  ~InteractiveCloth() override;

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void FixedUpdate() override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void UpdateMeshData() override;
  void PauseCloth() override;
  void ResumeCloth() override;
  void CreateCloth() override;

  Mesh* GetMesh() const { return ResolveMesh(); }
  // Re-creates the kit cloth at once unless the mesh is the one it was made from.
  void SetMesh(int meshInstanceID);
  float GetFriction() const { return m_Friction; }
  void SetFriction(float value);
  float GetDensity() const { return m_Density; }
  void SetDensity(float value);
  float GetPressure() const { return m_Pressure; }
  void SetPressure(float value);
  float GetCollisionResponse() const { return m_CollisionResponse; }
  void SetCollisionResponse(float value);
  float GetTearFactor() const { return m_TearFactor; }
  void SetTearFactor(float value);
  float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
  void SetAttachmentTearFactor(float value);
  float GetAttachmentResponse() const { return m_AttachmentResponse; }
  void SetAttachmentResponse(float value);
  bool GetIsTeared() const { return m_IsTeared; }

  void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode);
  void AttachToCollider(Collider* collider, bool tearable, bool twoWayInteraction);
  void DetachFromCollider(Collider* collider);

  std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }

private:
  void NoteTearing();
  float m_Friction;
  float m_Density;
  float m_Pressure;
  float m_CollisionResponse;
  float m_TearFactor;
  float m_AttachmentTearFactor;
  float m_AttachmentResponse;
  std::vector<ClothAttachment> m_AttachedColliders;
  bool m_IsTeared;
  int m_CreatedMeshID;
  IntrusiveListNode m_FixedUpdateNode;
};

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Mesh);
  TRANSFER(m_Friction);
  TRANSFER(m_Density);
  TRANSFER(m_Pressure);
  TRANSFER(m_CollisionResponse);
  TRANSFER(m_AttachmentTearFactor);
  TRANSFER(m_AttachmentResponse);
  TRANSFER(m_TearFactor);
  TRANSFER(m_AttachedColliders);
}
