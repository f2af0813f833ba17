/*
 * Holds the limits, springs, motors and drives of the joints as plain values, each with a Transfer
 * template that gives the serializer its field names and stored order. Angular soft limits stay in
 * degrees here and are converted only when a record is handed to the physics layer. Stored order
 * and memory order are independent: JointLimits stores max right after min, though other fields
 * lie between them in memory.
 */
#pragma once
// The setting records of the joints (and of the wheel's suspension spring). Plain
// four-byte fields in this order: the script structures copy them whole.

#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/TransferFlags.h"

// The largest finite float, used where a force has no practical limit: as the default drive force
// and in place of an infinite break limit.
constexpr float kJointLargestFloat = 3.40282347e38f;

// Degrees to the kit's radians in single precision, in this order (/ 360 x 2 x pi).
inline float JointDegreesToRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.14159274f; }
// Undoes the conversion above: 1.5708 * 0.5 / pi * 360 gives about 90. Single precision rounds, so
// a round trip need not return exactly the same bits.
inline float JointRadiansToDegrees(float radians) { return radians * 0.5f / 3.14159274f * 360.0f; }
// +infinity never breaks: the kit takes the largest float.
float JointBreakLimitToKit(float value);

struct JointSpring
{
  float spring = 0;
  float damper = 0;
  float targetPosition = 0;

  static const char* GetTypeString() { return "JointSpring"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(spring, "spring", TransferMetaFlags(0x800));
    transfer.Transfer(damper, "damper", TransferMetaFlags(0x800));
    transfer.Transfer(targetPosition, "targetPosition", TransferMetaFlags(0x800));
  }
};

struct JointMotor
{
  float targetVelocity = 0;
  float force = 0;
  // An int rather than a bool, which keeps the record made of four-byte fields.
  int freeSpin = 0;

  static const char* GetTypeString() { return "JointMotor"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(targetVelocity, "targetVelocity", TransferMetaFlags(0x800));
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin", TransferMetaFlags(0x100));
  }
};

struct JointLimits
{
  float min = 0;
  float minBounce = 0;
  float minHardness = 0;   // not stored
  float max = 0;
  float maxBounce = 0;
  float maxHardness = 0;   // not stored

  static const char* GetTypeString() { return "JointLimits"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    // The two hardness values are left out, so loading does not touch them: they stay 0 in a fresh
    // record.
    transfer.Transfer(min, "min", TransferMetaFlags(0x800));
    transfer.Transfer(max, "max", TransferMetaFlags(0x800));
    transfer.Transfer(minBounce, "minBounce", TransferMetaFlags(0x800));
    transfer.Transfer(maxBounce, "maxBounce", TransferMetaFlags(0x800));
  }
};

struct SoftJointLimit
{
  // Degrees or a distance; the record does not say which, and the angular argument of
  // SoftJointLimitToKit decides.
  float limit = 0;
  float bounciness = 0;
  float spring = 0;
  float damper = 0;

  static const char* GetTypeString() { return "SoftJointLimit"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(limit, "limit", TransferMetaFlags(0x800));
    transfer.Transfer(bounciness, "bounciness", TransferMetaFlags(0x800));
    transfer.Transfer(spring, "spring", TransferMetaFlags(0x800));
    transfer.Transfer(damper, "damper", TransferMetaFlags(0x800));
  }
};

struct JointDrive
{
  int mode = 0;
  float positionSpring = 0;
  float positionDamper = 0;
  float maximumForce = kJointLargestFloat;

  static const char* GetTypeString() { return "JointDrive"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.DeclareVersion(2);
    transfer.Transfer(mode, "mode", TransferMetaFlags(0x800));
    transfer.Transfer(positionSpring, "positionSpring", TransferMetaFlags(0x800));
    transfer.Transfer(positionDamper, "positionDamper", TransferMetaFlags(0x800));
    // Has to be read before the version check below, which overwrites it: a version 1 drive with
    // mode 1 and a stored force of 10 ends up with the largest float, while one with mode 2 keeps
    // 10. Transfer types without IsStoredVersion skip the check at compile time.
    transfer.Transfer(maximumForce, "maximumForce", TransferMetaFlags(0x800));
    // Old position drives had no force limit.
    if constexpr (requires { transfer.IsStoredVersion(1); })
      if (transfer.IsStoredVersion(1) && mode == 1)
        maximumForce = kJointLargestFloat;
  }
};
