/*
 * Registers the component and its serialization with the engine; its transfer passes straight to
 * the base class and adds no data.
 */
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(LightProbeGroup, nullptr, nullptr)

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
