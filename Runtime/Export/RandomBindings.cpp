// The scripts' random numbers (ZentuEngine.Random), drawn from the one generator of
// Runtime/Scripting so every script shares one sequence.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random/RandomSampling.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Scripting/ScriptingRandom.h"

namespace
{
  // Serves scripts' random values from one shared generator, either as plain floats or through the
  // sampling helpers. Each draw moves the sequence on for every caller, and setting the seed
  // restarts it for all of them. The number and order of draws in a function are part of its
  // behaviour: changing them alters what follows a given seed.
  int RandomGetSeed() { return int(GetScriptingRandom().x); }
  void RandomSetSeed(int seed) { GetScriptingRandom().SetSeed(uint32_t(seed)); }
  float RandomGetValue() { return GetScriptingRandom().GetFloat(); }

  // Weighted so that Range(0, 1) is 1 - u, which keeps sequences seeded alike.
  float RandomRangeFloat(float min, float max)
  {
    // With min 2, max 10 and u 0.25 the result is 0.75 * 10 + 0.25 * 2 = 8. Reversed bounds still
    // blend between the same two ends.
    float u = GetScriptingRandom().GetFloat();
    return (1.0f - u) * max + u * min;
  }

  int RandomRangeInt(int min, int max) { return RandomRange(GetScriptingRandom(), min, max); }
  void RandomInsideUnitSphere(Vector3f* value) { *value = RandomPointInsideUnitSphere(GetScriptingRandom()); }
  void RandomOnUnitSphere(Vector3f* value) { *value = RandomUnitVector(GetScriptingRandom()); }
  void RandomUnitCircle(Vector2f* out) { *out = RandomPointInsideUnitCircle(GetScriptingRandom()); }

  void RandomRotation(Quaternionf* value)
  {
    // Held by reference so the draws advance the shared generator; a copy would leave it where it
    // was and later calls would repeat these numbers.
    Rand& r = GetScriptingRandom();
    // Maps a draw from 0..1 onto 1..-1, so 0.25 gives 0.5. Separate statements fix the order of
    // the four draws, which constructor arguments would not guarantee.
    float x = 1.0f - 2.0f * r.GetFloat();
    float y = 1.0f - 2.0f * r.GetFloat();
    float z = 1.0f - 2.0f * r.GetFloat();
    float w = 1.0f - 2.0f * r.GetFloat();
    Quaternionf q;
    NormalizeQuaternionOrIdentity(q, Quaternionf(x, y, z, w));
    // q and -q describe the same rotation, so the one with non-negative w is returned: (0.5, 0.5,
    // 0.5, -0.5) becomes (-0.5, -0.5, -0.5, 0.5).
    if (q.w < 0.0f)
      q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    *value = q;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Random::get_seed", &RandomGetSeed);
REGISTER_INTERNAL_CALL("ZentuEngine.Random::set_seed", &RandomSetSeed);
REGISTER_INTERNAL_CALL("ZentuEngine.Random::Range", &RandomRangeFloat);
REGISTER_INTERNAL_CALL("ZentuEngine.Random::RandomRangeInt", &RandomRangeInt);
REGISTER_INTERNAL_CALL("ZentuEngine.Random::get_value", &RandomGetValue);
REGISTER_INTERNAL_CALL("ZentuEngine.Random::INTERNAL_get_insideUnitSphere", &RandomInsideUnitSphere);
REGISTER_INTERNAL_CALL("ZentuEngine.Random::GetRandomUnitCircle", &RandomUnitCircle);
REGISTER_INTERNAL_CALL("ZentuEngine.Random::INTERNAL_get_onUnitSphere", &RandomOnUnitSphere);
REGISTER_INTERNAL_CALL("ZentuEngine.Random::INTERNAL_get_rotation", &RandomRotation);
