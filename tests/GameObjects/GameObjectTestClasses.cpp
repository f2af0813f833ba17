/*
 * Writes the destruction and awakening of the test component and asset as text into shared lists,
 * from which tests read the order of events. The lists are function-local statics that outlive a
 * single test, so a test must clear one before comparing its whole content.
 */
#include "GameObjectTestSupport.h"

std::vector<std::string>& DestroyEvents()
{
  static std::vector<std::string> events;
  return events;
}

std::vector<std::string>& AwakeEvents()
{
  static std::vector<std::string> events;
  return events;
}

DestroyProbeComponent::~DestroyProbeComponent()
{
  DestroyEvents().push_back("delete " + label);
}

void DestroyProbeComponent::OnBeforeDestroy()
{
  // Logged before the hook runs, because a hook may destroy this component, after which label
  // can't be read.
  DestroyEvents().push_back("before " + label);
  if (onBeforeDestroy)
    onBeforeDestroy(*this);
}

void DestroyProbeComponent::Deactivate(DeactivationKind kind)
{
  DestroyEvents().push_back("deactivate " + label + " " + std::to_string(int(kind)));
  if (onDeactivate)
    onDeactivate(*this);
}

void DestroyProbeComponent::Awake(AwakeReason reason)
{
  awakeReasons.push_back(reason);
  AwakeEvents().push_back(std::to_string(m_Value) + " " + std::to_string(reason));
}

ReferenceTestAsset::~ReferenceTestAsset()
{
  DestroyEvents().push_back(std::string("delete asset ") + GetName());
}

IMPLEMENT_OBJECT_SERIALIZE(DestroyProbeComponent)
IMPLEMENT_ENGINE_CLASS(DestroyProbeComponent, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ReferenceTestAsset)
IMPLEMENT_ENGINE_CLASS(ReferenceTestAsset, nullptr, nullptr)
