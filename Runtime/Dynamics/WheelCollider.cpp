/*
 * Drives a wheel shape of the physics layer from the component's settings. CreateShape needs an
 * attached Rigidbody; it makes the shape and then calls ApplyToWheel, which copies suspension,
 * tire curves and mass into the wheel's desc. The setters store their value, push it to the wheel
 * if there is one and wake the body. Torques and steer angle go straight to the wheel, and ground
 * contact and axle speed are read back from it, so those calls give zero or false without one.
 */
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Dynamics/GameObjectBoundsQuery.h"
#include "Runtime/Geometry/AABB.h"

#include <algorithm>
#include <cmath>
#include "Platform/Bullet/PhysicsWheel.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(WheelCollider, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)

namespace
{
constexpr LogSite kNoRigidbodySite = {"Runtime/Dynamics/WheelCollider", 167};
// The scene's material 2: friction disabled (the tires give the grip).
constexpr int kWheelMaterial = 2;

PhysicsTireFunction TireOf(const WheelFrictionCurve& c)
{
  PhysicsTireFunction f;
  f.extremumSlip = c.extremumSlip;
  f.extremumValue = c.extremumValue;
  f.asymptoteSlip = c.asymptoteSlip;
  f.asymptoteValue = c.asymptoteValue;
  f.stiffnessFactor = c.stiffnessFactor;
  return f;
}

// Compares exactly, without tolerance, so even the smallest change counts as a new curve.
bool SameCurve(const WheelFrictionCurve& a, const WheelFrictionCurve& b)
{
  return a.extremumSlip == b.extremumSlip && a.extremumValue == b.extremumValue && a.asymptoteSlip == b.asymptoteSlip &&
         a.asymptoteValue == b.asymptoteValue && a.stiffnessFactor == b.stiffnessFactor;
}

Vector3f FromPx(const PxVec3& v) { return Vector3f(v.x, v.y, v.z); }
}

WheelCollider::WheelCollider(MemoryLabel label, CreationKind kind)
  : Collider(label, kind), m_Center(0, 0, 0), m_Radius(1), m_SuspensionDistance(0.1f), m_Mass(1)
{
  // The kit's own default tire function until Reset or the loaded data.
  WheelFrictionCurve kitDefault;
  // The slips keep the struct's defaults, so the curve here is 1, 0.02, 2, 0.01, 1000000.
  kitDefault.extremumValue = 0.02f;
  kitDefault.asymptoteValue = 0.01f;
  kitDefault.stiffnessFactor = 1000000;
  m_ForwardFriction = m_SidewaysFriction = kitDefault;
  m_SuspensionSpring.spring = 1;
}

void WheelCollider::Reset()
{
  Super::Reset();
  m_Center = Vector3f(0, 0, 0);
  m_SuspensionSpring = JointSpring();
  m_SuspensionSpring.spring = 1;
  // These are the struct's defaults, not the constructor's curve, so a wheel that was Reset
  // differs from one just constructed.
  m_ForwardFriction = m_SidewaysFriction = WheelFrictionCurve();
  m_Radius = 1;
  m_SuspensionDistance = 0.1f;
  m_Mass = 1;
}

PhysicsWheel* WheelCollider::GetWheel() const
{
  // Null when there is no shape or when the shape reports no wheel; callers check for it.
  return m_Shape != nullptr ? m_Shape->GetWheel() : nullptr;
}

float WheelCollider::GetScaledRadius() const
{
  Transform* t = GetTransformPtr();
  // Only the y scale counts, unlike the sphere's largest axis: radius 0.5 under scale (5, 2, 5)
  // gives 1.
  float s = t != nullptr ? t->GetLossyScale().y : 1.0f;
  return std::max(std::fabs(s * m_Radius), 0.00001f);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
  Transform* t = GetTransformPtr();
  float s = t != nullptr ? t->GetLossyScale().y : 1.0f;
  return std::max(std::fabs(s * m_SuspensionDistance), 0.00001f);
}

void WheelCollider::Wake()
{
  if (m_Shape != nullptr)
    m_Shape->GetActor().WakeUp(0.4f);
}

// Rewrites all the desc values that come from stored fields. The radius is missing because it
// belongs to the shape, and torques and steer are left alone, so changing a setting while driving
// keeps them.
void WheelCollider::ApplyToWheel()
{
  PhysicsWheel* wheel = GetWheel();
  if (wheel == nullptr)
    return;
  wheel->desc.suspensionTravel = GetScaledSuspensionDistance();
  wheel->desc.spring = m_SuspensionSpring.spring;
  wheel->desc.damper = m_SuspensionSpring.damper;
  wheel->desc.targetValue = m_SuspensionSpring.targetPosition;
  wheel->desc.longitudinal = TireOf(m_ForwardFriction);
  wheel->desc.lateral = TireOf(m_SidewaysFriction);
  // A mass of 20 gives 0.05. The floor prevents a division by zero when the field was loaded as 0,
  // since loading bypasses SetMass.
  wheel->desc.inverseWheelMass = 1.0f / std::max(m_Mass, 0.00001f);
}

void WheelCollider::CreateShape(Rigidbody* ignoreRigidbody)
{
  DestroyShape();
  // A wheel is created as a non-trigger, whatever the flag held before.
  m_IsTrigger = false;
  if (FindNewAttachedRigidbody(ignoreRigidbody) == nullptr)
  {
    ENGINE_LOG_AT(kNoRigidbodySite, "WheelCollider requires an attached Rigidbody to function.", kLogModeError, GetInstanceID());
    // The old shape is already gone, so the collider stays without one; later setter calls only
    // store their values.
    return;
  }
  PhysicsShapeDesc desc;
  desc.kind = kPhysicsWheelShape;
  desc.radius = GetScaledRadius();
  desc.material = kWheelMaterial;
  FinalizeCreate(desc, false, ignoreRigidbody);
  // Every new wheel starts with no torques and no steer.
  ApplyToWheel();
}

void WheelCollider::ScaleChanged()
{
  if (m_Shape == nullptr)
    return;
  // Radius and suspension travel both depend on the y scale, so both are refreshed.
  m_Shape->SetRadius(GetScaledRadius());
  ApplyToWheel();
  Wake();
}

bool WheelCollider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, ShapePose& out)
{
  return ComputeLocalPoseAt(colliderTransform, bodyTransform, m_Center, out);
}

void WheelCollider::SyncPoseFromTransform()
{
  SyncPoseFromTransformAt(m_Center);
}

void WheelCollider::TransformChanged(int mask)
{
  if (m_Shape == nullptr)
    return;
  ApplyPoseToShape();
  // The pose is refreshed on every change, the size only when this bit is set. SetCenter passes 3,
  // which lacks the bit, so moving the centre leaves the radius and travel alone.
  if ((mask & 0x8) != 0)
    ScaleChanged();
  Wake();
}

void WheelCollider::SetCenter(const Vector3f& centre)
{
  m_Center = centre;
  if (m_Shape != nullptr)
    TransformChanged(3);
}

void WheelCollider::SetRadius(float radius)
{
  m_Radius = radius;
  if (m_Shape == nullptr)
    return;
  m_Shape->SetRadius(GetScaledRadius());
  Wake();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
  m_SuspensionDistance = distance;
  // Both calls do nothing without a shape, so no check is needed here; the same holds in the
  // setters below.
  ApplyToWheel();
  Wake();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
  m_SuspensionSpring = spring;
  ApplyToWheel();
  Wake();
}

void WheelCollider::SetMass(float mass)
{
  // Awake passes m_Mass back to itself, which skips this clamp; ApplyToWheel applies its own floor
  // for that case.
  if (mass != m_Mass)
    m_Mass = std::max(mass, 0.00001f);
  ApplyToWheel();
  Wake();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
  if (!SameCurve(curve, m_ForwardFriction))
    m_ForwardFriction = curve;
  ApplyToWheel();
  Wake();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
  if (!SameCurve(curve, m_SidewaysFriction))
    m_SidewaysFriction = curve;
  ApplyToWheel();
  Wake();
}

float WheelCollider::GetMotorTorque() const { return GetWheel() != nullptr ? GetWheel()->motorTorque : 0.0f; }
float WheelCollider::GetBrakeTorque() const { return GetWheel() != nullptr ? GetWheel()->brakeTorque : 0.0f; }
// The wheel keeps the angle in radians, while scripts and callers of this class use degrees.
float WheelCollider::GetSteerAngle() const { return GetWheel() != nullptr ? JointRadiansToDegrees(GetWheel()->steerAngle) : 0.0f; }

void WheelCollider::SetMotorTorque(float torque)
{
  // Without a wheel the torque is dropped, not kept for later, so it must be set again once a
  // shape exists. Brake torque and steer angle behave the same.
  if (PhysicsWheel* wheel = GetWheel())
  {
    wheel->motorTorque = torque;
    Wake();
  }
}

void WheelCollider::SetBrakeTorque(float torque)
{
  if (PhysicsWheel* wheel = GetWheel())
  {
    wheel->brakeTorque = torque;
    Wake();
  }
}

void WheelCollider::SetSteerAngle(float degrees)
{
  if (PhysicsWheel* wheel = GetWheel())
  {
    wheel->steerAngle = JointDegreesToRadians(degrees);
    Wake();
  }
}

bool WheelCollider::GetIsGrounded() const
{
  PhysicsWheel* wheel = GetWheel();
  // The contact's user data doubles as the flag for touching something: null means the wheel is in
  // the air.
  return wheel != nullptr && wheel->contact.shapeUserData != nullptr;
}

bool WheelCollider::GetGroundHit(WheelGroundHit& hit) const
{
  PhysicsWheel* wheel = GetWheel();
  // On false the caller's hit is left untouched, so its fields must not be read.
  if (wheel == nullptr || wheel->contact.shapeUserData == nullptr)
    return false;
  const PhysicsWheelContact& c = wheel->contact;
  hit.point = FromPx(c.point);
  hit.normal = FromPx(c.normal);
  hit.forwardDirection = FromPx(c.forwardDirection);
  hit.sidewaysDirection = FromPx(c.sidewaysDirection);
  hit.force = c.force;
  hit.forwardSlip = c.forwardSlip;
  hit.sidewaysSlip = c.sidewaysSlip;
  // Relies on the shape's user data having been stored as a Collider pointer.
  hit.collider = static_cast<Collider*>(c.shapeUserData);
  return true;
}

float WheelCollider::GetRpm() const
{
  PhysicsWheel* wheel = GetWheel();
  if (wheel == nullptr)
    return 0;
  // Radians per second become turns per minute: an axle speed of 10 gives about 95.5.
  return float(double(wheel->axleSpeed) / 6.2831854820251465 * 60.0);
}

void WheelCollider::Awake(AwakeReason reason)
{
  if (m_Shape != nullptr)
  {
    // Sends the loaded fields through the setters so that an existing wheel matches them. The base
    // Awake follows once the shape is up to date.
    SetCenter(m_Center);
    SetRadius(m_Radius);
    SetSuspensionDistance(m_SuspensionDistance);
    SetSuspensionSpring(m_SuspensionSpring);
    SetForwardFriction(m_ForwardFriction);
    SetSidewaysFriction(m_SidewaysFriction);
    SetMass(m_Mass);
  }
  Collider::Awake(reason);
}

void WheelCollider::ResetFromContext()
{
  // Fitted to what the GameObject shows: the wheel as tall as its bounds.
  GameObject* go = GetGameObjectPtr();
  AABB bounds;
  if (go != nullptr && QueryGameObjectLocalBounds(*go, bounds))
  {
    // The centre is set only when it differs, which spares an unneeded pose refresh and wake-up.
    if (bounds.center != m_Center)
      SetCenter(bounds.center);
    SetRadius(bounds.extent.y);
    // The extent is half the height: an object 2 high gets a radius of 1 and a suspension distance
    // of 0.1.
    SetSuspensionDistance(bounds.extent.y * 0.1f);
  }
  else
  {
    if (m_Center != Vector3f(0, 0, 0))
      SetCenter(Vector3f(0, 0, 0));
    if (m_Radius != 1)
      SetRadius(1);
    if (m_SuspensionDistance != 0.1f)
      SetSuspensionDistance(0.1f);
  }
  const WheelFrictionCurve curve;   // 1, 20000, 2, 10000, 1
  SetForwardFriction(curve);
  SetSidewaysFriction(curve);
}
