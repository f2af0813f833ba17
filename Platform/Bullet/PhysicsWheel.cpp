#include "Platform/Bullet/PhysicsWheel.h"

#include <algorithm>
#include <cmath>

namespace
{
PxVec3 Add(const PxVec3& a, const PxVec3& b) { return PxVec3(a.x + b.x, a.y + b.y, a.z + b.z); }
PxVec3 Sub(const PxVec3& a, const PxVec3& b) { return PxVec3(a.x - b.x, a.y - b.y, a.z - b.z); }
PxVec3 Mul(const PxVec3& a, float s) { return PxVec3(a.x * s, a.y * s, a.z * s); }
float Dot(const PxVec3& a, const PxVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
PxVec3 Rotate(const PxQuat& q, const PxVec3& v)
{
  // v + 2 w (u x v) + 2 u x (u x v), u the vector part.
  PxVec3 u(q.x, q.y, q.z);
  PxVec3 c(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
  PxVec3 cc(u.y * c.z - u.z * c.y, u.z * c.x - u.x * c.z, u.x * c.y - u.y * c.x);
  return Add(v, Add(Mul(c, 2 * q.w), Mul(cc, 2)));
}
PxVec3 Normalized(const PxVec3& v)
{
  float m = std::sqrt(Dot(v, v));
  return m > 1e-6f ? Mul(v, 1 / m) : PxVec3();
}
// Smooth 0 to 1 with flat ends.
float Ease(float t) { return t * t * (3 - 2 * t); }
}

float PhysicsTireFunction::Force(float slip) const
{
  float s = std::fabs(slip);
  float value;
  if (extremumSlip <= 0 || s >= asymptoteSlip)
    value = asymptoteValue;
  else if (s <= extremumSlip)
    value = extremumValue * (1.5f * (s / extremumSlip) - 0.5f * std::pow(s / extremumSlip, 3.0f));
  else
    value = extremumValue + (asymptoteValue - extremumValue) * Ease((s - extremumSlip) / std::max(asymptoteSlip - extremumSlip, 1e-6f));
  return (slip > 0 ? -1.0f : 1.0f) * value * stiffnessFactor;
}

void PhysicsWheel::Step(PhysicsShape& shape, float dt)
{
  PhysicsActor& actor = shape.GetActor();
  PhysicsScene& scene = actor.GetScene();
  const float radius = std::max(shape.GetDesc().radius, 1e-5f);
  const float inertia = 0.5f * radius * radius / std::max(desc.inverseWheelMass, 1e-9f);
  PxPose hub = shape.GetGlobalPose();
  PxVec3 down = Rotate(hub.q, PxVec3(0, -1, 0));
  // Steered about the wheel's up axis: forward is the frame's +Z, sideways its +X; a
  // positive angle turns forward towards +X, as a rotation about +Y does.
  PxQuat steer(0, std::sin(steerAngle * 0.5f), 0, std::cos(steerAngle * 0.5f));
  PxQuat q(hub.q.w * steer.x + hub.q.x * steer.w + hub.q.y * steer.z - hub.q.z * steer.y,
           hub.q.w * steer.y - hub.q.x * steer.z + hub.q.y * steer.w + hub.q.z * steer.x,
           hub.q.w * steer.z + hub.q.x * steer.y - hub.q.y * steer.x + hub.q.z * steer.w,
           hub.q.w * steer.w - hub.q.x * steer.x - hub.q.y * steer.y - hub.q.z * steer.z);
  PxVec3 forward = Rotate(q, PxVec3(0, 0, 1));
  PxVec3 sideways = Rotate(q, PxVec3(1, 0, 0));

  PhysicsRayHit hit;
  const float reach = desc.suspensionTravel + radius;
  bool grounded = scene.RaycastClosestIgnoring(hub.p, down, reach, 0xFFFFFFFFu, &actor, hit);
  contact = PhysicsWheelContact();
  float motor = motorTorque;
  if (!grounded)
  {
    lastCompression = -1;
    axleSpeed = Brake(axleSpeed + motor / inertia * dt, dt / inertia);
  }
  else
  {
    float compression = std::clamp(reach - hit.distance, 0.0f, desc.suspensionTravel);
    float rate = lastCompression >= 0 ? (compression - lastCompression) / dt : 0.0f;
    lastCompression = compression;
    float suspension = std::max(0.0f, desc.spring * (compression - desc.targetValue * desc.suspensionTravel) + desc.damper * rate);
    // The tire's directions in the ground's plane.
    PxVec3 n = hit.normal;
    PxVec3 f = Normalized(Sub(forward, Mul(n, Dot(forward, n))));
    PxVec3 s = Normalized(Sub(sideways, Mul(n, Dot(sideways, n))));
    PxVec3 v = actor.GetPointVelocity(hit.point);
    // Slip velocities: the ground's speed under the tread, and the sideways glide.
    float groundSpeed = Dot(v, f);
    float latSlip = Dot(v, s);
    // The axle is light and the tire stiff: the axle's turn at the step's end is solved
    // together with the slip (the curve taken as its slope near 0), then braked.
    float slope = std::fabs(desc.longitudinal.Force(1e-3f)) / 1e-3f;
    float slip = groundSpeed - axleSpeed * radius;
    float predicted = (slip - dt * radius * motor / inertia) / (1 + dt * slope * radius * radius / inertia);
    axleSpeed = Brake((groundSpeed - predicted) / radius, dt / inertia);
    float longSlip = groundSpeed - axleSpeed * radius;
    float mass = actor.IsDynamic() ? std::max(actor.GetMass(), 1e-6f) : 1.0f;
    // No more force than takes out part of a slip within the step (a body's wheels share
    // it); along the tread at least what the motor drives.
    float cap = dt > 0 ? 0.125f * mass / dt : 0.0f;
    float longCap = std::max(cap * std::fabs(longSlip), std::fabs(motor) / radius);
    float longForce = std::clamp(desc.longitudinal.Force(longSlip), -longCap, longCap);
    float latForce = std::clamp(desc.lateral.Force(latSlip), -cap * std::fabs(latSlip), cap * std::fabs(latSlip));
    // The suspension pushes at the contact; the tire forces act at the wheel's centre, so
    // that they do not tip the body over its wheels.
    actor.AddForceAtPos(Mul(down, -suspension), hit.point, kForceModeForce, true);
    actor.AddForceAtPos(Add(Mul(f, longForce), Mul(s, latForce)), Add(hit.point, Mul(n, radius)), kForceModeForce, true);
    contact.shapeUserData = hit.shapeUserData;
    contact.point = hit.point;
    contact.normal = n;
    contact.forwardDirection = f;
    contact.sidewaysDirection = s;
    contact.force = suspension;
    contact.forwardSlip = longSlip;
    contact.sidewaysSlip = latSlip;
  }
}

float PhysicsWheel::Brake(float speed, float dtOverInertia) const
{
  // The brake holds the axle towards rest, never past it.
  float brake = std::fabs(brakeTorque) * dtOverInertia;
  return speed > 0 ? std::max(0.0f, speed - brake) : std::min(0.0f, speed + brake);
}
