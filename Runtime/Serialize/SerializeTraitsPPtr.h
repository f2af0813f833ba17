#pragma once
// References in every archive kind: a PPtr is its instance ID; the archive
// decides the stored form (file pair, instance ID and 0, or a visit).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TaggedObjectPtr.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraits.h"

template<class T>
struct SerializeTraits<PPtr<T> >
{
  static const char* GetTypeString(const PPtr<T>*) { return GetPPtrTypeName<T>(); }
  template<class TransferFunction>
  static void Transfer(PPtr<T>& data, TransferFunction& transfer)
  {
    SInt32 instanceID = data.GetInstanceID();
    transfer.TransferPPtrInstanceID(instanceID);
    data.SetInstanceID(instanceID);
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};

// Owners pass the referenced class's type name with TransferWithTypeString.
template<>
struct SerializeTraits<TaggedObjectPtr>
{
  static const char* GetTypeString(const TaggedObjectPtr*) { return GetPPtrObjectTypeName(); }
  template<class TransferFunction>
  static void Transfer(TaggedObjectPtr& data, TransferFunction& transfer)
  {
    SInt32 instanceID = data.GetInstanceID();
    transfer.TransferPPtrInstanceID(instanceID);
    // Reads keep the unresolved form: nothing is looked up until followed.
    if constexpr (TransferFunction::kIsReading)
      data.SetUnresolvedInstanceID(instanceID);
    else if constexpr (TransferFunction::kIsPPtrVisitor)
    {
      if (transfer.IsWriteBack())
        data.SetUnresolvedInstanceID(instanceID);
    }
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};
