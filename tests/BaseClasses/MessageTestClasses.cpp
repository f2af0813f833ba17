/*
 * Supplies the message handlers of the test components and the helpers that build and delete
 * object hierarchies for message tests. Init callbacks register handlers under class IDs 206 to
 * 209, and EnsureMessageSystemReady runs those callbacks before it builds the handler tables, so a
 * test calls it before it sends messages. Handlers write what they saw into the receiving
 * component or into the shared TestEvents list, where tests read it back.
 */
#include "MessageTestSupport.h"
#include <gtest/gtest.h>
#include <mutex>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

// The list is a function-local static, so it exists from the first call and lives until the
// process ends. Entries of earlier tests stay in it until someone clears it.
std::vector<std::string>& TestEvents()
{
  static std::vector<std::string> events;
  return events;
}

// The entry is logged before onAwake runs, so whatever the callback triggers is logged after it.
// Tag "a" with reason 8 gives "awake a 8".
void HandlerTestComponent::Awake(AwakeReason reason)
{
  TestEvents().push_back("awake " + tag + " " + std::to_string(reason));
  if (onAwake)
    onAwake(*this);
}

void HandlerTestComponent::Deactivate(DeactivationKind kind)
{
  TestEvents().push_back("deactivate " + tag + " " + std::to_string(int(kind)));
}

namespace
{
  // The unchecked cast holds because this handler is registered for class 206, so the receiver is
  // a HandlerTestComponent or derives from it. The other handlers rely on their own registrations
  // in the same way.
  void OnTransformChangedHandler(Object* receiver, int, MessageArgument& argument)
  {
    static_cast<HandlerTestComponent*>(receiver)->transformMasks.push_back(argument.GetInt());
  }
  void OnLayersChangedHandler(Object* receiver, int, MessageArgument&)
  {
    ++static_cast<HandlerTestComponent*>(receiver)->layersChanged;
  }
  void OwnLayersChangedHandler(Object* receiver, int, MessageArgument&)
  {
    ++static_cast<DerivedHandlerTestComponent*>(receiver)->ownLayersChanged;
  }
  void OnDidAddComponentHandler(Object* receiver, int, MessageArgument& argument)
  {
    HandlerTestComponent* self = static_cast<HandlerTestComponent*>(receiver);
    ++self->didAddComponent;
    TestEvents().push_back("added " + self->tag + " " + argument.GetPointer<Component>()->GetClassName().c_str());
  }
  void OnJointBreakHandler(Object* receiver, int, MessageArgument& argument)
  {
    static_cast<HandlerTestComponent*>(receiver)->jointBreakForce = argument.GetFloat();
  }

  // The last argument declares what the message carries and must agree with how the handler reads
  // it: GetInt with the int class, GetFloat with the float class, GetPointer with a class ID, and
  // 0 where the argument is ignored.
  void InitHandlerTestComponent()
  {
    RegisterMessageHandler(206, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
    RegisterMessageHandler(206, kLayersChanged, &OnLayersChangedHandler, 0);
    RegisterMessageHandler(206, kDidAddComponent, &OnDidAddComponentHandler, ClassID::Component);
    RegisterMessageHandler(206, kJointBreak, &OnJointBreakHandler, kMessageParameterFloat);
  }
  // Registered under 207, so plain components of class 206 keep counting in layersChanged while
  // derived ones count in ownLayersChanged.
  void InitDerivedHandlerTestComponent()
  {
    RegisterMessageHandler(207, kLayersChanged, &OwnLayersChangedHandler, 0);
  }

  // The script host's rule: disabled behaviours skip messages with option 4.
  void ScriptGeneralHandler(Object* receiver, int messageID, MessageArgument&)
  {
    ScriptLikeTestComponent* self = static_cast<ScriptLikeTestComponent*>(receiver);
    // A general handler receives just the ID, so the name and the options have to be looked up
    // here.
    MessageIdentifier message = GetMessageHandler().GetMessageForID(messageID);
    // Both conditions must hold to skip: a disabled component still records messages that lack the
    // option bit.
    if (!self->enabled && (message.options & MessageIdentifier::kSkipDisabledScripts) != 0)
      return;
    self->received.push_back(message.messageName);
  }
  // The answer depends on the single object, not its class: two components of class 208 can differ
  // through hasScript.
  bool ScriptCanHandle(Object* receiver, int, MessageArgument&)
  {
    return static_cast<ScriptLikeTestComponent*>(receiver)->hasScript;
  }
  void InitScriptLikeTestComponent()
  {
    RegisterGeneralMessageHandler(208, &ScriptGeneralHandler, &ScriptCanHandle);
  }

  void MismatchHandler(Object* receiver, int, MessageArgument&)
  {
    ++static_cast<MismatchTestComponent*>(receiver)->calls;
  }
  void InitMismatchTestComponent()
  {
    // Must stay different from the int class that 206 registers for the same message, because the
    // mismatch is the point of this class.
    RegisterMessageHandler(209, kTransformChanged, &MismatchHandler, kMessageParameterBool);
  }

  std::string g_BuildLog;
}

IMPLEMENT_ENGINE_CLASS(HandlerTestComponent, &InitHandlerTestComponent, nullptr)
IMPLEMENT_ENGINE_CLASS(DerivedHandlerTestComponent, &InitDerivedHandlerTestComponent, nullptr)
IMPLEMENT_ENGINE_CLASS(ScriptLikeTestComponent, &InitScriptLikeTestComponent, nullptr)
IMPLEMENT_ENGINE_CLASS(MismatchTestComponent, &InitMismatchTestComponent, nullptr)

void EnsureMessageSystemReady()
{
  // Later calls return at once, so the build log is captured a single time per process.
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureEngineClassesRegistered();
    GetMessageHandler().InitializeMessageIdentifiers();
    // Capture starts after the identifiers are set up, so the log holds just the output of the
    // next two calls. GoogleTest allows one stdout capture at a time, so the first caller must not
    // have one open.
    testing::internal::CaptureStdout();
    RunClassInitCallbacks();
    BuildMessageHandlerTables();
    g_BuildLog = testing::internal::GetCapturedStdout();
  });
}

const std::string& HandlerTableBuildLog()
{
  return g_BuildLog;
}

GameObject* MakeGameObject(const char* name)
{
  // The object gets no Transform here, so TransformOf finds none until one is added.
  GameObject* gameObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
  gameObject->Reset();
  gameObject->SetName(name);
  return gameObject;
}

GameObject* MakeTransformObject(const char* name, Transform* father)
{
  GameObject* gameObject = MakeGameObject(name);
  Transform* transform = AddTestComponent<Transform>(*gameObject);
  if (father != nullptr)
    transform->SetParent(father, 0);
  return gameObject;
}

// Works in two passes: the whole tree is collected first and deleted afterwards, because finding
// the children needs their parents alive.
void DestroyHierarchy(GameObject* gameObject)
{
  // Iterative: test hierarchies are deeper than the stack.
  std::vector<GameObject*> all{gameObject};
  if (Transform* transform = TransformOf(gameObject))
    transform->RemoveFromParent();
  // Indexed because push_back inside the loop can reallocate the vector. A root with children b
  // and c, where b has a child d, fills it as root, b, c, d.
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    Transform* transform = TransformOf(all[i]);
    if (transform == nullptr)
      continue;
    for (int c = 0; c < transform->GetChildrenCount(); ++c)
    {
      Transform* child = transform->GetChild(c);
      // Queues a child just when it names this transform as its parent and has a GameObject to
      // delete.
      if (child != nullptr && child->GetParent() == transform && child->GetGameObjectPtr() != nullptr)
        all.push_back(child->GetGameObjectPtr());
    }
    transform->GetChildrenInternal().clear();
  }
  for (GameObject* g : all)
  {
    g->BeginDestruction();
    while (g->GetComponentCount() > 0)
    {
      // The pointer is read before its slot is removed. Each removal shortens the list, so index 0
      // is the next component and the loop ends; an empty slot is removed without a delete.
      Component* component = g->GetComponentAtIndex(0);
      g->RemoveComponentAtIndex(0);
      if (component != nullptr)
        DeleteObject(component);
    }
    DeleteObject(g);
  }
}

void DestroyRoots(const std::vector<GameObject*>& gameObjects)
{
  // Roots are picked before anything is deleted, since deleting a root also frees listed
  // descendants that this loop would still read. For a list of a and its child b, just a is kept
  // and b goes with it. An object without a Transform counts as a root, and a root must not be
  // listed twice.
  std::vector<GameObject*> roots;
  for (GameObject* g : gameObjects)
  {
    Transform* t = TransformOf(g);
    if (t == nullptr || t->GetParent() == nullptr)
      roots.push_back(g);
  }
  for (GameObject* g : roots)
    DestroyHierarchy(g);
}
