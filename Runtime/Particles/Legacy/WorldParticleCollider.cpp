/*
 * Tests the emitter's particles against the physics world after their step and rewrites those that
 * hit something. The work is done in world space: particles of a local emitter are carried there
 * by the Transform's matrices and the results carried back. A hit first stores the new position
 * and velocity, then sends the optional messages, and only then takes energy and decides on the
 * kill. Since handlers can change the particle array or destroy objects, the loop looks everything
 * up again after them.
 */
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

IMPLEMENT_ENGINE_CLASS(WorldParticleCollider, nullptr, nullptr)

WorldParticleCollider::WorldParticleCollider(MemoryLabel label, CreationKind kind)
  : Component(label, kind), m_MinKillVelocity(0.0f), m_BounceFactor(0.5f), m_CollisionEnergyLoss(0.0f), m_SendCollisionMessage(false)
{
  m_CollidesWith.m_Bits = ~0u;
}

void WorldParticleCollider::Reset()
{
  Super::Reset();
  m_MinKillVelocity = 0.0f;
  m_BounceFactor = 0.5f;
  m_CollisionEnergyLoss = 0.0f;
  m_CollidesWith.m_Bits = ~0u;
  m_SendCollisionMessage = false;
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    // The bool before this takes one byte, so the stream is padded to put the following float on a
    // 4-byte boundary.
    transfer.AlignTo4();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)

void WorldParticleCollider::UpdateParticleCollisions(ParticleEmitter& emitter, float deltaTime)
{
  PhysicsManager* physics = GetPhysicsManagerPtr();
  GameObject* go = GetGameObjectPtr();
  if (physics == nullptr || go == nullptr)
    return;
  // The messages run scripts, which may emit (moving the particle array), clear, or
  // destroy either component: hold IDs and indices across them, never references.
  const int selfID = GetInstanceID();
  const int emitterID = emitter.GetInstanceID();
  auto bothAlive = [&] { return IsStillAlive(selfID, this) && IsStillAlive(emitterID, &emitter); };
  const bool worldSpace = emitter.GetInfo().useWorldSpace;
  Matrix4x4f toWorld, toLocal;
  toWorld.ResetToIdentity();
  toLocal.ResetToIdentity();
  if (!worldSpace)
    if (Transform* t = go->QueryComponent<Transform>())
    {
      // Scale is left out, so speeds and particle sizes mean the same in both spaces.
      t->GetLocalToWorldMatrixNoScale(toWorld);
      t->GetWorldToLocalMatrixNoScale(toLocal);
    }
  // The size is read again on each pass because kills and message handlers can change it.
  for (size_t i = 0; i < emitter.GetParticles().size();)
  {
    Particle& p = emitter.GetParticles()[i];
    const Vector3f q = worldSpace ? p.position : toWorld.MultiplyPoint3(p.position);
    const Vector3f v = worldSpace ? p.velocity : toWorld.MultiplyVector3(p.velocity);
    const Vector3f d = v * deltaTime;
    const float length = Magnitude(d);
    RaycastHit hit;
    // q is the position after the step, so q - d is where the step began. The ray covers the step
    // plus half a size: speed 10, deltaTime 0.02 and size 0.2 give 0.2 + 0.1 = 0.3. Testing the
    // length first also keeps d / length from dividing by zero.
    if (length < 1e-5f || !physics->Raycast(Ray(q - d, d / length), length + p.size * 0.5f, hit, int(m_CollidesWith.m_Bits)))
    {
      ++i;
      continue;
    }
    const Vector3f b = v * m_BounceFactor;
    // Mirrors the scaled velocity about the surface: b = (1, -2, 0) on normal (0, 1, 0) has dot -2
    // and becomes (1, 2, 0).
    const Vector3f bounced = b - hit.normal * (2.0f * Dot(hit.normal, b));
    const Vector3f position = hit.point + hit.normal * (p.size * 0.51f);
    p.position = worldSpace ? position : toLocal.MultiplyPoint3(position);
    p.velocity = worldSpace ? bounced : toLocal.MultiplyVector3(bounced);
    if (m_SendCollisionMessage && hit.collider != nullptr)
    {
      // Taken before the first message, whose handler may destroy the collider that was hit.
      const int otherID = hit.collider->GetInstanceID();
      MessageArgument toSelf = MessageArgument::FromPointer(ClassID::GameObject, hit.collider->GetGameObjectPtr());
      SendEngineMessage(kParticleCollisionEvent, toSelf);
      if (!bothAlive())
        return;
      Collider* other = dynamic_pptr_cast<Collider>(FindObjectByInstanceID(otherID));
      go = GetGameObjectPtr();
      if (other != nullptr && go != nullptr)
      {
        MessageArgument toOther = MessageArgument::FromPointer(ClassID::GameObject, go);
        other->SendEngineMessage(kParticleCollisionEvent, toOther);
        if (!bothAlive())
          return;
      }
      // A handler that cleared or replaced the particles leaves fewer than before.
      if (i >= emitter.GetParticles().size())
        break;
    }
    // Fetched anew, since p may dangle once a handler has made the array grow.
    Particle& after = emitter.GetParticles()[i];
    after.energy -= m_CollisionEnergyLoss;
    // Compares squares to avoid a root. An incoming speed of 4 with bounce 0.5 leaves 2, so a
    // minimum of 3 kills it (4 < 9).
    if (after.energy <= 0.0f || SqrMagnitude(bounced) < m_MinKillVelocity * m_MinKillVelocity)
    {
      // i stays put, so whatever now occupies this slot is tested next.
      KillEmitterParticle(emitter.GetParticles(), i);
      continue;
    }
    emitter.GetInfo().aabb.ExtendToPoint(after.position);
    ++i;
  }
}
