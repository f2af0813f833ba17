// Array and list fields of scripts: the elements travel between the managed array
// and the archive in a native vector of the engine's value type; arrays of
// serializable classes are walked element by element.

#include <type_traits>
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/Serialization/ScriptFieldTransfer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

namespace
{
  template<class T>
  constexpr bool kIsSafeRead = std::is_same_v<T, SafeBinaryRead>;
  // The two readers that take every value straight from the stream. They never need the field's
  // old content, and they replace the managed array even when its length would fit.
  template<class T>
  constexpr bool kIsDirectRead = std::is_same_v<T, DirectBinaryRead> || std::is_same_v<T, DirectBinaryReadSwapped>;

  template<class V>
  using NativeVector = std::vector<V, STLAllocator<V, kMemSerialization> >;

  // Where the elements live: the field of the owner (the instance, or the list
  // object whose item array it is) and, for lists, the count.
  struct ScriptArraySlot
  {
    // Null when the walk has no instance; the slot then has no array, and Assign must not be
    // called.
    MonoObject* owner = nullptr;
    MonoClassField* field = nullptr;
    // Points at the count inside the list object, and is null for a plain array. Writing through
    // it changes the list itself.
    SInt32* count = nullptr;
    MonoClass* elementClass = nullptr;

    MonoArray* Array() const { return owner != nullptr ? reinterpret_cast<MonoArray*>(GetScriptObjectField(owner, field)) : nullptr; }
    // The entries in use: the list's count (never beyond the items), else the length.
    int UsedCount(MonoArray* array) const
    {
      int length = GetMonoArrayLengthOrZero(array);
      if (count == nullptr)
        return length;
      // For an item array of length 4, a count of 3 gives 3, a count of 9 gives 4 and a count of
      // -1 gives 0, so callers can index the items without a further check.
      return *count < 0 ? 0 : (*count < length ? *count : length);
    }
    MonoArray* NewArray(size_t size) const { return gMono.mono_array_new(gMono.mono_domain_get(), elementClass, size); }
    // Stores the items and the count together, since a list whose count exceeded its items would
    // be broken. used must not be larger than the array's length.
    void Assign(MonoArray* array, int used) const
    {
      SetScriptObjectField(owner, field, array);
      if (count != nullptr)
        *count = used;
    }
  };

  // An array of plain values: int, float, bytes, the engine value types.
  template<class V, class T>
  void TransferValueArray(const ScriptFieldEntry& entry, const ScriptArraySlot& slot, T& transfer)
  {
    // Plain values hold no object references, so the visitor has nothing to see in them.
    if constexpr (T::kIsPPtrVisitor)
      return;
    else
    {
      NativeVector<V> values;
      MonoArray* array = slot.Array();
      const int used = slot.UsedCount(array);
      if (T::kIsWriting || kIsSafeRead<T>)
      {
        // The vector carries the present entries into a write or a safe read. Spare list capacity
        // is left out: 3 entries in an array of 8 give 3 values.
        values.resize(size_t(used));
        // With no entries in use the array may be null, so its storage must not be touched.
        if (used != 0)
          std::memcpy(values.data(), array->vector, size_t(used) * sizeof(V));
      }
      transfer.Transfer(values, entry.name, entry.metaFlags);
      if constexpr (T::kIsReading)
      {
        // The transfer above has already moved the stream past the values; without an owner they
        // are dropped.
        if (slot.owner == nullptr)
          return;
        if constexpr (std::is_same_v<V, UInt8>)
        {
          // Bytes and bools share this instantiation. The stored bytes 0, 5 and 255 become 0, 1
          // and 1 for bools and stay as they are for bytes.
          if (entry.elementKind == kScriptFieldBool)
            for (V& value : values)
              value = value != 0 ? 1 : 0;
        }
        // Direct reads always make a new array; the safe read keeps one of the right length.
        if (kIsDirectRead<T> || array == nullptr || size_t(GetMonoArrayLength(array)) != values.size())
          array = slot.NewArray(values.size());
        // If no array could be made, the owner keeps its old array and count.
        if (array == nullptr)
          return;
        if (!values.empty())
          std::memcpy(array->vector, values.data(), values.size() * sizeof(V));
        // The count becomes the whole array length, so a list that was read has no spare room: 3
        // values read into a list with capacity 8 leave an array of 3 and a count of 3.
        slot.Assign(array, int(values.size()));
      }
    }
  }

  // Strings cannot be copied as a block the way plain values are: each one is converted to UTF-8
  // on the way out and made anew on the way in.
  template<class T>
  void TransferStringArray(const ScriptFieldEntry& entry, const ScriptArraySlot& slot, T& transfer)
  {
    if constexpr (T::kIsPPtrVisitor)
      return;
    else
    {
      NativeVector<EngineString> values;
      MonoArray* array = slot.Array();
      const int used = slot.UsedCount(array);
      if (T::kIsWriting || kIsSafeRead<T>)
      {
        values.resize(size_t(used));
        // used is 0 when the array is null, so the loop never reads from a missing array.
        for (int i = 0; i < used; ++i)
          values[size_t(i)] = ConvertMonoStringToUTF8(GetMonoArrayElements<MonoString*>(array)[i]);
      }
      transfer.Transfer(values, entry.name, entry.metaFlags);
      if constexpr (T::kIsReading)
      {
        if (slot.owner == nullptr)
          return;
        // An array is kept only by the safe read, and only when the old count, the array length
        // and the number of values all agree.
        if (kIsDirectRead<T> || array == nullptr || used != int(values.size()) || size_t(GetMonoArrayLength(array)) != values.size())
          array = slot.NewArray(values.size());
        if (array == nullptr)
          return;
        // Entries are stored as the engine's other array builders store them: the
        // runtime's write barrier is not among the bound entry points.
        slot.Assign(array, int(values.size()));
        // The array already hangs on its owner here, so it can be reached through the owner while
        // the new strings are being allocated.
        MonoString** strings = GetMonoArrayElements<MonoString*>(array);
        for (size_t i = 0; i < values.size(); ++i)
          strings[i] = CreateMonoStringFromEngineString(values[i]);
      }
    }
  }

  // References travel as instance IDs, as for a single field. The entries in use are turned into
  // IDs, the archive reads, writes or changes these, and the results are resolved back to
  // wrappers.
  template<class T>
  void TransferReferenceArray(const ScriptFieldEntry& entry, const ScriptArraySlot& slot, T& transfer)
  {
    NativeVector<ScriptPPtr> references;
    MonoArray* array = slot.Array();
    const int used = slot.UsedCount(array);
    // A layout pass describes a sample element and direct reads fill the vector from the stream,
    // so neither needs the present IDs.
    if (!T::kIsTypeTreeGenerator && !kIsDirectRead<T>)
    {
      references.resize(size_t(used));
      for (int i = 0; i < used; ++i)
        references[size_t(i)].instanceID = GetWrapperInstanceID(GetMonoArrayElements<MonoObject*>(array)[i]);
    }
    bool assign = T::kIsReading;
    if constexpr (T::kIsTypeTreeGenerator)
    {
      // The element's type name names the class, which a default element cannot.
      SInt32 count = 0;
      // Spells out by hand the nodes of a vector: the field, its array and one sample element
      // called "data".
      transfer.EnterField(entry.name, "vector", nullptr, entry.metaFlags);
      transfer.EnterArray("Array", "Array", &count, kNoTransferFlags);
      ScriptPPtr sample;
      sample.typeName = entry.typeName.c_str();
      transfer.TransferWithTypeString(sample, "data", sample.typeName);
      transfer.LeaveArray();
      transfer.LeaveField();
    }
    else if constexpr (T::kIsPPtrVisitor)
    {
      transfer.PushFieldFlags(entry.metaFlags);
      // Taken by reference so that an ID changed by the visitor lands in the vector, from which
      // the write-back below resolves it.
      for (ScriptPPtr& reference : references)
        transfer.TransferPPtrInstanceID(reference.instanceID);
      transfer.PopFieldFlags();
      assign = transfer.IsWriteBack();
    }
    else
      transfer.Transfer(references, entry.name, entry.metaFlags);

    if (!assign || slot.owner == nullptr)
      return;
    // The visitor cannot change the number of references, so it keeps the array it found. With 3
    // of 8 items in use, only the first 3 entries are rewritten.
    if (!T::kIsPPtrVisitor && (kIsDirectRead<T> || array == nullptr || size_t(GetMonoArrayLength(array)) != references.size()))
      array = slot.NewArray(references.size());
    else if (array == nullptr)
      array = slot.NewArray(0);
    if (array == nullptr)
      return;
    const bool threaded = (transfer.GetFlags() & kThreadedSerialization) != 0;
    slot.Assign(array, int(references.size()));
    MonoObject** wrappers = GetMonoArrayElements<MonoObject*>(array);
    // An entry whose object is missing or of the wrong class becomes null but keeps its place, so
    // the other indices do not shift.
    for (size_t i = 0; i < references.size(); ++i)
      wrappers[i] = ResolveScriptReference(references[i].instanceID, entry.fieldClass, threaded);
  }

  // Arrays of serializable classes.
  struct ScriptClassArray
  {
    ScriptArraySlot slot;
    MonoArray* array = nullptr;
    // The depth of the elements, one more than that of the field which holds them.
    int depth = 0;

    // Keeps an array that already has exactly count entries, so its objects are filled again in
    // place. If a new one cannot be made, array is null and the owner is unchanged; callers test
    // array before they use it.
    void Resize(int count)
    {
      if (array == nullptr || GetMonoArrayLength(array) != count)
      {
        array = slot.NewArray(size_t(count));
        if (array == nullptr)
          return;
      }
      slot.Assign(array, count);
    }
    // Entry index, made when null.
    MonoObject* Ensure(int index)
    {
      // Needs a non-null array and an index within its length. The result is null if no object
      // could be made; the walk then runs on scratch values and still takes the element's bytes
      // from a direct stream.
      MonoObject** elements = GetMonoArrayElements<MonoObject*>(array);
      if (elements[index] == nullptr)
        elements[index] = NewConstructedScriptObject(slot.elementClass);
      return elements[index];
    }
  };

  template<class T>
  void TransferClassArray(const ScriptFieldEntry& entry, const ScriptArraySlot& slot, int depth, T& transfer)
  {
    // One plan, that of the declared element class, serves all the elements, whatever class an
    // object in the array really has.
    const ScriptClassPlan& plan = GetScriptClassPlan(entry.fieldClass);
    ScriptClassArray record;
    record.slot = slot;
    record.array = slot.Array();
    record.depth = depth + 1;
    if constexpr (T::kIsTypeTreeGenerator)
    {
      SInt32 count = 0;
      transfer.EnterField(entry.name, entry.typeName.c_str(), nullptr, entry.metaFlags);
      transfer.EnterArray("Array", "Array", &count, kNoTransferFlags);
      // The safe read enters elements under these same two names, so they have to be changed
      // together.
      transfer.EnterField("data", "Generic Mono", nullptr, kNoTransferFlags);
      TransferScriptFields(nullptr, plan, record.depth, transfer);
      transfer.LeaveField();
      transfer.LeaveArray();
      transfer.LeaveField();
      // With an instance the null entries are made, as every pass does.
      if (slot.owner != nullptr && record.array != nullptr)
        for (int i = 0, n = record.slot.UsedCount(record.array); i < n; ++i)
          record.Ensure(i);
    }
    else if constexpr (T::kIsWriting)
    {
      SInt32 count = record.slot.UsedCount(record.array);
      // The stream holds the count and then the elements' fields one after another, which is the
      // order the direct read expects.
      transfer.TransferBasicData(count);
      for (int i = 0; i < count; ++i)
        TransferScriptFields(record.Ensure(i), plan, record.depth, transfer);
    }
    else if constexpr (kIsDirectRead<T>)
    {
      if (transfer.HasPendingResourceImage())
      {
        // Class elements have no place in a resource image: the request is used up.
        SInt32 count, offset;
        // Both numbers are read only to move the stream past them; the field keeps its present
        // array.
        transfer.TransferBasicData(count);
        transfer.TransferBasicData(offset);
        transfer.ClearPendingResourceImage();
        return;
      }
      SInt32 count;
      transfer.TransferBasicData(count);
      // Each element takes at least the bytes of its always-present fields.
      if (!transfer.CountFits(count, plan.minimumStreamSize))
        count = 0;
      if (slot.owner == nullptr)
      {
        // The elements are still walked, since their size can vary with strings and inner arrays
        // and only the walk finds where the next field starts.
        for (int i = 0; i < count; ++i)
          TransferScriptFields(nullptr, plan, record.depth, transfer);
        return;
      }
      record.Resize(count);
      if (record.array == nullptr)
        return;
      for (int i = 0; i < count; ++i)
        TransferScriptFields(record.Ensure(i), plan, record.depth, transfer);
    }
    else if constexpr (kIsSafeRead<T>)
    {
      if (slot.owner == nullptr)
        return;
      int result = transfer.EnterField(entry.name, entry.typeName.c_str(), nullptr);
      if (result == kNotFound)
        return;
      if (result > 0)
      {
        // Starts as the present length and is passed to EnterArray, after which it is used as the
        // stored count.
        SInt32 count = SInt32(GetMonoArrayLengthOrZero(record.array));
        if (transfer.EnterArray("Array", "Array", count))
        {
          // Tested before the resize, so a count that does not fit leaves the managed array as it
          // was.
          if (transfer.StoredArrayCountFits(count))
          {
            record.Resize(count);
            for (int i = 0; i < count && record.array != nullptr; ++i)
            {
              // Made before the lookup, so an element that is not found in the data is still an
              // object and not null.
              MonoObject* element = record.Ensure(i);
              int found = transfer.EnterField("data", "Generic Mono", nullptr);
              // An element that was not entered must not be left, hence the jump past LeaveField.
              // The array and the field around it follow the same pairing.
              if (found == kNotFound)
                continue;
              if (found > 0)
                TransferScriptFields(element, plan, record.depth, transfer);
              transfer.LeaveField();
            }
          }
          transfer.LeaveArray();
        }
      }
      transfer.LeaveField();
    }
    else if constexpr (T::kIsPPtrVisitor)
    {
      // A missing array holds no references, and the visitor does not make one.
      if (record.array == nullptr)
        return;
      transfer.PushFieldFlags(entry.metaFlags);
      for (int i = 0, n = record.slot.UsedCount(record.array); i < n; ++i)
        TransferScriptFields(record.Ensure(i), plan, record.depth, transfer);
      transfer.PopFieldFlags();
    }
  }
}

// Finds where the elements live, in the instance itself or in the list object it holds, and then
// picks the helper by element kind. The helpers see only the slot and need not know which of the
// two it is.
template<class T>
void TransferScriptArrayField(MonoObject* instance, const ScriptFieldEntry& entry, int depth, T& transfer)
{
  // Only arrays of classes can nest without end, so only they stop at the limit; an array of ints
  // at the same depth is still transferred. Every archive kind returns here alike, which keeps
  // stream and layout in step.
  if (entry.elementKind == kScriptFieldNested && depth > kMaxScriptFieldDepth)
    return;
  ScriptArraySlot slot;
  slot.elementClass = entry.fieldClass;
  MonoObject* list = nullptr;
  if (instance != nullptr)
  {
    slot.owner = instance;
    slot.field = entry.field;
    if (entry.isList)
    {
      list = GetScriptObjectField(instance, entry.field);
      // A null list is replaced by an empty one in every pass with an instance, writing included.
      if (list == nullptr)
      {
        list = NewConstructedScriptObject(entry.listClass);
        if (list == nullptr)
          return;
        SetScriptObjectField(instance, entry.field, list);
      }
      // From here on the slot points into the list: Assign replaces its item array and count,
      // while the script's field keeps the same list object.
      slot.owner = list;
      slot.field = entry.listItems;
      slot.count = static_cast<SInt32*>(ScriptFieldAddress(list, entry.listCountOffset));
    }
  }

  switch (entry.elementKind)
  {
    case kScriptFieldInt: TransferValueArray<SInt32>(entry, slot, transfer); break;
    case kScriptFieldFloat: TransferValueArray<float>(entry, slot, transfer); break;
    case kScriptFieldByte:
    case kScriptFieldBool: TransferValueArray<UInt8>(entry, slot, transfer); break;
    case kScriptFieldString: TransferStringArray(entry, slot, transfer); break;
    case kScriptFieldVector3: TransferValueArray<Vector3f>(entry, slot, transfer); break;
    case kScriptFieldVector2: TransferValueArray<Vector2f>(entry, slot, transfer); break;
    case kScriptFieldVector4: TransferValueArray<Vector4f>(entry, slot, transfer); break;
    case kScriptFieldQuaternion: TransferValueArray<Quaternionf>(entry, slot, transfer); break;
    case kScriptFieldMatrix4x4: TransferValueArray<Matrix4x4f>(entry, slot, transfer); break;
    case kScriptFieldColor: TransferValueArray<ColorRGBAf>(entry, slot, transfer); break;
    case kScriptFieldColor32: TransferValueArray<ColorRGBA32>(entry, slot, transfer); break;
    case kScriptFieldRect: TransferValueArray<Rectf>(entry, slot, transfer); break;
    case kScriptFieldLayerMask: TransferValueArray<BitField>(entry, slot, transfer); break;
    case kScriptFieldReference: TransferReferenceArray(entry, slot, transfer); break;
    case kScriptFieldNested: TransferClassArray(entry, slot, depth, transfer); break;
    // An element kind without a case moves nothing in any pass.
    default: break;
  }
}

// The field walk calls this template from another source file, where its body is not visible, so
// each archive kind has to be instantiated here.
template void TransferScriptArrayField<TypeTreeGenerator>(MonoObject*, const ScriptFieldEntry&, int, TypeTreeGenerator&);
template void TransferScriptArrayField<DirectBinaryRead>(MonoObject*, const ScriptFieldEntry&, int, DirectBinaryRead&);
template void TransferScriptArrayField<DirectBinaryReadSwapped>(MonoObject*, const ScriptFieldEntry&, int, DirectBinaryReadSwapped&);
template void TransferScriptArrayField<DirectBinaryWrite>(MonoObject*, const ScriptFieldEntry&, int, DirectBinaryWrite&);
template void TransferScriptArrayField<PPtrVisitor>(MonoObject*, const ScriptFieldEntry&, int, PPtrVisitor&);
template void TransferScriptArrayField<SafeBinaryRead>(MonoObject*, const ScriptFieldEntry&, int, SafeBinaryRead&);
