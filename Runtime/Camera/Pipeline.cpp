/*
 * Registers Pipeline as an engine class without initialize or cleanup hooks and serializes only
 * what Component itself transfers.
 */
#include "Runtime/Camera/Pipeline.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(Pipeline, nullptr, nullptr)

template<class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Pipeline)
