/*
 * Carries data between the steps of a frame's update. UpdateParticleSystemList lends each prepared
 * system a slice of one shared block as its trigger buffer, AdvanceTime ages the records in it,
 * and SpawnSubEmitterParticles is called while its count is above zero. ClearSubEmitterFrameData
 * must then let go of the slice before that block is destroyed.
 */
#pragma once
// The records a particle system keeps beside its particles: the stored main settings,
// the runtime state with its emission counter, and the sub-emitter trigger records.

#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/EmissionModule.h"

struct ParticleSystemMainSettings
{
  float lengthInSec = 5.0f;
  float startDelay = 0.0f;
  float speed = 1.0f;
  uint32_t randomSeed = 0;
  bool looping = true;
  bool prewarm = false;
  bool playOnAwake = true;
  bool moveWithTransform = true;

  // The tests are negated so that NaN, which fails every ordered comparison, is also replaced by
  // the minimum.
  void Clamp()
  {
    if (!(lengthInSec >= 0.1f))
      lengthInSec = 0.1f;
    if (!(startDelay >= 0.0f))
      startDelay = 0.0f;
    if (!(speed >= 0.0f))
      speed = 0.0f;
  }
};

enum SubEmitterKind
{
  kSubEmitterBirth = 0,
  kSubEmitterDeath = 1,
  kSubEmitterCollision = 2,
  kSubEmitterKindCount = 3
};

struct SubEmitterEvent
{
  float interval;
  float fraction;
  Vector3f position;
  Vector3f velocity;
  int32_t kind;
  int32_t count;
  int32_t rateCount;
  float step;
  float startTime;
  float age;
};

struct SubEmitterEventBuffer
{
  // Borrowed memory: the buffer neither allocates nor frees it.
  SubEmitterEvent* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  bool HasRoom() const { return count < capacity; }
};

struct ParticleSystemRuntimeState
{
  float accumulatedTime = 0.0f;
  float delayRemaining = 0.0f;
  bool playing = false;
  bool stopped = true;
  bool emissionHalted = false;
  bool isSubEmitter = false;
  bool distanceEmission = false;
  int32_t emitRequests = 0;
  Matrix4x4f localToWorld = Matrix4x4f::Identity();
  Vector3f emitterVelocity = Vector3f(0, 0, 0);
  // An inverted, empty box: the first finite point merged in by minimum and maximum replaces both
  // corners.
  Vector3f boundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
  Vector3f boundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
  float time = 0.0f;
  Vector3f lastPosition = Vector3f(0, 0, 0);
  int32_t subStepsMinusOne = 0;
  float maxSize = 1.0f;
  int32_t tilesX = 1, tilesY = 1;
  int32_t sortMode = 0;
  SubEmitterEventBuffer subEmitterEvents;
  EmissionModule subEmitterEmission[kSubEmitterKindCount];
  float birthSubEmitterStartDelay = 0.0f;
  float birthSubEmitterDuration = 0.0f;
  float birthSubEmitterStartLifetime = 0.0f;
  bool hasSubEmitter[kSubEmitterKindCount] = {false, false, false};
  EmissionCounter emissionCounter;

  // Advances the time of the cycle and the age of this frame's trigger records.
  void AdvanceTime(float h, float lengthInSec, bool looping)
  {
    time += h;
    for (int i = 0; i < subEmitterEvents.count; ++i)
      subEmitterEvents.data[i].age += h;
    if (looping)
    {
      // Takes off at most one cycle per call: with a length of 5, time 4.9 and h 0.2 give 5.1,
      // then 0.1. A time equal to the length is kept.
      if (time > lengthInSec)
        time -= lengthInSec;
    }
    else if (time > lengthInSec)
      time = lengthInSec;
  }
  void ClearSubEmitterFrameData()
  {
    for (bool& b : hasSubEmitter)
      b = false;
    birthSubEmitterStartDelay = birthSubEmitterDuration = birthSubEmitterStartLifetime = 0.0f;
    // With capacity back at 0, HasRoom is false until a new slice is set.
    subEmitterEvents = SubEmitterEventBuffer();
  }
};
