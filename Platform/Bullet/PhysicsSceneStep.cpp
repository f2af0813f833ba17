/*
 * Advances a physics scene by one time step, then turns Bullet's contact manifolds into trigger
 * and contact events. Simulate keeps a fixed order: velocities saved, kinematic targets applied,
 * joints and wheels prepared, Bullet stepped, joints and cloth finished. WalkReports runs last, on
 * the manifolds that step left behind. It compares them with the pairs kept from its previous
 * call, which is how it tells a new touch from a lasting or ended one. Events are appended to
 * m_TriggerEvents and m_ContactEvents, which are not emptied here.
 */
#include "Platform/Bullet/PhysicsSceneDetail.h"

#include "Platform/Bullet/PhysicsCloth.h"
#include "Platform/Bullet/PhysicsJoint.h"
#include "Platform/Bullet/PhysicsWheel.h"
#include <algorithm>
#include <cmath>

using namespace PhysicsSceneDetail;

// ---------------------------------------------------------------- stepping and reports

void PhysicsScene::Simulate(float dt)
{
  // The negated comparison also rejects NaN, for which every ordered comparison is false. A zero
  // dt passes and takes the detection-only branch below.
  if (!(dt >= 0) || !Finite(dt))
  {
    Report("Scene::simulate: the elapsed time must be finite and not negative");
    return;
  }
  LayerDynamicsWorld& world = m_Impl->world;
  // Only contact reports read the velocities before the step: with nothing that reports
  // and no pair to end, the bodies are not read here.
  if (world.WalkedObjects() > 0 || !m_Impl->touchingActors.empty())
    for (PhysicsActor* actor : m_Actors)
      actor->m_VelocityBeforeStep = actor->GetLinearVelocity();
  for (PhysicsActor* actor : m_Actors)
    if (actor->m_HasKinematicTarget && actor->IsKinematic())
    {
      btCollisionObject* o = static_cast<btCollisionObject*>(actor->m_Object);
      // The target is a pose of the actor, while the Bullet object sits at the mass frame, so the
      // mass frame is appended. The flag is cleared because a target counts for one call only.
      o->setWorldTransform(ToBt(actor->m_KinematicTarget) * ToBt(actor->m_MassFrame));
      actor->m_HasKinematicTarget = false;
      world.updateSingleAabb(o);
    }
  if (dt > 0)
  {
    m_JointSet->BeforeStep(dt);
    // Wheels add forces to their bodies, so they must run before stepSimulation, which consumes
    // the forces and clears them. They also divide by dt, which this branch guarantees to be
    // positive.
    for (PhysicsActor* actor : m_Actors)
      if (actor->m_HasWheels)
        for (PhysicsShape* s : actor->m_Shapes)
          if (s->m_Wheel != nullptr)
            s->m_Wheel->Step(*s, dt);
    world.getDispatchInfo().m_useContinuous = m_Parameters.continuousCollision;
    // With zero maximum substeps Bullet takes one step of exactly dt, instead of cutting time into
    // fixed steps and carrying a remainder over to the next call.
    world.stepSimulation(dt, 0, dt);
    world.ReleasePredictiveContacts();
    m_JointSet->AfterStep(dt);
    m_ClothSet->Step(dt);
    for (PhysicsActor* actor : m_Actors)
    {
      btRigidBody* rb = Body(actor->m_Object);
      if (rb == nullptr || !rb->isActive())
        continue;
      // The kit has no per-body angular speed limit: clamp it here.
      float limit = actor->GetMaxAngularVelocity();
      btVector3 w = rb->getAngularVelocity();
      // A negative limit means no clamp. Otherwise only the length shrinks and the axis stays: a
      // limit of 7 and a spin of 10 scale the vector by 0.7.
      if (limit >= 0 && w.length2() > limit * limit)
        rb->setAngularVelocity(w * (limit / w.length()));
      actor->SyncTriggers();
      // Kinematic bodies keep the velocity of their last move only for that step.
      if (actor->IsKinematic())
      {
        // Bullet measures a kinematic body's velocity from its interpolation transform to its
        // world transform. Making the two equal yields zero in the next step unless a new target
        // moves the body.
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
      }
    }
  }
  else
  {
    // With no time to pass nothing is integrated, but boxes and contacts are refreshed so that the
    // reports below match the current poses.
    for (PhysicsActor* actor : m_Actors)
      actor->SyncTriggers();
    world.updateAabbs();
    world.performDiscreteCollisionDetection();
  }
  WalkReports(dt);
}

void PhysicsScene::WalkReports(float dt)
{
  btCollisionDispatcher& dispatcher = m_Impl->dispatcher;
  std::map<SerialPair, Impl::TriggerRecord> triggers;
  std::vector<Impl::ContactRecord>& records = m_Impl->contactRecords;
  std::vector<PhysicsContactEvent>& events = m_Impl->contactEventScratch;
  // The scratch vectors belong to the scene, so clearing them keeps their capacity from step to
  // step.
  records.clear();
  events.clear();
  // Turns impulses into mean forces over the step: an impulse of 2 in 0.02 s gives 100. A zero
  // step reports zero forces.
  float inverseDt = dt > 0 ? 1.0f / dt : 0.0f;
  // Nothing in the world that reports: every manifold would be skipped.
  int count = m_Impl->world.WalkedObjects() > 0 ? dispatcher.getNumManifolds() : 0;
  for (int i = 0; i < count; ++i)
  {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Two actors that report no contacts: nothing to follow (the walk's main saving on
    // piles of bodies nobody listens to).
    if (o0->getUserIndex() == kActorObject && o1->getUserIndex() == kActorObject && (o0->getUserIndex3() | o1->getUserIndex3()) == 0)
      continue;
    PhysicsActor* a0 = PhysicsSceneImpl::ActorOf(o0);
    PhysicsActor* a1 = PhysicsSceneImpl::ActorOf(o1);
    if (a0 == nullptr || a1 == nullptr || m->getNumContacts() == 0)
      continue;
    PhysicsShape* t0 = PhysicsSceneImpl::TriggerOf(o0);
    PhysicsShape* t1 = PhysicsSceneImpl::TriggerOf(o1);
    if (t0 != nullptr || t1 != nullptr)
    {
      bool firstIsTrigger = t0 != nullptr;
      PhysicsShape* trigger = firstIsTrigger ? t0 : t1;
      for (int p = 0; p < m->getNumContacts(); ++p)
      {
        const btManifoldPoint& cp = m->getContactPoint(p);
        // Bullet also keeps points whose surfaces are still apart. A positive distance is such a
        // gap, so only touching or overlapping points count for a trigger.
        if (cp.getDistance() > 0)
          continue;
        PhysicsShape* other = firstIsTrigger ? PhysicsSceneImpl::ShapeOfPart(o1, cp.m_partId1, cp.m_index1) : PhysicsSceneImpl::ShapeOfPart(o0, cp.m_partId0, cp.m_index0);
        if (other == nullptr || !ShapesMayCollide(*trigger, *other))
          continue;
        // All points of one shape pair fall on the same key, so the pair yields one event however
        // many points or manifolds it has.
        Impl::TriggerRecord& r = triggers[SerialPair(trigger->m_Serial, other->m_Serial)];
        r.trigger = trigger;
        r.other = other;
      }
      continue;
    }
    // Bullet may store the two bodies in either order. Sorting by serial keeps the key and the A
    // and B sides the same from step to step.
    bool firstIsA = a0->m_Serial < a1->m_Serial;
    PhysicsActor* a = firstIsA ? a0 : a1;
    PhysicsActor* b = firstIsA ? a1 : a0;
    Impl::ContactRecord* record = nullptr;
    for (int p = 0; p < m->getNumContacts(); ++p)
    {
      const btManifoldPoint& cp = m->getContactPoint(p);
      if (cp.getDistance() > kTouchDistance)
        continue;
      // The record is made at the first point that is near enough, so a manifold with none leaves
      // no trace. At most one is added per manifold, which keeps this pointer valid through the
      // loop.
      if (record == nullptr)
      {
        records.emplace_back();
        record = &records.back();
        record->key = SerialPair(a->m_Serial, b->m_Serial);
        record->order = records.size();
        record->a = a;
        record->b = b;
        record->flags = GroupReportFlags(a->m_ContactGroup) | GroupReportFlags(b->m_ContactGroup);
        // A pair that reports nothing needs only to be known as touching.
        if (record->flags == 0)
          break;
        // An index and not a pointer, because the events vector may reallocate when later
        // manifolds add to it.
        record->event = int(events.size());
        events.emplace_back();
      }
      PhysicsContactEvent& event = events[size_t(record->event)];
      PhysicsShape* s0 = PhysicsSceneImpl::ShapeOfPart(o0, cp.m_partId0, cp.m_index0);
      // After the flip the normal points from b towards a in both cases. The friction below is
      // flipped for the same reason.
      PhysicsShape* s1 = PhysicsSceneImpl::ShapeOfPart(o1, cp.m_partId1, cp.m_index1);
      // The kit's normal points from its second object to its first.
      btVector3 normal = firstIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      PhysicsContactPoint point;
      point.shapeUserDataA = firstIsA ? (s0 ? s0->GetUserData() : nullptr) : (s1 ? s1->GetUserData() : nullptr);
      point.shapeUserDataB = firstIsA ? (s1 ? s1->GetUserData() : nullptr) : (s0 ? s0->GetUserData() : nullptr);
      point.point = FromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
      point.normal = FromBt(normal);
      event.contacts.push_back(point);
      btVector3 nf = normal * (cp.getAppliedImpulse() * inverseDt);
      btVector3 ff = (cp.m_lateralFrictionDir1 * cp.m_appliedImpulseLateral1 + cp.m_lateralFrictionDir2 * cp.m_appliedImpulseLateral2) * inverseDt;
      if (!firstIsA)
        ff = -ff;
      event.normalForce = FromBt(ToBt(event.normalForce) + nf);
      event.frictionForce = FromBt(ToBt(event.frictionForce) + ff);
    }
  }

  // Triggers: enter, stay, leave, in serial order.
  std::map<SerialPair, Impl::TriggerRecord>& before = m_Impl->overlappingTriggers;
  // Leave events read shape pointers stored by the previous call, so both shapes must still exist
  // when the leave is sent.
  auto emitTrigger = [this](int status, const Impl::TriggerRecord& r) {
    PhysicsTriggerEvent e;
    e.status = status;
    e.triggerShapeUserData = r.trigger->GetUserData();
    e.otherShapeUserData = r.other->GetUserData();
    m_TriggerEvents.push_back(e);
  };
  {
    auto c = triggers.begin();
    auto p = before.begin();
    // Both maps are sorted, so one parallel walk finds the differences. With A and B before, and B
    // and C now, it sends leave for A, stay for B and enter for C.
    while (c != triggers.end() || p != before.end())
    {
      if (p == before.end() || (c != triggers.end() && c->first < p->first))
        emitTrigger(kTriggerOnEnter, (c++)->second);
      else if (c == triggers.end() || p->first < c->first)
        emitTrigger(kTriggerOnLeave, (p++)->second);
      else
      {
        emitTrigger(kTriggerOnStay, c->second);
        ++c;
        ++p;
      }
    }
  }
  before.swap(triggers);

  // Contacts: one record per actor pair in serial order (a compound's manifolds merged),
  // walked beside the pairs that touched after the last step.
  std::sort(records.begin(), records.end(), [](const Impl::ContactRecord& x, const Impl::ContactRecord& y) {
    // std::sort is not stable, so the insertion order breaks ties and the points of a merged pair
    // come out in a repeatable order.
    return x.key != y.key ? x.key < y.key : x.order < y.order;
  });
  // Compacts in place: merged never exceeds i, so no unread record is overwritten. Keys K, K, L
  // end as two records, the first K holding the points and summed forces of both.
  size_t merged = 0;
  for (size_t i = 0; i < records.size(); ++i)
  {
    if (merged > 0 && records[merged - 1].key == records[i].key)
    {
      // The same flags for the same pair: both have events or neither.
      if (records[i].event >= 0)
      {
        PhysicsContactEvent& into = events[size_t(records[merged - 1].event)];
        const PhysicsContactEvent& from = events[size_t(records[i].event)];
        into.contacts.insert(into.contacts.end(), from.contacts.begin(), from.contacts.end());
        into.normalForce = FromBt(ToBt(into.normalForce) + ToBt(from.normalForce));
        into.frictionForce = FromBt(ToBt(into.frictionForce) + ToBt(from.frictionForce));
      }
      continue;
    }
    records[merged++] = records[i];
  }
  records.resize(merged);
  auto fill = [](PhysicsContactEvent& e, PhysicsActor* a, PhysicsActor* b) {
    e.actorUserDataA = a->GetUserData();
    e.actorUserDataB = b->GetUserData();
    e.firstShapeUserDataA = a->m_Shapes.empty() ? nullptr : a->m_Shapes[0]->GetUserData();
    e.firstShapeUserDataB = b->m_Shapes.empty() ? nullptr : b->m_Shapes[0]->GetUserData();
    // The velocities saved by Simulate are used because the solver has already changed the current
    // ones.
    e.velocityA = a->m_Dynamic ? a->m_VelocityBeforeStep : PxVec3();
    e.velocityB = b->m_Dynamic ? b->m_VelocityBeforeStep : PxVec3();
  };
  std::vector<Impl::TouchingPair>& wasTouching = m_Impl->touchingActors;
  std::vector<Impl::TouchingPair>& touching = m_Impl->touchingScratch;
  touching.clear();
  auto p = wasTouching.begin();
  auto c = records.begin();
  while (c != records.end() || p != wasTouching.end())
  {
    if (c == records.end() || (p != wasTouching.end() && p->key < c->key))
    {
      // An ended pair has no record in this step, so its flags are read from the actors' present
      // groups. Its event carries no points or forces.
      int flags = GroupReportFlags(p->a->m_ContactGroup) | GroupReportFlags(p->b->m_ContactGroup);
      if ((flags & kContactEndTouch) != 0)
      {
        PhysicsContactEvent e;
        e.events = kContactEndTouch;
        fill(e, p->a, p->b);
        m_ContactEvents.push_back(std::move(e));
      }
      ++p;
      continue;
    }
    bool was = p != wasTouching.end() && p->key == c->key;
    Impl::TouchingPair now;
    now.key = c->key;
    now.a = c->a;
    now.b = c->b;
    // Pairs are remembered even when they report nothing, so a later change of group does not make
    // an old touch look new.
    touching.push_back(now);
    // The start bit is offered only for a pair that was not touching before, then masked by what
    // the groups ask for. A pair that asks only for the start reports once and stays silent while
    // it lasts.
    int reported = ((was ? 0 : kContactStartTouch) | kContactTouch) & c->flags;
    if (reported != 0)
    {
      // A nonzero result means the flags were nonzero, so the record has an event and the index is
      // valid.
      PhysicsContactEvent& e = events[size_t(c->event)];
      e.events = reported;
      fill(e, c->a, c->b);
      m_ContactEvents.push_back(std::move(e));
    }
    if (was)
      ++p;
    ++c;
  }
  // The new list becomes the baseline of the next call, and the old one its scratch storage.
  wasTouching.swap(touching);
}
