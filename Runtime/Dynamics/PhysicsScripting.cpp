/*
 * Turns physics records into what the script runtime reads: ray hits into an array of structs,
 * colliders into an array of script objects, and a queued collision event into a managed
 * Collision. The collision path is entered through a hook that InstallCollisionScripting hands to
 * the scripting host, which passes the event back as an untyped pointer. The two struct types are
 * written straight into managed array memory, so they must match the managed layouts byte for
 * byte. A class or array that cannot be had gives null, not a partial result.
 */
#include "Runtime/Dynamics/PhysicsScripting.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoManagerHooks.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
// The managed ContactPoint's layout.
struct ScriptContactPoint
{
  Vector3f point;
  Vector3f normal;
  MonoObject* thisCollider;
  MonoObject* otherCollider;
};
// Two 12-byte vectors and two 8-byte pointers make 40, so these sizes hold for 64-bit builds only.
// A field added on one side alone would shift every later array element.
static_assert(sizeof(ScriptContactPoint) == 40);
static_assert(sizeof(ScriptRaycastHit) == 48);

MonoObject* WrapperOf(Object* object)
{
  return object != nullptr ? GetOrCreateScriptWrapper(object) : nullptr;
}

// Mono takes the address of the data for a value-type field but the object pointer itself for a
// reference field, so callers pass value accordingly. A name the class lacks is skipped without a
// message.
void SetField(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
  if (MonoClassField* field = gMono.mono_class_get_field_from_name(klass, name))
    gMono.mono_field_set_value(object, field, value);
}

MonoObject* ConvertHook(void* event)
{
  return event != nullptr ? CollisionToScript(*static_cast<CollisionEvent*>(event)) : nullptr;
}
}

ScriptRaycastHit ToScriptHit(const RaycastHit& hit)
{
  ScriptRaycastHit out;
  out.point = hit.point;
  out.normal = hit.normal;
  out.faceID = hit.faceID;
  out.distance = hit.distance;
  out.uv = hit.uv;
  out.collider = WrapperOf(hit.collider);
  return out;
}

// No hits gives an array of length zero; null means only that the class or the array was not
// available.
MonoArray* RaycastHitsToScriptArray(const std::vector<RaycastHit>& hits)
{
  MonoClass* klass = GetCommonScriptingClasses().raycastHit;
  if (klass == nullptr)
    return nullptr;
  MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, hits.size());
  if (array == nullptr)
    return nullptr;
  ScriptRaycastHit* out = GetMonoArrayElements<ScriptRaycastHit>(array);
  for (size_t i = 0; i < hits.size(); ++i)
    out[i] = ToScriptHit(hits[i]);
  return array;
}

MonoArray* CollidersToScriptArray(const std::vector<Collider*>& colliders)
{
  MonoClass* klass = GetMonoClassForClassIDFromManager(ClassID::Collider);
  if (klass == nullptr)
    return nullptr;
  MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, colliders.size());
  if (array == nullptr)
    return nullptr;
  for (size_t i = 0; i < colliders.size(); ++i)
    GetMonoArrayElements<MonoObject*>(array)[i] = WrapperOf(colliders[i]);
  return array;
}

MonoObject* CollisionToScript(CollisionEvent& event)
{
  const CommonScriptingClasses& classes = GetCommonScriptingClasses();
  if (classes.collision == nullptr || classes.contactPoint == nullptr)
    return nullptr;
  // The Collision describes the other side, as the receiver sees it.
  bool second = event.receiverIsSecond != 0;
  // With receiverIsSecond 0 the receiver is side A, so the body and collider reported are B's and
  // the stored velocity is negated; for side B they are A's and the velocity goes through
  // unchanged.
  Rigidbody* body = second ? event.rigidbodyA : event.rigidbodyB;
  Collider* collider = second ? event.colliderA : event.colliderB;
  Vector3f relative = second ? event.relativeVelocity : event.relativeVelocity * -1.0f;
  MonoArray* contacts = gMono.mono_array_new(gMono.mono_domain_get(), classes.contactPoint, event.contacts.size());
  if (contacts == nullptr)
    return nullptr;
  ScriptContactPoint* out = GetMonoArrayElements<ScriptContactPoint>(contacts);
  for (size_t i = 0; i < event.contacts.size(); ++i)
  {
    const ContactPointRecord& c = event.contacts[i];
    out[i].point = c.point;
    // Contact normals flip for the second side, the opposite case to the velocity: a stored (0, 1,
    // 0) reaches A as it is and B as (0, -1, 0).
    out[i].normal = second ? c.normal * -1.0f : c.normal;
    out[i].thisCollider = WrapperOf(second ? c.colliderB : c.colliderA);
    out[i].otherCollider = WrapperOf(second ? c.colliderA : c.colliderB);
  }
  MonoObject* collision = gMono.mono_object_new(gMono.mono_domain_get(), classes.collision);
  if (collision == nullptr)
    return nullptr;
  SetField(collision, classes.collision, "m_RelativeVelocity", &relative);
  SetField(collision, classes.collision, "m_Rigidbody", WrapperOf(body));
  SetField(collision, classes.collision, "m_Collider", WrapperOf(collider));
  SetField(collision, classes.collision, "m_Contacts", contacts);
  return collision;
}

void InstallCollisionScripting()
{
  MonoManagerHooks hooks;
  hooks.collisionToScript = &ConvertHook;
  InstallMonoManagerHooks(hooks);
}

void RemoveCollisionScripting()
{
  RemoveCollisionToScriptHook();
}
