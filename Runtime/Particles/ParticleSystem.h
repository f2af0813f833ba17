#pragma once
// The module-based particle effect component (class 198). It decides when particles
// are born, stepped, aged and killed; its fifteen modules decide what happens to them.
// Every operation runs on the main thread except Update, which the frame's pass runs
// as one job per system (ParticleSystemUpdate.h).

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Particles/AppearanceModules.h"
#include "Runtime/Particles/ClampVelocityModule.h"
#include "Runtime/Particles/CollisionModule.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/ForceModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/SubModule.h"
#include "Runtime/Particles/VelocityModule.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class ParticleSystemRenderer;

class ParticleSystem : public Component
{
  DECLARE_ENGINE_CLASS(ParticleSystem, Component, 198)
  DECLARE_OBJECT_SERIALIZE()
public:
  ParticleSystem(MemoryLabel label, CreationKind kind);
  ~ParticleSystem() override;

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void ResetFromContext() override { AddDefaultRenderer(); }
  void Deactivate(DeactivationKind kind) override;
  void AddDefaultRenderer();

  // Play controls.
  void Play(bool allowPrewarm = true);
  void Stop();
  void Pause();
  void Clear();
  void Simulate(float t);
  bool IsAlive() const;
  void Emit(int count);
  int GetParticleCount() const { return m_Particles.GetParticleCount(); }
  void GetParticles(ParticleSystemParticle* out, size_t n);
  void SetParticles(const ParticleSystemParticle* in, size_t n);

  // Script-facing properties.
  float GetStartDelay() const { return m_Settings.startDelay; }
  void SetStartDelay(float v) { m_Settings.startDelay = v; }
  bool IsPlaying() const { return m_State.playing; }
  bool GetLoop() const { return m_Settings.looping; }
  void SetLoop(bool v) { m_Settings.looping = v; }
  bool GetPlayOnAwake() const { return m_Settings.playOnAwake; }
  void SetPlayOnAwake(bool v) { m_Settings.playOnAwake = v; }
  float GetTime() const { return m_State.time; }
  void SetTime(float v) { m_State.time = v; }
  float GetLengthInSec() const { return m_Settings.lengthInSec; }
  float GetPlaybackSpeed() const { return m_Settings.speed; }
  void SetPlaybackSpeed(float v) { m_Settings.speed = v; }
  bool GetEnableEmission() const { return m_Emission.m_Enabled; }
  void SetEnableEmission(bool v) { m_Emission.m_Enabled = v; }
  float GetEmissionRate() const { return m_Emission.rate.scalar; }
  void SetEmissionRate(float v) { m_Emission.rate.SetScalar(v); }
  ColorRGBAf GetStartColor() const { return m_Initial.startColor.maxColor.ToColorRGBAf(); }
  void SetStartColor(const ColorRGBAf& c) { ColorRGBA32::FromColorRGBAf(m_Initial.startColor.maxColor, c); }

  // The renderer's queries.
  int GetTilesX() const { return m_State.tilesX; }
  int GetTilesY() const { return m_State.tilesY; }
  const Matrix4x4f& GetLocalToWorld() const { return m_State.localToWorld; }
  bool SimulatesInWorldSpace() const { return !m_Settings.moveWithTransform; }
  void EnsureRotationAxes()
  {
    if (!m_Particles.hasAxisOfRotation)
      m_Particles.AddRotationAxes();
  }
  void ApplyRenderModules(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const;
  ParticleSystemParticles& GetParticlesStorage() { return m_Particles; }
  const ParticleSystemParticles& GetParticlesStorage() const { return m_Particles; }

  // The frame's pass (ParticleSystemUpdate.cpp).
  bool BeginUpdate(float dt);
  void EndUpdate();
  // The job: one frame of this system for dt (scaled by the playback speed here).
  void Update(float dt, bool fixedStep);
  int EstimateSubEmitterEvents(float dt, bool fixedStep);
  void SpawnSubEmitterParticles(bool fixedStep);
  float GetMaxSubEmitterLifetime(float base) const;
  bool PrepareSimulation(float t, float& simulateTime);

  ParticleSystemMainSettings& GetSettings() { return m_Settings; }
  const ParticleSystemMainSettings& GetSettings() const { return m_Settings; }
  ParticleSystemRuntimeState& GetState() { return m_State; }
  const ParticleSystemRuntimeState& GetState() const { return m_State; }
  IntrusiveListNode& GetActiveNode() { return m_ActiveNode; }

  float jobDeltaTime = 1.0f;
  bool jobFixedStep = false;
  float jobFixedStepLength = 0.02f;   // the time manager's fixed step, read on the main thread

  // The modules, in their stored order.
  InitialModule m_Initial;
  ShapeModule m_Shape;
  EmissionModule m_Emission;
  SizeModule m_Size;
  RotationModule m_Rotation;
  ColorModule m_Color;
  UVModule m_UV;
  VelocityModule m_Velocity;
  ForceModule m_Force;
  ClampVelocityModule m_ClampVelocity;
  SizeBySpeedModule m_SizeBySpeed;
  RotationBySpeedModule m_RotationBySpeed;
  ColorBySpeedModule m_ColorBySpeed;
  CollisionModule m_Collision;
  SubModule m_Sub;

  // The sub-steps of a frame, the emission and the birth of particles.
  void RunSubSteps(float h);
  void UpdateParticles(size_t first, float h);
  void SpawnParticles(size_t first, float h, float t, int rateCount, const EmissionCounter& counter, const Vector3f& emitterVelocity,
                      const Matrix4x4f& birth);
  void EmitInterval(float t0, float t1, float step, bool countRate);
  void UpdateSizeAndTiles();
  void ComputeBounds();

  // The particle count after first + requests are made: at most maxNumParticles, the
  // system cap and what one step may spawn; a cut past the stored limit is said once.
  size_t CappedParticleCount(size_t first, int64_t requests);
  static constexpr size_t kMaxParticlesPerSystem = 100000;
  static constexpr size_t kMaxSpawnPerStep = 20000;

private:
  void Restart(bool allowPrewarm);
  void JoinActiveList();
  // Returns the end of the particles it has integrated as well (first when none).
  size_t UpdateModules(size_t first, size_t end, float h, bool integrate = false);
  void IntegrateParticles(size_t first, float h);
  void UpdateCollisionAndSubEmitters(size_t first, size_t end, size_t& count, float h);
  void OnMeshDeleted() { m_Shape.ForgetMesh(); }
  void OnMeshModified() { m_Shape.BuildTriangleTable(); }
  static void OnMeshDeletedHandler(Object* receiver, int, MessageArgument&);
  static void OnMeshModifiedHandler(Object* receiver, int, MessageArgument&);

  ParticleSystemParticles m_Particles;
  ParticleSystemMainSettings m_Settings;
  ParticleSystemRuntimeState m_State;
  IntrusiveListNode m_ActiveNode;
  bool m_CapHit = false;
  bool m_CapReported = false;
};

// The start speed of a new particle: states 0 and 3 from the scalar and the first keys.
float EvaluateStartSpeed(const MinMaxCurve& curve, float tn, float r);
