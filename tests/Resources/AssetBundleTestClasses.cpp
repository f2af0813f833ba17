#include "AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

template<class TransferFunction>
void BundleTestAsset::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Value);
  TRANSFER(m_Ref);
}
IMPLEMENT_OBJECT_SERIALIZE(BundleTestAsset)
IMPLEMENT_ENGINE_CLASS(BundleTestAsset, nullptr, nullptr)

template<class TransferFunction>
void OldLayoutAssetBundle::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Container);
  TRANSFER(m_MainAsset);
}
IMPLEMENT_OBJECT_SERIALIZE(OldLayoutAssetBundle)
IMPLEMENT_ENGINE_CLASS(OldLayoutAssetBundle, nullptr, nullptr)
