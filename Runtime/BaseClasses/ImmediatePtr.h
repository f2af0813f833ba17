#pragma once
// A TaggedObjectPtr that is stored as "PPtr<T>": the hierarchy links of game
// objects, components and transforms.

#include "Runtime/BaseClasses/TaggedObjectPtr.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

template<class T>
class ImmediatePtr : public TaggedObjectPtr
{
public:
  ImmediatePtr() {}
  explicit ImmediatePtr(T* object) : TaggedObjectPtr(object) {}

  // The class check of every resolution: null when the target is of another class.
  T* Get() const { return const_cast<ImmediatePtr*>(this)->template ResolveAs<T>(); }
};

template<class T>
struct SerializeTraits<ImmediatePtr<T> >
{
  static const char* GetTypeString(const ImmediatePtr<T>*) { return GetPPtrTypeName<T>(); }
  template<class TransferFunction>
  static void Transfer(ImmediatePtr<T>& data, TransferFunction& transfer)
  {
    SerializeTraits<TaggedObjectPtr>::Transfer(data, transfer);
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};
