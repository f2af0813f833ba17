#pragma once
// Base of the components that give a GameObject a collision shape. Each collider owns
// at most one shape of the physics layer, on the actor of the nearest active Rigidbody
// (its own GameObject or up the parent chain) or else on a static actor of its own.
// The base keeps material, trigger flag, enabled state and layer in step and moves
// the shape between owners; a subclass only describes its geometry.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/SerializeMacros.h"

class PhysicMaterial;
class PhysicsCCDSkeleton;
class PhysicsShape;
class Rigidbody;
class Transform;
struct PhysicsShapeDesc;

// A shape's pose: in world space for a static shape, relative to its body otherwise.
struct ShapePose
{
  Vector3f position;
  Quaternionf rotation;
};

// The change-mask bit the colliders' own setters add.
constexpr int kColliderSettingsChanged = int(0x80000000u);

class Collider : public Component
{
  DECLARE_ENGINE_CLASS(Collider, Component, 56)
  DECLARE_OBJECT_SERIALIZE()
public:
  Collider(MemoryLabel label, CreationKind kind);
  ~Collider() override;

  static void InitializeClass();

  void Awake(AwakeReason reason) override;
  int GetHandledMessages() override;
  void OnHandledMessagesChanged(int mask) override;
  void Deactivate(DeactivationKind kind) override;

  virtual void SetEnabled(bool enabled);
  bool GetEnabled() const { return m_Enabled; }
  virtual AABB GetBounds();
  // Destroys the shape first; builds the subclass's description and finalises it.
  virtual void CreateShape(Rigidbody* ignoreRigidbody) {}
  virtual void ScaleChanged() {}
  virtual void DestroyShape();
  virtual void RecreateShape();
  virtual bool ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, ShapePose& out);
  virtual void TransformChanged(int mask);
  virtual void SyncPoseFromTransform();
  // The closed mesh the kit sweeps for a body in continuous collision detection, from the
  // unscaled settings times scale; the colliders without one give null.
  virtual PhysicsCCDSkeleton* CreateCCDSkeleton(float scale) { (void)scale; return nullptr; }

  bool GetIsTrigger() const { return m_IsTrigger; }
  void SetIsTrigger(bool trigger);
  PPtr<PhysicMaterial> GetSharedMaterial() const { return m_Material; }
  void SetSharedMaterial(PPtr<PhysicMaterial> material);
  PhysicMaterial* GetMaterial();
  int GetMaterialIndex() const;
  Rigidbody* GetAttachedRigidbody() const;
  PhysicsShape* GetShape() const { return m_Shape; }
  void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance);
  bool Raycast(const Ray& ray, float distance, RaycastHit& hit);
  void CreateShapeIfActive(Rigidbody* ignore);
  void UpdateAttachedBodyMass();
  void LayersChanged();
  Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignore);
  Transform* GetTransformPtr() const;
  bool IsActiveAndEnabled() const;

protected:
  void FinalizeCreate(PhysicsShapeDesc& desc, bool applyMaterial, Rigidbody* ignoreRigidbody);
  bool ComputeLocalPoseAt(Transform& colliderTransform, Transform& bodyTransform, const Vector3f& centre, ShapePose& out);
  static bool ComputeLocalPoseOf(const ShapePose& world, Transform& bodyTransform, ShapePose& out);
  void SyncPoseFromTransformAt(const Vector3f& centre);
  // The common part of the subclasses' TransformChanged: the base, then the body
  // shape's local pose or the static pose, the body's mass, the scale.
  void ShapeTransformChanged(int mask);
  // The shape's pose from the Transforms: relative to its body (returned), else the
  // static actor's; the shape must exist.
  Rigidbody* ApplyPoseToShape();
  // A skeleton from points and triangles (three indices each).
  static PhysicsCCDSkeleton* MakeCCDSkeleton(const Vector3f* points, int pointCount, const UInt32* triangles, int triangleCount);

  PPtr<PhysicMaterial> m_Material;
  PhysicsShape* m_Shape;
  bool m_IsTrigger;
  bool m_Enabled;
};

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Material, "m_Material", TransferMetaFlags(0x800));
  transfer.Transfer(m_IsTrigger, "m_IsTrigger", TransferMetaFlags(0x800));
  transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(0x101));
  transfer.AlignTo4();
}
