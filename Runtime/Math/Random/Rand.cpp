/*
 * Scales the low 23 bits of one draw by their maximum, 8388607.
 */
#include "Runtime/Math/Random/Rand.h"

float Rand::GetFloat()
{
  return static_cast<float>(Get() & 0x007FFFFFu) * (1.0f / 8388607.0f);
}
