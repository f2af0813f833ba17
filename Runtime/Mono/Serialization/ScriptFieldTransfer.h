#pragma once
// Shared by the field walk and the array code: the walk itself, the array entry,
// a reference's serialized form and the small helpers both need. Private to
// Runtime/Mono/Serialization.

#include <cstring>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Serialization/ScriptFieldPlan.h"
#include "Runtime/Serialize/SerializeTraits.h"

// Walks the fields of plan over instance (may be null: layout only) at depth.
template<class TransferFunction>
void TransferScriptFields(MonoObject* instance, const ScriptClassPlan& plan, int depth, TransferFunction& transfer);

// An array or list field of instance (may be null: layout only).
template<class TransferFunction>
void TransferScriptArrayField(MonoObject* instance, const ScriptFieldEntry& entry, int depth, TransferFunction& transfer);

// Nested classes are entered down to this depth; a nested field met deeper ends its class.
enum { kMaxScriptFieldDepth = 7 };

inline void* ScriptFieldAddress(MonoObject* object, std::uint32_t offset)
{
  return reinterpret_cast<char*>(object) + offset;
}

inline MonoObject* GetScriptObjectField(MonoObject* object, MonoClassField* field)
{
  MonoObject* value = nullptr;
  gMono.mono_field_get_value(object, field, &value);
  return value;
}

// Stores a reference with the runtime's write barrier.
inline void SetScriptObjectField(MonoObject* object, MonoClassField* field, void* value)
{
  gMono.mono_field_set_value(object, field, value);
}

// A new object of klass with its parameterless constructor run (an exception is
// logged and the object kept).
MonoObject* NewConstructedScriptObject(MonoClass* klass);

// The wrapper an instance ID read from data resolves to, kept only when it is an
// instance of the declared class: data written for another field type, or a
// reference of another class accepted through the "PPtr<$" alias, reads as null.
MonoObject* ResolveScriptReference(int instanceID, MonoClass* declaredClass, bool onLoadingThread);

// Logs "Unsupported enum type: %s" as an error of the field walk or the array code.
void LogUnsupportedScriptEnum(const char* fieldName, bool arrayField);

// One reference as stored: the instance ID, under the type name given by its
// owner ("PPtr<$>" inside arrays read safely, which accepts every reference).
struct ScriptPPtr
{
  SInt32 instanceID = 0;
  const char* typeName = nullptr;
};

template<>
struct SerializeTraits<ScriptPPtr>
{
  static const char* GetTypeString(const ScriptPPtr* value) { return value != nullptr && value->typeName != nullptr ? value->typeName : "PPtr<$>"; }
  template<class TransferFunction>
  static void Transfer(ScriptPPtr& data, TransferFunction& transfer) { transfer.TransferPPtrInstanceID(data.instanceID); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};
