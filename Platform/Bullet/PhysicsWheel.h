#pragma once
// The wheel of the physics layer (ours): a shape of its actor that is no collision
// child (no contacts, no reports). Before each step it casts its suspension line from
// its hub down its local -Y, pushes the body up with a spring-damper, turns the slip
// velocities at the contact into tire forces through two slip curves and turns its
// axle with the motor and brake torques and the road's reaction.

#include "Platform/Bullet/PhysicsScene.h"

struct PhysicsTireFunction
{
  float extremumSlip = 1, extremumValue = 0.02f, asymptoteSlip = 2, asymptoteValue = 0.01f, stiffnessFactor = 1000000;
  // The force of a slip (signed, against it).
  float Force(float slip) const;
};

struct PhysicsWheelContact
{
  void* shapeUserData = nullptr;   // the shape under the wheel; null: in the air
  PxVec3 point, normal, forwardDirection, sidewaysDirection;
  float force = 0, forwardSlip = 0, sidewaysSlip = 0;
};

struct PhysicsWheelDesc
{
  float suspensionTravel = 0.1f;
  float spring = 1, damper = 0, targetValue = 0;
  PhysicsTireFunction longitudinal, lateral;
  float inverseWheelMass = 1;
};

class PhysicsWheel
{
public:
  PhysicsWheelDesc desc;
  float motorTorque = 0, brakeTorque = 0, steerAngle = 0;   // steer in radians
  float axleSpeed = 0;                                      // radians per second
  PhysicsWheelContact contact;
  float lastCompression = -1;

  // One wheel before the step.
  void Step(PhysicsShape& shape, float dt);

private:
  float Brake(float speed, float dtOverInertia) const;
};
