#include "Runtime/GameObjects/GameObjectQueries.h"

#include <set>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameObjects/GameObjectUtilitySupport.h"
#include "Runtime/GameCode/ScriptComponentQueries.h"
#include "Runtime/Utilities/FormatToString.h"

using namespace GameObjectUtilityDetail;

bool IsComponentOfManagedClass(Component* component, MonoClass* klass)
{
  ScriptComponentQueries* scripts = GetScriptComponentQueries();
  return component != nullptr && klass != nullptr && scripts != nullptr && scripts->IsComponentOfManagedClass(*component, klass);
}

Component* FindComponentByClassOrScript(GameObject& gameObject, int classID, MonoScript* script)
{
  if (classID != ClassID::MonoBehaviour)
    return gameObject.FindComponentByClass(classID);
  ScriptComponentQueries* scripts = GetScriptComponentQueries();
  if (script == nullptr || scripts == nullptr)
    return nullptr;
  MonoClass* klass = scripts->GetScriptClass(*script);
  if (klass == nullptr)
    return nullptr;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
  {
    if (!IsScriptBehaviourClass(gameObject.GetComponentClassIDAtIndex(i)))
      continue;
    Component* component = gameObject.GetComponentAtIndex(i);
    if (component != nullptr && scripts->IsComponentOfManagedClass(*component, klass))
      return component;
  }
  return nullptr;
}

GameObject* FindGameObjectWithTag(int tag)
{
  IntrusiveList& tagged = GetActiveGameObjectLists().tagged;
  for (IntrusiveListNode* node = tagged.First(); node != tagged.End(); node = node->GetNext())
  {
    if (node->GetData<GameObject>()->GetTag() == tag)
      return node->GetData<GameObject>();
  }
  return nullptr;
}

void FindGameObjectsWithTag(int tag, GameObjectPtrList& out)
{
  IntrusiveList& tagged = GetActiveGameObjectLists().tagged;
  for (IntrusiveListNode* node = tagged.First(); node != tagged.End(); node = node->GetNext())
  {
    if (node->GetData<GameObject>()->GetTag() == tag)
      out.push_back(node->GetData<GameObject>());
  }
}

Component* FindMainCamera()
{
  IntrusiveList& tagged = GetActiveGameObjectLists().tagged;
  for (IntrusiveListNode* node = tagged.First(); node != tagged.End(); node = node->GetNext())
  {
    GameObject* gameObject = node->GetData<GameObject>();
    if (gameObject->GetTag() != kMainCameraTag)
      continue;
    Behaviour* camera = dynamic_pptr_cast<Behaviour>(gameObject->FindComponentByClass(ClassID::Camera));
    if (camera != nullptr && camera->GetEnabled())
      return camera;
  }
  return nullptr;
}

void SendEngineMessageToAllGameObjects(const MessageIdentifier& message, MessageArgument& argument)
{
  ObjectList all;
  FindObjectsOfClass(ClassID::GameObject, &all, false);
  std::set<int, std::less<int>, STLAllocator<int, kMemBaseObject> > active;
  for (Object* object : all)
  {
    if (static_cast<GameObject*>(object)->IsActive())
      active.insert(object->GetInstanceID());
  }
  for (int id : active)
  {
    GameObject* gameObject = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(id));
    if (gameObject != nullptr && gameObject->IsActive())
      gameObject->SendEngineMessage(message, argument);
  }
}

EngineString FormatObjectDescription(Object* object)
{
  if (object == nullptr)
    return MakeEngineString("null");
  EngineString typeName;
  if (object->GetClassID() == ClassID::MonoBehaviour)
  {
    if (ScriptComponentQueries* scripts = GetScriptComponentQueries())
      typeName = scripts->GetBehaviourScriptFullClassName(*static_cast<Component*>(object));
  }
  if (typeName.empty())
    typeName = MakeEngineString("ZentuEngine.") + GetClassNameByID(object->GetClassID());
  return FormatToString("%s (%s)", object->GetName(), typeName.c_str());
}
