#pragma once
// A component that records its destruction, and log capture, for the component
// rule, destroy, cloning and collection tests.

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "../BaseClasses/MessageTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

// "before X" from OnBeforeDestroy, "deactivate X k" and "delete X" from the
// destructor, in order.
std::vector<std::string>& DestroyEvents();
// "m_Value reason" from each probe's Awake, in order (the label is not copied).
std::vector<std::string>& AwakeEvents();

class DestroyProbeComponent : public Component
{
  DECLARE_ENGINE_CLASS(DestroyProbeComponent, Component, 215)
  DECLARE_OBJECT_SERIALIZE()
public:
  DestroyProbeComponent(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  ~DestroyProbeComponent() override;
  void OnBeforeDestroy() override;
  void Deactivate(DeactivationKind kind) override;
  void Awake(AwakeReason reason) override;

  std::string label = "?";
  SInt32 m_Value = 0;
  PPtr<Object> m_Target;   // any object: a sibling, another GameObject or an asset
  std::vector<int> awakeReasons;
  std::function<void(DestroyProbeComponent&)> onDeactivate;
  std::function<void(DestroyProbeComponent&)> onBeforeDestroy;
};

template<class TransferFunction>
void DestroyProbeComponent::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Value, "m_Value");
  transfer.Transfer(m_Target, "m_Target");
}

// An asset holding references (a material with its texture, say).
class ReferenceTestAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(ReferenceTestAsset, NamedObject, 216)
  DECLARE_OBJECT_SERIALIZE()
public:
  ReferenceTestAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  ~ReferenceTestAsset() override;
  SInt32 m_Value = 0;
  PPtr<Object> m_Target;
};

template<class TransferFunction>
void ReferenceTestAsset::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Value, "m_Value");
  transfer.Transfer(m_Target, "m_Target");
}

inline GameObject* NewGameObjectWith(const char* name, const char* first, const char* second = nullptr)
{
  return CreateGameObjectWithComponents(MakeEngineString(name), first, second, static_cast<const char*>(nullptr));
}

inline DestroyProbeComponent* AddProbe(GameObject& gameObject, const char* label)
{
  EngineString error;
  DestroyProbeComponent* probe = static_cast<DestroyProbeComponent*>(AddComponentToGameObject(gameObject, 215, nullptr, &error));
  if (probe != nullptr)
    probe->label = label;
  else
    ADD_FAILURE() << "probe " << label << " refused: " << error.c_str();
  return probe;
}

// Base fixture: the message system is up, destruction events start empty, and every
// object whose ID a test put in `made` is destroyed afterwards.
class MadeObjectsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    DestroyEvents().clear();
  }
  void TearDown() override
  {
    for (int id : made)
      if (Object* o = FindObjectByInstanceID(id))
        DestroyObjectImmediate(o, true);
  }
  std::vector<int> made;
};
