#pragma once
// Components with native and script-like handlers, and the message system set up
// once per process as the engine's start-up does it.

#include <functional>
#include <string>
#include <vector>
#include "ObjectTestSupport.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Graphics/Transform/Transform.h"

// What the handlers and lifecycle calls saw, in order ("awake a 8", ...).
std::vector<std::string>& TestEvents();

class HandlerTestComponent : public Component
{
  DECLARE_ENGINE_CLASS(HandlerTestComponent, Component, 206)
public:
  HandlerTestComponent(MemoryLabel label, CreationKind kind) : Component(label, kind) {}

  void Awake(AwakeReason reason) override;
  void Deactivate(DeactivationKind kind) override;
  int GetHandledMessages() override { return wantsTransformChanged ? 8 : 0; }
  void OnHandledMessagesChanged(int mask) override { maskChanges.push_back(mask); }

  std::string tag = "?";
  bool wantsTransformChanged = true;
  std::function<void(HandlerTestComponent&)> onAwake;
  std::vector<int> transformMasks;
  std::vector<int> maskChanges;
  int layersChanged = 0;
  int didAddComponent = 0;
  float jointBreakForce = 0;
};

// Inherits every handler but OnLayersChanged, which it replaces.
class DerivedHandlerTestComponent : public HandlerTestComponent
{
  DECLARE_ENGINE_CLASS(DerivedHandlerTestComponent, HandlerTestComponent, 207)
public:
  DerivedHandlerTestComponent(MemoryLabel label, CreationKind kind) : HandlerTestComponent(label, kind) {}
  int ownLayersChanged = 0;
};

// Stands for a script behaviour: one general handler, as the script host installs.
class ScriptLikeTestComponent : public Component
{
  DECLARE_ENGINE_CLASS(ScriptLikeTestComponent, Component, 208)
public:
  ScriptLikeTestComponent(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  bool enabled = true;
  bool hasScript = true;
  std::vector<std::string> received;
};

// Declares the wrong parameter class for OnTransformChanged.
class MismatchTestComponent : public Component
{
  DECLARE_ENGINE_CLASS(MismatchTestComponent, Component, 209)
public:
  MismatchTestComponent(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  int calls = 0;
};

// Registry, IDs, handler tables and the notification manager; once per process.
void EnsureMessageSystemReady();
// The log printed while the handler tables were built.
const std::string& HandlerTableBuildLog();

GameObject* MakeGameObject(const char* name);
template<class T>
T* AddTestComponent(GameObject& gameObject, int classID = T::kClassID)
{
  Object* made = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
  made->Reset();
  T* component = static_cast<T*>(made);
  gameObject.AddComponentInternal(component);
  return component;
}
// A GameObject with a Transform, its father's child when given.
GameObject* MakeTransformObject(const char* name, Transform* father = nullptr);
inline Transform* TransformOf(GameObject* gameObject)
{
  return static_cast<Transform*>(gameObject->FindComponentByExactClass(ClassID::Transform));
}
// Deletes a GameObject, its hierarchy below and all their components.
void DestroyHierarchy(GameObject* gameObject);
// Deletes those of the GameObjects that are roots now, with everything below.
void DestroyRoots(const std::vector<GameObject*>& gameObjects);
