/*
 * Feeds wind to a tree just before it is drawn: class start-up registers a handler for the
 * will-render message, and the handler turns the mesh renderer's world bounds into a wind vector
 * in that renderer's property block.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Terrain/Wind.h"

IMPLEMENT_ENGINE_CLASS(Tree, &Tree::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Tree)

namespace
{
void OnWillRenderObjectMessage(Object* receiver, int, MessageArgument&)
{
  static_cast<Tree*>(receiver)->OnWillRenderObject();
}
}

Tree::Tree(MemoryLabel label, CreationKind kind) : Component(label, kind)
{
}

void Tree::InitializeClass()
{
  RegisterMessageHandler(ClassID::Tree, kOnWillRenderObject, &OnWillRenderObjectMessage, 0);
}

void Tree::OnWillRenderObject()
{
  GameObject* go = GetGameObjectPtr();
  // The exact class is asked for, so a renderer of another class gets no wind.
  Renderer* renderer = go != nullptr ? static_cast<Renderer*>(go->FindComponentByExactClass(ClassID::MeshRenderer)) : nullptr;
  if (renderer == nullptr)
    return;
  AABB bounds;
  renderer->GetWorldAABB(bounds);
  const Vector4f wind = WindManager::ComputeWind(bounds);
  static FastPropertyName windName("_Wind");
  MaterialPropertyBlock& block = renderer->GetCustomProperties();
  // The block is emptied first, so after this call it holds the wind alone and properties set on
  // it elsewhere are lost.
  block.Clear();
  block.AddVector(windName.index, wind);
}
