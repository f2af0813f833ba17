/*
 * Steps the particles that an emitter hands over each frame and decides when the GameObject goes
 * away. Update takes the emitter's array and shared info record, arms the self-destruct state once
 * particles exist, lets AnimateParticles age, recolour and move them, then leaves a fresh box and
 * size limit in the record for the renderer. An empty array skips the simulation and leads to the
 * destruction test alone. The colour keys are stored as bytes and blended on packed words.
 */
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include <cmath>
#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Particles/AutodestructTransfer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

IMPLEMENT_ENGINE_CLASS(ParticleAnimator, nullptr, nullptr)

ParticleAnimator::ParticleAnimator(MemoryLabel label, CreationKind kind)
  : Component(label, kind), m_WorldRotationAxis(0, 0, 0), m_LocalRotationAxis(0, 0, 0), m_RndForce(0, 0, 0), m_Force(0, 0, 0), m_Damping(1.0f),
    m_SizeGrow(0.0f), m_DoesAnimateColor(true), m_StopSimulation(false), m_Autodestruct(0)
{
  const uint8_t alphas[5] = {10, 180, 255, 180, 10};
  for (int i = 0; i < 5; ++i)
    m_ColorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // A visitor that looks for object references finds none in these fields, so it stops after the
  // base class.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.AlignTo4();
    static const char* const kNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]", "colorAnimation[3]", "colorAnimation[4]"};
    for (int i = 0; i < 5; ++i)
      transfer.Transfer(m_ColorAnimation[i], kNames[i], TransferMetaFlags(0x800));
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", TransferMetaFlags(0x800));
    transfer.Transfer(m_RndForce, "rndForce", TransferMetaFlags(0x800));
    transfer.Transfer(m_Force, "force", TransferMetaFlags(0x800));
    transfer.Transfer(m_Damping, "damping", TransferMetaFlags(0x800));
    transfer.Transfer(m_StopSimulation, "stopSimulation", TransferMetaFlags(1));
    TransferAutodestruct(transfer, m_Autodestruct, "autodestruct");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

void ParticleAnimator::GetColorAnimation(ColorRGBAf out[5]) const
{
  for (int i = 0; i < 5; ++i)
  {
    const ColorRGBA32& c = m_ColorAnimation[i];
    out[i] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
  }
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf in[5])
{
  for (int i = 0; i < 5; ++i)
    ColorRGBA32::FromColorRGBAf(m_ColorAnimation[i], in[i]);
}

// State 0 is off, 1 waits for particles and 2 means particles have been seen. In state 2 an empty
// array is enough to destroy. In state 1 the emitter must have emitted once and since been
// switched off, so an object that has yet to emit survives.
bool ParticleAnimator::WillAutoDestruct(const PrivateParticleInfo& info) const
{
  return m_Autodestruct != 0 && IsApplicationPlaying() && (m_Autodestruct == 2 || (info.hadEverEmitted && !info.isEmitting));
}

void ParticleAnimator::Update(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
  if (particles.empty())
  {
    if (WillAutoDestruct(info))
      ScheduleObjectDestroy(GetGameObjectPtr(), -100.0f);
    return;
  }
  // Arming comes before the stop test, so a halted simulation still counts as having had
  // particles.
  if (m_Autodestruct == 1)
    m_Autodestruct = 2;
  if (m_StopSimulation)
    return;
  // The box is rebuilt from this step's survivors; without the reset it could only grow.
  info.aabb.Init();
  AnimateParticles(particles, info, deltaTime);
  // Shrinking particles are largest at birth. Growing ones peak at the end of the longest life:
  // growth 1 over 3 seconds gives 2^3 = 8 times the emitted size.
  if (m_SizeGrow < 0.0f)
    info.maxParticleSize = info.maxEmitterParticleSize;
  else
    info.maxParticleSize = std::pow(m_SizeGrow + 1.0f, info.maxEnergy) * info.maxEmitterParticleSize;
}

namespace
{
uint32_t Word(ColorRGBA32 c)
{
  uint32_t w;
  std::memcpy(&w, &c, 4);
  return w;
}
}

ColorRGBA32 BlendParticleColor(ColorRGBA32 fromColor, ColorRGBA32 toColor, uint32_t f)
{
  const uint32_t from = Word(fromColor), to = Word(toColor);
  // Two channels share a word, 16 bits apart. Negative differences wrap and the mask drops the
  // excess: 200 to 100 with f = 128 gives 200 - 50 = 150. With f = 255 the result stops just short
  // of the target, so 0 to 255 gives 254.
  const uint32_t low = (((((to & 0x00FF00FFu) - (from & 0x00FF00FFu)) * f) >> 8) + (from & 0x00FF00FFu)) & 0x00FF00FFu;
  // These channels are moved down before the product, which lifts them back by 8 bits, so no shift
  // follows.
  const uint32_t high = (((((to >> 8) & 0x00FF00FFu) - ((from & 0xFF00FF00u) >> 8)) * f) + (from & 0xFF00FF00u)) & 0xFF00FF00u;
  const uint32_t w = low | high;
  ColorRGBA32 out;
  std::memcpy(&out, &w, 4);
  return out;
}

void ParticleAnimator::AnimateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  Vector3f axis;
  // The axis must be in the space the particles live in, so just the other space's part is
  // converted.
  if (info.useWorldSpace)
    axis = (m_WorldRotationAxis + (t != nullptr ? t->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis)) * deltaTime;
  else
    axis = (m_LocalRotationAxis + (t != nullptr ? t->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis)) * deltaTime;
  // Raising to the power of the time step makes the result independent of frame rate: damping 0.25
  // over two half seconds gives 0.5 * 0.5, the same as one full second.
  const float dampingFactor = std::pow(m_Damping, deltaTime);
  const float growFactor = std::pow(1.0f + m_SizeGrow, deltaTime);
  const Vector3f forceStep = m_Force * deltaTime;
  const Vector3f rndStep = m_RndForce * deltaTime;
  // Reversed because energy counts down: a dying particle has a time near 0 and must get the last
  // key.
  const ColorRGBA32 keys[5] = {m_ColorAnimation[4], m_ColorAnimation[3], m_ColorAnimation[2], m_ColorAnimation[1], m_ColorAnimation[0]};
  LevelRandomScope scope(2);
  Rand& r = scope.Get();
  for (size_t i = 0; i < particles.size();)
  {
    Particle& p = particles[i];
    p.energy -= deltaTime;
    if (p.energy <= 0.0f)
    {
      KillEmitterParticle(particles, i);
      // The index stays put, since the loop relies on the removal to bring an unvisited particle
      // into this slot.
      continue;
    }
    if (m_DoesAnimateColor)
    {
      // With 1.5 of 3 seconds left, time is 2 and the middle key shows unblended. A new particle
      // may hold slightly more than its start energy, so the cap keeps k + 1 within the five keys;
      // the negated test catches NaN too.
      float time = p.energy * 4.0f / p.startEnergy;
      if (!(time <= 3.99999f))
        time = 3.99999f;
      const int k = int(time);
      const uint32_t f = uint32_t(int((time - float(k)) * 255.0f + 0.5f));
      p.color = BlendParticleColor(keys[k], keys[k + 1], f);
    }
    p.velocity *= dampingFactor;
    p.velocity += forceStep;
    p.velocity += RandomPointInsideCube(r, rndStep);
    // Adding the cross product turns the velocity about the axis, a close match to a rotation
    // while the angle per step is small.
    p.velocity += Cross(axis, p.velocity);
    // Uses the velocity just updated, so this frame's forces already move the particle.
    p.position += p.velocity * deltaTime;
    p.size *= growFactor;
    info.aabb.ExtendToPoint(p.position);
    p.rotation += deltaTime * p.angularVelocity;
    ++i;
  }
}
