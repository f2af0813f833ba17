/*
 * Fills the shared identity matrix and infinities from a registered start-up callback; code that
 * runs before it reads gInfinity as 0.
 */
#include "Runtime/Math/MathConstants.h"
#include <limits>
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

Matrix4x4f gIdentityMatrix;
float gInfinity = 0;
Vector3f gInfinityVec;

namespace
{
bool ComputeMathConstants()
{
  gIdentityMatrix.ResetToIdentity();
  gInfinity = std::numeric_limits<float>::infinity();
  gInfinityVec = Vector3f(gInfinity, gInfinity, gInfinity);
  return true;
}
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(MathConstants, kRuntimeInitializeMathConstants, ComputeMathConstants, nullptr);
}
