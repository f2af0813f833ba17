#pragma once
// Object: the base of every engine object. Objects are known to the rest of the
// engine by their instance ID, so a reference to a destroyed object resolves to
// nothing instead of dangling.

#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Serialize/TransferFunctions/ArchiveKinds.h"
#include "Runtime/BaseClasses/ObjectLists.h"

typedef std::int32_t SInt32;
typedef std::uint32_t UInt32;

struct MonoObject;   // a managed object of the scripting runtime
struct MessageIdentifier;
struct StoredLayoutRead;
struct MessageArgument;

// Why Object::Awake runs; a bit set, overrides test single bits.
typedef int AwakeReason;
enum : AwakeReason
{
  kAwakeNoReason = 0,
  kAwakeDidLoad = 1,             // data just read from a file
  kAwakeDidLoadThreaded = 2,     // made on the loading thread, taken over by the main thread
  kAwakeInstantiateOrCreate = 4, // made by code, copied or cloned
  kAwakeActivation = 8,
  kAwakeDidLoadAndIntegrated = kAwakeDidLoad | kAwakeDidLoadThreaded
};

// Hide flags: the low 4 state bits (Object::SetHideFlags).
enum HideFlags
{
  kHideNone = 0,
  kHideInHierarchy = 1 << 0,
  kHideInInspector = 1 << 1,
  kDontUnload = 1 << 2,        // kept by the unused-asset collection
  kNotEditable = 1 << 3,       // a generated prefab: changed only by its importer
  // What GameObject::CheckConsistency gives a component it removes.
  kHideRemovedComponent = kHideInHierarchy | kDontUnload | kNotEditable,   // 13
  kHideAllFlags = kHideInHierarchy | kHideInInspector | kDontUnload | kNotEditable,   // 15
};

// Who makes an object: the argument of every class factory.
enum CreationKind
{
  kCreateObjectDefault = 0,           // main thread
  kCreateObjectFromNonMainThread = 1, // loading thread: entered in the ID map at integration
  kCreateObjectDefaultNoLock = 2      // main thread, caller holds the object lock
};

typedef class Object* (*ObjectFactory)(MemoryLabel label, CreationKind kind);

// Members every registered engine class declares: its fixed class ID, its
// registration function and its factory. The .cpp uses IMPLEMENT_ENGINE_CLASS.
#define DECLARE_ENGINE_CLASS(TYPE, BASE, CLASS_ID) \
public: \
  typedef BASE Super; \
  static constexpr int kClassID = (CLASS_ID); \
  static int GetClassIDStatic() { return (CLASS_ID); } \
  static const char* GetClassStringStatic() { return #TYPE; } \
  int GetClassID() const override { return (CLASS_ID); } \
  static void RegisterClass(); \
  static Object* Produce(MemoryLabel label, CreationKind kind);

class Object
{
public:
  typedef void Super;
  static constexpr int kClassID = 0;
  static int GetClassIDStatic() { return 0; }
  static const char* GetClassStringStatic() { return "Object"; }
  static void RegisterClass();

  Object(MemoryLabel label, CreationKind kind);
  virtual ~Object();

  virtual void Awake(AwakeReason reason) {}
  virtual void ThreadAwake() {}
  virtual void CheckConsistency() {}
  virtual void Reset() {}
  virtual void ResetFromContext() {}
  virtual const char* GetName() const { return ""; }
  virtual void SetName(const char* name) {}
  virtual void ClearCopiedLinks() { m_StateBits &= ~kHideFlagsMask; }
  virtual bool IsGarbageScanLeaf() const { return false; }
  virtual int GetClassID() const { return 0; }
  virtual void SetHideFlags(int flags) { m_StateBits = (m_StateBits & ~kHideFlagsMask) | (UInt32(flags) & kHideFlagsMask); }
  virtual int EstimateMemoryBytes() const { return 0; }
  virtual bool HasPerInstanceTypeTree() const { return false; }
  // An object of a per-instance layout read by the file's own direct reader (set to
  // the object's bytes) when the stored tree allows it: true when it was read, false
  // when nothing was read and the safe reader is needed.
  virtual bool ReadStoredLayoutDirectly(DirectBinaryRead& reader, const StoredLayoutRead& stored) { return false; }
  // True for a stand-in of a class whose code is not built (PlaceholderObject).
  virtual bool IsStandIn() const { return false; }
  // The type of the "Base" root of the stored form: the class whose routine
  // runs, but a stand-in's registered class, so its tree matches the stored one.
  const char* GetTransferRootType(const char* routineClass) const { return IsStandIn() ? GetClassName().c_str() : routineClass; }
  // The base's part of every transfer routine: no fields in the player. Derived
  // routines start with Super::Transfer (see Runtime/Serialize/SerializeMacros.h).
  template<class TransferFunction> void Transfer(TransferFunction&) {}
  // One transfer entry per archive kind; each class runs its one transfer routine.
  virtual void TransferSafeBinaryRead(SafeBinaryRead& transfer) {}
  virtual void TransferDirectBinaryReadSwapped(DirectBinaryReadSwapped& transfer) {}
  virtual void TransferTypeTree(TypeTreeGenerator& transfer) {}
  virtual void TransferPPtrVisit(PPtrVisitor& transfer) {}
  virtual void TransferDirectBinaryRead(DirectBinaryRead& transfer) {}
  virtual void TransferDirectBinaryWrite(DirectBinaryWrite& transfer) {}

  // Delivers an engine message to this object's class handler, when it has one.
  void SendEngineMessage(const MessageIdentifier& message, MessageArgument& argument);

  int GetInstanceID() const { return m_InstanceID; }
  // For the persistent manager and the ID assignment only.
  void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

  MemoryLabel GetMemoryLabel() const { return m_MemLabel; }

  void SetIsPersistent(bool persistent) { m_ObjectFlags = persistent ? (m_ObjectFlags | kIsPersistent) : (m_ObjectFlags & ~kIsPersistent); }
  bool IsPersistent() const { return (m_ObjectFlags & kIsPersistent) != 0; }

  int GetHideFlags() const { return int(m_StateBits & kHideFlagsMask); }
  // Marks owned by the unused-asset collection (8 bits).
  UInt32 GetCollectionMarks() const { return (m_StateBits >> 4) & 0xFFu; }
  void SetCollectionMarks(UInt32 marks) { m_StateBits = (m_StateBits & ~(0xFFu << 4)) | ((marks & 0xFFu) << 4); }

  const EngineString& GetClassName() const;

  // Script wrapper link.
  void SetCachedScriptWrapper(MonoObject* wrapper);
  // Read without the object lock as a shortcut by threads that make wrappers;
  // the binding itself is decided under the lock.
  MonoObject* GetCachedScriptWrapper() const
  {
    return std::atomic_ref<MonoObject*>(const_cast<MonoObject*&>(m_CachedScriptWrapper)).load(std::memory_order_acquire);
  }
  UInt32 GetScriptWrapperHandle() const { return m_ScriptWrapperHandle; }
  void WeakenScriptWrapper();
  bool RestoreScriptWrapper();

  // Counts the live objects of the class or a derived one; with out, appends
  // their IDs (ascending when sort is set).
  static int FindAllDerivedObjects(int classID, InstanceIDList* out, bool sort);

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

private:
  enum : UInt32 { kIsPersistent = 1u, kHideFlagsMask = 0xFu };
  void StoreCachedScriptWrapper(MonoObject* wrapper)
  {
    std::atomic_ref<MonoObject*>(m_CachedScriptWrapper).store(wrapper, std::memory_order_release);
  }

  SInt32 m_InstanceID;
  UInt32 m_ObjectFlags;
  MemoryLabel m_MemLabel;
  UInt32 m_StateBits;
  UInt32 m_ScriptWrapperHandle;
  MonoObject* m_CachedScriptWrapper;
};

// Lookup. FindObjectByInstanceID takes no lock: the map changes only on the main
// thread, so it is for the main thread; other threads use the locked variant.
Object* FindObjectByInstanceID(int instanceID);
Object* FindObjectByInstanceIDLocked(int instanceID);
// The one liveness check after running callbacks that may destroy objects: the
// object noted before them is still the one registered under its ID. Off the main
// thread (a script's constructor on the loading thread) it looks up under the lock.
bool IsStillAlive(int instanceID, const Object* object);
Object* LoadObjectByInstanceID(int instanceID);
Object* GetObjectByInstanceIDAnyThread(int instanceID);
bool IsObjectAvailable(int instanceID);
void ClearLiveInstanceIDs(int* ids, int count);

// ID assignment and map registration; each returns after the map entry exists.
Object* AssignRuntimeInstanceID(Object* object);
Object* AssignRuntimeInstanceIDUnlocked(Object* object);
void InsertIntoInstanceIDMap(Object* object);
// Gives the object the ID maps to afterwards (another one on a clash), or null
// when the object's ID cannot be entered.
Object* InsertIntoInstanceIDMapUnlocked(Object* object);
// The same for a batch (room made first): objects[i], whose instance ID is
// ids[i], gets its answer in mapped[i].
void InsertIntoInstanceIDMapUnlocked(Object* const* objects, const int* ids, size_t count, Object** mapped);
void LowerRuntimeInstanceIDCounter();

// The one process-wide recursive object lock.
void EnterObjectLock();
void LeaveObjectLock();

// Deletion: destructor, then the memory freed under the object's own label.
void DeleteObject(Object* object);
void DeleteObjectInternal(Object* object);
void DeleteObjectByInstanceID(int instanceID);

void SetDisableImmediateDestroy(bool disable);
bool GetDisableImmediateDestroy();

