/*
 * Moves the planned fields of a script object between managed memory and an archive, with one
 * template body compiled for each archive kind. TransferScriptInstance fetches the class plan and
 * starts TransferScriptFields at depth 0, which takes the entries in order and hands each to the
 * helper for its kind. Nested classes come back into TransferScriptFields one level deeper, and
 * arrays go through TransferScriptArrayField. Direct streams carry no field names, so the writing,
 * reading and layout passes have to visit the same entries in the same order.
 * MatchStoredScriptLayout tells whether a stored tree equals the present layout and remembers the
 * answer.
 */
#include "Runtime/Mono/Serialization/MonoBehaviourSerialization.h"
#include "Runtime/Animation/Curves/AnimationCurve.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/Serialization/ScriptFieldTransfer.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Where the walk's messages are reported from: the field walk and the array code.
  constexpr LogSite kUnsupportedEnumSite = {"Runtime/Mono/MonoBehaviourSerialization", 0};
  constexpr LogSite kUnsupportedEnumArraySite = {"Runtime/Mono/MonoBehaviourSerialization_Array", 0};
  constexpr LogSite kApplyMissingSite = {"Runtime/Mono/MonoBehaviourSerialization", 0};

  // True for the reader that looks fields up and may not find one. Helpers load the field's
  // present value before such a read, so a value the data does not supply stays as it was.
  template<class T>
  constexpr bool kIsSafeRead = std::is_same_v<T, SafeBinaryRead>;

  // Value types whose managed memory is the native value: moved in place.
  template<class Value, class T>
  void TransferValueField(MonoObject* instance, const ScriptFieldEntry& entry, T& transfer)
  {
    if (instance != nullptr)
      transfer.Transfer(*static_cast<Value*>(ScriptFieldAddress(instance, entry.offset)), entry.name, entry.metaFlags);
    else
    {
      // Without an instance the archive still gets a value of the right type: a layout pass
      // records its node and a direct read moves past its bytes.
      Value scratch{};
      transfer.Transfer(scratch, entry.name, entry.metaFlags);
    }
  }

  template<class T>
  void TransferOneByteField(MonoObject* instance, const ScriptFieldEntry& entry, T& transfer)
  {
    // Stands in for the field when there is no instance, so the transfer, the alignment and the
    // bool step below run the same way in both cases.
    UInt8 scratch = 0;
    UInt8& value = instance != nullptr ? *static_cast<UInt8*>(ScriptFieldAddress(instance, entry.offset)) : scratch;
    transfer.Transfer(value, entry.name, entry.metaFlags);
    // The padding belongs to each field, not to a group of them: three bools in a row take 12
    // bytes of an aligned stream, not 3.
    transfer.AlignTo4();
    // A managed bool must hold 0 or 1, whatever byte the data had.
    if constexpr (T::kIsReading)
    {
      // A stored 7 becomes 1 in a bool field but stays 7 in a byte field, which shares this
      // helper.
      if (entry.kind == kScriptFieldBool)
        value = value != 0 ? 1 : 0;
    }
  }

  // Whether string is what CreateMonoStringUTF8(text) would make, told for ASCII text
  // only (other text answers false).
  bool MonoStringHoldsText(MonoString* string, const char* text)
  {
    // A null string matches nothing, not even empty text, so reading empty text into a null field
    // leaves an empty string there.
    if (string == nullptr || text == nullptr)
      return false;
    const std::size_t length = std::size_t(string->length);
    for (std::size_t i = 0; i < length; ++i)
    {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      // The zero test also keeps the loop inside text: for the string "abc" and the text "ab" it
      // stops at index 2, on the terminator.
      if (c == 0 || c >= 128 || string->chars[i] != c)
        return false;
    }
    // Text that goes on after the string has ended is no match: "ab" against "abc" passes the loop
    // and fails here.
    return text[length] == '\0';
  }

  // Strings travel as UTF-8 text. The PPtr visitor skips them, since they hold no object
  // references.
  template<class T>
  void TransferStringField(MonoObject* instance, const ScriptFieldEntry& entry, T& transfer)
  {
    if constexpr (T::kIsPPtrVisitor)
      return;
    else
    {
      EngineString text;
      // Direct reads and layout passes start from empty text, which spares them the conversion.
      if (instance != nullptr && (T::kIsWriting || kIsSafeRead<T>))
        text = ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(GetScriptObjectField(instance, entry.field)));
      transfer.Transfer(text, entry.name, entry.metaFlags);
      if constexpr (T::kIsReading)
      {
        // Stored text equal to what the field holds (often its initialiser's) keeps
        // that string: strings are immutable, and a new one costs an allocation.
        if (instance != nullptr &&
            !MonoStringHoldsText(*static_cast<MonoString**>(ScriptFieldAddress(instance, entry.offset)), text.c_str()))
          SetScriptObjectField(instance, entry.field, CreateMonoStringFromEngineString(text));
      }
    }
  }

  // An object reference travels as an instance ID: the wrapper's ID is taken before the transfer,
  // and the ID that comes out is turned back into a wrapper afterwards.
  template<class T>
  void TransferReferenceField(MonoObject* instance, const ScriptFieldEntry& entry, T& transfer)
  {
    ScriptPPtr reference;
    reference.typeName = entry.typeName.c_str();
    if (instance != nullptr && !T::kIsTypeTreeGenerator && (T::kIsWriting || kIsSafeRead<T> || T::kIsPPtrVisitor))
      reference.instanceID = GetWrapperInstanceID(GetScriptObjectField(instance, entry.field));
    transfer.TransferWithTypeString(reference, entry.name, reference.typeName, entry.metaFlags);
    bool assign = T::kIsReading;
    // The visitor counts as a read only when it hands changed IDs back; otherwise the field is
    // left alone.
    if constexpr (T::kIsPPtrVisitor)
      assign = transfer.IsWriteBack();
    if (assign && instance != nullptr)
    {
      bool threaded = (transfer.GetFlags() & kThreadedSerialization) != 0;
      // An ID that resolves to no object, or to one of the wrong class, sets the field to null.
      SetScriptObjectField(instance, entry.field, ResolveScriptReference(reference.instanceID, entry.fieldClass, threaded));
    }
  }

  // The managed curve owns a native one (its first field). A missing curve is made in
  // every pass that has an instance, so a copy written and read back holds one too.
  template<class T>
  void TransferCurveField(MonoObject* instance, const ScriptFieldEntry& entry, T& transfer)
  {
    // Used when there is no instance or no native curve behind the managed one, so the stream
    // still advances by a whole curve; what is read into it is dropped.
    AnimationCurve scratch;
    AnimationCurve* curve = &scratch;
    if (instance != nullptr)
    {
      MonoObject* managed = GetScriptObjectField(instance, entry.field);
      if (managed == nullptr)
      {
        managed = NewConstructedScriptObject(entry.fieldClass);
        if (managed != nullptr)
          SetScriptObjectField(instance, entry.field, managed);
      }
      if (managed != nullptr)
        if (AnimationCurve* native = *static_cast<AnimationCurve**>(BoxedValueAddress(managed)))
          curve = native;
    }
    transfer.Transfer(*curve, entry.name, entry.metaFlags);
  }

  // Walks the object held by a field of a serializable class. Direct streams put no mark around
  // it: its fields simply follow the ones before.
  template<class T>
  void TransferNestedField(MonoObject* instance, const ScriptFieldEntry& entry, int depth, T& transfer)
  {
    MonoObject* nested = nullptr;
    if (instance != nullptr)
    {
      nested = GetScriptObjectField(instance, entry.field);
      // A null field gets a new object in every pass with an instance, writing included, so a
      // written copy always has the nested fields in it.
      if (nested == nullptr)
      {
        nested = NewConstructedScriptObject(entry.fieldClass);
        if (nested == nullptr)
          return;
        SetScriptObjectField(instance, entry.field, nested);
      }
    }
    // The plan is that of the declared class, not of the object found. If the field holds an
    // instance of a derived class, the fields added by that class are not transferred.
    const ScriptClassPlan& plan = GetScriptClassPlan(entry.fieldClass);
    if constexpr (T::kIsTypeTreeGenerator)
    {
      transfer.EnterField(entry.name, entry.typeName.c_str(), nullptr, entry.metaFlags);
      TransferScriptFields(nested, plan, depth + 1, transfer);
      transfer.LeaveField();
    }
    else if constexpr (kIsSafeRead<T>)
    {
      // Conversions are registered for engine types only: none applies to a script class.
      int result = transfer.EnterField(entry.name, entry.typeName.c_str(), nullptr);
      // Nothing was entered, so LeaveField must not be called. Any other result needs it, even
      // when the fields are not walked.
      if (result == kNotFound)
        return;
      if (result > 0)
        TransferScriptFields(nested, plan, depth + 1, transfer);
      transfer.LeaveField();
    }
    else if constexpr (T::kIsPPtrVisitor)
    {
      transfer.PushFieldFlags(entry.metaFlags);
      TransferScriptFields(nested, plan, depth + 1, transfer);
      transfer.PopFieldFlags();
    }
    else
      TransferScriptFields(nested, plan, depth + 1, transfer);
  }

  // Runs the instance's own Apply once its fields are filled. An exception it throws is logged and
  // goes no further, so the read carries on.
  void CallApply(MonoObject* instance, MonoClass* klass)
  {
    MonoMethod* apply = FindMonoMethodInHierarchy(klass, "Apply", false);
    if (apply == nullptr)
    {
      ENGINE_LOG_AT(kApplyMissingSite, "Failed to call function because it was null", kLogModeError, 0);
      return;
    }
    MonoObject* exception = nullptr;
    gMono.mono_runtime_invoke(apply, instance, nullptr, &exception);
    if (exception != nullptr)
      LogManagedException(exception);
  }
}

MonoObject* NewConstructedScriptObject(MonoClass* klass)
{
  // mono_object_new only allocates zeroed memory and runs no constructor, so field initialisers
  // take effect only through the call that follows.
  MonoObject* object = gMono.mono_object_new(gMono.mono_domain_get(), klass);
  if (object == nullptr)
    return nullptr;
  MonoObject* exception = nullptr;
  InvokeDefaultConstructor(object, &exception);
  // The object is returned even when its constructor threw, with whatever fields were set by then.
  // A null result means only that the allocation gave nothing.
  if (exception != nullptr)
    LogManagedException(exception);
  return object;
}

// Turns a stored ID into a wrapper that the field may hold. A null declaredClass skips the class
// test.
MonoObject* ResolveScriptReference(int instanceID, MonoClass* declaredClass, bool onLoadingThread)
{
  if (instanceID == 0)
    return nullptr;
  MonoObject* wrapper = GetScriptWrapperForInstanceIDThreaded(instanceID, onLoadingThread);
  if (wrapper == nullptr || declaredClass == nullptr)
    return wrapper;
  MonoClass* actual = gMono.mono_object_get_class(wrapper);
  // Storing a wrapper of an unrelated class would break the field's static type, so such a
  // reference becomes null. The last argument leaves interfaces out of the test: only the class
  // itself and its subclasses pass.
  if (actual == declaredClass || gMono.mono_class_is_subclass_of(actual, declaredClass, false))
    return wrapper;
  return nullptr;
}

void LogUnsupportedScriptEnum(const char* fieldName, bool arrayField)
{
  ENGINE_LOG_AT(arrayField ? kUnsupportedEnumArraySite : kUnsupportedEnumSite, FormatToString("Unsupported enum type: %s", fieldName), kLogModeError, 0);
}

// Walks one plan for one object. With a null instance the helpers work on scratch values. The
// caller passes the depth, 0 for the script itself and one more for each class inside.
template<class T>
void TransferScriptFields(MonoObject* instance, const ScriptClassPlan& plan, int depth, T& transfer)
{
  const std::vector<ScriptFieldEntry>& fields = plan.fields;
  const size_t count = fields.size();
  // Set when the depth limit drops the fields up to the end of the plan; Apply is then not called.
  bool cut = false;
  for (size_t i = 0; i < count; ++i)
  {
    const ScriptFieldEntry& entry = fields[i];
    if constexpr (std::is_same_v<T, DirectBinaryRead>)
    {
      // The stream holds the run's values back to back, as the instance does.
      if (entry.runLength != 0 && instance != nullptr)
      {
        transfer.ReadRawBytes(ScriptFieldAddress(instance, entry.offset), entry.runBytes);
        // The loop's own increment is counted in: a run of 3 that starts at entry 4 sets i to 6,
        // and the walk goes on at 7.
        i += entry.runLength - 1;
        continue;
      }
    }
    switch (entry.kind)
    {
      case kScriptFieldBool:
      case kScriptFieldByte: TransferOneByteField(instance, entry, transfer); break;
      case kScriptFieldInt: TransferValueField<SInt32>(instance, entry, transfer); break;
      case kScriptFieldFloat: TransferValueField<float>(instance, entry, transfer); break;
      case kScriptFieldDouble: TransferValueField<double>(instance, entry, transfer); break;
      case kScriptFieldString: TransferStringField(instance, entry, transfer); break;
      case kScriptFieldVector2: TransferValueField<Vector2f>(instance, entry, transfer); break;
      case kScriptFieldVector3: TransferValueField<Vector3f>(instance, entry, transfer); break;
      case kScriptFieldVector4: TransferValueField<Vector4f>(instance, entry, transfer); break;
      case kScriptFieldQuaternion: TransferValueField<Quaternionf>(instance, entry, transfer); break;
      case kScriptFieldRect: TransferValueField<Rectf>(instance, entry, transfer); break;
      case kScriptFieldMatrix4x4: TransferValueField<Matrix4x4f>(instance, entry, transfer); break;
      case kScriptFieldBounds: TransferValueField<AABB>(instance, entry, transfer); break;
      case kScriptFieldColor: TransferValueField<ColorRGBAf>(instance, entry, transfer); break;
      case kScriptFieldColor32: TransferValueField<ColorRGBA32>(instance, entry, transfer); break;
      case kScriptFieldLayerMask: TransferValueField<BitField>(instance, entry, transfer); break;
      case kScriptFieldReference: TransferReferenceField(instance, entry, transfer); break;
      case kScriptFieldAnimationCurve: TransferCurveField(instance, entry, transfer); break;
      case kScriptFieldArray: TransferScriptArrayField(instance, entry, depth, transfer); break;
      // Nothing is transferred for such a field, so it takes no place in the stream in any pass.
      case kScriptFieldUnsupportedEnum:
        LogUnsupportedScriptEnum(entry.name, entry.arrayEnum);
        break;
      // This kind moves no data, yet it shares the case because beyond the depth limit it ends its
      // segment just as a nested field does.
      case kScriptFieldUnserializableClass:
      case kScriptFieldNested:
        if (depth > kMaxScriptFieldDepth)
        {
          // The class that declares the field ends here; a derived class's own
          // fields follow in a walk of their own.
          if (entry.segmentEnd >= count)
            cut = true;
          // One less than the segment's end, for the loop's increment: with segmentEnd 6, i
          // becomes 5 and entry 6 is next.
          i = entry.segmentEnd - 1;
          break;
        }
        if (entry.kind == kScriptFieldNested)
          TransferNestedField(instance, entry, depth, transfer);
        break;
      default: break;
    }
  }

  // Apply needs a real object and a walk that reached the end of the plan. It comes after the loop
  // so that it sees every field already set.
  if (plan.applyAfterRead && !cut && instance != nullptr)
  {
    bool apply = T::kIsReading;
    if constexpr (T::kIsPPtrVisitor)
      apply = transfer.IsWriteBack();
    if (apply)
      CallApply(instance, plan.klass);
  }
}

template<class T>
void TransferScriptInstance(T& transfer, MonoObject* instance, MonoClass* klass)
{
  if (klass == nullptr)
    return;
  TransferScriptFields(instance, GetScriptClassPlan(klass), 0, transfer);
}

TransferFlags StoredLayoutFlags(TransferFlags readFlags)
{
  // These flags concern how the bytes are fetched, not which fields exist. Leaving them in could
  // make equal layouts be generated under different flags.
  return readFlags & ~TransferFlags(kSwapEndianess | kThreadedSerialization | kReadWriteFromSerializedFile);
}

TransferFlags StoredLayoutFlags(const SafeBinaryRead& transfer)
{
  return StoredLayoutFlags(transfer.GetFlags());
}

// Compares the stored tree with one generated from owner now. Building a tree walks every field,
// so the answer is stored and later calls with the same class and plan generation can reuse it.
StoredLayoutMatches::Match MatchStoredScriptLayout(StoredLayoutMatches* matches, const TypeTree& storedRoot, TransferFlags flags, Object& owner, MonoClass* klass)
{
  if (matches == nullptr || klass == nullptr)
    return StoredLayoutMatches::kUnknown;
  const ScriptClassPlan& plan = GetScriptClassPlan(klass);
  // The plan's generation is part of the key, so an answer found for one plan is not asked for
  // under another.
  StoredLayoutMatches::Match match = matches->Find(klass, plan.generation);
  if (match == StoredLayoutMatches::kUnknown)
  {
    TypeTree current;
    GenerateTypeTree(owner, current, StoredLayoutFlags(flags));
    bool equal = IsTypeTreeEqual(storedRoot, current);
    matches->Store(klass, plan.generation, equal);
    match = equal ? StoredLayoutMatches::kEqual : StoredLayoutMatches::kDiffers;
  }
  return match;
}

StoredLayoutMatches::Match MatchStoredScriptLayout(SafeBinaryRead& transfer, Object& owner, MonoClass* klass)
{
  return MatchStoredScriptLayout(transfer.GetStoredLayoutMatches(), transfer.GetStoredRoot(), transfer.GetFlags(), owner, klass);
}

// The template bodies are visible only here, so other sources link against these instantiations. A
// new archive kind needs its own line below.
#define INSTANTIATE_SCRIPT_TRANSFER(T) \
  template void TransferScriptFields<T>(MonoObject*, const ScriptClassPlan&, int, T&); \
  template void TransferScriptInstance<T>(T&, MonoObject*, MonoClass*);

INSTANTIATE_SCRIPT_TRANSFER(TypeTreeGenerator)
INSTANTIATE_SCRIPT_TRANSFER(DirectBinaryRead)
INSTANTIATE_SCRIPT_TRANSFER(DirectBinaryReadSwapped)
INSTANTIATE_SCRIPT_TRANSFER(DirectBinaryWrite)
INSTANTIATE_SCRIPT_TRANSFER(PPtrVisitor)
INSTANTIATE_SCRIPT_TRANSFER(SafeBinaryRead)
