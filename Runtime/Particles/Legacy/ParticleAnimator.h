#pragma once
// Ages and moves the legacy emitter's particles (class 12): energy counted down and the
// dead removed, five colour keys over the life, damping, force, random force, a turn
// about an axis, growth; it can destroy its GameObject once the particles are gone.
// The emitter's frame step calls it.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"
#include "Runtime/Serialize/SerializeMacros.h"

class ParticleAnimator : public Component
{
  DECLARE_ENGINE_CLASS(ParticleAnimator, Component, 12)
  DECLARE_OBJECT_SERIALIZE()
public:
  ParticleAnimator(MemoryLabel label, CreationKind kind);

  void Update(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
  bool WillAutoDestruct(const PrivateParticleInfo& info) const;

  void GetColorAnimation(ColorRGBAf out[5]) const;
  void SetColorAnimation(const ColorRGBAf in[5]);
  bool GetAutodestruct() const { return m_Autodestruct != 0; }
  void SetAutodestruct(bool v) { m_Autodestruct = v ? 1 : 0; }
  int GetAutodestructState() const { return m_Autodestruct; }

  Vector3f m_WorldRotationAxis;
  Vector3f m_LocalRotationAxis;
  Vector3f m_RndForce;
  Vector3f m_Force;
  float m_Damping;
  float m_SizeGrow;
  ColorRGBA32 m_ColorAnimation[5];
  bool m_DoesAnimateColor;
  bool m_StopSimulation;

private:
  void AnimateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);

  int m_Autodestruct;
};

// Blends from towards to by f / 256 per channel on the packed words.
ColorRGBA32 BlendParticleColor(ColorRGBA32 from, ColorRGBA32 to, uint32_t f);
