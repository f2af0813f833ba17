/*
 * Fixes the field order of the stored test classes, with one Transfer template per class for
 * reading, writing and tree generation. The two asset layouts share field names but not their
 * order, so their data can be matched by name only.
 */
#include "SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

template<class TransferFunction>
void StoredTestAsset::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Count);
  TRANSFER(m_Weight);
  TRANSFER(m_Small);
  // m_Small takes two bytes, so the stream is padded before m_Big follows.
  transfer.AlignTo4();
  TRANSFER(m_Big);
  TRANSFER(m_Values);
  TRANSFER(m_Ref);
}
IMPLEMENT_OBJECT_SERIALIZE(StoredTestAsset)
IMPLEMENT_ENGINE_CLASS(StoredTestAsset, nullptr, nullptr)

template<class TransferFunction>
void StoredTestAssetOld::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Values);
  TRANSFER(m_Legacy);
  TRANSFER(m_Weight);
  TRANSFER(m_Count);
  TRANSFER(m_Small);
  TRANSFER(m_Ref);
}
IMPLEMENT_OBJECT_SERIALIZE(StoredTestAssetOld)
IMPLEMENT_ENGINE_CLASS(StoredTestAssetOld, nullptr, nullptr)

template<class TransferFunction>
void StoredImageAsset::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Offset);
  TRANSFER(m_Size);
  // Other archives pass only offset and size. A null result, as for a range outside the image,
  // leaves m_Bytes empty.
  if constexpr (std::is_same_v<TransferFunction, DirectBinaryRead>)
  {
    transfer.SetPendingResourceImage(kResourceImageDefault);
    const char* bytes = static_cast<const char*>(transfer.GetResourceImageData(m_Offset, m_Size));
    transfer.ClearPendingResourceImage();
    m_Bytes = bytes != nullptr ? std::string(bytes, m_Size) : std::string();
  }
}
IMPLEMENT_OBJECT_SERIALIZE(StoredImageAsset)
IMPLEMENT_ENGINE_CLASS(StoredImageAsset, nullptr, nullptr)
