/*
 * Loads script assemblies into Mono and keeps the tables through which native code finds managed
 * classes and methods. Awake turns the assembly names into a mask and passes it to ReloadAssembly,
 * which stops preloading, drops managed state, fills m_ScriptImages, and then derives the class ID
 * tables, the common classes and the mouse event method from those images. Slot i of
 * m_ScriptImages belongs to slot i of m_AssemblyNames, with the engine in slot 0. Free functions
 * reach the same data through GetMonoManager, and the g_ClassID globals point straight into the
 * manager's vectors.
 */
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/GUIScriptLayouts.h"
#include "Runtime/Mono/MonoAssetBundleScriptLookup.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include "Runtime/Mono/Serialization/ScriptFieldPlan.h"

#include <cstddef>
#include <cstring>
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Application/NativePlugins.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/Mono/Binding/MonoAdapters.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/GUIIDList.h"
#include "Runtime/Mono/MonoManagerHooks.h"
#include "Runtime/Mono/MonoScriptComponentQueries.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/HighResTimer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

IMPLEMENT_ENGINE_CLASS(MonoManager, nullptr, nullptr)

MonoClass* const* g_ClassIDToMonoClass = nullptr;
// Borrowed pointer into m_ClassIDToVTable, as its neighbour is into m_ClassIDToMonoClass. Whatever
// resizes or destroys those vectors must set the globals again, or they dangle.
MonoVTable* const* g_ClassIDToVTable = nullptr;
// Number of entries in both tables above. Zero means there is nothing to index, whatever the two
// pointers hold.
int g_ClassIDMapSize = 0;

namespace
{
  const char* const kSourceFile = "Runtime/Mono/MonoManager";
  const char* const kEngineNamespace = "ZentuEngine";
  // Handed out by reference when there is no manager, so callers can read null slots without
  // checking for one. It has static storage, which keeps that reference valid.
  const CommonScriptingClasses kEmptyClasses = {};

  void LogManagerError(const EngineString& message, int mode = kLogModeError, int instanceID = 0)
  {
    WriteLogEntryString(message, 0, kSourceFile, 0, mode, instanceID);
  }

  // The kind picks the lookup in SetupCommonClasses and whether a miss is reported: the plain
  // engine kinds log an error, the optional ones leave a null slot silently. kNoLookup leaves its
  // slot null on purpose, and kSingleArray is built from floatSingle, a slot that must be filled
  // before it.
  enum LookupKind { kEngineClass, kOptionalEngineClass, kCorlibClass, kEnumClass, kEngineMethod, kOptionalEngineMethod, kNoLookup, kSingleArray };

  // Rows are matched to slots by position alone, so adding, removing or moving a field of
  // CommonScriptingClasses needs the same change in the table below.
  struct CommonLookup
  {
    LookupKind kind;
    const char* first;    // class name, or namespace of a core class
    const char* second;   // method name, or name of a core class
  };

  // One entry per slot of CommonScriptingClasses, in slot order.
  const CommonLookup kCommonLookups[kCommonScriptingClassSlots] = {
    {kEngineClass, "MonoBehaviour", nullptr}, {kEngineClass, "Component", nullptr},
    {kEngineClass, "ScriptableObject", nullptr}, {kEngineClass, "Vector2", nullptr},
    {kEngineClass, "Vector3", nullptr}, {kEngineClass, "Vector4", nullptr},
    {kEngineClass, "Rect", nullptr}, {kEngineClass, "Quaternion", nullptr},
    {kEngineClass, "Matrix4x4", nullptr}, {kEngineClass, "Bounds", nullptr},
    {kEngineClass, "Resolution", nullptr}, {kEngineClass, "Particle", nullptr},
    {kEngineClass, "Color", nullptr}, {kEngineClass, "Color32", nullptr},
    {kOptionalEngineClass, "RaycastHit", nullptr}, {kOptionalEngineClass, "AnimationState", nullptr},
    {kOptionalEngineClass, "Collider", nullptr}, {kEngineClass, "Camera", nullptr},
    {kEngineClass, "RenderTexture", nullptr}, {kEngineClass, "LayerMask", nullptr},
    {kEngineClass, "SerializeField", nullptr}, {kEnumClass, nullptr, nullptr},
    {kCorlibClass, "System.Collections", "IEnumerator"}, {kCorlibClass, "System", "UInt16"},
    {kCorlibClass, "System", "UInt32"}, {kCorlibClass, "System", "Int16"},
    {kCorlibClass, "System", "Int32"}, {kCorlibClass, "System", "Byte"},
    {kCorlibClass, "System", "String"}, {kCorlibClass, "System", "Single"},
    {kCorlibClass, "System", "Double"}, {kEngineClass, "WaitForSeconds", nullptr},
    {kEngineClass, "WaitForFixedUpdate", nullptr}, {kEngineClass, "WaitForEndOfFrame", nullptr},
    {kEngineClass, "AssetBundleCreateRequest", nullptr}, {kOptionalEngineClass, "WWW", nullptr},
    {kNoLookup, nullptr, nullptr}, {kOptionalEngineClass, "Mesh", nullptr},
    {kEngineClass, "Coroutine", nullptr}, {kOptionalEngineClass, "Collision", nullptr},
    {kOptionalEngineClass, "ContactPoint", nullptr}, {kOptionalEngineClass, "ControllerColliderHit", nullptr},
    {kEngineClass, "Event", nullptr}, {kEngineClass, "Object", nullptr},
    {kEngineClass, "HideInInspector", nullptr}, {kEngineClass, "SerializePrivateVariables", nullptr},
    {kOptionalEngineClass, "RPC", nullptr}, {kOptionalEngineClass, "HostData", nullptr},
    {kOptionalEngineClass, "BitStream", nullptr}, {kOptionalEngineClass, "NetworkPlayer", nullptr},
    {kOptionalEngineClass, "NetworkViewID", nullptr}, {kOptionalEngineClass, "NetworkMessageInfo", nullptr},
    {kEngineClass, "GUIStyle", nullptr}, {kEngineClass, "AnimationCurve", nullptr},
    {kEngineClass, "Keyframe", nullptr}, {kEngineClass, "BoneWeight", nullptr},
    {kEngineMethod, "SetupCoroutine", "InvokeMember"}, {kEngineMethod, "SetupCoroutine", "InvokeStatic"},
    {kEngineMethod, "AttributeHelperEngine", "GetRequiredComponents"}, {kEngineMethod, "AttributeHelperEngine", "CheckIsEditorScript"},
    {kEngineMethod, "StackTraceUtility", "ExtractStackTrace"}, {kEngineMethod, "StackTraceUtility", "ExtractStringFromExceptionInternal"},
    {kEngineMethod, "StackTraceUtility", "PostprocessStacktrace"}, {kEngineMethod, "Application", "CallLogCallback"},
    {kOptionalEngineMethod, "Terrain", "CullAllTerrains"}, {kOptionalEngineMethod, "Terrain", "CullAllTerrainsShadowCaster"},
    {kOptionalEngineClass, "DetailPrototype", nullptr}, {kOptionalEngineClass, "TreePrototype", nullptr},
    {kOptionalEngineClass, "TreeInstance", nullptr}, {kOptionalEngineClass, "SplatPrototype", nullptr},
    {kEngineClass, "AnimationEvent", nullptr}, {kEngineClass, "AssetBundleRequest", nullptr},
    {kEngineClass, "AsyncOperation", nullptr}, {kEngineClass, "CacheIndex", nullptr},
    {kOptionalEngineClass, "CachedFile", nullptr}, {kEngineClass, "IDList", nullptr},
    {kEngineClass, "Event", nullptr}, {kEngineClass, "ImageEffectOpaque", nullptr},
    {kEngineClass, "ImageEffectTransformsToLDR", nullptr}, {kOptionalEngineMethod, "GUIUtility", "SetBeginGUIArguments"},
    {kOptionalEngineMethod, "GUIUtility", "BeginGUI"}, {kOptionalEngineMethod, "GUIUtility", "EndGUI"},
    {kOptionalEngineMethod, "GUIUtility", "BeginTabControlSearch"}, {kOptionalEngineMethod, "GUIUtility", "EndTabControlSearch"},
    {kEngineMethod, "GUIUtility", "Internal_GetKeyboardControl"}, {kEngineMethod, "GUIUtility", "Internal_SetKeyboardControl"},
    {kOptionalEngineMethod, "GUI", "BeginWindows"}, {kOptionalEngineMethod, "GUI", "EndWindows"},
    {kOptionalEngineClass, "ProceduralPropertyDescription", nullptr}, {kSingleArray, nullptr, nullptr},
  };

  // Carries the query into the mono_assembly_foreach callback and the answer back out; found stays
  // null when no assembly has the class.
  struct FindClassContext
  {
    const char* nameSpace;
    const char* name;
    MonoClass* found;
  };

  // The callback cannot end the walk, so a later match replaces an earlier one: if two loaded
  // assemblies define the class, the one visited last wins.
  void FindClassInAssembly(void* assembly, void* userData)
  {
    FindClassContext& context = *static_cast<FindClassContext*>(userData);
    MonoImage* image = gMono.mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    if (image == nullptr)
      return;
    MonoClass* klass = gMono.mono_class_from_name(image, context.nameSpace, context.name);
    if (klass != nullptr)
      context.found = klass;
  }

  mono_bool PlatformAssemblyQuery(const char* path)
  {
    return IsPlatformAssemblyCallback(path);
  }

  // Climbs from the class ID through its native bases until one has a managed class of the same
  // name derived from objectClass. A native class without a managed counterpart thus gets that of
  // its nearest ancestor. Each ID is tried in the engine namespace first and the editor one
  // second. With a null objectClass nothing can match and the result is null.
  MonoClass* FindManagedClassForClassID(int classID, MonoClass* objectClass)
  {
    for (int id = classID;; id = GetBaseClassID(id))
    {
      const EngineString& name = GetClassNameByID(id);
      if (!name.empty())
      {
        MonoClass* klass = FindMonoClassInAnyAssembly(kEngineNamespace, name.c_str());
        if (klass == nullptr)
          klass = FindMonoClassInAnyAssembly("ZentuEditor", name.c_str());
        if (klass != nullptr && objectClass != nullptr && gMono.mono_class_is_subclass_of(klass, objectClass, true))
          return klass;
      }
      // Checked after the lookup, so the root ID 0 still gets its own try before the climb ends. A
      // negative ID means there is no further base.
      if (id == 0 || id < 0)
        return nullptr;
    }
  }
}

// ------------------------------------------------------------ the loading thread and level loads

namespace
{
  // Null tells the caller there is no domain to join, which also keeps gMono from being called
  // before its functions are bound.
  void* LoadingThreadDomain()
  {
    return IsScriptingRuntimeBound() ? gMono.mono_domain_get() : nullptr;
  }

  // Counted with the scoped attaches the thread's reads take, so those find it attached.
  void* AttachLoadingThread(void* domain)
  {
    std::uint32_t thread = AttachCurrentThreadToMono(static_cast<MonoDomain*>(domain));
    // The thread handle is a 32-bit number, widened to pointer size before the cast; 0, a failed
    // attach, becomes null.
    return thread != 0 ? reinterpret_cast<void*>(std::uintptr_t(thread)) : nullptr;
  }

  // The argument is ignored because detaching acts on the calling thread, so this has to run on
  // the same thread that attached.
  void DetachLoadingThread(void*)
  {
    DetachCurrentThreadFromMono();
  }

  constexpr LoadingThreadScripting kLoadingThreadScripting = {&LoadingThreadDomain, &AttachLoadingThread, &DetachLoadingThread};

  void CollectManagedGarbage()
  {
    if (IsScriptingRuntimeBound())
      gMono.mono_gc_collect(gMono.mono_gc_max_generation());
  }

  // The loading thread joins the domain for its whole life; a level load ends with a
  // full collection.
  void InstallLoadingScripting()
  {
    SetLoadingThreadScripting(&kLoadingThreadScripting);
    GetLevelLoadHooks().collectManagedGarbage = &CollectManagedGarbage;
  }

  // Each hook is cleared only if it still holds this file's function, so a replacement installed
  // in the meantime survives the manager's destruction.
  void UninstallLoadingScripting()
  {
    if (GetLoadingThreadScripting().attachThread == &AttachLoadingThread)
      SetLoadingThreadScripting(nullptr);
    if (GetLevelLoadHooks().collectManagedGarbage == &CollectManagedGarbage)
      GetLevelLoadHooks().collectManagedGarbage = nullptr;
  }
}

// ------------------------------------------------------------ the frame's mouse messages

namespace
{
  // Batch mode has no pointer to follow.
  void SendMouseEventsStep()
  {
    if (IsBatchMode() || !IsScriptingRuntimeBound())
      return;
    if (MonoManager* manager = GetMonoManager())
      manager->SendMouseEvents();
  }
}

// ------------------------------------------------------------ construction

MonoManager::MonoManager(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind), m_CommonClasses()
{
  // Taking the slot comes first, because GetMonoManager and the free functions built on it find
  // the manager only through there.
  SetManagerInSlot(kMonoManager, this);
  // These four steps need bound Mono functions or are useful only with them. The class tables and
  // the query hooks below are set up either way, so a manager without a runtime still answers
  // lookups with empty results.
  if (IsScriptingRuntimeBound())
  {
    gMono.mono_set_find_plugin_callback(&FindNativePlugin);
    InstallScriptWrapperFunctions();
    InstallLoadingScripting();
    SetPlayerLoopStep(kStepSendMouseEvents, &SendMouseEventsStep);
  }
  ResetClassTables();
  InstallAssetBundleScriptLookup();
  InstallMonoScriptComponentQueries();
}

// Undoes what the constructor installed and then clears the globals, which would otherwise point
// into vectors that are freed right after this body.
MonoManager::~MonoManager()
{
  UninstallAssetBundleScriptLookup();
  UninstallMonoScriptComponentQueries();
  UninstallLoadingScripting();
  if (GetPlayerLoopHooks().steps[kStepSendMouseEvents] == &SendMouseEventsStep)
    SetPlayerLoopStep(kStepSendMouseEvents, nullptr);
  // Field plans hold class handles and the assembly set of this manager.
  ClearScriptClassPlans();
  g_ClassIDToMonoClass = nullptr;
  g_ClassIDToVTable = nullptr;
  g_ClassIDMapSize = 0;
}

// Returns null both for an empty slot and for an object of another class in it; the class ID check
// is what makes the static_cast valid.
MonoManager* GetMonoManager()
{
  Object* manager = GetManagerBySlot(kMonoManager);
  if (manager == nullptr || manager->GetClassID() != MonoManager::kClassID)
    return nullptr;
  return static_cast<MonoManager*>(manager);
}

MonoManager* GetMonoManagerPtr()
{
  return GetMonoManager();
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  transfer.Transfer(m_Scripts, "m_Scripts");
  // Assembly names hold no object references, so a visitor that only follows PPtrs has seen
  // everything after m_Scripts.
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Version 1 kept user assemblies in a separate set, which is merged here. For example, names
    // {a, b, Game.dll} with custom set {Extra.dll, Game.dll} become {ZentuEngine.dll, empty,
    // Game.dll, Extra.dll}: the first two slots are reserved, Game.dll is already known, and
    // Extra.dll is appended.
    if (transfer.IsStoredVersion(1))
    {
      if (m_AssemblyNames.size() >= 2)
      {
        m_AssemblyNames[0] = "ZentuEngine.dll";
        m_AssemblyNames[1].clear();
      }
      std::set<EngineString, std::less<EngineString>, STLAllocator<EngineString> > customDlls;
      transfer.Transfer(customDlls, "m_CustomDlls");
      for (const EngineString& name : customDlls)
      {
        bool known = false;
        for (const EngineString& existing : m_AssemblyNames)
          known = known || existing == name;
        if (!known)
          m_AssemblyNames.push_back(name);
      }
    }
  }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

void MonoManager::Awake(AwakeReason)
{
  // Runs once the names have been read, since the mask is built from m_AssemblyNames.
  ReloadAssembly(FindAvailableAssemblies());
}

// ------------------------------------------------------------ assemblies

AssemblyMask MonoManager::FindAvailableAssemblies() const
{
  // The mask runs parallel to m_AssemblyNames. Slot 0, the engine, is requested without looking at
  // the disk, so its absence shows up as a load failure; slot 1 is never requested; the others are
  // requested if their file exists. Four names with the last file missing give {true, false, true,
  // false}.
  AssemblyMask mask(m_AssemblyNames.size(), false);
  if (!mask.empty())
    mask[0] = true;
  for (std::size_t i = 2; i < m_AssemblyNames.size(); ++i)
    mask[i] = FileExists(JoinPath(EngineString("Managed"), m_AssemblyNames[i]));
  return mask;
}

// Cached wrappers refer to managed objects from before the reload. Clearing them on every object
// found keeps native code from using those afterwards and lets the collection in ReloadAssembly
// reclaim what nothing else holds.
void MonoManager::DetachAllWrappers()
{
  ObjectList objects;
  FindObjectsOfClass(0, &objects, false);
  for (Object* object : objects)
    if (object != nullptr && object->GetCachedScriptWrapper() != nullptr)
      object->SetCachedScriptWrapper(nullptr);
}

// Returns kEngineAssemblyMissing when there is no runtime or no engine image,
// kSomeAssembliesFailed when the engine loaded but another requested assembly did not, and
// kAllAssembliesLoaded otherwise. The order matters: old managed state is released first, images
// are loaded next, and tables are built last, because they are looked up in the images.
int MonoManager::ReloadAssembly(const AssemblyMask& assemblies)
{
  // Without a runtime (the player ends before this when it cannot load one) there
  // is nothing to load: the tables stay empty.
  if (!IsScriptingRuntimeBound())
  {
    ResetClassTables();
    return kEngineAssemblyMissing;
  }
  ConsolePrintf("Begin MonoManager ReloadAssembly\n");
  // The loading thread may be reading behaviours with the current plans: it ends first.
  const MonoManagerHooks& hooks = GetMonoManagerHooks();
  if (hooks.finishAndStopPreloading != nullptr)
    hooks.finishAndStopPreloading();
  else
  {
    GetPreloadManager()->WaitForAllOperations();
    StopPreloadManager();
  }
  // Plans and cached call info describe classes of the previous load, so both go before any new
  // image is loaded.
  ClearScriptClassPlans();
  ForgetManagedCallInfo();
  // Timing starts here, so the wait for preloading is not part of the duration printed at the end.
  std::uint64_t start = ReadHighResTicks();

  if (!m_ScriptImages.empty())
    LogManagerError(EngineString("Reload Assembly may not be called multiple times in the player"));

  // Behaviours are released while their wrappers are still attached; DetachAllWrappers follows.
  // The IDs are gathered first and each object is then fetched by ID, so one that cannot be
  // fetched is simply skipped.
  InstanceIDList behaviours;
  Object::FindAllDerivedObjects(ClassID::MonoBehaviour, &behaviours, true);
  for (int instanceID : behaviours)
  {
    Object* behaviour = LoadObjectByInstanceID(instanceID);
    if (behaviour != nullptr && hooks.releaseBehaviourInstance != nullptr)
      hooks.releaseBehaviourInstance(*behaviour);
  }
  DetachAllWrappers();
  // Emptied before loading, so that if the reload ends early nobody finds classes or a method from
  // the earlier images.
  m_CommonClasses = CommonScriptingClasses();
  m_SendMouseEvents = nullptr;

  // The platform query and the modes are set ahead of LoadAssemblies so that they already apply
  // while the images are being opened.
  gMono.mono_security_set_core_clr_platform_callback(&PlatformAssemblyQuery);
  gMono.mono_security_set_mode(0);
  gMono.mono_verifier_set_mode(0);
  gMono.mono_zentu_socket_security_enabled_set(false);

  LoadAssemblies(assemblies);

  bool failed = false;
  for (std::size_t i = 0; i < assemblies.size(); ++i)
  {
    if (!assemblies[i])
      continue;
    // A slot past the end of m_ScriptImages counts as failed too, since LoadAssemblies grows the
    // vector only as far as the last slot it tried.
    if (i >= m_ScriptImages.size() || m_ScriptImages[i] == nullptr)
    {
      EngineString message("Loading script assembly \"");
      message += JoinPath(EngineString("Managed"), m_AssemblyNames[i]);
      message += "\" failed!";
      LogManagerError(message, kLogModeAssetImportError | kLogModeLog, GetInstanceID());
      failed = true;
    }
  }

  // Full collection, placed after the wrappers were detached and the old state was dropped, so
  // those objects can be reclaimed now.
  gMono.mono_gc_collect(gMono.mono_gc_max_generation());

  // Nothing works without the engine image, so the other images are dropped as well, even those
  // that loaded. Lookups then consistently find nothing instead of a half-loaded set.
  if (m_ScriptImages.empty() || m_ScriptImages[0] == nullptr)
  {
    for (MonoImage*& image : m_ScriptImages)
      image = nullptr;
    ResetClassTables();
    return kEngineAssemblyMissing;
  }

  RebuildClassIDTables();
  SetupCommonClasses();
  // Looked up once per reload and kept, so the per-frame call needs no search by name. It stays
  // null if the engine lacks the method, and SendMouseEvents then does nothing.
  m_SendMouseEvents = GetOptionalEngineMonoMethod("SendMouseEvents", "DoSendMouseEvents");
  // Native code reads these objects in place: a field out of place would be read as
  // another one.
  if (GetCommonScriptingClasses().event != nullptr)
    for (const std::string& problem : CheckGUIScriptLayouts())
      LogManagerError(EngineString(("GUI script layout: " + problem).c_str()));

  if (Object::FindAllDerivedObjects(ClassID::MonoBehaviour, nullptr, false) != 0)
    LogManagerError(EngineString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0"));
  if (Object::FindAllDerivedObjects(ClassID::MonoScript, nullptr, false) != 0)
    LogManagerError(EngineString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0"));

  if (hooks.createGUIIDList != nullptr)
    hooks.createGUIIDList(*this);
  else
    CreateGUIStateIDList(*this);

  // Ticks become nanoseconds and then seconds: 1500000000 ns times 1e-9 prints as 1.500.
  double seconds = double(HighResTicksToNanoseconds(HighResTicksSince(start))) * 1e-9;
  ConsolePrintf("- Completed reload, in %6.3f seconds\n", seconds);
  return failed ? kSomeAssembliesFailed : kAllAssembliesLoaded;
}

// Keeps images index for index with m_AssemblyNames. With four names and the mask {true, false,
// true, false}, m_ScriptImages ends with three entries, the middle one null, and slot 3 has none,
// which is why other code checks the size before indexing. A failed load leaves null in its slot.
void MonoManager::LoadAssemblies(AssemblyMask assemblies)
{
  for (std::size_t i = 0; i < m_AssemblyNames.size(); ++i)
  {
    bool requested = i < assemblies.size() && assemblies[i];
    if (requested)
    {
      if (m_ScriptImages.size() < i + 1)
        m_ScriptImages.resize(i + 1, nullptr);
      m_ScriptImages[i] = nullptr;
      MonoAssembly* assembly = LoadScriptAssembly(nullptr, 0, JoinPath(EngineString("Managed"), m_AssemblyNames[i]));
      if (assembly != nullptr)
        m_ScriptImages[i] = gMono.mono_assembly_get_image(assembly);
    }
    else if (i < m_ScriptImages.size())
      m_ScriptImages[i] = nullptr;
  }

  MonoImage* engineImage = GetEngineImage();
  if (engineImage == nullptr)
    return;
  // Managed start-up code of the engine, run after all requested images are loaded. The class and
  // its Init are optional: a miss ends the method quietly, and an exception is logged without
  // failing the reload. The -1 accepts any number of parameters.
  MonoClass* initializer = gMono.mono_class_from_name(engineImage, kEngineNamespace, "ClassLibraryInitializer");
  MonoMethod* init = initializer != nullptr ? gMono.mono_class_get_method_from_name(initializer, "Init", -1) : nullptr;
  if (init == nullptr)
    return;
  MonoObject* exception = nullptr;
  gMono.mono_runtime_invoke(init, nullptr, nullptr, &exception);
  if (exception != nullptr)
    LogManagedException(exception);
}

// Loads from the given bytes, or from the file at path when data is null; with bytes supplied,
// path only names the image. Opening the image and loading the assembly from it are two separate
// steps, and a failure of either, or of the file read, returns null for the caller to handle.
MonoAssembly* LoadScriptAssembly(const char* data, std::size_t size, const EngineString& path)
{
  EngineString absolute = MakeAbsolutePath(path);
  EngineString bytes;
  if (data == nullptr)
  {
    if (!ReadEntireFile(bytes, absolute))
      return nullptr;
    data = bytes.data();
    size = bytes.size();
  }
  int status = 0;
  // The true asks Mono to copy the data, which is required here: bytes is a local buffer and is
  // gone when this function returns, while the image lives on.
  MonoImage* image = gMono.mono_image_open_from_data_with_name(const_cast<char*>(data), std::uint32_t(size), true, &status, false, absolute.c_str());
  if (status != 0 || image == nullptr)
  {
    ConsolePrintf("Failed loading assembly %s\n", path.c_str());
    return nullptr;
  }
  ConsolePrintf("Loading %s into Zentu Child Domain\n", absolute.c_str());
  MonoAssembly* assembly = gMono.mono_assembly_load_from_full(image, absolute.c_str(), &status, false);
  if (status != 0 || assembly == nullptr)
  {
    ConsolePrintf("Failed loading assembly '%s'\n", path.c_str());
    return nullptr;
  }
  return assembly;
}

// Mono calls this with an assembly path. Only the folder decides: it is normalised to forward
// slashes, made absolute and compared for equality with the platform directories, so a subfolder
// of one of them does not count.
bool IsPlatformAssemblyCallback(const char* path)
{
  EngineString copy(path != nullptr ? path : "");
  ConvertBackslashesToSlashes(copy);
  EngineString folder = ParentPathOf(copy);
  EngineString absolute = MakeAbsolutePath(folder);
  bool platform = false;
  for (const EngineString& directory : GetPlatformAssemblyDirectories())
    platform = platform || directory == absolute;
  if (platform)
    ConsolePrintf("Platform assembly: %s (this message is harmless)\n", path);
  else
    ConsolePrintf("Non platform assembly: %s (this message is harmless)\n", path);
  return platform;
}

int MonoManager::GetAssemblyIndexOfImage(MonoImage* image) const
{
  for (std::size_t i = 0; i < m_ScriptImages.size(); ++i)
    if (m_ScriptImages[i] == image)
      return int(i);
  return -1;
}

// A name found in m_AssemblyNames is answered from its own slot only: if that image is not loaded
// the result is null, with no second search. Names not in the list are parsed and looked up among
// the assemblies Mono has already loaded; nothing is loaded from disk here.
MonoClass* MonoManager::GetMonoClassInAssembly(const EngineString& className, const EngineString& nameSpace, const EngineString& assemblyName) const
{
  MonoImage* image = nullptr;
  bool listed = false;
  for (std::size_t i = 0; i < m_AssemblyNames.size() && !listed; ++i)
  {
    if (m_AssemblyNames[i] == assemblyName)
    {
      listed = true;
      image = i < m_ScriptImages.size() ? m_ScriptImages[i] : nullptr;
    }
  }
  if (!listed)
  {
    MonoAssemblyNameStorage storage;
    MonoAssemblyName* name = reinterpret_cast<MonoAssemblyName*>(&storage);
    if (gMono.mono_assembly_name_parse(assemblyName.c_str(), name))
    {
      MonoAssembly* assembly = gMono.mono_assembly_loaded(name);
      image = assembly != nullptr ? gMono.mono_assembly_get_image(assembly) : nullptr;
      // Parsing allocates parts of the name, so it is released here, after the last use and only
      // when parsing succeeded.
      ReleaseParsedAssemblyName(name);
    }
  }
  if (image == nullptr)
    return nullptr;
  return gMono.mono_class_from_name(image, nameSpace.c_str(), className.c_str());
}

// ------------------------------------------------------------ scripts

template<class Match>
MonoScript* MonoManager::FindScriptMatching(Match match)
{
  // Searching also prunes: entries whose script cannot be resolved are erased on the way, and
  // erase supplies the next iterator. The walk stops at the first match, so with {dead, A, dead,
  // B} a search for A removes the first dead entry and leaves the second.
  for (auto it = m_Scripts.begin(); it != m_Scripts.end();)
  {
    MonoScript* script = it->GetInstanceID() != 0 ? it->Get() : nullptr;
    if (script == nullptr)
    {
      it = m_Scripts.erase(it);
      continue;
    }
    if (match(*script))
      return script;
    ++it;
  }
  return nullptr;
}

MonoScript* MonoManager::FindScriptForClass(MonoClass* klass)
{
  return FindScriptMatching([klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* MonoManager::FindScriptByName(const EngineString& className)
{
  return FindScriptMatching([&](MonoScript& script) { return script.GetScriptClassName() == className; });
}

// Tries the known scripts first, then the user assemblies from slot 2 on in slot order, and
// finally the engine's behaviours. Null means there is no such class, the name is empty, or no
// runtime is bound.
MonoScript* MonoManager::FindOrMakeScriptByName(const EngineString& className)
{
  if (MonoScript* script = FindScriptByName(className))
    return script;
  if (!IsScriptingRuntimeBound() || className.empty())
    return nullptr;
  EngineString nameSpace, name = className;
  // Splits at the last dot, so "Game.UI.Menu" gives the namespace "Game.UI" and the name "Menu".
  // Without a dot the namespace stays empty, which is also the condition for the engine search
  // below.
  std::size_t dot = className.rfind('.');
  if (dot != EngineString::npos)
  {
    nameSpace = className.substr(0, dot);
    name = className.substr(dot + 1);
  }
  for (std::size_t i = 2; i < m_ScriptImages.size(); ++i)
  {
    MonoClass* klass = m_ScriptImages[i] != nullptr ? gMono.mono_class_from_name(m_ScriptImages[i], nameSpace.c_str(), name.c_str()) : nullptr;
    if (klass != nullptr)
      return CreateMonoScriptForClass(klass);
  }
  // Behaviours of the engine's own assembly (the player's authorization dialog); its
  // other classes are no scripts.
  MonoClass* behaviourClass = GetCommonScriptingClasses().monoBehaviour;
  if (nameSpace.empty() && behaviourClass != nullptr && !m_ScriptImages.empty() && m_ScriptImages[0] != nullptr)
    if (MonoClass* klass = gMono.mono_class_from_name(m_ScriptImages[0], kEngineNamespace, name.c_str()))
      if (klass != behaviourClass && gMono.mono_class_is_subclass_of(klass, behaviourClass, false))
        return CreateMonoScriptForClass(klass);
  return nullptr;
}

// All three parts must match, which tells apart classes of the same name in different namespaces
// or assemblies.
MonoScript* MonoManager::FindScript(const EngineString& className, const EngineString& nameSpace, const EngineString& assemblyName)
{
  return FindScriptMatching([&](MonoScript& script) {
    return script.GetScriptClassName() == className && script.GetNamespace() == nameSpace && script.GetAssemblyName() == assemblyName;
  });
}

void MonoManager::AddScript(MonoScript* script)
{
  m_Scripts.insert(PPtr<MonoScript>(script));
}

MonoObject* MonoManager::InvokeStaticMethod(const char* className, const char* methodName, void** arguments)
{
  // Namespaces are tried in a fixed order, engine, editor, editor internals, and the first class
  // found is used even if it lacks the method; later namespaces are not searched for it.
  MonoClass* klass = FindClassInImages(kEngineNamespace, className);
  if (klass == nullptr)
    klass = FindClassInImages("ZentuEditor", className);
  if (klass == nullptr)
    klass = FindClassInImages("ZentuEditorInternal", className);
  MonoMethod* method = klass != nullptr ? gMono.mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
  if (method == nullptr)
  {
    LogManagerError(FormatToString("Couldn't call method %s because the method %s couldn't be found.", methodName, methodName));
    return nullptr;
  }
  return InvokeStaticMethod(method, arguments);
}

// An exception is logged here and does not reach the caller. Null therefore means either an
// exception or a method that returned null or nothing.
MonoObject* MonoManager::InvokeStaticMethod(MonoMethod* method, void** arguments)
{
  MonoObject* exception = nullptr;
  MonoObject* result = gMono.mono_runtime_invoke(method, nullptr, arguments, &exception);
  if (exception != nullptr)
  {
    LogManagedException(exception);
    return nullptr;
  }
  return result;
}

void MonoManager::SendMouseEvents()
{
  if (m_SendMouseEvents != nullptr && gMono.mono_domain_get() != nullptr)
    InvokeStaticMethod(m_SendMouseEvents, nullptr);
}

// ------------------------------------------------------------ class tables

MonoObject* MonoManager::NewMonoObject(MonoClass* klass)
{
  return klass != nullptr ? gMono.mono_object_new(gMono.mono_domain_get(), klass) : nullptr;
}

// Searches the loaded images in slot order and stops at the first hit, so the engine's slot 0
// takes precedence. This differs from FindMonoClassInAnyAssembly, which looks at every assembly
// Mono has loaded and keeps the last hit.
MonoClass* MonoManager::FindClassInImages(const char* nameSpace, const char* name) const
{
  for (MonoImage* image : m_ScriptImages)
  {
    if (image == nullptr)
      continue;
    MonoClass* klass = gMono.mono_class_from_name(image, nameSpace, name);
    if (klass != nullptr)
      return klass;
  }
  return nullptr;
}

// Looks in the engine image only. If that image is missing it returns null without logging, even
// for a class that is not optional.
MonoClass* MonoManager::GetEngineMonoClass(const char* name, bool optional) const
{
  MonoImage* image = GetEngineImage();
  if (image == nullptr)
    return nullptr;
  MonoClass* klass = gMono.mono_class_from_name(image, kEngineNamespace, name);
  if (klass == nullptr && !optional)
    LogManagerError(FormatToString("Mono Class %s couldn't be found! This might lead to random crashes later on!", name));
  return klass;
}

// Searches all script images, not just the engine's, and takes an overload with any number of
// parameters because of the -1.
MonoMethod* MonoManager::GetOptionalEngineMonoMethod(const char* className, const char* methodName) const
{
  MonoClass* klass = FindClassInImages(kEngineNamespace, className);
  return klass != nullptr ? gMono.mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* MonoManager::GetEngineMonoMethod(const char* className, const char* methodName) const
{
  MonoMethod* method = GetOptionalEngineMonoMethod(className, methodName);
  if (method == nullptr)
    LogManagerError(FormatToString("Mono Class %s and method %s couldn't be found! This might lead to random crashes later on!", className, methodName));
  return method;
}

// Null covers both an ID outside the table and a gap inside it, an ID without a managed class.
MonoClass* MonoManager::GetMonoClassForClassID(int classID) const
{
  if (classID < 0 || classID >= int(m_ClassIDToMonoClass.size()))
    return nullptr;
  return m_ClassIDToMonoClass[classID];
}

// Remembers each answer, negative ones included, in a list searched linearly, so the image check
// and the name lookup run once per class until ResetClassTables empties the list.
int MonoManager::GetBuiltinClassID(MonoClass* klass)
{
  for (const std::pair<MonoClass*, int>& known : m_BuiltinClassIDs)
    if (known.first == klass)
      return known.second;
  int classID = IsBuiltinEngineMonoClass(klass) ? GetClassIDByName(gMono.mono_class_get_name(klass)) : int(kNotBuiltinClass);
  m_BuiltinClassIDs.push_back(std::make_pair(klass, classID));
  return classID;
}

MonoClass* GetMonoClassForClassIDFromManager(int classID)
{
  MonoManager* manager = GetMonoManager();
  return manager != nullptr ? manager->GetMonoClassForClassID(classID) : nullptr;
}

// The pointers are refreshed after clearing, but it is the size of 0 that tells readers there is
// nothing to index.
void MonoManager::ResetClassTables()
{
  m_ClassIDToMonoClass.clear();
  m_ClassIDToVTable.clear();
  m_BuiltinClassIDs.clear();
  m_SendMouseEvents = nullptr;
  g_ClassIDToMonoClass = m_ClassIDToMonoClass.data();
  g_ClassIDToVTable = m_ClassIDToVTable.data();
  g_ClassIDMapSize = 0;
  m_CommonClasses = CommonScriptingClasses();
}

// Tables are indexed directly by class ID, so they need one slot more than the largest ID: with
// 114 as the largest, 115 slots make index 114 valid. IDs in between that no class uses stay null
// in both tables.
void MonoManager::RebuildClassIDTables()
{
  ClassIDList ids;
  FindDerivedClassIDs(0, ids, false);
  int largest = 0;
  for (int id : ids)
    largest = id > largest ? id : largest;
  m_ClassIDToMonoClass.assign(std::size_t(largest) + 1, nullptr);
  g_ClassIDToMonoClass = m_ClassIDToMonoClass.data();
  // Fetched once and passed to every lookup as the base that a managed class must derive from to
  // be accepted.
  MonoClass* objectClass = FindMonoClassInAnyAssembly(kEngineNamespace, "Object");
  for (int id : ids)
    m_ClassIDToMonoClass[std::size_t(id)] = FindManagedClassForClassID(id, objectClass);

  m_ClassIDToVTable.assign(m_ClassIDToMonoClass.size(), nullptr);
  g_ClassIDToVTable = m_ClassIDToVTable.data();
  MonoDomain* domain = gMono.mono_domain_get();
  for (std::size_t i = 0; i < m_ClassIDToMonoClass.size(); ++i)
    if (m_ClassIDToMonoClass[i] != nullptr)
      m_ClassIDToVTable[i] = gMono.mono_class_vtable(domain, m_ClassIDToMonoClass[i]);
  // Published last, after both vectors have their final size and contents.
  g_ClassIDMapSize = int(m_ClassIDToMonoClass.size());
}

void MonoManager::SetupCommonClasses()
{
  // Treats the struct as an array of pointers, which holds only while CommonScriptingClasses
  // consists of exactly kCommonScriptingClassSlots pointer-sized fields.
  void** slots = reinterpret_cast<void**>(&m_CommonClasses);
  for (int i = 0; i < kCommonScriptingClassSlots; ++i)
  {
    const CommonLookup& lookup = kCommonLookups[i];
    void* found = nullptr;
    switch (lookup.kind)
    {
      case kEngineClass: found = GetEngineMonoClass(lookup.first, false); break;
      case kOptionalEngineClass: found = GetEngineMonoClass(lookup.first, true); break;
      case kCorlibClass: found = GetCorlibMonoClass(lookup.first, lookup.second); break;
      case kEnumClass: found = gMono.mono_get_enum_class(); break;
      case kEngineMethod: found = GetEngineMonoMethod(lookup.first, lookup.second); break;
      case kOptionalEngineMethod: found = GetOptionalEngineMonoMethod(lookup.first, lookup.second); break;
      case kSingleArray:
        // Reads a slot that this same loop filled earlier. If that lookup failed, the array class
        // stays null too.
        found = m_CommonClasses.floatSingle != nullptr ? gMono.mono_array_class_get(m_CommonClasses.floatSingle, 1) : nullptr;
        break;
      case kNoLookup: break;
    }
    slots[i] = found;
  }

  MonoClass* utility = FindClassInImages(kEngineNamespace, "StackTraceUtility");
  MonoMethod* setProjectFolder = utility != nullptr ? gMono.mono_class_get_method_from_name(utility, "SetProjectFolder", -1) : nullptr;
  if (setProjectFolder == nullptr)
  {
    LogManagerError(FormatToString("Mono Class %s and method %s couldn't be found! This might lead to random crashes later on!", "StackTraceUtility", "SetProjectFolder"));
    return;
  }
  // The managed side gets the folder with a trailing separator and backslashes: "C:/Game" becomes
  // "C:/Game/" and then "C:\Game\". An empty folder stays empty, so it is not turned into a root
  // path.
  EngineString folder = GetEngineCurrentDirectory();
  if (!folder.empty())
    folder += '/';
  ConvertSlashesToBackslashes(folder);
  void* arguments[] = {CreateMonoString(folder.c_str())};
  MonoObject* exception = nullptr;
  gMono.mono_runtime_invoke(setProjectFolder, nullptr, arguments, &exception);
  if (exception != nullptr)
    LogManagedException(exception);
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
  MonoManager* manager = GetMonoManager();
  return manager != nullptr ? manager->GetCommonClasses() : kEmptyClasses;
}

// ------------------------------------------------------------ lookups

MonoClass* GetCorlibMonoClass(const char* nameSpace, const char* name)
{
  MonoImage* corlib = gMono.mono_get_corlib();
  return corlib != nullptr ? gMono.mono_class_from_name(corlib, nameSpace, name) : nullptr;
}

MonoClass* FindMonoClassInAnyAssembly(const char* nameSpace, const char* name)
{
  FindClassContext context = {nameSpace, name, nullptr};
  gMono.mono_assembly_foreach(&FindClassInAssembly, &context);
  return context.found;
}

// Climbs the managed parents until an engine class has a native ID. For a user class Player
// derived from MonoBehaviour, Player is skipped for its namespace and the parent supplies the ID.
// Returns -1 when the chain ends without a match.
int GetEngineClassIDOfMonoClass(MonoClass* klass)
{
  for (; klass != nullptr; klass = gMono.mono_class_get_parent(klass))
  {
    const char* nameSpace = gMono.mono_class_get_namespace(klass);
    if (nameSpace == nullptr || std::strcmp(nameSpace, kEngineNamespace) != 0)
      continue;
    const char* name = gMono.mono_class_get_name(klass);
    // ScriptableObject shares the native class of MonoBehaviour, so its name is replaced before
    // the ID lookup.
    if (std::strcmp(name, "ScriptableObject") == 0)
      name = "MonoBehaviour";
    int id = GetClassIDByName(name);
    if (id != -1)
      return id;
  }
  return -1;
}

// True for classes of the engine image that are not behaviours; MonoBehaviour itself counts as its
// own subclass and gives false. While the monoBehaviour slot is still empty, every class of the
// engine image is reported as built in.
bool IsBuiltinEngineMonoClass(MonoClass* klass)
{
  MonoManager* manager = GetMonoManager();
  if (manager == nullptr || klass == nullptr)
    return false;
  if (gMono.mono_class_get_image(klass) != manager->GetEngineImage())
    return false;
  MonoClass* behaviour = manager->GetCommonClasses().monoBehaviour;
  return behaviour == nullptr || !gMono.mono_class_is_subclass_of(klass, behaviour, false);
}
