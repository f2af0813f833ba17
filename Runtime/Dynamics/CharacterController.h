#pragma once
// A capsule that scripts move on request (Move, SimpleMove) instead of forces. The
// motion is our own collide-and-slide over capsule sweeps of the physics layer: an up
// pass (the motion's rise plus the step offset), a side pass (walls and slopes steeper
// than the slope limit stop it, walkable slopes are climbed), a down pass (the motion's
// fall plus the lifted step), each with a skin kept between the capsule and what it
// touches and overlaps pushed out before the move. Flags: 1 sides, 2 above, 4 below.
// Every touched collider goes to the scripts as "OnControllerColliderHit". The capsule
// stands in the scene as a kinematic body of its own, so bodies, rays and triggers meet it.
// Main thread only.

#include <vector>
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class PhysicsActor;

// One touched shape of a move, as the hit handlers receive it.
struct ControllerHitRecord
{
  Collider* collider = nullptr;
  Vector3f point = Vector3f(0, 0, 0);
  Vector3f normal = Vector3f(0, 0, 0);
  Vector3f moveDirection = Vector3f(0, 0, 0);
  float moveLength = 0;
};

enum ControllerCollisionFlags
{
  kControllerCollidedSides = 1,
  kControllerCollidedAbove = 2,
  kControllerCollidedBelow = 4
};

class CharacterController : public Collider
{
  DECLARE_ENGINE_CLASS(CharacterController, Collider, 143)
  DECLARE_OBJECT_SERIALIZE()
public:
  CharacterController(MemoryLabel label, CreationKind kind);
  ~CharacterController() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void Reset() override;
  void ResetFromContext() override;
  AABB GetBounds() override;
  void CreateShape(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override;
  void DestroyShape() override;
  void TransformChanged(int mask) override;
  void SyncPoseFromTransform() override;

  int Move(const Vector3f& motion);
  bool SimpleMove(const Vector3f& speed);
  bool GetIsGrounded() const { return (m_CollisionFlags & kControllerCollidedBelow) != 0; }
  Vector3f GetVelocity() const { return m_Velocity; }
  int GetCollisionFlags() const { return m_CollisionFlags; }
  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  float GetHeight() const { return m_Height; }
  void SetHeight(float height);
  Vector3f GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& centre);
  float GetSlopeLimit() const { return m_SlopeLimit; }
  void SetSlopeLimit(float degrees);
  float GetStepOffset() const { return m_StepOffset; }
  void SetStepOffset(float offset);
  bool GetDetectCollisions() const { return m_DetectCollisions; }
  void SetDetectCollisions(bool detect);
  float GetSkinWidth() const { return m_SkinWidth; }
  float GetMinMoveDistance() const { return m_MinMoveDistance; }

  bool HasController() const { return m_HasController; }
  // Radius and cylinder height (between the cap centres) under the lossy scale.
  void ComputeControllerSize(float& radius, float& height) const;
  // The cosine the slope test uses (n.y >= it is walkable); 0 past 90 degrees.
  float GetSlopeCosine() const { return m_SlopeCosine; }
  // The capsule centre the controller stands at (world space).
  Vector3f GetControllerPosition() const { return m_Position; }

  // Once per frame after the Update behaviours: every controller to its Transform.
  static void SyncAllTransforms();

  float m_MinMoveDistance;
  float m_SkinWidth;
  float m_SlopeLimit;
  float m_StepOffset;
  float m_Height;
  float m_Radius;
  Vector3f m_Center;

private:
  struct Pass;
  void ApplySize();
  void PlaceActor();
  void Depenetrate();
  bool SurfaceUnderIsWalkable(const Vector3f& point, const Vector3f& normal);
  Vector3f SlidePass(Pass& pass);
  void RunMove(const Vector3f& motion);
  bool SweepFrom(const Vector3f& centre, const Vector3f& dir, float distance, struct PhysicsRayHit& hit);

  bool m_HasController;
  bool m_DetectCollisions;
  float m_VerticalSpeed;
  float m_SlopeCosine;
  float m_KitRadius;
  float m_KitHeight;
  Vector3f m_Position;
  Vector3f m_Velocity;
  Vector3f m_GroundedVelocity;
  int m_CollisionFlags;
  int m_MoveFlags;
  UInt32 m_MoveMask;
  std::vector<ControllerHitRecord> m_MoveHits;
  IntrusiveListNode m_ListNode;
};

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
  // Only the Component part of the base: material, trigger and enabled flag are no
  // part of this class's data.
  Component::Transfer(transfer);
  transfer.DeclareVersion(2);
  bool old = false;
  if constexpr (requires { transfer.IsStoredVersion(1); })
    old = !transfer.IsStoredVersionCurrent();
  transfer.Transfer(m_Height, "m_Height", TransferMetaFlags(0x800));
  transfer.Transfer(m_Radius, "m_Radius", TransferMetaFlags(0x800));
  transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", TransferMetaFlags(0x800));
  transfer.Transfer(m_StepOffset, "m_StepOffset", TransferMetaFlags(0x800));
  transfer.Transfer(m_SkinWidth, "m_SkinWidth", TransferMetaFlags(0x800));
  transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
  transfer.Transfer(m_Center, "m_Center");
  if (old && m_SlopeLimit > 45)
    m_SlopeLimit = 45;
}
