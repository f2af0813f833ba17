/*
 * Binds a native behaviour to an instance of its script class and drives it: Awake, Start, frame
 * callbacks, messages, coroutines, GUI events and delayed invokes. A script reference, set
 * directly or read from stored data, leads to RebuildMonoInstance, which fills the class, method
 * table and thunks that later calls look up by slot. Script code may destroy, disable or rebind
 * the behaviour while it runs, so the longer call chains keep the instance ID and check for life
 * before touching members again. Coroutines hang in a list on the behaviour, and their pending
 * resumptions sit in the delayed call manager beside the Invoke calls.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptGUIHost.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/EventScripting.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoManagerHooks.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptImageFilterHost.h"
#include "Runtime/Mono/ScriptRenderObjectHost.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Mono/WWWScripting.h"
#include "Runtime/Mono/Serialization/MonoBehaviourSerialization.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS_ON_REGISTER(MonoBehaviour, &MonoBehaviour::InitializeClass, nullptr, InstallScriptGUILifecycle)

namespace
{
  constexpr const char kSourceFile[] = "Runtime/Mono/MonoBehaviour";
  constexpr LogSite kWrongInstanceSite = {kSourceFile, 149};
  constexpr LogSite kDestroyImmediateSameObjectSite = {kSourceFile, 267};
  constexpr LogSite kInputMethodParametersSite = {kSourceFile, 445};
  constexpr LogSite kCoroutineNotStartedSite = {kSourceFile, 878};

  void Warn(const EngineString& message, int line, const Object* object)
  {
    WriteLogEntryString(message, 0, kSourceFile, line, kLogModeWarning, object != nullptr ? object->GetInstanceID() : 0);
  }

  // The manager hands back the plain Object it was given; this callback is queued only with a
  // MonoBehaviour, so the static cast holds. CallStart checks its own flag, so a Start that a
  // frame callback has already run is not repeated.
  void CallStartDelayed(Object* target, void*)
  {
    static_cast<MonoBehaviour*>(target)->CallStart();
  }

  void CallAwakeDelayed(Object* target, void*)
  {
    static_cast<MonoBehaviour*>(target)->CallAwake();
  }

  // Installed as a hook for callers that hold only an Object. Objects of other classes pass
  // through untouched.
  void ReleaseBehaviourInstance(Object& behaviour)
  {
    if (ClassDerivesFrom(behaviour.GetClassID(), MonoBehaviour::kClassID))
      static_cast<MonoBehaviour&>(behaviour).ReleaseMonoInstance();
  }

  // Coroutine objects dropped by scripts are finalised on the runtime's
  // finaliser thread; their records are released on the main thread.
  std::mutex& DroppedLock()
  {
    // Allocated once and never freed, so the finaliser thread can still take the lock while static
    // objects are being destroyed at exit. The vector below is kept the same way.
    static std::mutex* lock = new std::mutex();
    return *lock;
  }
  std::vector<Coroutine*>& Dropped()
  {
    static std::vector<Coroutine*>* dropped = new std::vector<Coroutine*>();
    return *dropped;
  }
  // Lets the main thread skip the lock when nothing was dropped. It is written only under the
  // lock, together with the vector, so outside the lock it is true exactly when entries wait.
  std::atomic<bool> g_HasDropped{false};
}

void ReleaseDroppedCoroutines()
{
  if (!g_HasDropped.load(std::memory_order_acquire))
    return;
  std::vector<Coroutine*> dropped;
  {
    std::lock_guard<std::mutex> lock(DroppedLock());
    // Swapped out so that the releases below run without the lock. A coroutine dropped meanwhile
    // lands in the emptied vector, sets the flag again and is released by the next call.
    dropped.swap(Dropped());
    g_HasDropped.store(false, std::memory_order_release);
  }
  for (Coroutine* coroutine : dropped)
    Coroutine::ReleaseFromScript(coroutine);
}

// Only queues the pointer: the record and its reference count are not touched on this thread. The
// entry goes in before the flag is raised, so a reader that sees the flag finds the entry.
void DropCoroutineFromScript(Coroutine* coroutine)
{
  std::lock_guard<std::mutex> lock(DroppedLock());
  Dropped().push_back(coroutine);
  g_HasDropped.store(true, std::memory_order_release);
}

// CanHandleMessage tells whether the script has a method for a message and HandleEngineMessage
// calls it. Both compute the slot as kScriptMethodCount + messageID, so they must change together.
void MonoBehaviour::InitializeClass()
{
  MonoManagerHooks hooks;
  hooks.releaseBehaviourInstance = &ReleaseBehaviourInstance;
  InstallMonoManagerHooks(hooks);
  RegisterGeneralMessageHandler(kClassID, &MonoBehaviour::HandleEngineMessage, &MonoBehaviour::CanHandleMessage);
}

// Allocated at the first GUI event that needs an ID list. The managed list behind idListHandle
// points at controlIDs, so this struct must stay at its address while the handle is in use; a
// handle of 0 means no managed list exists.
struct MonoBehaviour::GUIState
{
  IDList controlIDs;
  std::uint32_t idListHandle = 0;
};

// Starts unbound, with no class, no method table and an unresolved kind. A script arrives later
// through SetScript, through a read of stored data, or in Awake after a load.
MonoBehaviour::MonoBehaviour(MemoryLabel label, CreationKind kind)
  : Behaviour(label, kind), m_ScriptClass(nullptr), m_Methods(nullptr), m_MethodMap(nullptr), m_Thunks(nullptr), m_GUIState(nullptr),
    m_Kind(kScriptKindUnresolved), m_AwakeCalled(false), m_StartCalled(false), m_UseGUILayout(true), m_InDestroy(false)
{
  InitUpdateListNode(m_UpdateNode);
  InitUpdateListNode(m_FixedUpdateNode);
  InitUpdateListNode(m_LateUpdateNode);
}

MonoBehaviour::~MonoBehaviour()
{
  // Before the object lock: a script filter call under way may need it.
  SetAudioFilter(nullptr);
  // The link between the wrapper and this object is cut under the object lock. Stopping the
  // coroutines and leaving the lists follow once it is released.
  EnterObjectLock();
  DropInstance();
  LeaveObjectLock();
  StopAllCoroutines();
  // Deleted only after DropInstance has released the handle of the managed list that points into
  // this state.
  delete m_GUIState;
  m_UpdateNode.RemoveFromList();
  m_FixedUpdateNode.RemoveFromList();
  m_LateUpdateNode.RemoveFromList();
  m_Coroutines.Clear();
}

// Makes m_Script the script named by the data, with an instance to receive its fields. The same
// script with an instance already bound changes nothing, so the fields are read over that
// instance; the same script without one gets an instance if the runtime is usable. When it is not
// usable, only the reference is stored.
void MonoBehaviour::AdoptStoredScript(PPtr<MonoScript> script, bool runtimeUsable)
{
  // The fields that follow always land in an instance of the script the data names.
  if (script == m_Script && (!runtimeUsable || IsBound()))
    return;
  // List membership follows the methods of the bound script, so the behaviour leaves with the old
  // script's methods and joins again with the new one's.
  bool added = IsAddedToManager();
  if (added)
    RemoveFromUpdateLists();
  m_Script = script;
  if (runtimeUsable)
    RebuildMonoInstance(nullptr);
  if (added)
    AddToUpdateLists();
}

EngineString MonoBehaviour::GetScriptClassName() const
{
  MonoScript* script = m_Script;
  return script != nullptr ? script->GetScriptClassName() : EngineString();
}

EngineString MonoBehaviour::GetScriptFullClassName() const
{
  MonoScript* script = m_Script;
  return script != nullptr ? script->GetFullClassName() : EngineString();
}

// The behaviour's own fields, the same for every script; the script's follow.
template<class TransferFunction>
void MonoBehaviour::TransferOwnFields(TransferFunction& transfer, PPtr<MonoScript>& script)
{
  Super::Transfer(transfer);
  // Goes through the caller's variable instead of m_Script: AdoptStoredScript compares the two,
  // and a read straight into the member would hide that the script changed.
  transfer.Transfer(script, "m_Script");
  // Meta flag 0x1, as files store the behaviour's name: a stored tree then equals the
  // generated one and the behaviour reads directly.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
    transfer.Transfer(m_Name, "m_Name", 0x1);
}

// The order is fixed: the behaviour's own fields come first because the script reference among
// them decides the class of the instance, and so which fields follow.
template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
  // Reading may happen on the loading thread; the instance is made there too.
  ScopedScriptingThreadAttach attach;
  // A safe read tries the direct route first. When that returns true both parts have been read and
  // nothing remains to do here; false means nothing was consumed yet.
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    if (attach.IsUsable() && ReadStoredLayoutDirectly(transfer))
      return;
  }
  PPtr<MonoScript> script = m_Script;
  TransferOwnFields(transfer, script);

  // Readers may bring in another script and writers do not. A visitor of references counts as a
  // change only when it writes the visited references back.
  bool changesScript = TransferFunction::kIsReading;
  if constexpr (TransferFunction::kIsPPtrVisitor)
    changesScript = transfer.IsWriteBack();
  if (changesScript)
    AdoptStoredScript(script, attach.IsUsable());
  // Without a usable thread attachment or an instance, the transfer ends after the own fields.
  MonoObject* instance = attach.IsUsable() ? GetInstance() : nullptr;
  if (instance == nullptr)
    return;
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Field renames registered under the script's class name apply below.
    transfer.SetCurrentTypeName(gMono.mono_class_get_name(m_ScriptClass));
  }
  TransferScriptInstance(transfer, instance, m_ScriptClass);
}

// Returns false in one case only: the own fields were read and the script adopted, but the
// script's part is stored in another layout, so the caller must still read that part by name. A
// behaviour that gets no instance returns true, as there is nothing left to fill.
template<class Reader>
bool MonoBehaviour::ReadDirectlyFrom(Reader& reader, StoredLayoutMatches* matches, const TypeTree& storedRoot, TransferFlags flags)
{
  PPtr<MonoScript> script = m_Script;
  TransferOwnFields(reader, script);
  AdoptStoredScript(script, true);
  MonoObject* instance = GetInstance();
  if (instance == nullptr)
    return true;
  // Has to follow AdoptStoredScript, because m_ScriptClass must be the class of the script just
  // read and not of the one bound before.
  if (MatchStoredScriptLayout(matches, storedRoot, flags, *this, m_ScriptClass) != StoredLayoutMatches::kEqual)
    return false;
  TransferScriptInstance(reader, instance, m_ScriptClass);
  return true;
}

bool MonoBehaviour::MatchesStoredOwnFields(SafeBinaryRead& transfer)
{
  if (transfer.IsCorrupt())
    return false;
  return MatchesStoredOwnFields(transfer.GetStoredLayoutMatches(), transfer.GetStoredRoot(), transfer.GetFlags());
}

bool MonoBehaviour::MatchesStoredOwnFields(StoredLayoutMatches* matches, const TypeTree& stored, TransferFlags flags)
{
  if (matches == nullptr)
    return false;
  // Kept under no class: every script behaviour shares them.
  StoredLayoutMatches::Match match = matches->Find(nullptr, 0);
  // Generated and compared once, then remembered in matches, so further behaviours read with the
  // same matches object skip the work.
  if (match == StoredLayoutMatches::kUnknown)
  {
    // The expected layout comes from running TransferOwnFields over a generator, so a field added
    // there is compared here without further changes.
    TypeTree own;
    TypeTreeGenerator generator(own, StoredLayoutFlags(flags));
    generator.EnterField("Base", GetClassStringStatic(), nullptr, kNoTransferFlags);
    PPtr<MonoScript> script;
    TransferOwnFields(generator, script);
    generator.LeaveField();
    // The stored root also holds the script's fields after the own ones, hence >= and not ==. With
    // 5 own children and 9 stored ones, the first 5 are compared in order and the other 4 are left
    // to MatchStoredScriptLayout.
    bool equal = stored.m_Type == own.m_Type && stored.m_Children.size() >= own.m_Children.size();
    auto storedChild = stored.m_Children.begin();
    for (auto child = own.m_Children.begin(); equal && child != own.m_Children.end(); ++child, ++storedChild)
      equal = IsTypeTreeEqual(*storedChild, *child);
    matches->Store(nullptr, 0, equal);
    match = equal ? StoredLayoutMatches::kEqual : StoredLayoutMatches::kDiffers;
  }
  return match == StoredLayoutMatches::kEqual;
}

// Another layout of the script than the stored one: its fields found by name, as a
// safe read of the whole object would find them.
void MonoBehaviour::ReadScriptFieldsSafely(SafeBinaryRead& transfer)
{
  transfer.SetCurrentTypeName(gMono.mono_class_get_name(m_ScriptClass));
  TransferScriptInstance(transfer, GetInstance(), m_ScriptClass);
}

// Returns false before reading anything, so the caller can still do the ordinary safe read. True
// means the whole object was handled, if need be with the script's part read by name.
bool MonoBehaviour::ReadStoredLayoutDirectly(SafeBinaryRead& transfer)
{
  // Only a stored type whose first fields are exactly the behaviour's own can be
  // read with the direct reader.
  if (!MatchesStoredOwnFields(transfer))
    return false;
  // A second reader over the same cacher: block locks are counted, so both may
  // hold the object's first block.
  CachedBlockReader& outer = transfer.GetCachedReader();
  CacheReaderBase* cacher = outer.GetCacher();
  if (cacher == nullptr)
    return false;
  // InitRead takes a start and a length. A base position of 100 with an end limit of 260 gives a
  // reader over 160 bytes.
  const size_t end = outer.GetEndLimit();
  const size_t base = size_t(transfer.GetBasePosition());
  StoredLayoutMatches* matches = transfer.GetStoredLayoutMatches();
  bool whole;
  // Both branches do the same work. They are separate because swapping is part of the reader's
  // type, and ReadDirectlyFrom is instantiated for each.
  if (transfer.SwapsBytes())
  {
    DirectBinaryReadSwapped reader(transfer.GetFlags());
    reader.GetCachedReader().InitRead(*cacher, base, end - base);
    whole = ReadDirectlyFrom(reader, matches, transfer.GetStoredRoot(), transfer.GetFlags());
    reader.GetCachedReader().EndRead();
  }
  else
  {
    DirectBinaryRead reader(transfer.GetFlags());
    reader.GetCachedReader().InitRead(*cacher, base, end - base);
    whole = ReadDirectlyFrom(reader, matches, transfer.GetStoredRoot(), transfer.GetFlags());
    reader.GetCachedReader().EndRead();
  }
  // The own fields are done and the script is bound by now, so the outer reader, still standing in
  // the root, fetches only the script's fields.
  if (!whole)
    ReadScriptFieldsSafely(transfer);
  return true;
}

// The same read for a caller that already works with a direct reader. False again means nothing
// was read; true means the object is complete, even when the script's part took the slower path.
bool MonoBehaviour::ReadStoredLayoutDirectly(DirectBinaryRead& reader, const StoredLayoutRead& stored)
{
  // As TransferSafeBinaryRead would, without its safe reader unless the script's
  // part of the layout differs.
  ScopedScriptingThreadAttach attach;
  if (!attach.IsUsable() || !MatchesStoredOwnFields(stored.matches, stored.storedRoot, stored.flags))
    return false;
  if (!ReadDirectlyFrom(reader, stored.matches, stored.storedRoot, stored.flags))
  {
    // Built only when the script's layout differs. It covers the object from its start, so the
    // root has to be entered by hand before the script's fields can be found by name inside it.
    SafeBinaryRead safe(stored.storedRoot, stored.position, stored.size, stored.flags);
    safe.InitRead(stored.cacher);
    safe.SetStoredLayoutMatches(stored.matches);
    safe.EnterField("Base", GetTransferRootType(GetClassStringStatic()), nullptr);
    ReadScriptFieldsSafely(safe);
    safe.LeaveField();
    safe.EndRead();
  }
  return true;
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

const char* MonoBehaviour::GetName() const
{
  // With a GameObject, its name is the behaviour's name for both reading and writing. m_Name
  // answers only without one, as with a ScriptableObject.
  GameObject* gameObject = GetGameObjectPtr();
  return gameObject != nullptr ? gameObject->GetName() : m_Name.c_str();
}

// A null name becomes the empty string when it is stored in m_Name; with a GameObject the pointer
// is passed on as it is.
void MonoBehaviour::SetName(const char* name)
{
  if (GameObject* gameObject = GetGameObjectPtr())
    gameObject->SetName(name);
  else
    m_Name = name != nullptr ? name : "";
}

// The cached wrapper counts only while it points back at this very object. Once that link is cut,
// callers get null as if no instance existed.
MonoObject* MonoBehaviour::GetInstance() const
{
  MonoObject* instance = GetCachedScriptWrapper();
  return instance != nullptr && GetWrapperNativeObject(instance) == this ? instance : nullptr;
}

// One table serves two ranges: the fixed script methods below kScriptMethodCount, and engine
// messages at kScriptMethodCount + messageID. An unbound behaviour, a slot out of range and a
// method the script lacks all give null, so callers need a single check.
MonoMethod* MonoBehaviour::GetMethod(int slot) const
{
  if (m_Methods == nullptr || slot < 0 || slot >= int(m_Methods->size()))
    return nullptr;
  return (*m_Methods)[std::size_t(slot)];
}

int MonoBehaviour::ExecutionOrder() const
{
  MonoScript* script = m_Script;
  return script != nullptr ? script->GetExecutionOrder() : 0;
}

// Returns the behaviour to the unbound state without running script code. The Awake and Start
// flags keep their values. It may be called when nothing is bound.
void MonoBehaviour::DropInstance()
{
  // The mixer's thread may be calling the instance: the filter goes first (its
  // deletion waits for such a call).
  SetAudioFilter(nullptr);
  if (MonoObject* instance = GetCachedScriptWrapper())
  {
    // Both directions of the link are cut. Scripts may hold the managed object for longer, but
    // with an instance ID of 0 it no longer names this behaviour.
    WrapperFields(instance)->instanceID = 0;
    SetCachedScriptWrapper(nullptr);
  }
  // Only the managed list goes. The GUIState and its native control IDs stay for a later instance.
  if (m_GUIState != nullptr && m_GUIState->idListHandle != 0)
    ReleaseHandleWrapper(&m_GUIState->idListHandle);
  // These describe one binding and are cleared together. The table pointers lead into the
  // MonoScript, so one left behind could outlive the script.
  m_ScriptClass = nullptr;
  m_Methods = nullptr;
  m_MethodMap = nullptr;
  m_Thunks = nullptr;
  m_Kind = kScriptKindUnresolved;
}

void MonoBehaviour::ReleaseMonoInstance()
{
  DropInstance();
}

// Unbinds the behaviours that use a script which is going away. IDs are gathered first and each is
// looked up again, so an object that has disappeared in between is skipped.
void MonoBehaviour::ReleaseScriptForDestroyedMonoScript(int scriptInstanceID)
{
  if (scriptInstanceID == 0)
    return;
  InstanceIDList behaviours;
  Object::FindAllDerivedObjects(kClassID, &behaviours, false);
  for (int id : behaviours)
  {
    Object* object = FindObjectByInstanceID(id);
    if (object == nullptr)
      continue;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    // Compares the stored ID instead of resolving the reference, since the MonoScript is the
    // object being destroyed.
    if (behaviour->m_Script.GetInstanceID() != scriptInstanceID || behaviour->GetInstance() == nullptr)
      continue;
    // Cancelled before the release, so that no queued Start, Invoke or coroutine step comes due
    // for the instance that is dropped next.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
      calls->CancelAllCallDelayed(PPtr<Object>(behaviour));
    behaviour->ReleaseMonoInstance();
  }
}

// A supplied instance is bound as it is; null has one created and its constructor run. Setting the
// script already in place does nothing, apart from the warning when the reference is empty.
void MonoBehaviour::SetScript(PPtr<MonoScript> script, MonoObject* instance)
{
  if (script != m_Script)
  {
    m_Script = script;
    // OnDisable and the new script's constructor may destroy this behaviour.
    const int self = GetInstanceID();
    // m_Script names the new script already, but the method table is still the old one, so the
    // OnDisable sent while leaving the lists reaches the old instance.
    bool added = IsAddedToManager();
    if (added)
      RemoveFromUpdateLists();
    if (!IsStillAlive(self, this))
      return;
    RebuildMonoInstance(instance);
    if (added && IsStillAlive(self, this))
      AddToUpdateLists();
  }
  else if (script.GetInstanceID() == 0)
    Warn(EngineString("The referenced script on this Behaviour is missing!"), 1582, this);
}

// Drops the present instance and binds one of m_Script's class. Each unusable script gets its own
// warning and leaves the behaviour unbound. With a null instance the constructor runs inside this
// call and may destroy the behaviour, so callers must check for life before using members.
void MonoBehaviour::RebuildMonoInstance(MonoObject* instance)
{
  DropInstance();
  if (!IsScriptingRuntimeBound())
    return;
  // Reads may reach this on the loading thread, hence the lookup that works on any thread. The
  // class check guards the cast, because the ID may belong to an object of another class.
  Object* resolved = GetObjectByInstanceIDAnyThread(m_Script.GetInstanceID());
  MonoScript* script = resolved != nullptr && ClassDerivesFrom(resolved->GetClassID(), MonoScript::kClassID) ? static_cast<MonoScript*>(resolved) : nullptr;
  ScriptKind kind = script != nullptr ? script->GetScriptKind() : kScriptKindUnresolved;
  if (script == nullptr)
    Warn(EngineString("The referenced script on this Behaviour is missing!"), 1499, this);
  else if (kind == kScriptKindClassNotFound)
    Warn(FormatToString("The class defined in script file named '%s' does not match the file name!", script->GetName()), 1482, this);
  else if (kind == kScriptKindNeither)
    Warn(FormatToString("The class defined in the script file named '%s' is not derived from MonoBehaviour or ScriptableObject!", script->GetName()), 1486, this);
  else if (kind == kScriptKindAbstract)
    Warn(FormatToString("The class in script file named '%s' is abstract. Change script to be not abstract!", script->GetScriptClassName().c_str()), 1490, this);
  else if (kind == kScriptKindUnresolved)
    Warn(FormatToString("The class in script file named '%s' is not yet initialized!", script->GetScriptClassName().c_str()), 1494, this);
  m_Kind = script != nullptr ? kind : kScriptKindUnresolved;
  // Only these two kinds get an instance. m_Kind is set even for the others, so it still tells why
  // nothing was bound.
  if (m_Kind != kScriptKindMonoBehaviour && m_Kind != kScriptKindScriptableObject)
    return;

  MonoClass* klass = script->GetClass();
  // The constructor of a supplied instance is not run here.
  if (instance != nullptr)
    BindScriptWrapper(instance, this);
  else
  {
    MonoObject* created = gMono.mono_object_new(gMono.mono_domain_get(), klass);
    if (created == nullptr)
    {
      Warn(FormatToString("The script behaviour '%s' could not be instantiated!", gMono.mono_class_get_name(klass)), 1519, this);
      return;
    }
    // Bound before the constructor runs, with class and method table set, so that script code in
    // the constructor already finds its native object. The frame thunks follow only afterwards.
    BindScriptWrapper(created, this);
    m_ScriptClass = klass;
    // A pointer into the script's own table, not a copy. It is valid while the MonoScript lives,
    // which is why ReleaseScriptForDestroyedMonoScript must unbind the users of a dying script.
    m_Methods = &script->GetMethodTable();
    m_MethodMap = &script->GetMethodMap();
    const int self = GetInstanceID();
    MonoObject* exception = nullptr;
    InvokeDefaultConstructor(created, &exception);
    // An exception from the constructor is logged and no more: the instance stays bound and goes
    // on to receive callbacks.
    if (exception != nullptr)
      LogManagedException(exception, GetWrapperInstanceID(created));
    if (!IsStillAlive(self, this))
      return;
  }
  // For a supplied instance this is the first assignment of the binding; after a constructor it
  // repeats the values set above and adds the thunks.
  m_ScriptClass = klass;
  m_Methods = &script->GetMethodTable();
  m_MethodMap = &script->GetMethodMap();
  m_Thunks = &script->GetCallbackThunks();
}

// The script's Awake takes one of three routes: at once when the object was created or activated,
// through a delayed call otherwise, or directly after OnEnable for a ScriptableObject.
// m_AwakeCalled keeps them from doubling up.
void MonoBehaviour::Awake(AwakeReason reason)
{
  // Each script call below (the constructor, Awake, OnEnable) may destroy this behaviour
  // or its GameObject: the rest of the chain runs only while it lives, and the GameObject
  // is looked up again after each.
  const int self = GetInstanceID();
  // Read before its script resolved (the assemblies load with the managers).
  if (!IsBound() && (reason & kAwakeDidLoad) != 0)
  {
    RebuildMonoInstance(nullptr);
    if (!IsStillAlive(self, this))
      return;
  }
  GameObject* gameObject = GetGameObjectPtr();
  // The script decides which messages the GameObject asks this behaviour for.
  if (gameObject != nullptr)
    gameObject->SupportedMessagesChanged();
  Behaviour::Awake(reason);
  if (!IsStillAlive(self, this))
    return;
  gameObject = GetGameObjectPtr();
  bool active = gameObject != nullptr && gameObject->IsActive();
  if (IsBound() && !m_AwakeCalled && active)
  {
    // Other reasons, such as a load, queue the call. Its time of -1000 lies before the -10 used
    // for Start, and CallAwake checks again when the call comes due, so a behaviour awakened in
    // the meantime is left alone.
    if ((reason & (kAwakeInstantiateOrCreate | kAwakeActivation)) != 0)
      CallAwake();
    else if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
      calls->CallDelayed(&CallAwakeDelayed, PPtr<Object>(this), -1000.0f, nullptr, 0.0f, nullptr, kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame);
  }
  else if (IsBound() && !m_AwakeCalled && m_Kind == kScriptKindScriptableObject)
  {
    // A ScriptableObject needs no active GameObject, so it is awakened directly. OnEnable runs
    // before Awake here, and the flag is set first so that a nested call does not start the pair
    // again.
    m_AwakeCalled = true;
    if (GetMethod(kOnEnable) != nullptr)
      CallMethod(GetMethod(kOnEnable));
    if (IsStillAlive(self, this) && IsBound() && GetMethod(kAwake) != nullptr)
      CallMethod(GetMethod(kAwake));
  }
  if (!IsStillAlive(self, this))
    return;
  gameObject = GetGameObjectPtr();
  // Validation is skipped for loaded objects, and a MonoBehaviour must still have its GameObject.
  // The method is looked up again because the calls above may have unbound or replaced the script.
  if ((reason & kAwakeDidLoad) == 0 && IsBound() && GetMethod(kValidate) != nullptr && (m_Kind != kScriptKindMonoBehaviour || gameObject != nullptr))
    CallMethod(GetMethod(kValidate));
}

// Takes ownership of the filter; null removes the present one. The member is switched before the
// old filter is deleted, so while that deletion waits for a running call, m_AudioFilter no longer
// leads to it.
void MonoBehaviour::SetAudioFilter(MonoBehaviourAudioFilter* filter)
{
  MonoBehaviourAudioFilter* old = m_AudioFilter;
  m_AudioFilter = filter;
  delete old;
}

namespace
{
// constinit makes the slots ready before any dynamic initialisation, so a host can be installed
// from another file's static initialiser.
constinit ServiceSlot<const ScriptImageFilterHost> g_ImageFilterHost;
constinit ServiceSlot<const ScriptRenderObjectHost> g_RenderObjectHost;
}

const ScriptImageFilterHost* SetScriptImageFilterHost(const ScriptImageFilterHost* host) { return g_ImageFilterHost.Install(host); }
const ScriptImageFilterHost* GetScriptImageFilterHost() { return g_ImageFilterHost.Get(); }

const ScriptRenderObjectHost* SetScriptRenderObjectHost(const ScriptRenderObjectHost* host) { return g_RenderObjectHost.Install(host); }

void MonoBehaviour::RenderImageFilter(RenderTexture* source, RenderTexture* destination)
{
  if (!IsBound())
    return;
  CallStart();
  // Fetched only after CallStart, whose script code may have destroyed or replaced the instance
  // that was bound on entry.
  MonoObject* instance = GetInstance();
  MonoMethod* method = GetMethod(kRenderImageFilter);
  if (instance == nullptr || method == nullptr)
    return;
  void* arguments[2] = {GetOrCreateScriptWrapper(source), GetOrCreateScriptWrapper(destination)};
  MonoObject* exception = nullptr;
  gMono.mono_runtime_invoke(method, instance, arguments, &exception);
  if (exception != nullptr)
    LogManagedException(exception, GetInstanceID());
}

// Joins only the lists whose callbacks the script defines, with the script's execution order for
// the three update lists. The audio filter is told first, even when no instance is bound.
void MonoBehaviour::AddToUpdateLists()
{
  if (m_AudioFilter != nullptr)
    m_AudioFilter->OnBehaviourEnabled(true);
  if (!IsBound())
    return;
  int order = ExecutionOrder();
  // Start is queued here and also run by the first frame callback; m_StartCalled lets whichever
  // comes first do it.
  if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
      calls->CallDelayed(&CallStartDelayed, PPtr<Object>(this), -10.0f, nullptr, 0.0f, nullptr, kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame);
  if (!IsBound())
    return;
  if (GetMethod(kUpdate) != nullptr)
    GetUpdateBehaviours().Add(m_UpdateNode, order);
  if (GetMethod(kFixedUpdate) != nullptr)
    GetFixedUpdateBehaviours().Add(m_FixedUpdateNode, order);
  if (GetMethod(kLateUpdate) != nullptr)
    GetLateUpdateBehaviours().Add(m_LateUpdateNode, order);
  if (GetMethod(kRenderObject) != nullptr)
    if (const ScriptRenderObjectHost* host = g_RenderObjectHost.Get(); host != nullptr && host->add != nullptr)
    {
      m_RenderObjectNode.SetData(this);
      host->add(m_RenderObjectNode);
    }
  // The update lists are joined before this point, so a script that disables itself in OnEnable is
  // taken out of them again by RemoveFromUpdateLists. A script without OnEnable does not get Awake
  // from here.
  if (GetMethod(kOnEnable) != nullptr)
  {
    // Awake and OnEnable may destroy, disable or rebind this behaviour, or enable others
    // that register first: look again after each.
    const int self = GetInstanceID();
    CallAwake();
    if (!IsStillAlive(self, this))
      return;
    if (IsBound() && GetEnabled())
      CallMethodIfActive(kOnEnable);
    // If a call above disabled the behaviour, RemoveFromUpdateLists has already run. Going on
    // would register a disabled script for image filtering and GUI.
    if (!IsStillAlive(self, this) || !IsBound() || !GetEnabled())
      return;
  }
  if (MonoMethod* renderImage = GetMethod(kRenderImageFilter))
    if (const ScriptImageFilterHost* host = g_ImageFilterHost.Get(); host != nullptr && host->add != nullptr)
    {
      const CommonScriptingClasses& classes = GetCommonScriptingClasses();
      // Two attributes on the script's method become flags for the host. An attribute class that
      // was not found counts as not present.
      host->add(*this, classes.imageEffectTransformsToLDR != nullptr && MonoMethodHasAttribute(renderImage, classes.imageEffectTransformsToLDR),
                classes.imageEffectOpaque != nullptr && MonoMethodHasAttribute(renderImage, classes.imageEffectOpaque));
    }
  // Registered by instance ID and not by pointer, the same key that RemoveFromUpdateLists uses.
  if (GetMethod(kGUI) != nullptr)
    if (GUIManager* gui = GetGUIManagerPtr())
      gui->AddGUIScript(GetInstanceID());
}

// Leaves each list without asking which callbacks the script has, so it also works when the
// behaviour was never in them or is no longer bound. OnDisable comes last, when the behaviour is
// already out of the lists.
void MonoBehaviour::RemoveFromUpdateLists()
{
  if (m_AudioFilter != nullptr)
    m_AudioFilter->OnBehaviourEnabled(false);
  BehaviourUpdateList::Remove(m_UpdateNode);
  BehaviourUpdateList::Remove(m_FixedUpdateNode);
  BehaviourUpdateList::Remove(m_LateUpdateNode);
  m_RenderObjectNode.RemoveFromList();
  if (GUIManager* gui = GetGUIManagerPtr())
    gui->RemoveGUIScript(GetInstanceID());
  if (const ScriptImageFilterHost* host = g_ImageFilterHost.Get(); host != nullptr && host->remove != nullptr)
    host->remove(*this);
  // A script whose Awake never ran, for example because its GameObject was never active, gets no
  // OnDisable either.
  if (IsBound() && GetMethod(kOnDisable) != nullptr && m_AwakeCalled)
    CallMethod(GetMethod(kOnDisable));
  // The binding is checked again because the OnDisable just called may have released the instance.
  if (IsBound() && GetMethod(kOnDisableInternal) != nullptr && m_AwakeCalled)
    CallMethod(GetMethod(kOnDisableInternal));
  // A Start still pending is withdrawn. Enabling the behaviour queues it again, and m_StartCalled
  // still prevents a second run.
  if (IsBound() && (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr))
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
      calls->CancelCallDelayed(PPtr<Object>(this), &CallStartDelayed, nullptr, nullptr);
}

// On a level unload the coroutines are not stopped here; the destructor does it.
void MonoBehaviour::Deactivate(DeactivationKind kind)
{
  if (kind != kLevelUnloadDeactivate)
    StopAllCoroutines();
  Behaviour::Deactivate(kind);
}

void MonoBehaviour::OnBeforeDestroy()
{
  // OnDestroy may itself ask for the destruction of the same object. The flag is never cleared, so
  // the nested request ends with an error and OnDestroy runs once.
  if (m_InDestroy)
  {
    ENGINE_LOG_AT(kDestroyImmediateSameObjectSite, "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", kLogModeError, 0);
    return;
  }
  m_InDestroy = true;
  SetAudioFilter(nullptr);
  // OnDestroy is owed only to a script that was awakened.
  if (!IsBound() || !m_AwakeCalled)
    return;
  // A MonoBehaviour gets OnDisable from RemoveFromUpdateLists; for a ScriptableObject it is sent
  // here, just before OnDestroy.
  if (m_Kind == kScriptKindScriptableObject)
  {
    if (GetMethod(kOnDisable) != nullptr)
      CallMethod(GetMethod(kOnDisable));
    if (IsBound() && GetMethod(kOnDisableInternal) != nullptr)
      CallMethod(GetMethod(kOnDisableInternal));
  }
  if (IsBound() && GetMethod(kOnDestroy) != nullptr)
    CallMethod(GetMethod(kOnDestroy));
}

// Does nothing while the GameObject is inactive and leaves the flag unset, so a later activation
// can still deliver Awake.
void MonoBehaviour::CallAwake()
{
  GameObject* gameObject = GetGameObjectPtr();
  if (m_AwakeCalled || !IsBound() || gameObject == nullptr || !gameObject->IsActive())
    return;
  // Set before the call, so script code that leads back here during Awake does not run it twice.
  m_AwakeCalled = true;
  CallMethodIfActive(kAwake);
}

// May be called before any callback that relies on Start having run: the first call does the work,
// later ones return at once. It runs script code, so callers must fetch the instance again
// afterwards.
void MonoBehaviour::CallStart()
{
  if (m_StartCalled)
    return;
  m_StartCalled = true;
  // kCoroutineMain goes before kCoroutineStart. Either may return an enumerator and go on as a
  // coroutine, and the first may unbind the script, hence the check before the second.
  if (MonoMethod* main = GetMethod(kCoroutineMain))
    CallMethodOrCoroutine(main, nullptr);
  if (MonoMethod* start = GetMethod(kCoroutineStart))
    if (IsBound())
      CallMethodOrCoroutine(start, nullptr);
}

void MonoBehaviour::CallMethodIfActive(int slot)
{
  MonoMethod* method = GetMethod(slot);
  GameObject* gameObject = GetGameObjectPtr();
  if (method == nullptr || gameObject == nullptr || !gameObject->IsActive())
    return;
  CallMethod(method);
}

// A null result does not mean failure: void methods return null too, as do an unbound behaviour
// and a call that threw. Exceptions are logged here and do not reach the caller.
MonoObject* MonoBehaviour::CallMethod(MonoMethod* method)
{
  MonoObject* instance = GetInstance();
  if (instance == nullptr || method == nullptr)
    return nullptr;
  MonoObject* exception = nullptr;
  MonoObject* result = gMono.mono_runtime_invoke(method, instance, nullptr, &exception);
  if (exception != nullptr)
  {
    // The ID is taken from the managed object and not from this behaviour, which the script may
    // have destroyed during the call.
    LogManagedException(exception, GetWrapperInstanceID(instance));
    return nullptr;
  }
  return result;
}

// True says that a method without parameters was found and called, even if it then threw.
bool MonoBehaviour::CallMethodByName(const char* name)
{
  MonoMethod* method = m_ScriptClass != nullptr ? FindParameterlessInstanceMethod(m_ScriptClass, name) : nullptr;
  if (method == nullptr)
    return false;
  CallMethod(method);
  return true;
}

// Searches the map prepared by the MonoScript, while CallMethodByName asks the runtime for a
// parameterless method of the class.
MonoMethod* MonoBehaviour::FindMethod(const char* name) const
{
  if (!IsBound() || m_MethodMap == nullptr || name == nullptr)
    return nullptr;
  auto it = m_MethodMap->find(EngineString(name));
  return it != m_MethodMap->end() ? it->second : nullptr;
}

// Start comes first, so no frame callback precedes it. A thunk enters the method directly; without
// one the call falls back to the slower invoke, with the same demand that the GameObject is
// active. The slot must lie within the thunk table, as it is not checked here.
void MonoBehaviour::CallFrameCallback(int slot)
{
  MonoObject* instance = GetInstance();
  if (instance == nullptr)
    return;
  CallStart();
  // Read after CallStart, because Start may rebind the script and with it replace or clear the
  // thunks.
  ScriptCallbackThunk thunk = m_Thunks != nullptr ? m_Thunks->slots[slot] : nullptr;
  if (thunk == nullptr)
  {
    CallMethodIfActive(slot);
    return;
  }
  GameObject* gameObject = GetGameObjectPtr();
  // Start may have destroyed or disabled things: look again.
  if (gameObject == nullptr || !gameObject->IsActive() || GetInstance() != instance)
    return;
  MonoObject* exception = nullptr;
  thunk(instance, &exception);
  if (exception != nullptr)
    LogManagedException(exception, GetWrapperInstanceID(instance));
}

void MonoBehaviour::Update()
{
  ReleaseDroppedCoroutines();
  CallFrameCallback(kUpdate);
}

void MonoBehaviour::FixedUpdate()
{
  ReleaseDroppedCoroutines();
  CallFrameCallback(kFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
  ReleaseDroppedCoroutines();
  CallFrameCallback(kLateUpdate);
}

void MonoBehaviour::RenderObject()
{
  if (!IsBound())
    return;
  CallStart();
  CallMethodIfActive(kRenderObject);
}

// Clamps where a plain cast would be undefined in C++: NaN gives 0 and 3000000000.0 gives
// 2147483647. Values in range are cut toward zero, so -2.7 becomes -2.
int ScriptNumberToInt32(double value)
{
  if (value != value)
    return 0;
  if (value >= 2147483647.0)
    return std::numeric_limits<int>::max();
  if (value <= -2147483648.0)
    return std::numeric_limits<int>::min();
  return int(value);
}

// Converts among int, float and double only. A boxed double of 2.9 for an int parameter gives 2,
// and the int 16777217 for a float gives 16777216, the nearest value a float can hold. A box of
// the wanted kind comes back unchanged; other pairs give null, which sends the caller on to
// reflection.
MonoObject* ConvertBoxedNumber(MonoObject* boxed, int typeKind)
{
  int kind = gMono.mono_type_get_type(gMono.mono_class_get_type(gMono.mono_object_get_class(boxed)));
  if (kind == typeKind)
    return boxed;
  const CommonScriptingClasses& classes = GetCommonScriptingClasses();
  MonoDomain* domain = gMono.mono_domain_get();
  void* data = BoxedValueAddress(boxed);
  if (typeKind == MONO_TYPE_I4 && (kind == MONO_TYPE_R4 || kind == MONO_TYPE_R8))
  {
    double value = kind == MONO_TYPE_R4 ? double(*static_cast<float*>(data)) : *static_cast<double*>(data);
    std::int32_t converted = ScriptNumberToInt32(value);
    return classes.int32 != nullptr ? gMono.mono_value_box(domain, classes.int32, &converted) : nullptr;
  }
  if (typeKind == MONO_TYPE_R4 && (kind == MONO_TYPE_I4 || kind == MONO_TYPE_R8))
  {
    float converted = kind == MONO_TYPE_I4 ? float(*static_cast<std::int32_t*>(data)) : float(*static_cast<double*>(data));
    return classes.floatSingle != nullptr ? gMono.mono_value_box(domain, classes.floatSingle, &converted) : nullptr;
  }
  if (typeKind == MONO_TYPE_R8 && (kind == MONO_TYPE_I4 || kind == MONO_TYPE_R4))
  {
    double converted = kind == MONO_TYPE_I4 ? double(*static_cast<std::int32_t*>(data)) : double(*static_cast<float*>(data));
    return classes.floatDouble != nullptr ? gMono.mono_value_box(domain, classes.floatDouble, &converted) : nullptr;
  }
  return nullptr;
}

// Calls a method with zero or one parameter, fitting the value to the parameter's type. An
// exception is returned through the out parameter and left for the caller to log; null without an
// exception may mean a void method, a mismatch already logged, or nothing to call.
MonoObject* MonoBehaviour::InvokeWithConversion(MonoMethod* method, MonoObject* value, MonoObject** exception)
{
  *exception = nullptr;
  MonoObject* instance = GetInstance();
  if (instance == nullptr || method == nullptr)
    return nullptr;
  MonoMethodSignature* signature = gMono.mono_method_signature(method);
  std::uint32_t count = gMono.mono_signature_get_param_count(signature);
  // A method without parameters is called even when a value was given; the value is dropped.
  if (count == 0)
    return gMono.mono_runtime_invoke(method, instance, nullptr, exception);
  const char* name = gMono.mono_method_get_name(method);
  // Only one value can be passed, so two or more parameters, or one parameter without a value, end
  // in a logged error and no call.
  if (value == nullptr || count >= 2)
  {
    EngineString message = FormatToString("Failed to call function %s of class %s\n", name, gMono.mono_class_get_name(m_ScriptClass));
    if (value == nullptr)
      message += FormatToString("Calling function %s with no parameters but the function requires %d.", name, int(count));
    else
      message += FormatToString("Calling function %s with 1 parameter but the function requires %d.", name, int(count));
    WriteLogEntryString(message, 0, kSourceFile, value == nullptr ? 1022 : 1026, kLogModeError, GetInstanceID());
    return nullptr;
  }

  void* iterator = nullptr;
  MonoType* parameterType = gMono.mono_signature_get_params(signature, &iterator);
  int kind = gMono.mono_type_get_type(parameterType);
  MonoClass* parameterClass = gMono.mono_class_from_mono_type(parameterType);
  MonoClass* valueClass = gMono.mono_object_get_class(value);
  void* argument = nullptr;
  // The runtime numbers the primitive types from boolean to double in one run, so a range test
  // covers them. The invoke wants the address of the data for value types and the object itself
  // for reference types, which is why the cases below differ.
  if (kind >= MONO_TYPE_BOOLEAN && kind <= MONO_TYPE_R8)
  {
    if (MonoObject* converted = ConvertBoxedNumber(value, kind))
      argument = BoxedValueAddress(converted);
  }
  else if (kind == MONO_TYPE_VALUETYPE)
  {
    // Structs are not converted: the class must be exactly the parameter's.
    if (valueClass == parameterClass)
      argument = BoxedValueAddress(value);
  }
  else if (kind == MONO_TYPE_CLASS)
  {
    // The last argument leaves interfaces out of the test, so a value that only implements the
    // parameter's interface goes on to the reflection call below.
    if (parameterClass != nullptr && gMono.mono_class_is_subclass_of(valueClass, parameterClass, false))
      argument = value;
  }
  else if (kind == MONO_TYPE_STRING)
  {
    if (valueClass == GetCommonScriptingClasses().string)
      argument = value;
  }
  else if (kind == MONO_TYPE_OBJECT)
    argument = value;
  if (argument != nullptr)
  {
    void* arguments[1] = {argument};
    return gMono.mono_runtime_invoke(method, instance, arguments, exception);
  }

  // Reflection converts what the table above does not.
  MonoMethod* invokeMember = GetCommonScriptingClasses().invokeMember;
  if (invokeMember == nullptr)
    return nullptr;
  void* arguments[3] = {instance, CreateMonoString(name), value};
  return gMono.mono_runtime_invoke(invokeMember, nullptr, arguments, exception);
}

// The argument must already be in the form the invoke expects, a data address for a value or an
// object pointer for a reference. No conversion happens here; HandleEngineMessage prepares it.
void MonoBehaviour::InvokeMessageMethod(MonoMethod* method, void* argument)
{
  MonoObject* instance = GetInstance();
  if (instance == nullptr || method == nullptr)
    return;
  void* arguments[1] = {argument};
  MonoObject* exception = nullptr;
  MonoObject* result = gMono.mono_runtime_invoke(method, instance, arguments, &exception);
  if (exception != nullptr)
  {
    LogManagedException(exception, GetWrapperInstanceID(instance));
    return;
  }
  // A message method declared to return an enumerator goes on as a coroutine.
  if (result != nullptr)
    StartCoroutineIfEnumerator(method, result);
}

bool MonoBehaviour::CanHandleMessage(Object* receiver, int messageID, MessageArgument&)
{
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
  return behaviour->IsBound() && behaviour->GetMethod(kScriptMethodCount + messageID) != nullptr;
}

void MonoBehaviour::HandleEngineMessage(Object* receiver, int messageID, MessageArgument& argument)
{
  MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
  MonoMethod* method = behaviour->GetMethod(kScriptMethodCount + messageID);
  if (!behaviour->IsBound() || method == nullptr)
    return;
  MessageHandler& handler = GetMessageHandler();
  if (messageID < 0 || messageID >= handler.GetMessageCount())
    return;
  // Being disabled does not by itself stop messages; only those marked kSkipDisabledScripts are
  // held back.
  if (!behaviour->GetEnabled() && (handler.GetMessageForID(messageID).options & MessageIdentifier::kSkipDisabledScripts) != 0)
    return;

  void* pointer = nullptr;
  if (argument.type == 0)
    pointer = nullptr;
  else if (argument.type >= kMessageParameterInt && argument.type <= kMessageParameterFloat)
    pointer = &argument.value;   // the value sits in the low bytes (little endian)
  else if (argument.type == kMessageParameterControllerHit)
  {
    MonoObject* hit = argument.GetPointer<MonoObject>();
    if (hit != nullptr)
    {
      void* iterator = nullptr;
      MonoType* parameterType = gMono.mono_signature_get_params(gMono.mono_method_signature(method), &iterator);
      MonoClass* parameterClass = parameterType != nullptr ? gMono.mono_class_from_mono_type(parameterType) : nullptr;
      MonoClass* hitClass = gMono.mono_object_get_class(hit);
      // Tested here because the runtime's invoke takes the pointer without checking its class. A
      // method without parameters has no class to compare and passes.
      if (parameterClass != nullptr && !gMono.mono_class_is_subclass_of(hitClass, parameterClass, false))
      {
        WriteLogEntryString(FormatToString("%s couldn't be called because the expected parameter %s doesn't match %s.",
          gMono.mono_method_get_name(method), gMono.mono_class_get_name(hitClass), gMono.mono_class_get_name(parameterClass)),
          0, kSourceFile, 1322, kLogModeError, behaviour->GetInstanceID());
        return;
      }
    }
    pointer = hit;
  }
  else if (argument.type == kMessageParameterCollision)
  {
    // The conversion is supplied through a hook. When none is installed, the script gets a null
    // collision.
    auto convert = GetMonoManagerHooks().collisionToScript;
    pointer = convert != nullptr ? convert(argument.GetPointer<void>()) : nullptr;
  }
  else
    pointer = GetOrCreateScriptWrapper(argument.GetPointer<Object>());
  behaviour->InvokeMessageMethod(method, pointer);
}

// Sums up the message methods as bits: enter or exit gives 2, stay gives 1, will-render gives 16.
// A script with enter and stay methods yields 3, and one with enter and exit still yields 2.
int MonoBehaviour::GetHandledMessages()
{
  if (!IsBound())
    return 0;
  auto bound = [this](const MessageIdentifier& message) {
    return message.messageID >= 0 && GetMethod(kScriptMethodCount + message.messageID) != nullptr;
  };
  int mask = 0;
  if (bound(kEnterContact) || bound(kExitContact))
    mask |= 2;
  if (bound(kStayContact))
    mask |= 1;
  if (bound(kOnWillRenderObject))
    mask |= 16;
  return mask;
}

// Null covers several outcomes: the method threw, was not called, returned nothing, or its
// coroutine finished in its first step. Only a coroutine that is still held comes back.
Coroutine* MonoBehaviour::CallMethodOrCoroutine(MonoMethod* method, MonoObject* value)
{
  MonoObject* exception = nullptr;
  MonoObject* result = InvokeWithConversion(method, value, &exception);
  if (exception != nullptr)
  {
    LogManagedException(exception, GetWrapperInstanceID(GetInstance()));
    return nullptr;
  }
  return result != nullptr ? StartCoroutineIfEnumerator(method, result) : nullptr;
}

// The declared return type decides, not the object returned: a method declared to return a plain
// object starts no coroutine even if it hands back an enumerator.
Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(MonoMethod* method, MonoObject* returnValue)
{
  MonoClass* enumerator = GetCommonScriptingClasses().iEnumerator;
  if (enumerator == nullptr || GetMonoMethodReturnClass(method) != enumerator)
    return nullptr;
  return StartCoroutineFromEnumerator(returnValue, method);
}

Coroutine* MonoBehaviour::StartCoroutineFromEnumerator(MonoObject* enumerator, MonoMethod* method)
{
  MonoClass* klass = gMono.mono_object_get_class(enumerator);
  MonoMethod* moveNext = FindParameterlessInstanceMethod(klass, "MoveNext");
  // C# iterators implement this property explicitly, so the interface name stands before
  // get_Current in the method's name; matching the suffix finds it in either form.
  MonoMethod* current = FindInstanceMethodBySuffix(klass, "get_Current");
  if (moveNext == nullptr || current == nullptr)
  {
    if (method != nullptr)
      WriteLogEntryString(FormatToString("Coroutine '%s' couldn't be started!", gMono.mono_method_get_name(method)), 0, kSourceFile, 874, kLogModeLog, GetInstanceID());
    else
      ENGINE_LOG_AT(kCoroutineNotStartedSite, "Coroutine couldn't be started!", kLogModeLog, GetInstanceID());
    return nullptr;
  }
  Coroutine* coroutine = new Coroutine();
  coroutine->enumerator = enumerator;
  // A pinned handle: the enumerator is neither collected nor moved, so the raw pointer stored
  // above stays valid.
  coroutine->handle = gMono.mono_gchandle_new(enumerator, true);
  coroutine->method = method;
  coroutine->moveNext = moveNext;
  coroutine->current = current;
  coroutine->behaviour = this;
  // Listed before the first step runs, so that a script stopping its coroutines within that step
  // also reaches this one.
  m_Coroutines.PushBack(coroutine->node);
  Coroutine::Run(coroutine);
  // One reference is held here. More than one after Run means that something still waits to resume
  // the coroutine, so it outlives the Release and can be returned. With just the one, the Release
  // gives up the last reference and the pointer must not be used. The caller gets no reference of
  // its own.
  if (coroutine->references > 1)
  {
    Coroutine::Release(coroutine);
    return coroutine;
  }
  Coroutine::Release(coroutine);
  return nullptr;
}

// Starts an enumerator handed over by a script and wraps the native coroutine in a managed object,
// which carries the pointer as its first field.
MonoObject* MonoBehaviour::StartCoroutineManaged(MonoObject* enumerator)
{
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr || !gameObject->IsActive())
  {
    WriteLogEntryString(FormatToString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), 0, kSourceFile, 917, kLogModeError, GetInstanceID());
    return nullptr;
  }
  // Null also for a coroutine that ran to its end in the first step; the script then gets null and
  // not an object for something finished.
  Coroutine* coroutine = StartCoroutineFromEnumerator(enumerator, nullptr);
  if (coroutine == nullptr)
    return nullptr;
  MonoClass* klass = GetCommonScriptingClasses().coroutine;
  MonoObject* managed = klass != nullptr ? gMono.mono_object_new(gMono.mono_domain_get(), klass) : nullptr;
  if (managed == nullptr)
    return nullptr;
  // Marks that a managed object now holds the pointer. DropCoroutineFromScript is the way back,
  // once that object is finalised.
  coroutine->referencedByScript = 1;
  *static_cast<Coroutine**>(BoxedValueAddress(managed)) = coroutine;
  return managed;
}

// A null result with no log entry is possible for an ordinary method: it has been called but
// returned no enumerator.
Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, MonoObject* value)
{
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr || !gameObject->IsActive())
  {
    WriteLogEntryString(FormatToString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()), 0, kSourceFile, 1091, kLogModeError, GetInstanceID());
    return nullptr;
  }
  MonoMethod* method = FindMethod(name);
  if (method == nullptr)
  {
    WriteLogEntryString(FormatToString("Coroutine '%s' couldn't be started!", name), 0, kSourceFile, 1102, kLogModeError, GetInstanceID());
    return nullptr;
  }
  return CallMethodOrCoroutine(method, value);
}

// Works on the Continue calls pending for this behaviour and picks them by method name. Other
// delayed calls, such as Start or Invoke, use other callbacks and stay.
void MonoBehaviour::StopCoroutine(const char* name)
{
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::Continue, &Coroutine::MatchesMethodName, const_cast<char*>(name));
}

// Pending resumptions are cancelled first; then the records that remain in the list are cut loose
// from this behaviour and from whatever they wait for.
void MonoBehaviour::StopAllCoroutines()
{
  if (m_Coroutines.empty())
    return;
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    calls->CancelCallDelayed2(PPtr<Object>(this), &Coroutine::Continue, GetCoroutineWWWCheck());
  // Takes the front each time instead of walking on, since a release may free the record that
  // contains the node.
  while (IntrusiveListNode* node = m_Coroutines.front())
  {
    Coroutine* coroutine = node->GetData<Coroutine>();
    node->RemoveFromList();
    // Other holders, such as a script's coroutine object, may keep the record alive longer than
    // this behaviour.
    coroutine->behaviour = nullptr;
    // Both ends of the wait are cleared, so the other coroutine does not resume this one when it
    // ends. The wait held a reference, which is given up with it.
    if (Coroutine* waitingFor = coroutine->waitingFor)
    {
      waitingFor->waiter = nullptr;
      coroutine->waitingFor = nullptr;
      Coroutine::Release(coroutine);
    }
    else if (coroutine->asyncOperation != nullptr && coroutine->asyncOperation->GetCoroutineUserData() == coroutine)
    {
      // The operation no longer resumes it: its reference goes with the registration.
      Coroutine::ForgetAsyncOperation(coroutine);
      Coroutine::Release(coroutine);
    }
  }
}

// ------------------------------------------------------------ OnGUI

namespace
{
  // Passes the arguments and then begins the GUI pass, in that order. If either managed method is
  // missing, neither is called.
  void CallBeginGUI(MonoObject* eventObject, int d, int instanceID, bool a, MonoObject* idList)
  {
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (classes.setBeginGUIArguments == nullptr || classes.beginGUI == nullptr)
      return;
    // Plain values go by address and objects by pointer, as the runtime's invoke expects. The
    // addresses are those of this call's parameters, valid until it returns.
    void* arguments[5] = {eventObject, &d, &instanceID, &a, idList};
    InvokeStaticMonoMethod(classes.setBeginGUIArguments, arguments);
    InvokeStaticMonoMethod(classes.beginGUI, nullptr);
  }
}

// Keeps one managed list per behaviour and makes it on first use. Null when the list class is
// missing or the object could not be created, and callers must pass that on.
MonoObject* MonoBehaviour::GetOrCreateGUIIDList()
{
  if (m_GUIState == nullptr)
    m_GUIState = new GUIState();
  if (m_GUIState->idListHandle != 0)
  {
    MonoObject* list = gMono.mono_gchandle_get_target(m_GUIState->idListHandle);
    // The managed list starts with its native pointer. A null there, or an object that is gone,
    // means the list can no longer reach controlIDs and has to be replaced.
    if (list != nullptr && *static_cast<void**>(BoxedValueAddress(list)) != nullptr)
      return list;
    // The old handle is freed before the member is overwritten below; otherwise it would leak.
    gMono.mono_gchandle_free(m_GUIState->idListHandle);
    m_GUIState->idListHandle = 0;
    if (FindObjectByInstanceID(GetInstanceID()) != this)
      ENGINE_LOG_AT(kWrongInstanceSite, "dynamic_instanceID_cast<MonoBehaviour*> (GetInstanceID()) != this", kLogModeError, 0);
    MonoScript* script = m_Script;
    WriteLogEntryString(FormatToString("GUI ID List is invalid. Recreating GUI ID List: %s class: %s", GetName(),
                                       script != nullptr ? script->GetScriptClassName().c_str() : ""),
                        0, kSourceFile, 150, kLogModeError);
  }
  MonoClass* klass = GetCommonScriptingClasses().idList;
  if (klass == nullptr)
    return nullptr;
  // The managed list is the scripting face of the native one: it points at it.
  m_GUIState->idListHandle = CreateBoundManagedObject(&m_GUIState->controlIDs, klass);
  return m_GUIState->idListHandle != 0 ? gMono.mono_gchandle_get_target(m_GUIState->idListHandle) : nullptr;
}

// Runs the script's GUI method for one event and reports whether the event came back with type 12.
// False also covers an unbound script, a missing method, a method with parameters and an exception
// that was not handled.
bool MonoBehaviour::ProcessGUIEvent(const InputEvent& event, bool a, bool b, bool c, int d)
{
  MonoMethod* onGUI = GetMethod(kGUI);
  if (!IsBound() || onGUI == nullptr)
    return false;
  CallStart();
  // Start may have destroyed or unbound the instance, so it is fetched only now.
  MonoObject* instance = GetInstance();
  if (instance == nullptr)
    return false;
  if (gMono.mono_signature_get_param_count(gMono.mono_method_signature(onGUI)) != 0)
  {
    ENGINE_LOG_AT(kInputMethodParametersSite, "Trying to call input method with no parameters but method requires parameters", kLogModeError, GetInstanceID());
    return false;
  }
  MonoObject* idList = GetOrCreateGUIIDList();
  // The event is lent to the script as a managed object. From here both outcomes of the invoke
  // must reach TakeBackScriptEvent, which reads back what the script made of it.
  MonoObject* eventObject = PrepareScriptEventObject(event);
  CallBeginGUI(eventObject, d, GetInstanceID(), a, idList);
  MonoObject* exception = nullptr;
  gMono.mono_runtime_invoke(onGUI, instance, nullptr, &exception);
  if (exception == nullptr)
  {
    if (MonoMethod* endGUI = GetCommonScriptingClasses().endGUI)
    {
      std::int32_t layout = b ? 1 : 0, passOn = c ? 1 : 0;
      void* arguments[2] = {&layout, &passOn};
      InvokeStaticMonoMethod(endGUI, arguments);
    }
    return TakeBackScriptEvent(eventObject) == 12;
  }
  // On an exception the managed GUI code is asked first. If it returns true the exception counts
  // as handled, is not logged, and the event is judged as after a normal end.
  MonoManager* manager = GetMonoManager();
  MonoMethod* fromException = manager != nullptr ? manager->GetOptionalEngineMonoMethod("GUIUtility", "EndGUIFromException") : nullptr;
  MonoObject* handled = nullptr;
  if (fromException != nullptr)
  {
    void* arguments[1] = {exception};
    handled = InvokeStaticMonoMethod(fromException, arguments);
  }
  // Taken back before the answer is looked at, so it happens whether or not the exception was
  // handled.
  int type = TakeBackScriptEvent(eventObject);
  if (IsBoxedTrue(handled))
    return type == 12;
  LogManagedException(exception, GetInstanceID());
  return false;
}

// ------------------------------------------------------------ Invoke

namespace
{
  // The name copy belongs to the call and is freed with the runtime's free.
  void InvokeCallback(Object* target, void* userData)
  {
    // The name is resolved when the call comes due, in the class bound at that time. An unbound
    // behaviour or a name that no longer exists makes the call do nothing.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(target);
    if (behaviour->IsBound())
      behaviour->CallMethodByName(static_cast<const char*>(userData));
  }

  void FreeInvokeName(void* userData)
  {
    gMono.g_free(userData);
  }

  // Compares the text, because each Invoke owns its own copy of the name and the pointers would
  // never match.
  bool InvokeNameEquals(void* callUserData, void* name)
  {
    return std::strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(name)) == 0;
  }

  // Unlike the queued Awake and Start, invokes leave out kRunStartupFrame.
  const int kInvokeModes = kRunFixedFrameRate | kRunDynamicFrameRate;
}

// Zero is allowed, and so is anything above 0.00001, for example 0.5. Negative rates, NaN and tiny
// values such as 0.000001 are refused.
bool IsValidInvokeRepeatRate(float repeatRate)
{
  return repeatRate == 0.0f || repeatRate > 0.00001f;
}

// False reports only a bad repeat rate. A missing manager or name also returns true, although
// nothing is queued.
bool MonoBehaviour::InvokeDelayed(const char* methodName, float time, float repeatRate)
{
  if (!IsValidInvokeRepeatRate(repeatRate))
    return false;
  DelayedCallManager* calls = GetDelayedCallManagerPtr();
  if (calls == nullptr || methodName == nullptr)
    return true;
  MonoString* managed = CreateMonoString(methodName);
  // The way through a managed string yields a copy from the runtime's allocator, which is what
  // FreeInvokeName needs for g_free. The copy then belongs to the delayed call, so the caller's
  // buffer may go away at once.
  char* copy = gMono.mono_string_to_utf8(managed);
  if (copy == nullptr)
    return true;
  calls->CallDelayed(&InvokeCallback, PPtr<Object>(this), time, copy, repeatRate, &FreeInvokeName, kInvokeModes);
  return true;
}

// Removes the pending invokes with this name, however many there are. The const_cast only fits the
// manager's untyped parameter; InvokeNameEquals does not write to the name.
void MonoBehaviour::CancelInvoke(const char* methodName)
{
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    calls->CancelCallDelayed(PPtr<Object>(this), &InvokeCallback, &InvokeNameEquals, const_cast<char*>(methodName));
}

// No matcher, so names do not matter, but the callback still restricts it to invokes: a queued
// Start or coroutine step is not cancelled.
void MonoBehaviour::CancelAllInvokes()
{
  if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
    calls->CancelCallDelayed(PPtr<Object>(this), &InvokeCallback, nullptr, nullptr);
}

// Uses the same callback and name test as CancelInvoke, so the two agree on which calls count.
bool MonoBehaviour::IsInvoking(const char* methodName) const
{
  DelayedCallManager* calls = GetDelayedCallManagerPtr();
  return calls != nullptr && calls->HasDelayedCall(PPtr<Object>(const_cast<MonoBehaviour*>(this)), &InvokeCallback, &InvokeNameEquals, const_cast<char*>(methodName));
}

bool MonoBehaviour::IsInvokingAny() const
{
  DelayedCallManager* calls = GetDelayedCallManagerPtr();
  return calls != nullptr && calls->HasDelayedCall(PPtr<Object>(const_cast<MonoBehaviour*>(this)), &InvokeCallback, nullptr, nullptr);
}

// Null when the wrapper has no native object or when that object is of another class, so the
// result can be used without a further class check.
MonoBehaviour* GetBehaviourOfInstance(MonoObject* instance)
{
  Object* object = GetNativeObjectOfWrapper(instance);
  return object != nullptr && ClassDerivesFrom(object->GetClassID(), MonoBehaviour::kClassID) ? static_cast<MonoBehaviour*>(object) : nullptr;
}
