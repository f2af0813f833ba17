/*
 * Creates legacy particles, keeps them in one array per emitter and runs the frame step for the
 * emitters on a shared list. The player loop calls UpdateAllParticleEmitters, which calls
 * UpdateEmitter; that emits first, then passes the array and its info record to the animator, the
 * collider and the renderer. Both timed and scripted bursts go through Emit, which appends zeroed
 * records and has the concrete emitter fill them in. Two stored positions, current and previous,
 * describe the emitter's path over the frame. The list must be constructed by the runtime
 * initialiser before an emitter joins it.
 */
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/IntrusiveList.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

namespace
{
constexpr LogSite kReadOutOfBoundsSite = {"Runtime/Filters/Particles/ParticleEmitter", 363};
constexpr LogSite kTooManyParticlesSite = {"Runtime/Filters/Particles/ParticleEmitter", 387};

// The listed emitters, constructed by their start-up initialiser and destroyed by its
// release: emitters are made outside the engine's start-up too (tests, tools).
alignas(IntrusiveList) unsigned char s_EmitterStorage[sizeof(IntrusiveList)];

// Valid only between ConstructEmitterList and DestroyEmitterList, as the storage is raw bytes
// outside that span.
IntrusiveList& Emitters()
{
  return *std::launder(reinterpret_cast<IntrusiveList*>(s_EmitterStorage));
}

bool ConstructEmitterList()
{
  new (s_EmitterStorage) IntrusiveList();
  return true;
}

void DestroyEmitterList() { Emitters().~IntrusiveList(); }
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(ParticleEmitterList, kRuntimeInitializeParticleLists, ConstructEmitterList, DestroyEmitterList);

void UpdateAllParticleEmittersStep() { UpdateAllParticleEmitters(); }

// Callers pass the maximum as a, so a draw of 0 gives the maximum and a draw of 1 the minimum.
float Mix(float a, float b, float u) { return (1.0f - u) * a + u * b; }
}

IMPLEMENT_ABSTRACT_ENGINE_CLASS(ParticleEmitter, &ParticleEmitter::InitializeClass, &ParticleEmitter::CleanupClass)

LevelRandomScope::LevelRandomScope(int k) : m_K(k)
{
  // The storage is 16 raw bytes and the destructor never destroys the Rand, so both conditions
  // must hold.
  static_assert(sizeof(Rand) == 16 && std::is_trivially_destructible_v<Rand>, "four words");
  Rand* r = new (m_Storage) Rand(0);
  const LevelRandomState& s = GetLevelRandomState(k);
  r->x = s.words[0];
  r->y = s.words[1];
  r->z = s.words[2];
  r->w = s.words[3];
}

// Writes the advanced state back. Two nested scopes with the same k would start from the same
// words, and the outer one would overwrite the inner one's progress, so close one before opening
// the next.
LevelRandomScope::~LevelRandomScope()
{
  const Rand& r = Get();
  LevelRandomState& s = AccessLevelRandomState(m_K);
  s.words[0] = r.x;
  s.words[1] = r.y;
  s.words[2] = r.z;
  s.words[3] = r.w;
}

Rand& LevelRandomScope::Get() { return *std::launder(reinterpret_cast<Rand*>(m_Storage)); }

ParticleEmitter::ParticleEmitter(MemoryLabel label, CreationKind kind)
  : Component(label, kind), minSize(0.1f), maxSize(0.1f), minEnergy(3.0f), maxEnergy(3.0f), minEmission(50.0f), maxEmission(50.0f),
    emitterVelocityScale(0.05f), worldVelocity(0, 0, 0), localVelocity(0, 0, 0), tangentVelocity(0, 0, 0), rndVelocity(0, 0, 0),
    useWorldSpace(true), rndRotation(false), rndAngularVelocity(0.0f), angularVelocity(0.0f), m_OneShot(false), m_EmitterPos(0, 0, 0),
    m_PreviousEmitterPos(0, 0, 0), m_Particles(kMemParticles), m_EmissionFrac(0.0f), m_Enabled(true), m_Emit(true), m_FirstFrame(true)
{
  // Lets the frame step get from a list node back to its emitter.
  m_EmittersNode.SetData(this);
}

ParticleEmitter::~ParticleEmitter() { m_EmittersNode.RemoveFromList(); }

void ParticleEmitter::InitializeClass() { SetPlayerLoopStep(kStepUpdateParticleEmitters, &UpdateAllParticleEmittersStep); }

void ParticleEmitter::CleanupClass()
{
  // Clears the step only while it is still this one, so a replacement installed later stays.
  if (GetPlayerLoopHooks().steps[kStepUpdateParticleEmitters] == &UpdateAllParticleEmittersStep)
    SetPlayerLoopStep(kStepUpdateParticleEmitters, nullptr);
}

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  transfer.Transfer(m_Enabled, "m_Enabled", TransferMetaFlags(1));
  transfer.Transfer(m_Emit, "m_Emit", TransferMetaFlags(0x800));
  transfer.AlignTo4();
  transfer.Transfer(minSize, "minSize", TransferMetaFlags(0x800));
  transfer.Transfer(maxSize, "maxSize", TransferMetaFlags(0x800));
  transfer.Transfer(minEnergy, "minEnergy", TransferMetaFlags(0x800));
  transfer.Transfer(maxEnergy, "maxEnergy", TransferMetaFlags(0x800));
  transfer.Transfer(minEmission, "minEmission", TransferMetaFlags(0x800));
  transfer.Transfer(maxEmission, "maxEmission", TransferMetaFlags(0x800));
  transfer.Transfer(worldVelocity, "worldVelocity", TransferMetaFlags(0x800));
  transfer.Transfer(localVelocity, "localVelocity", TransferMetaFlags(0x800));
  transfer.Transfer(rndVelocity, "rndVelocity", TransferMetaFlags(0x800));
  transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Older data kept the emitter's share of motion 40 times larger.
    if (transfer.IsStoredVersion(1))
      emitterVelocityScale /= 40.0f;
  }
  transfer.Transfer(tangentVelocity, "tangentVelocity");
  transfer.Transfer(angularVelocity, "angularVelocity", TransferMetaFlags(0x800));
  transfer.Transfer(rndAngularVelocity, "rndAngularVelocity", TransferMetaFlags(0x800));
  transfer.Transfer(rndRotation, "rndRotation", TransferMetaFlags(0x800));
  transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
  transfer.Transfer(m_OneShot, "m_OneShot");
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

void ParticleEmitter::UpdateListMembership(bool active)
{
  // Repeated calls do no harm: an emitter already listed keeps its place and is not pushed twice.
  if (!active)
    m_EmittersNode.RemoveFromList();
  else if (!m_EmittersNode.IsInList())
    Emitters().PushBack(m_EmittersNode);
}

void ParticleEmitter::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  GameObject* go = GetGameObjectPtr();
  const bool active = go != nullptr && go->IsActive();
  if (active)
    ResetEmitterPos();
  // A one-shot emitter fires only into an empty array, so clearing it lets the burst play again
  // after waking.
  if (m_OneShot)
    ClearParticles();
  UpdateListMembership(active);
}

void ParticleEmitter::Deactivate(DeactivationKind kind)
{
  Super::Deactivate(kind);
  // Without this, an emitter that had been switched off could meet the animator's destruction test
  // on its next activation before emitting anything.
  m_PrivateInfo.hadEverEmitted = false;
  m_EmittersNode.RemoveFromList();
}

void ParticleEmitter::ResetEmitterPos()
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  m_EmitterPos = useWorldSpace && t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
  // Equal positions give a path of no length, so a jump neither spreads particles along it nor
  // adds to their velocity.
  m_PreviousEmitterPos = m_EmitterPos;
}

void ParticleEmitter::SetEmit(bool emit)
{
  if (m_Emit == emit)
    return;
  m_Emit = emit;
  // Membership follows the active state, not the emit flag: an emitter switched off must still be
  // stepped so its remaining particles can age.
  UpdateListMembership(IsActive());
  // Movement made while emission was off must not count as this frame's path.
  if (emit)
    ResetEmitterPos();
}

void ParticleEmitter::ClearParticles()
{
  m_Particles.clear();
  GameObject* go = GetGameObjectPtr();
  UpdateListMembership(go != nullptr && go->IsActive());
}

void ParticleEmitter::UpdateEmitter(float deltaTime)
{
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr || !go->IsActive() || !m_Enabled)
    return;
  // Starting values for the frame; an animator that simulates replaces the particle size with one
  // that allows for growth.
  m_PrivateInfo.maxEmitterParticleSize = m_PrivateInfo.maxParticleSize = maxSize;
  m_PrivateInfo.maxEnergy = std::clamp(maxEnergy, 0.0f, 1e20f);
  m_PrivateInfo.useWorldSpace = useWorldSpace;
  // Set before WillAutoDestruct is asked below, as that reads both flags.
  if (m_Emit)
    m_PrivateInfo.hadEverEmitted = true;
  m_PrivateInfo.isEmitting = m_Emit;
  ParticleAnimator* animator = go->QueryComponent<ParticleAnimator>();
  // Once a one-shot burst has died out and the animator is about to destroy the object, the empty
  // array would otherwise trigger a second burst.
  if (m_Emit && !(animator != nullptr && m_OneShot && m_Particles.empty() && animator->WillAutoDestruct(m_PrivateInfo)))
    UpdateEmission(deltaTime);
  // Runs in the same frame as the emission, so new particles get their first step at once.
  if (animator != nullptr)
    animator->Update(m_Particles, m_PrivateInfo, deltaTime);
  if (WorldParticleCollider* collider = go->QueryComponent<WorldParticleCollider>())
  {
    // Its collision messages run scripts, which may destroy this emitter or its object.
    const int selfID = GetInstanceID();
    collider->UpdateParticleCollisions(*this, deltaTime);
    // The object is fetched again because the pointer taken before the scripts ran may no longer
    // hold.
    if (!IsStillAlive(selfID, this) || (go = GetGameObjectPtr()) == nullptr)
      return;
  }
  if (ParticleRenderer* renderer = go->QueryComponent<ParticleRenderer>())
    renderer->RequestUpdate();
}

void ParticleEmitter::UpdateEmission(float deltaTime)
{
  const float limit = float(kMaxLegacyParticles);
  // The capacity to ask for: a burst is rounded to nearest, while a steady stream needs rate times
  // lifetime, rounded up. The defaults give 3 * 50 = 150, and 0.5 * 5 = 2.5 becomes 3.
  const int reserve = m_OneShot ? int(std::min(maxEmission, limit) + 0.5f) : int(std::min(maxEnergy * maxEmission, limit) + 0.99999994f);
  if (reserve > 0)
    m_Particles.reserve(size_t(reserve));
  float rate;
  {
    // The inner block ends the scope, so the generator is stored back before Emit has the concrete
    // emitter draw its own numbers.
    LevelRandomScope random(5);
    rate = Mix(maxEmission, minEmission, random.Get().GetFloat());
  }
  rate = std::min(rate, float(reserve));
  int n;
  if (m_OneShot)
    n = m_Particles.empty() ? int(rate + 0.5f) : 0;
  else
  {
    // The fraction is carried over so that low rates still emit. At 50 per second and 0.016
    // seconds x is 0.8, giving none; the next frame has 1.6, giving one and carrying 0.6.
    const float x = rate * deltaTime + m_EmissionFrac;
    n = int(x);
    m_EmissionFrac = x - float(n);
  }
  // Emission fills the capacity but does not grow it. The carry is already settled, so particles
  // cut here are dropped and not made up later.
  n = std::min(n, int(m_Particles.capacity()) - int(m_Particles.size()));
  if (useWorldSpace)
  {
    // Last frame's position becomes the start of the path along which new particles are spread.
    m_PreviousEmitterPos = m_EmitterPos;
    GameObject* go = GetGameObjectPtr();
    if (Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr)
      m_EmitterPos = t->GetPosition();
  }
  else
    m_EmitterPos = m_PreviousEmitterPos = Vector3f(0, 0, 0);
  // A step of nearly zero would make the inverse explode, so 1 is used instead.
  if (n > 0)
    Emit(unsigned(n), deltaTime > 1e-5f ? 1.0f / deltaTime : 1.0f);
}

void ParticleEmitter::EmitFromScript(int count)
{
  if (count <= 0)
    return;
  // With both positions equal and an inverse time of 0, the emitter's motion adds nothing.
  ResetEmitterPos();
  Emit(unsigned(count), 0.0f);
}

void ParticleEmitter::Emit(unsigned count, float invDeltaTime)
{
  if (count == 0)
    return;
  // The stored positions start at the origin, so the first emission must not treat the way from
  // there as motion.
  if (m_FirstFrame)
  {
    ResetEmitterPos();
    m_FirstFrame = false;
  }
  const size_t old = m_Particles.size();
  // Added in 64 bits, so a huge count can't wrap. With 16000 present, a request for 1000 ends at
  // 16250 and adds 250.
  const size_t total = size_t(std::min<unsigned long long>((unsigned long long)old + count, kMaxLegacyParticles));
  if (total <= old)
    return;
  // Grows by at least half, so that repeated small bursts don't reallocate each time.
  if (total > m_Particles.capacity())
    m_Particles.reserve(std::max(total, m_Particles.capacity() + m_Particles.capacity() / 2));
  m_Particles.resize_uninitialized(total);
  // The resize leaves the new records uninitialised; zeroing them gives a defined value to fields
  // the concrete emitter doesn't set.
  std::memset(static_cast<void*>(m_Particles.data() + old), 0, (total - old) * sizeof(Particle));
  Vector3f baseVelocity;
  Matrix3x3f rotation;
  ComputeStartVelocity(baseVelocity, rotation, invDeltaTime);
  InitNewParticles(m_Particles, baseVelocity, rotation, int(old));
}

void ParticleEmitter::ComputeStartVelocity(Vector3f& baseVelocity, Matrix3x3f& rotation, float invDeltaTime)
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (!useWorldSpace || t == nullptr)
  {
    // Particles simulated in the emitter's own space need no rotation; the world velocity is
    // brought into that space instead.
    rotation.SetIdentity();
    baseVelocity = localVelocity + (t != nullptr ? t->InverseTransformDirection(worldVelocity) : worldVelocity);
    return;
  }
  m_EmitterPos = t->GetPosition();
  t->GetRotation().ToMatrix3x3(rotation);
  // Distance times inverse time is the emitter's speed: 0.1 units in 0.02 seconds is 5 per second,
  // of which the default scale of 0.05 passes on 0.25.
  baseVelocity = rotation.MultiplyVector3(localVelocity) + worldVelocity + (m_EmitterPos - m_PreviousEmitterPos) * invDeltaTime * emitterVelocityScale;
}

void ParticleEmitter::InitParticleEnergy(Rand& r, Particle& p, float deltaTime) const
{
  const float e = std::clamp(Mix(maxEnergy, minEnergy, r.GetFloat()), 0.0f, 1e20f);
  p.startEnergy = e;
  // The animator takes a step off in the same frame. Adding deltaTime pays that back, and the
  // small extra keeps even a zero-energy particle alive through it.
  p.energy = e + deltaTime + 0.001f;
}

void ParticleEmitter::InitParticleMotion(Rand& r, Particle& p, const Vector3f& baseVelocity, float deltaTime) const
{
  // Treats the particle as born at a random moment in the frame and already moving since then; a
  // second, separate draw places it along the emitter's path.
  p.position = m_PreviousEmitterPos + baseVelocity * Mix(deltaTime, 0.0f, r.GetFloat());
  p.position += (m_EmitterPos - m_PreviousEmitterPos) * r.GetFloat();
}

void ParticleEmitter::InitParticleSpin(Rand& r, Particle& p) const
{
  constexpr float kTwoPi = 6.28318530717958647692f;
  // With rndRotation off no number is drawn, which shifts the sequence for the draws that follow.
  p.rotation = rndRotation ? (1.0f - r.GetFloat()) * kTwoPi : 0.0f;
  // The tunables are in degrees per second and the particle stores radians: 90 becomes about 1.57.
  p.angularVelocity = (Mix(rndAngularVelocity, -rndAngularVelocity, r.GetFloat()) + angularVelocity) / 360.0f * kTwoPi;
}

void ParticleEmitter::EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy, ColorRGBA32 color,
                                   float rotationDegrees, float angularVelocityDegrees)
{
  // A full array drops the particle without a message.
  if (m_Particles.size() >= size_t(kMaxLegacyParticles))
    return;
  constexpr float kDegToRad = 6.28318530717958647692f / 360.0f;
  Particle p;
  p.position = position;
  p.velocity = velocity;
  p.size = size;
  p.rotation = rotationDegrees * kDegToRad;
  p.angularVelocity = angularVelocityDegrees * kDegToRad;
  p.energy = energy;
  p.startEnergy = energy;
  p.color = color;
  m_Particles.push_back(p);
  // Widens the box now, so the particle is covered before the next animator step rebuilds it.
  m_PrivateInfo.aabb.ExtendToPoint(position);
  UpdateListMembership(IsActive());
}

void ParticleEmitter::ReadParticles(ScriptParticle* out, int first, int count) const
{
  // The sum is made in 64 bits so a large first plus count can't overflow. On failure out is left
  // untouched; a count of 0 right at the end is allowed.
  if (first < 0 || count < 0 || (long long)first + count > (long long)m_Particles.size())
  {
    ENGINE_LOG_AT(kReadOutOfBoundsSite, "Reading out of bounds particles", kLogModeError, GetInstanceID());
    return;
  }
  constexpr float kRadToDeg = 0.5f / 3.14159265358979323846f * 360.0f;
  for (int i = 0; i < count; ++i)
  {
    const Particle& p = m_Particles[size_t(first + i)];
    ScriptParticle& s = out[i];
    s.position = p.position;
    s.velocity = p.velocity;
    s.size = p.size;
    s.rotation = p.rotation * kRadToDeg;
    s.angularVelocity = p.angularVelocity * kRadToDeg;
    s.energy = p.energy;
    s.startEnergy = p.startEnergy;
    s.color = ColorRGBAf(p.color.r / 255.0f, p.color.g / 255.0f, p.color.b / 255.0f, p.color.a / 255.0f);
  }
}

void ParticleEmitter::SetParticles(const ScriptParticle* in, int count)
{
  if (count > kMaxLegacyParticles)
  {
    char text[96];
    std::snprintf(text, sizeof(text), "You are assigning more than %d particles", kMaxLegacyParticles);
    ENGINE_LOG_AT(kTooManyParticlesSite, text, kLogModeError, GetInstanceID());
    count = kMaxLegacyParticles;
  }
  count = std::max(count, 0);
  m_PrivateInfo.aabb.Init();
  m_Particles.resize_uninitialized(size_t(count));
  constexpr float kDegToRad = 6.28318530717958647692f / 360.0f;
  // Entries are packed as they are read. One without positive energy doesn't advance kept, so the
  // next overwrites its slot: energies 1, 0, 2 leave two particles, and the last resize cuts off
  // the rest.
  size_t kept = 0;
  for (int i = 0; i < count; ++i)
  {
    const ScriptParticle& s = in[i];
    Particle& p = m_Particles[kept];
    p.position = s.position;
    p.velocity = s.velocity;
    p.size = s.size;
    p.rotation = s.rotation * kDegToRad;
    p.angularVelocity = s.angularVelocity * kDegToRad;
    p.energy = s.energy;
    // Keeps the start energy at or above the energy, so the share of life left doesn't exceed 1
    // when colours and frames are chosen.
    p.startEnergy = std::max(s.startEnergy, s.energy);
    ColorRGBA32::FromColorRGBAf(p.color, s.color);
    m_PrivateInfo.aabb.ExtendToPoint(s.position);
    if (s.energy > 0.0f)
      ++kept;
  }
  m_Particles.resize_uninitialized(kept);
}

void UpdateAllParticleEmitters()
{
  TimeManager* time = GetTimeManagerPtr();
  const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
  // A copy of the list by ID: a script called from an emitter's step may take any
  // emitter off the list or destroy it.
  std::vector<int> ids;
  IntrusiveList& list = Emitters();
  ids.reserve(list.size());
  for (IntrusiveListNode* n = list.First(); n != list.End(); n = n->GetNext())
    ids.push_back(n->GetData<ParticleEmitter>()->GetInstanceID());
  for (int id : ids)
  {
    // Looked up afresh, since a script run by an earlier emitter may have destroyed this one or
    // taken it off the list; either case skips it.
    ParticleEmitter* emitter = dynamic_pptr_cast<ParticleEmitter>(FindObjectByInstanceID(id));
    if (emitter != nullptr && emitter->IsListed())
      emitter->UpdateEmitter(dt);
  }
}

int GetListedParticleEmitterCount() { return int(Emitters().size()); }
