/*
 * Keeps a scene's own records (materials, the group table, ignored shape pairs, actors and shapes)
 * in step with the Bullet objects behind them. Creating an actor or shape checks the input first,
 * sends a refusal to one output sink and returns null; otherwise the new object takes the next
 * serial from a counter that both kinds share. Collision filtering reads the group table and the
 * ignored pairs, so an edit to either refreshes the pair filter at once. Release goes the other
 * way: joints, cloths, queued events and pair records let go of an object before it is deleted.
 */
#include "Platform/Bullet/PhysicsScene.h"

#include "Platform/Bullet/PhysicsSceneDetail.h"
#include "Platform/Bullet/PhysicsCloth.h"
#include "Platform/Bullet/PhysicsJoint.h"
#include "Platform/Bullet/PhysicsWheel.h"
#include <algorithm>
#include <cmath>

using namespace PhysicsSceneDetail;

namespace
{
// One sink for the whole process, shared by all scenes.
PhysicsOutputFunction gOutput = nullptr;
}

namespace PhysicsSceneDetail
{
void Report(const char* text)
{
  if (gOutput != nullptr)
    gOutput(text);
}
}

void ReportPhysicsMessage(const char* message)
{
  Report(message);
}

PhysicsOutputFunction SetPhysicsOutputFunction(PhysicsOutputFunction function)
{
  PhysicsOutputFunction previous = gOutput;
  gOutput = function;
  return previous;
}

// ---------------------------------------------------------------- materials

void PhysicsScene::CombineMaterials(const PhysicsMaterialDesc& a, const PhysicsMaterialDesc& b, float& friction, float& restitution)
{
  // A mode outside the three named cases falls back to the average. With 0.6 and 0.2: average 0.4,
  // min 0.2, multiply 0.12, max 0.6.
  auto combine = [](int mode, float x, float y) {
    switch (mode)
    {
    case kCombineMin: return std::min(x, y);
    case kCombineMultiply: return x * y;
    case kCombineMax: return std::max(x, y);
    default: return (x + y) * 0.5f;
    }
  };
  // The order of the enum values decides: a Min material (1) at 0.2 against a Max material (3) at
  // 0.8 combines by Max and gives 0.8. Friction and restitution pick their modes separately.
  int frictionMode = std::max(a.frictionCombineMode, b.frictionCombineMode);
  int restitutionMode = std::max(a.restitutionCombineMode, b.restitutionCombineMode);
  // The bit on either material is enough to zero the friction; restitution is still combined. Only
  // dynamicFriction takes part, not staticFriction.
  bool noFriction = (a.flags & 16) != 0 || (b.flags & 16) != 0;
  friction = noFriction ? 0.0f : combine(frictionMode, a.dynamicFriction, b.dynamicFriction);
  restitution = combine(restitutionMode, a.restitution, b.restitution);
}

int PhysicsScene::CreateMaterial(const PhysicsMaterialDesc& desc)
{
  // Create, release and set each put this back to -1, which is no material's index. Any new code
  // that edits m_Materials has to do the same.
  m_Impl->combinedA = -1;
  // The search starts at 1 because slot 0 is the default material. Freed slots are reused, so an
  // index kept after its release can later name a different material.
  for (size_t i = 1; i < m_Materials.size(); ++i)
    if (!m_MaterialUsed[i])
    {
      m_Materials[i] = desc;
      m_MaterialUsed[i] = true;
      return int(i);
    }
  m_Materials.push_back(desc);
  m_MaterialUsed.push_back(true);
  return int(m_Materials.size() - 1);
}

void PhysicsScene::ReleaseMaterial(int index)
{
  // The slot is only marked free and the vector never shrinks, so the other indices stay valid.
  // Index 0 is refused, since GetMaterial and the shapes fall back on it. Until the slot is
  // reused, GetMaterial answers the released index with material 0.
  if (index > 0 && size_t(index) < m_Materials.size())
    m_MaterialUsed[size_t(index)] = false;
  m_Impl->combinedA = -1;
}

void PhysicsScene::SetMaterial(int index, const PhysicsMaterialDesc& desc)
{
  if (HasMaterial(index))
    m_Materials[size_t(index)] = desc;
  m_Impl->combinedA = -1;
}

bool PhysicsScene::HasMaterial(int index) const
{
  return index >= 0 && size_t(index) < m_Materials.size() && m_MaterialUsed[size_t(index)];
}

const PhysicsMaterialDesc& PhysicsScene::GetMaterial(int index) const
{
  // Slot 0 exists from the constructor on, so the fallback is always there. The reference points
  // into a vector: do not hold it across CreateMaterial, which may reallocate.
  return HasMaterial(index) ? m_Materials[size_t(index)] : m_Materials[0];
}

// ---------------------------------------------------------------- scene

PhysicsScene::PhysicsScene() : m_Impl(new Impl)
{
  // The joint set keeps a pointer to the Bullet world, so m_Impl has to exist before it and
  // outlive it.
  m_JointSet = new PhysicsJointSet(*this, &m_Impl->world);
  m_ClothSet = new PhysicsClothSet(*this);
  m_Impl->owner = this;
  m_Impl->world.setGravity(ToBt(m_Gravity));
  // Bullet then refreshes bounds only for active objects at each step; a static or sleeping object
  // that is moved needs its bounds updated explicitly.
  m_Impl->world.setForceUpdateAllAabbs(false);
  m_Impl->world.getPairCache()->setOverlapFilterCallback(m_Impl);
  m_Impl->dispatcher.setNearCallback(&LayerNearCallback);
  m_Impl->dispatcher.scene = this;
  // Overlaps are corrected apart from the real velocities, so pushing bodies out of each other
  // adds no lasting speed.
  m_Impl->world.getSolverInfo().m_splitImpulse = 1;
  // All bits set: at the start every group collides with every group.
  for (uint32_t& row : m_GroupTable)
    row = 0xFFFFFFFFu;
  m_Materials.push_back(PhysicsMaterialDesc());
  m_MaterialUsed.push_back(true);
}

// ReleaseActor takes the actor out of m_Actors, which is what ends the loop. It also uses both
// sets and m_Impl, so these must stay alive until the last actor is gone.
PhysicsScene::~PhysicsScene()
{
  // Each actor takes its joints' constraints with it; the joints go after.
  while (!m_Actors.empty())
    ReleaseActor(m_Actors.back());
  delete m_ClothSet;
  m_ClothSet = nullptr;
  delete m_JointSet;
  m_JointSet = nullptr;
  delete m_Impl;
}

void* PhysicsScene::GetKitWorld() const
{
  return &m_Impl->world;
}

void PhysicsScene::SetGravity(const PxVec3& g)
{
  if (!Finite(g))
  {
    Report("Scene::setGravity: gravity must be finite");
    return;
  }
  m_Gravity = g;
  m_Impl->world.setGravity(ToBt(g));
  // The world's setGravity writes the new value into the bodies it holds, so those with gravity
  // disabled have to be put back to zero afterwards.
  for (PhysicsActor* actor : m_Actors)
    if (actor->m_Dynamic && (actor->m_BodyFlags & kBodyDisableGravity) != 0)
      static_cast<btRigidBody*>(actor->m_Object)->setGravity(btVector3(0, 0, 0));
}

void PhysicsScene::SetGroupCollisionFlag(int a, int b, bool collide)
{
  if (a < 0 || a > 31 || b < 0 || b > 31)
    return;
  // Both rows are written so the table stays symmetric and the order of a and b never matters. For
  // groups 3 and 5, bit 5 of row 3 and bit 3 of row 5 change together.
  if (collide)
  {
    m_GroupTable[a] |= 1u << b;
    m_GroupTable[b] |= 1u << a;
  }
  else
  {
    m_GroupTable[a] &= ~(1u << b);
    m_GroupTable[b] &= ~(1u << a);
  }
  // Bullet asks the overlap filter when a pair is first added, so pairs that already overlap would
  // otherwise keep the old answer.
  PhysicsSceneImpl::UpdatePairFilter(*this);
}

bool PhysicsScene::GetGroupCollisionFlag(int a, int b) const
{
  if (a < 0 || a > 31 || b < 0 || b > 31)
    return false;
  return (m_GroupTable[a] >> b & 1u) != 0;
}

void PhysicsScene::SetShapePairIgnored(const PhysicsShape& a, const PhysicsShape& b, bool ignored)
{
  // Serials only count up within a scene, so a new shape at a reused address cannot inherit the
  // entry of a deleted one.
  SerialPair key = Ordered(a.m_Serial, b.m_Serial);
  if (ignored)
    m_Impl->ignoredPairs.insert(key);
  else
    m_Impl->ignoredPairs.erase(key);
  PhysicsSceneImpl::UpdatePairFilter(*this);
}

bool PhysicsScene::IsShapePairIgnored(const PhysicsShape& a, const PhysicsShape& b) const
{
  return !m_Impl->ignoredPairs.empty() && m_Impl->ignoredPairs.count(Ordered(a.m_Serial, b.m_Serial)) != 0;
}

bool PhysicsScene::ShapesMayCollide(const PhysicsShape& a, const PhysicsShape& b) const
{
  if (a.m_Actor == b.m_Actor)
    return false;
  // Two triggers never meet, but a trigger and a solid shape go on to the group and ignore tests
  // like any other pair.
  if (a.m_Desc.trigger && b.m_Desc.trigger)
    return false;
  if (!GetGroupCollisionFlag(a.m_Desc.group, b.m_Desc.group))
    return false;
  return !IsShapePairIgnored(a, b);
}

PhysicsActor* PhysicsScene::CreateActor(const PxPose& pose, const PhysicsBodyDesc* body, void* userData)
{
  if (!Finite(pose.p) || !Finite(pose.q))
  {
    Report("Scene::createActor: the actor's pose must be finite");
    return nullptr;
  }
  PhysicsActor* actor = new PhysicsActor;
  actor->m_Scene = this;
  actor->m_UserData = userData;
  actor->m_Serial = m_NextSerial++;
  actor->m_Dynamic = body != nullptr;
  btCompoundShape* compound = new btCompoundShape(true, 0);
  actor->m_Compound = compound;
  if (body != nullptr)
  {
    // Zero, negative, NaN and infinite masses all become 1, so a body never reaches Bullet with
    // mass 0, which Bullet treats as static.
    actor->m_Mass = body->mass > 0 && Finite(body->mass) ? body->mass : 1.0f;
    actor->m_LinearDamping = std::max(body->linearDamping, 0.0f);
    actor->m_AngularDamping = std::max(body->angularDamping, 0.0f);
    actor->m_BodyFlags = body->flags;
    actor->m_SolverIterations = std::max(body->solverIterationCount, 1);
    // A starting value, since the actor has no shapes yet to compute one from: mass 5 gives 2 on
    // each axis.
    actor->m_Inertia = PxVec3(actor->m_Mass * 0.4f, actor->m_Mass * 0.4f, actor->m_Mass * 0.4f);
    btRigidBody::btRigidBodyConstructionInfo info(actor->m_Mass, nullptr, compound, ToBt(actor->m_Inertia));
    info.m_startWorldTransform = ToBt(pose);
    info.m_friction = 0.6f;
    btRigidBody* rb = new btRigidBody(info);
    rb->setDamping(actor->m_LinearDamping, actor->m_AngularDamping);
    // The parameters hold squared speeds while Bullet takes plain ones: 0.0225 becomes 0.15.
    rb->setSleepingThresholds(std::sqrt(m_Parameters.sleepLinearVelocitySquared), std::sqrt(m_Parameters.sleepAngularVelocitySquared));
    actor->m_Object = rb;
  }
  else
  {
    btCollisionObject* o = new btCollisionObject;
    o->setCollisionShape(compound);
    o->setWorldTransform(ToBt(pose));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    actor->m_Object = o;
  }
  btCollisionObject* o = static_cast<btCollisionObject*>(actor->m_Object);
  o->setUserIndex(kActorObject);
  o->setUserIndex3(0);
  o->setUserPointer(actor);
  // The flag is added to the existing ones, so the static flag set above survives. It makes Bullet
  // call the global contact-added callback for this object's contacts.
  o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  actor->ApplyMassProperties();
  actor->ApplyFactors();
  m_Actors.push_back(actor);
  actor->Reinsert();
  return actor;
}

void PhysicsScene::ForgetShapePairs(const PhysicsShape& shape)
{
  // Queued records must not outlive what they name.
  void* data = shape.GetUserData();
  // Events name shapes by user data alone. Without this test, a shape that has none would match
  // every record whose pointer is null.
  if (data != nullptr)
  {
    m_TriggerEvents.erase(std::remove_if(m_TriggerEvents.begin(), m_TriggerEvents.end(), [data](const PhysicsTriggerEvent& e) {
      return e.triggerShapeUserData == data || e.otherShapeUserData == data;
    }), m_TriggerEvents.end());
    // Unlike trigger events, contact events stay: they describe two actors that still exist, so
    // only the pointers to this shape are cleared.
    for (PhysicsContactEvent& e : m_ContactEvents)
    {
      if (e.firstShapeUserDataA == data)
        e.firstShapeUserDataA = nullptr;
      if (e.firstShapeUserDataB == data)
        e.firstShapeUserDataB = nullptr;
      for (PhysicsContactPoint& p : e.contacts)
      {
        if (p.shapeUserDataA == data)
          p.shapeUserDataA = nullptr;
        if (p.shapeUserDataB == data)
          p.shapeUserDataB = nullptr;
      }
    }
  }
  for (auto it = m_Impl->overlappingTriggers.begin(); it != m_Impl->overlappingTriggers.end();)
    if (it->second.trigger == &shape || it->second.other == &shape)
      it = m_Impl->overlappingTriggers.erase(it);
    else
      ++it;
  for (auto it = m_Impl->ignoredPairs.begin(); it != m_Impl->ignoredPairs.end();)
    if (it->first == shape.m_Serial || it->second == shape.m_Serial)
      it = m_Impl->ignoredPairs.erase(it);
    else
      ++it;
}

void PhysicsScene::ForgetActorPairs(const PhysicsActor& actor)
{
  // Here the event goes as a whole, because one of the two actors it describes is leaving.
  if (void* data = actor.GetUserData())
    m_ContactEvents.erase(std::remove_if(m_ContactEvents.begin(), m_ContactEvents.end(), [data](const PhysicsContactEvent& e) {
      return e.actorUserDataA == data || e.actorUserDataB == data;
    }), m_ContactEvents.end());
  std::vector<Impl::TouchingPair>& touching = m_Impl->touchingActors;
  touching.erase(std::remove_if(touching.begin(), touching.end(), [&actor](const Impl::TouchingPair& t) {
    return t.key.first == actor.m_Serial || t.key.second == actor.m_Serial;
  }), touching.end());
}

void PhysicsScene::ReleaseActor(PhysicsActor* actor)
{
  if (actor == nullptr)
    return;
  // ReleaseShape shortens the list, which ends the loop. It must run while the actor is whole,
  // because each call rebuilds the actor's compound.
  while (!actor->m_Shapes.empty())
    ReleaseShape(actor->m_Shapes.back());
  // Joints on the actor lose it (state 0, no break report) rather than dangle.
  m_JointSet->DetachActor(*actor);
  m_ClothSet->DetachActor(*actor);
  ForgetActorPairs(*actor);
  btCollisionObject* o = static_cast<btCollisionObject*>(actor->m_Object);
  if (actor->m_InWorld)
  {
    if (btRigidBody* rb = btRigidBody::upcast(o))
      m_Impl->world.removeRigidBody(rb);
    else
      m_Impl->world.removeCollisionObject(o);
  }
  m_Actors.erase(std::find(m_Actors.begin(), m_Actors.end(), actor));
  // The world holds raw pointers, so the object is deleted only after its removal, and the
  // compound it uses only after the object. The virtual destructor of btCollisionObject makes this
  // right for rigid bodies too.
  delete o;
  delete static_cast<btCompoundShape*>(actor->m_Compound);
  actor->m_Object = nullptr;
  actor->m_Compound = nullptr;
  delete actor;
}

PhysicsActor* PhysicsScene::AdoptActor(PhysicsActor* actor)
{
  if (actor == nullptr || actor->m_Scene == this)
    return actor;
  PhysicsScene& from = *actor->m_Scene;
  // Joints and cloths belong to the old scene and do not move with the actor; they let go of it.
  from.m_JointSet->DetachActor(*actor);
  from.m_ClothSet->DetachActor(*actor);
  btCollisionObject* o = static_cast<btCollisionObject*>(actor->m_Object);
  if (actor->m_InWorld)
  {
    if (btRigidBody* rb = btRigidBody::upcast(o))
      from.m_Impl->world.removeRigidBody(rb);
    else
      from.m_Impl->world.removeCollisionObject(o);
    // Leaving this true would claim a place in the new world before the object has been added
    // there.
    actor->m_InWorld = false;
  }
  from.ForgetActorPairs(*actor);
  for (PhysicsShape* s : actor->m_Shapes)
  {
    from.ForgetShapePairs(*s);
    if (s->m_TriggerObject != nullptr)
      from.m_Impl->world.removeCollisionObject(static_cast<btCollisionObject*>(s->m_TriggerObject));
  }
  from.m_Actors.erase(std::find(from.m_Actors.begin(), from.m_Actors.end(), actor));
  actor->m_Scene = this;
  m_Actors.push_back(actor);
  for (PhysicsShape* s : actor->m_Shapes)
  {
    // Material indices are per scene. Index 4 becomes 0 if this scene has no material 4; if it has
    // one, the shape keeps the number and takes this scene's material.
    if (!HasMaterial(s->m_Desc.material))
      s->m_Desc.material = 0;
    if (s->m_TriggerObject != nullptr)
      m_Impl->world.addCollisionObject(static_cast<btCollisionObject*>(s->m_TriggerObject));
  }
  // Read before Reinsert and written back after it, so the body keeps its motion whatever
  // reinsertion does to it.
  PxVec3 v = actor->GetLinearVelocity(), w = actor->GetAngularVelocity();
  actor->Reinsert();
  actor->SetLinearVelocity(v);
  actor->SetAngularVelocity(w);
  return actor;
}

PhysicsShape* PhysicsScene::CreateShape(PhysicsActor& actor, const PhysicsShapeDesc& input)
{
  // A copy, because the material and the trigger flag may be corrected below. The checks come
  // before any allocation, so a refusal leaves the actor untouched.
  PhysicsShapeDesc desc = input;
  if (!Finite(desc.halfExtents) || !Finite(desc.radius) || !Finite(desc.height) || !Finite(desc.localPose.p) || !Finite(desc.localPose.q))
  {
    Report("Actor::createShape: the shape description is not valid (a value is not finite)");
    return nullptr;
  }
  if (desc.group < 0 || desc.group > 31)
  {
    Report("Actor::createShape: the shape group must be between 0 and 31");
    return nullptr;
  }
  if ((desc.kind == kPhysicsConvexMeshShape && desc.convexMesh == nullptr) || (desc.kind == kPhysicsTriangleMeshShape && desc.triangleMesh == nullptr))
  {
    Report("Actor::createShape: the mesh shape has no mesh");
    return nullptr;
  }
  if (!HasMaterial(desc.material))
    desc.material = 0;
  PhysicsShape* shape = new PhysicsShape;
  shape->m_Actor = &actor;
  if (desc.kind == kPhysicsWheelShape)
  {
    desc.trigger = false;
    shape->m_Wheel = new PhysicsWheel;
  }
  shape->m_Desc = desc;
  shape->m_Serial = m_NextSerial++;
  // The shape has to be on the actor's list first: RebuildCompound takes no argument and can only
  // find it through the actor.
  actor.m_Shapes.push_back(shape);
  shape->RebuildKitShape();
  actor.RebuildCompound();
  return shape;
}

void PhysicsScene::ReleaseShape(PhysicsShape* shape)
{
  if (shape == nullptr)
    return;
  // Fetched now because the actor is still needed for the rebuild, after the shape has been
  // deleted.
  PhysicsActor& actor = *shape->m_Actor;
  m_ClothSet->DetachShape(*shape);
  ForgetShapePairs(*shape);
  if (shape->m_TriggerObject != nullptr)
  {
    btCollisionObject* t = static_cast<btCollisionObject*>(shape->m_TriggerObject);
    m_Impl->world.removeCollisionObject(t);
    delete t;
    shape->m_TriggerObject = nullptr;
  }
  actor.m_Shapes.erase(std::find(actor.m_Shapes.begin(), actor.m_Shapes.end(), shape));
  delete shape;
  actor.RebuildCompound();
}
