#pragma once
// Which managed fields of a script class are serialized, in which order and as
// what. Asking the runtime's reflection for the parent chain, every field's flags,
// type and attributes on each transfer is most of the cost of a script read, so
// the answer is worked out once per class and kept until the class tables are
// rebuilt (ClearScriptClassPlans). Every archive kind walks the same plan, which
// keeps type trees, written data and reads in step.

#include <cstdint>
#include <vector>
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/EngineString.h"

struct CommonScriptingClasses;

enum ScriptFieldKind : std::uint8_t
{
  kScriptFieldNone = 0,
  kScriptFieldBool,         // "UInt8", aligned after
  kScriptFieldByte,         // unsigned 8-bit and byte-based enums
  kScriptFieldInt,          // signed 32-bit and int-based enums
  kScriptFieldFloat,
  kScriptFieldDouble,
  kScriptFieldString,
  kScriptFieldVector2,
  kScriptFieldVector3,
  kScriptFieldVector4,
  kScriptFieldQuaternion,
  kScriptFieldRect,
  kScriptFieldMatrix4x4,
  kScriptFieldBounds,
  kScriptFieldColor,
  kScriptFieldColor32,
  kScriptFieldLayerMask,
  kScriptFieldReference,    // an engine object: its instance ID
  kScriptFieldNested,       // a serializable class walked in place
  kScriptFieldArray,        // an array or list of elementKind
  kScriptFieldUnsupportedEnum, // logged in every pass, nothing transferred
  kScriptFieldUnserializableClass, // nothing transferred; deep enough, it ends its class's walk as a nested field does
  kScriptFieldAnimationCurve  // a ZentuEngine.AnimationCurve: its native curve ("AnimationCurve")
};

struct ScriptFieldEntry
{
  ScriptFieldKind kind = kScriptFieldNone;
  // Arrays and lists: the kind of one element (kScriptFieldNested for classes).
  ScriptFieldKind elementKind = kScriptFieldNone;
  bool isList = false;
  // An unsupported enum inside an array or list (logged from the array code).
  bool arrayEnum = false;
  TransferMetaFlags metaFlags = 0;
  // Byte offset of the field from the start of the object that holds it.
  std::uint32_t offset = 0;
  MonoClassField* field = nullptr;
  const char* name = "";
  // References: the declared class; nested fields: their class; arrays: the element class.
  MonoClass* fieldClass = nullptr;
  // Lists: the list class, its item array field and the offsets of the items and the count.
  MonoClass* listClass = nullptr;
  MonoClassField* listItems = nullptr;
  std::uint32_t listItemsOffset = 0;
  std::uint32_t listCountOffset = 0;
  // References: "PPtr<$" + class name + ">"; nested classes and class arrays: the class name.
  EngineString typeName;
  // One past the last entry of the class (in the parent chain) that declares this
  // field: a depth cut ends that class's walk, not its derived classes'.
  std::uint32_t segmentEnd = 0;
  // On the first entry of a run of plain value fields (numbers, vectors, colours,
  // layer masks) lying back to back both in the instance and in the stream: the
  // run's entries and bytes, so that a direct reader copies the run at once. 0 elsewhere.
  std::uint32_t runLength = 0;
  std::uint32_t runBytes = 0;
};

struct ScriptClassPlan
{
  MonoClass* klass = nullptr;
  // The class is exactly GUIStyle: reads end with a call of its "Apply".
  bool applyAfterRead = false;
  // Fields of the topmost walked ancestor first, the class's own last.
  std::vector<ScriptFieldEntry> fields;
  // Fewest stream bytes one instance takes in the direct formats, at any depth:
  // bounds element counts of class arrays read from data.
  std::uint32_t minimumStreamSize = 0;
  // Changes whenever the plans are cleared: class handles may be reused afterwards.
  std::uint64_t generation = 0;
};

// The plan of klass, built on first use; safe from any thread attached to the runtime.
const ScriptClassPlan& GetScriptClassPlan(MonoClass* klass);
// Forgets every plan (the assemblies or the class table changed).
void ClearScriptClassPlans();

// Whether klass itself carries SerializePrivateVariables.
bool HasSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& classes);
// "PPtr<$" + the class name (without namespace) + ">", of any length.
EngineString MakeScriptPPtrTypeName(MonoClass* klass);
// Whether objects of klass may be walked as nested classes or array elements:
// marked serializable, not in the core library, from an assembly MonoManager loaded.
bool IsSerializableScriptClass(MonoClass* klass);
