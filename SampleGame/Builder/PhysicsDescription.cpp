/*
 * Turns the text fields of a described object or asset into physics components and materials.
 * Objects come from the caller's make function, parameters are read out of the field's words, and
 * a bad field ends the work with a usage message in problem. Materials have to exist before the
 * objects that name them, since they are looked up in the named map.
 */
#include "SampleGame/Builder/PhysicsDescription.h"

#include <cstdlib>
#include <sstream>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

bool IsPhysicsObjectField(const std::string& key)
{
  // These are the keys that MakePhysicsComponents looks up, so a field added there has to be added
  // here as well.
  return key == "collider" || key == "rigidbody" || key == "physicMaterial" || key == "controller" || key == "particleCollider";
}

// Returns null with problem set at the first bad field. The number is parsed before the field name
// is looked at, so an unknown field with a bad value is reported as a bad value.
Object* MakeDescribedPhysicMaterial(const DescribedAsset& described, const MakeObjectFunction& make, std::string& problem)
{
  PhysicMaterial* material = static_cast<PhysicMaterial*>(make(ClassID::PhysicMaterial));
  material->SetName(described.name.c_str());
  for (const auto& field : described.fields)
  {
    const char* text = field.second.c_str();
    char* end = nullptr;
    float value = std::strtof(text, &end);
    // The first test catches text with no number at all, an empty value included; the second
    // catches leftovers, as in "0.5x", where end stops at the x.
    if (end == text || *end != '\0')
      return problem = "bad value for " + field.first + ": \"" + field.second + "\"", nullptr;
    // Values are parsed as floats for all fields, so the combine modes are cut to whole numbers:
    // "3" gives 3 and "2.9" gives 2.
    if (field.first == "dynamicFriction") material->m_DynamicFriction = value;
    else if (field.first == "staticFriction") material->m_StaticFriction = value;
    else if (field.first == "bounciness") material->m_Bounciness = value;
    else if (field.first == "frictionCombine") material->m_FrictionCombine = int(value);
    else if (field.first == "bounceCombine") material->m_BounceCombine = int(value);
    else
      return problem = "a PhysicMaterial has no field \"" + field.first + "\"", nullptr;
  }
  return material;
}

// Handles the fields in a fixed order, whatever their order in the description: collider with its
// material, controller, rigidbody, particle collider. A false return undoes nothing: components
// attached before the bad field stay on the GameObject and in the list.
bool MakePhysicsComponents(const DescribedObject& described, const std::map<std::string, Object*>& named, const MakeObjectFunction& make,
                           GameObject& gameObject, std::vector<Component*>& components, std::string& problem)
{
  auto field = described.fields.find("collider");
  Collider* collider = nullptr;
  if (field != described.fields.end())
  {
    std::istringstream words(field->second);
    std::string kind, flag;
    words >> kind;
    const char* usage = "collider takes box <x> <y> <z>, sphere <radius> or capsule <radius> <height>, then [trigger]";
    if (kind == "box")
    {
      float x = 0, y = 0, z = 0;
      // The sizes are read before the component is made, so a missing number, as in "box 1 2",
      // fails without creating one.
      if (!(words >> x >> y >> z))
        return problem = usage, false;
      BoxCollider* box = static_cast<BoxCollider*>(make(ClassID::BoxCollider));
      box->m_Size = Vector3f(x, y, z);
      collider = box;
    }
    else if (kind == "sphere")
    {
      float r = 0;
      if (!(words >> r))
        return problem = usage, false;
      SphereCollider* sphere = static_cast<SphereCollider*>(make(ClassID::SphereCollider));
      sphere->m_Radius = r;
      collider = sphere;
    }
    else if (kind == "capsule")
    {
      float r = 0, h = 0;
      if (!(words >> r >> h))
        return problem = usage, false;
      CapsuleCollider* capsule = static_cast<CapsuleCollider*>(make(ClassID::CapsuleCollider));
      capsule->m_Radius = r;
      capsule->m_Height = h;
      collider = capsule;
    }
    else
      return problem = usage, false;
    // The flag is optional; when the words end after the sizes, the extraction fails and the
    // trigger setting is left as it was made.
    if (words >> flag)
    {
      if (flag != "trigger")
        return problem = usage, false;
      collider->SetIsTrigger(true);
    }
  }
  field = described.fields.find("physicMaterial");
  if (field != described.fields.end())
  {
    auto material = named.find(field->second);
    if (collider == nullptr)
      return problem = "physicMaterial needs a collider", false;
    // The end test has to come first, as the iterator may only be followed when the name was
    // found. The class check makes the static_cast below valid, since named holds objects of other
    // classes too.
    if (material == named.end() || material->second->GetClassID() != ClassID::PhysicMaterial)
      return problem = "physicMaterial: \"" + field->second + "\" is no PhysicMaterial asset of this level", false;
    collider->SetSharedMaterial(PPtr<PhysicMaterial>(static_cast<PhysicMaterial*>(material->second)));
  }
  // The collider is attached only after its material is set, and ahead of the body, so it also
  // precedes the body in components.
  if (collider != nullptr)
  {
    gameObject.AddComponentInternal(collider);
    components.push_back(collider);
  }
  field = described.fields.find("controller");
  if (field != described.fields.end())
  {
    std::istringstream words(field->second);
    float radius = 0, height = 0, step = 0;
    // Besides missing numbers, this refuses a zero or negative radius or height.
    if (!(words >> radius >> height) || !(radius > 0) || !(height > 0))
      return problem = "controller takes <radius> <height> [<step offset>]", false;
    CharacterController* controller = static_cast<CharacterController*>(make(ClassID::CharacterController));
    controller->m_Radius = radius;
    controller->m_Height = height;
    // Without a third number the step offset keeps the value the new controller came with.
    if (words >> step)
      controller->m_StepOffset = step;
    gameObject.AddComponentInternal(controller);
    components.push_back(controller);
  }
  field = described.fields.find("rigidbody");
  if (field != described.fields.end())
  {
    std::istringstream words(field->second);
    float mass = 0;
    std::string flag;
    const char* usage = "rigidbody takes <mass> [kinematic] [continuous | continuousDynamic]";
    // A mass of zero or less is refused here, also for a kinematic body.
    if (!(words >> mass) || !(mass > 0))
      return problem = usage, false;
    Rigidbody* body = static_cast<Rigidbody*>(make(ClassID::Rigidbody));
    body->m_Mass = mass;
    // Flags may come in any order, and the later of two detection modes wins: "2 continuous
    // continuousDynamic" ends with mode 2.
    while (words >> flag)
    {
      if (flag == "kinematic")
        body->m_IsKinematic = true;
      else if (flag == "continuous")
        body->m_CollisionDetection = 1;
      else if (flag == "continuousDynamic")
        body->m_CollisionDetection = 2;
      else
        return problem = usage, false;
    }
    gameObject.AddComponentInternal(body);
    components.push_back(body);
  }
  field = described.fields.find("particleCollider");
  if (field != described.fields.end())
  {
    std::istringstream words(field->second);
    float bounce = 0;
    std::string flag;
    const char* usage = "particleCollider takes <bounce factor> [message]";
    // Unlike the mass, the bounce factor has no range check: zero and negative numbers are taken.
    if (!(words >> bounce))
      return problem = usage, false;
    WorldParticleCollider* particleCollider = static_cast<WorldParticleCollider*>(make(ClassID::WorldParticleCollider));
    particleCollider->m_BounceFactor = bounce;
    if (words >> flag)
    {
      if (flag != "message")
        return problem = usage, false;
      particleCollider->m_SendCollisionMessage = true;
    }
    gameObject.AddComponentInternal(particleCollider);
    components.push_back(particleCollider);
  }
  return true;
}
