#pragma once
// The legacy particle emitter (class 88, abstract): owns the particles of its GameObject,
// creates them at a rate or in bursts and, once a frame, drives the animator, the world
// collider and the renderer beside it in that order. The two concrete emitters decide
// where particles start (EllipsoidParticleEmitter, MeshParticleEmitter). Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class Rand;

class ParticleEmitter : public Component
{
  DECLARE_ENGINE_CLASS(ParticleEmitter, Component, 88)
  DECLARE_OBJECT_SERIALIZE()
public:
  ParticleEmitter(MemoryLabel label, CreationKind kind);
  ~ParticleEmitter() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void Deactivate(DeactivationKind kind) override;

  void UpdateEmitter(float deltaTime);
  // Appends count particles (16250 in all at most); 0 does nothing.
  void Emit(unsigned count, float invDeltaTime);
  // The script's Emit(count): at the current position, none of the emitter's motion.
  // A negative count is ignored.
  void EmitFromScript(int count);
  void EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy, ColorRGBA32 color, float rotationDegrees,
                    float angularVelocityDegrees);
  void ClearParticles();
  void ResetEmitterPos();
  void ReadParticles(ScriptParticle* out, int first, int count) const;
  void SetParticles(const ScriptParticle* in, int count);
  int GetParticleCount() const { return int(m_Particles.size()); }
  ParticleArray& GetParticles() { return m_Particles; }
  const ParticleArray& GetParticles() const { return m_Particles; }
  PrivateParticleInfo& GetInfo() { return m_PrivateInfo; }
  const PrivateParticleInfo& GetInfo() const { return m_PrivateInfo; }

  bool GetEmit() const { return m_Emit; }
  void SetEmit(bool emit);
  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }
  bool IsListed() const { return m_EmittersNode.IsInList(); }

  // The tunables, read and written as they are.
  float minSize, maxSize, minEnergy, maxEnergy, minEmission, maxEmission;
  float emitterVelocityScale;
  Vector3f worldVelocity, localVelocity, tangentVelocity, rndVelocity;
  bool useWorldSpace;
  bool rndRotation;
  float rndAngularVelocity;
  float angularVelocity;
  bool m_OneShot;

protected:
  // Initialises every particle from firstIndex to the end of the array; the concrete
  // emitters decide where (the base leaves the zero records).
  virtual void InitNewParticles(ParticleArray&, const Vector3f&, const Matrix3x3f&, int) {}
  void InitParticleEnergy(Rand& r, Particle& p, float deltaTime) const;
  // Position along the frame's path, angles and size: what both shapes share.
  void InitParticleMotion(Rand& r, Particle& p, const Vector3f& baseVelocity, float deltaTime) const;
  void InitParticleSpin(Rand& r, Particle& p) const;

  Vector3f m_EmitterPos;
  Vector3f m_PreviousEmitterPos;

private:
  void UpdateEmission(float deltaTime);
  void ComputeStartVelocity(Vector3f& baseVelocity, Matrix3x3f& rotation, float invDeltaTime);
  void UpdateListMembership(bool active);

  ParticleArray m_Particles;
  PrivateParticleInfo m_PrivateInfo;
  float m_EmissionFrac;
  bool m_Enabled;
  bool m_Emit;
  bool m_FirstFrame;
  IntrusiveListNode m_EmittersNode;
};

// Every listed emitter, in list order, with the frame's delta time: the frame step
// kStepUpdateParticleEmitters, installed at the class's start-up.
void UpdateAllParticleEmitters();
int GetListedParticleEmitterCount();

// The five level generators (1..5) as a Rand for the span of a scope: drawn from, then
// stored back, so a level load's reset reaches them.
class LevelRandomScope
{
public:
  explicit LevelRandomScope(int k);
  ~LevelRandomScope();
  LevelRandomScope(const LevelRandomScope&) = delete;
  LevelRandomScope& operator=(const LevelRandomScope&) = delete;
  Rand& Get();

private:
  int m_K;
  alignas(8) unsigned char m_Storage[16];
};
