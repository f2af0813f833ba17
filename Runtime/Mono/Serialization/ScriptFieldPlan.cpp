/*
 * Turns a script class into a cached field plan by asking the Mono runtime about it once.
 * GetScriptClassPlan looks first in a per-thread memory of the last plan, then in a map under a
 * mutex, and only then calls BuildPlan. BuildPlan collects the parent chain, lets AddOwnFields
 * select and classify the fields of one class at a time, and ends with MarkPlainRuns over the
 * joined list. A shared generation number ties the per-thread memory to the map, so
 * ClearScriptClassPlans can make every thread forget its plan without reaching into it.
 */
#include "Runtime/Mono/Serialization/ScriptFieldPlan.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Bits of the ECMA-335 field and type attributes. The access part is a three-bit number, not a
  // set of flags, so it is masked out and compared whole: 5 (family or assembly) shares a bit with
  // both 4 (family) and 1 (private).
  enum : std::uint32_t
  {
    kFieldAccessMask = 0x0007,
    kFieldPrivate = 1,
    kFieldAssembly = 3,
    kFieldFamily = 4,
    kFieldFamilyOrAssembly = 5,
    kFieldStatic = 0x0010,
    kFieldInitOnly = 0x0020,
    kFieldNotSerialized = 0x0080,
    kTypeSerializable = 0x2000
  };

  const TransferMetaFlags kScriptFieldFlags = 0x0800;
  const TransferMetaFlags kScriptByteFieldFlags = 0x0900;

  // The map owns the plans through pointers, so an insert that rehashes the table moves no plan.
  // References handed out stay good until the map is cleared.
  typedef std::unordered_map<MonoClass*, std::unique_ptr<ScriptClassPlan> > PlanMap;

  // Starts at 1, so the 0 in a fresh LastPlan matches no generation in use.
  std::atomic<std::uint64_t> g_PlanGeneration{1};

  std::mutex& PlanLock()
  {
    // Allocated on first use and never deleted, like the map below, so a thread still running
    // during static destruction at exit does not meet a destroyed mutex.
    static std::mutex* lock = new std::mutex();
    return *lock;
  }
  PlanMap& Plans()
  {
    // Touch the map only while holding PlanLock(); the function itself takes no lock.
    static PlanMap* plans = new PlanMap();
    return *plans;
  }

  bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attribute)
  {
    // Takes over the attribute info: callers pass a fresh one straight in, and it is freed below
    // even when the attribute class is null. Null info means no attributes, and there is nothing
    // to free.
    if (attributes == nullptr)
      return false;
    bool has = attribute != nullptr && gMono.mono_custom_attrs_has_attr(attributes, attribute);
    gMono.mono_custom_attrs_free(attributes);
    return has;
  }

  ScriptFieldKind EngineValueKind(MonoClass* klass, const CommonScriptingClasses& classes)
  {
    // Must come first: the tests below compare class pointers, so a null klass would match any
    // engine class whose entry in classes is null.
    if (klass == nullptr)
      return kScriptFieldNone;
    if (klass == classes.vector3) return kScriptFieldVector3;
    if (klass == classes.vector2) return kScriptFieldVector2;
    if (klass == classes.vector4) return kScriptFieldVector4;
    if (klass == classes.rect) return kScriptFieldRect;
    if (klass == classes.quaternion) return kScriptFieldQuaternion;
    if (klass == classes.matrix4x4) return kScriptFieldMatrix4x4;
    if (klass == classes.bounds) return kScriptFieldBounds;
    if (klass == classes.color) return kScriptFieldColor;
    if (klass == classes.color32) return kScriptFieldColor32;
    if (klass == classes.layerMask) return kScriptFieldLayerMask;
    return kScriptFieldNone;
  }

  // An enum's base type as a field kind; None for bases that cannot be stored.
  ScriptFieldKind EnumKind(MonoClass* klass)
  {
    MonoType* base = gMono.mono_class_enum_basetype(klass);
    // 0 matches neither code below, so a missing base type ends as None, just as an enum based on
    // short does.
    int code = base != nullptr ? gMono.mono_type_get_type(base) : 0;
    if (code == MONO_TYPE_U1)
      return kScriptFieldByte;
    if (code == MONO_TYPE_I4)
      return kScriptFieldInt;
    return kScriptFieldNone;
  }

  // Element kinds in the order the array code tests them.
  ScriptFieldKind ArrayElementKind(MonoClass* element, const CommonScriptingClasses& classes, bool& unsupportedEnum)
  {
    // Tells the two meanings of None apart for the caller: an enum with an unsupported base keeps
    // an entry so that it can be logged, any other None drops the field.
    unsupportedEnum = false;
    if (element == nullptr)
      return kScriptFieldNone;
    int code = gMono.mono_type_get_type(gMono.mono_class_get_type(element));
    switch (code)
    {
      case MONO_TYPE_I4: return kScriptFieldInt;
      case MONO_TYPE_R4: return kScriptFieldFloat;
      case MONO_TYPE_U1: return kScriptFieldByte;
      case MONO_TYPE_STRING: return kScriptFieldString;
      default: break;
    }
    // Bounds is not stored as an array element, though a single Bounds field is.
    if (element != classes.bounds)
    {
      ScriptFieldKind value = EngineValueKind(element, classes);
      if (value != kScriptFieldNone)
        return value;
    }
    if (code == MONO_TYPE_BOOLEAN)
      return kScriptFieldBool;
    if (code == MONO_TYPE_VALUETYPE && gMono.mono_class_is_enum(element))
    {
      ScriptFieldKind kind = EnumKind(element);
      unsupportedEnum = kind == kScriptFieldNone;
      return kind;
    }
    // Tested before serializability, so an engine class is stored as a reference even when it is
    // also marked serializable.
    if (GetEngineClassIDOfMonoClass(element) != -1)
      return kScriptFieldReference;
    if (code == MONO_TYPE_CLASS && IsSerializableScriptClass(element))
      return kScriptFieldNested;
    return kScriptFieldNone;
  }

  std::uint32_t StreamSize(ScriptFieldKind kind)
  {
    // Each number is a floor, not the exact size: a string counts 4 whatever its length. A number
    // set too high would raise minimumStreamSize and make valid element counts look too large for
    // the data.
    switch (kind)
    {
      case kScriptFieldBool: case kScriptFieldByte: return 4;   // with the padding after it
      case kScriptFieldInt: case kScriptFieldFloat: case kScriptFieldString:
      case kScriptFieldColor32: case kScriptFieldLayerMask: return 4;
      case kScriptFieldDouble: case kScriptFieldVector2: case kScriptFieldReference: return 8;
      case kScriptFieldVector3: return 12;
      case kScriptFieldVector4: case kScriptFieldQuaternion: case kScriptFieldRect: case kScriptFieldColor: return 16;
      case kScriptFieldBounds: return 24;
      case kScriptFieldAnimationCurve: return 12;   // key count and the two wrap codes
      case kScriptFieldMatrix4x4: return 64;
      default: return 0;   // arrays may be skipped at depth; nested classes may be cut
    }
  }

  // The fields klass declares itself, selected and classified, appended to plan.
  void AddOwnFields(ScriptClassPlan& plan, MonoClass* klass, const CommonScriptingClasses& classes)
  {
    // Asked of the class being walked, not of the class the plan is for: a base class's private
    // fields follow the base's own attribute.
    const bool serializeNonPublic = HasSerializePrivateVariables(klass, classes);
    // Entries of the ancestors are already in the plan; this class's own begin here.
    const std::size_t start = plan.fields.size();
    void* iterator = nullptr;
    while (MonoClassField* field = gMono.mono_class_get_fields(klass, &iterator))
    {
      std::uint32_t flags = gMono.mono_field_get_flags(field);
      // The mask is 0xB0. A private field marked NonSerialized has flags 0x81, which leaves 0x80,
      // so it is skipped before its access or attributes are looked at.
      if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        continue;
      std::uint32_t access = flags & kFieldAccessMask;
      bool nonPublic = access == kFieldPrivate || access == kFieldAssembly || access == kFieldFamily || access == kFieldFamilyOrAssembly;
      if (nonPublic && !serializeNonPublic && !HasAttribute(gMono.mono_custom_attrs_from_field(klass, field), classes.serializeField))
        continue;

      MonoType* type = gMono.mono_field_get_type(field);
      int code = gMono.mono_type_get_type(type);
      // The kind starts as None, and an entry still None after the switch is dropped. A break
      // below that sets no kind therefore means the field is not serialized.
      ScriptFieldEntry entry;
      entry.field = field;
      // Points at the runtime's own string, not a copy, so it is good only while the class stays
      // loaded.
      entry.name = gMono.mono_field_get_name(field);
      entry.offset = gMono.mono_field_get_offset(field);
      entry.metaFlags = kScriptFieldFlags;
      switch (code)
      {
        case MONO_TYPE_BOOLEAN: entry.kind = kScriptFieldBool; entry.metaFlags = kScriptByteFieldFlags; break;
        case MONO_TYPE_U1: entry.kind = kScriptFieldByte; entry.metaFlags = kScriptByteFieldFlags; break;
        case MONO_TYPE_I4: entry.kind = kScriptFieldInt; break;
        case MONO_TYPE_R4: entry.kind = kScriptFieldFloat; break;
        case MONO_TYPE_R8: entry.kind = kScriptFieldDouble; break;
        case MONO_TYPE_STRING: entry.kind = kScriptFieldString; break;
        case MONO_TYPE_VALUETYPE:
        {
          MonoClass* valueClass = gMono.mono_type_get_class(type);
          entry.kind = EngineValueKind(valueClass, classes);
          // A struct that is neither an engine value nor an enum stays None here and gets no
          // entry.
          if (entry.kind == kScriptFieldNone && valueClass != nullptr && gMono.mono_class_is_enum(valueClass))
          {
            entry.kind = EnumKind(valueClass);
            if (entry.kind == kScriptFieldNone)
              entry.kind = kScriptFieldUnsupportedEnum;
          }
          break;
        }
        case MONO_TYPE_CLASS:
        {
          MonoClass* fieldClass = gMono.mono_type_get_class(type);
          if (fieldClass == nullptr)
            break;
          if (GetEngineClassIDOfMonoClass(fieldClass) != -1)
          {
            entry.kind = kScriptFieldReference;
            entry.fieldClass = fieldClass;
            entry.typeName = MakeScriptPPtrTypeName(fieldClass);
          }
          else if (fieldClass == classes.animationCurve)
          {
            entry.kind = kScriptFieldAnimationCurve;
            entry.fieldClass = fieldClass;
            entry.typeName = "AnimationCurve";
          }
          else if (fieldClass != klass && IsSerializableScriptClass(fieldClass))
          {
            entry.kind = kScriptFieldNested;
            entry.fieldClass = fieldClass;
            entry.typeName = gMono.mono_class_get_name(fieldClass);
          }
          else if (fieldClass != klass)
          {
            // The depth limit is tested before the class's serializability.
            entry.kind = kScriptFieldUnserializableClass;
          }
          break;
        }
        case MONO_TYPE_GENERICINST:
        case MONO_TYPE_SZARRAY:
        {
          MonoType* arrayType = type;
          if (code == MONO_TYPE_GENERICINST)
          {
            MonoClassField* items = GetGenericListItemsField(code, type);
            // A generic type without a list's item array stays None and is dropped.
            if (items == nullptr)
              break;
            entry.isList = true;
            entry.listClass = gMono.mono_class_from_mono_type(type);
            entry.listItems = items;
            entry.listItemsOffset = gMono.mono_field_get_offset(items);
            // The count is found by name: the runtime may lay the list's fields
            // out in another order than it declares them.
            MonoClassField* size = gMono.mono_class_get_field_from_name(entry.listClass, "_size");
            // The plan keeps only the offset of the count, not its type, so a count that is
            // missing or not a 32-bit integer drops the whole field.
            if (size == nullptr || gMono.mono_type_get_type(gMono.mono_field_get_type(size)) != MONO_TYPE_I4)
              break;
            entry.listCountOffset = gMono.mono_field_get_offset(size);
            arrayType = gMono.mono_field_get_type(items);
            if (gMono.mono_type_get_type(arrayType) != MONO_TYPE_SZARRAY)
              break;
          }
          // For an array type this call gives the element's class, not the array's. A List<int>
          // arrives here with its int[] item field, so arrays and lists share the code from here
          // on.
          MonoClass* element = gMono.mono_type_get_class(arrayType);
          bool unsupportedEnum = false;
          entry.elementKind = ArrayElementKind(element, classes, unsupportedEnum);
          if (unsupportedEnum)
          {
            // elementKind stays None in this entry; arrayEnum alone tells it from a single enum
            // field.
            entry.kind = kScriptFieldUnsupportedEnum;
            entry.arrayEnum = true;
            break;
          }
          if (entry.elementKind == kScriptFieldNone)
            break;
          entry.kind = kScriptFieldArray;
          entry.fieldClass = element;
          if (entry.elementKind == kScriptFieldBool)
            entry.metaFlags = kScriptByteFieldFlags;
          if (entry.elementKind == kScriptFieldReference)
            entry.typeName = MakeScriptPPtrTypeName(element);
          else if (entry.elementKind == kScriptFieldNested)
            entry.typeName = gMono.mono_class_get_name(element);
          break;
        }
        default:
          break;
      }
      if (entry.kind != kScriptFieldNone)
        plan.fields.push_back(std::move(entry));
    }

    // Lower bound of the stream size: a depth cut at the first nested field of a
    // class may drop every later field of it.
    bool cut = false;
    // With two base fields and three derived ones, segmentEnd is 2 for the base entries and 5 for
    // the others. For int, Vector3, a nested class and a float, the class adds 4 + 12 = 16: the
    // float comes after the possible cut and is not counted. The cut starts afresh with each
    // class, since a derived class's fields are still walked.
    for (std::size_t i = start; i < plan.fields.size(); ++i)
    {
      plan.fields[i].segmentEnd = std::uint32_t(plan.fields.size());
      if (plan.fields[i].kind == kScriptFieldNested || plan.fields[i].kind == kScriptFieldUnserializableClass)
        cut = true;
      if (!cut)
        plan.minimumStreamSize += StreamSize(plan.fields[i].kind);
    }
  }

  // Bytes of a field whose stored form is its managed memory as it stands, in the
  // direct formats without byte swapping; 0 for any other field.
  std::uint32_t PlainValueSize(ScriptFieldKind kind)
  {
    switch (kind)
    {
      case kScriptFieldInt: case kScriptFieldFloat: case kScriptFieldLayerMask: return 4;
      case kScriptFieldDouble: case kScriptFieldVector2: return 8;
      case kScriptFieldVector3: return 12;
      case kScriptFieldVector4: case kScriptFieldQuaternion: case kScriptFieldColor: return 16;
      // A bool or byte is one byte in the object but takes four in the stream, and a reference is
      // a managed pointer in memory. Returning 0 only ends a run, while a wrong size would copy
      // the wrong bytes.
      default: return 0;
    }
  }

  void MarkPlainRuns(ScriptClassPlan& plan)
  {
    // With an int at offset 16, a float at 20, a Vector3 at 24 and a byte at 36, the first entry
    // gets runLength 3 and runBytes 20. An int at 16 followed by a double at 24 makes no run,
    // because 16 + 4 is not 24. Runs may pass from a base class into a derived one, but a nested
    // field has size 0 and ends them, so a depth cut never falls inside a run.
    std::vector<ScriptFieldEntry>& fields = plan.fields;
    for (std::size_t i = 0; i < fields.size();)
    {
      std::uint32_t bytes = PlainValueSize(fields[i].kind);
      std::size_t end = i + 1;
      if (bytes != 0)
        while (end < fields.size())
        {
          std::uint32_t next = PlainValueSize(fields[end].kind);
          if (next == 0 || fields[end].offset != fields[i].offset + bytes)
            break;
          bytes += next;
          ++end;
        }
      if (end - i >= 2)
      {
        fields[i].runLength = std::uint32_t(end - i);
        fields[i].runBytes = bytes;
      }
      // Goes on behind the run, so the entries inside it keep runLength 0.
      i = end;
    }
  }

  std::unique_ptr<ScriptClassPlan> BuildPlan(MonoClass* klass)
  {
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    std::unique_ptr<ScriptClassPlan> plan(new ScriptClassPlan());
    plan->klass = klass;
    plan->generation = g_PlanGeneration.load(std::memory_order_relaxed);
    // The null test matters: a null klass would equal a guiStyle entry that is null.
    plan->applyAfterRead = klass != nullptr && klass == classes.guiStyle;
    // The chain below MonoBehaviour / ScriptableObject, topmost ancestor first.
    std::vector<MonoClass*> chain;
    for (MonoClass* c = klass; c != nullptr; c = gMono.mono_class_get_parent(c))
    {
      // The class itself is kept even when it is one of the two bases. A plain serializable class
      // has neither above it, so its chain runs up to the root, whereas Boss : Enemy :
      // MonoBehaviour gives Boss and Enemy.
      if (c != klass && (c == classes.monoBehaviour || c == classes.scriptableObject))
        break;
      chain.push_back(c);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      AddOwnFields(*plan, *it, classes);
    // Must follow the loop, as runs are looked for across the fields of all classes in the chain.
    MarkPlainRuns(*plan);
    return plan;
  }
}

const ScriptClassPlan& GetScriptClassPlan(MonoClass* klass)
{
  // Reads of many objects of one class ask for the same plan over and over.
  // Kept with its class and generation: a cleared plan is never looked at.
  struct LastPlan
  {
    MonoClass* klass = nullptr;
    std::uint64_t generation = 0;
    const ScriptClassPlan* plan = nullptr;
  };
  thread_local LastPlan last;
  const std::uint64_t generation = g_PlanGeneration.load(std::memory_order_acquire);
  if (last.plan != nullptr && last.klass == klass && last.generation == generation)
    return *last.plan;
  {
    // The inner block releases the lock before the build. The mutex is not recursive, so managed
    // code that came back here on this thread would otherwise deadlock.
    std::lock_guard<std::mutex> lock(PlanLock());
    PlanMap::iterator found = Plans().find(klass);
    if (found != Plans().end())
    {
      last = LastPlan{klass, found->second->generation, found->second.get()};
      return *found->second;
    }
  }
  // Built outside the lock: building asks the runtime, which may run managed code
  // (attribute construction) on this thread.
  std::unique_ptr<ScriptClassPlan> plan = BuildPlan(klass);
  std::lock_guard<std::mutex> lock(PlanLock());
  // Two threads may build the same plan at once. The first to get here fills the slot; the other
  // finds it taken, drops its own copy and returns the stored plan, so references already handed
  // out stay good.
  std::unique_ptr<ScriptClassPlan>& slot = Plans()[klass];
  if (slot == nullptr)
    slot = std::move(plan);
  last = LastPlan{klass, slot->generation, slot.get()};
  return *slot;
}

void ClearScriptClassPlans()
{
  std::lock_guard<std::mutex> lock(PlanLock());
  // The generation first: a thread's remembered plan is checked against it.
  g_PlanGeneration.fetch_add(1, std::memory_order_acq_rel);
  // Destroys the plans, so a reference got from GetScriptClassPlan must not be used past this
  // point; ask for the plan again.
  Plans().clear();
}

bool HasSerializePrivateVariables(MonoClass* klass, const CommonScriptingClasses& classes)
{
  if (klass == nullptr)
    return false;
  return HasAttribute(gMono.mono_custom_attrs_from_class(klass), classes.serializePrivateVariables);
}

EngineString MakeScriptPPtrTypeName(MonoClass* klass)
{
  // A class Enemy gives "PPtr<$Enemy>", and a null class gives "PPtr<$>".
  EngineString name("PPtr<$");
  if (klass != nullptr)
    name += gMono.mono_class_get_name(klass);
  name += '>';
  return name;
}

bool IsSerializableScriptClass(MonoClass* klass)
{
  // The Serializable attribute is kept in metadata as this type flag, not as a custom attribute,
  // so it is read from the flags.
  if (klass == nullptr || (gMono.mono_class_get_flags(klass) & kTypeSerializable) == 0)
    return false;
  MonoImage* image = gMono.mono_class_get_image(klass);
  // Many core library classes, System.Exception among them, carry the flag too and are turned away
  // here.
  if (image == gMono.mono_get_corlib())
    return false;
  MonoManager* manager = GetMonoManager();
  // Without a manager the answer is false. Built plans keep the answer, so when the set of loaded
  // assemblies changes they must be cleared to pick up the new one.
  return manager != nullptr && manager->GetAssemblyIndexOfImage(image) != -1;
}
