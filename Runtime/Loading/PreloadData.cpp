/*
 * Transfers the base class's data first and the asset list after it, with one template for every
 * transfer function.
 */
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Assets);
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
IMPLEMENT_ENGINE_CLASS(PreloadData, nullptr, nullptr)
