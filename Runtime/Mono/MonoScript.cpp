/*
 * Turns a script's stored class, namespace and assembly names into a managed class and, from it, a
 * table of the methods the engine may call. Awake, ThreadAwake and CreateMonoScriptForClass lead
 * to Rebuild, which classifies the class, maps its instance methods by name, then fills the
 * built-in slots and after them the message slots. A method whose signature does not fit leaves
 * its slot null while the rest of the script stays usable. Transfer stores names and settings
 * only; class, kind, maps and thunks are derived again after loading.
 */
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/RuntimeLibrary.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptRPCNameHook.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"

IMPLEMENT_ENGINE_CLASS(MonoScript, nullptr, nullptr)

MonoScript::~MonoScript()
{
  // Behaviours of this script keep no instance of a class that has no script.
  MonoBehaviour::ReleaseScriptForDestroyedMonoScript(GetInstanceID());
}

namespace
{
  // Constant-initialised, so the slot is ready before any dynamic initialiser could install a
  // hook.
  constinit ServiceSlot<ScriptRPCNameHook> g_RPCNameHook;

  const char* const kSourceFile = "Runtime/Mono/MonoScript";
  const int kScriptErrorMode = 0x804;
  // The metadata bit for abstract types. C# interfaces and static classes carry it too, so they
  // also end as kScriptKindAbstract.
  const std::uint32_t kAbstractClassFlag = 0x80;

  // Indexed by ScriptMethodSlot, so the order must follow that enum. Start and Main appear twice
  // on purpose: slots 4 and 5 take only the plain form, slots 10 and 11 the coroutine form as
  // well.
  const char* const kSlotNames[kScriptMethodCount] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead"};

  // Zero stands for no manager, so script errors can be logged without one.
  int ManagerInstanceID()
  {
    MonoManager* manager = GetMonoManager();
    return manager != nullptr ? manager->GetInstanceID() : 0;
  }

  void LogScriptError(const EngineString& message, int line, const MonoScript& script)
  {
    WriteLogEntryString(message, 0, kSourceFile, line, kScriptErrorMode, script.GetInstanceID(), ManagerInstanceID());
  }

  // Exactly count parameters, each of its expected class or a base of it.
  bool CheckScriptMethodParameters(MonoMethod* method, MonoClass* const* expected, int count, const MonoScript& script)
  {
    const char* name = gMono.mono_method_get_name(method);
    MonoMethodSignature* signature = gMono.mono_method_signature(method);
    if (int(gMono.mono_signature_get_param_count(signature)) != count)
    {
      EngineString message = "Script error: " + EngineString(name) + ".\n";
      message += "The function must have exactly " + EngineString(std::to_string(count).c_str()) + " parameters.\n";
      message += "The function will be ignored.";
      LogScriptError(message, 235, script);
      return false;
    }
    // Must start null and live outside the loop: each call for a parameter type moves it on by
    // one.
    void* iterator = nullptr;
    MonoClass* objectClass = gMono.mono_get_object_class();
    for (int i = 0; i < count; ++i)
    {
      MonoClass* parameter = gMono.mono_class_from_mono_type(gMono.mono_signature_get_params(signature, &iterator));
      // A parameter typed as object accepts any argument, so the expected class is not consulted,
      // even when it is null.
      if (parameter == objectClass)
        continue;
      // The test runs from the expected class to the parameter's: a base of the expected class
      // passes, while a subclass of it is refused because the argument need not be one. An
      // expected class missing from the common table refuses too.
      if (expected[i] == nullptr || parameter == nullptr || !gMono.mono_class_is_subclass_of(expected[i], parameter, true))
      {
        EngineString message = "Script error: " + EngineString(name) + ".\n";
        message += "The function parameters have to be of type: ";
        for (int k = 0; k < count; ++k)
        {
          if (k != 0)
            message += " and ";
          message += expected[k] != nullptr ? gMono.mono_class_get_name(expected[k]) : "?";
        }
        message += ".\nThe function will be ignored.";
        LogScriptError(message, 264, script);
        return false;
      }
    }
    return true;
  }

  // Whether what the engine passes with the message fits the method's parameter.
  bool CheckScriptMessageParameter(MonoMethod* method, const MessageIdentifier& message, const MonoScript& script)
  {
    EngineString prefix = "Script error: " + EngineString(message.messageName) + "\n";
    const char* closing = "The message will be ignored.";
    MonoMethodSignature* signature = gMono.mono_method_signature(method);
    std::uint32_t count = gMono.mono_signature_get_param_count(signature);
    if (count > 1)
    {
      LogScriptError(prefix + "The message must have 0 or 1 parameters.\n" + closing, 306, script);
      return false;
    }
    // A handler may leave the argument out whatever the message carries.
    if (count == 0)
      return true;
    int classID = message.parameterClassID;
    // Class ID 0 marks a message without an argument, so a handler that asks for one has nothing
    // to receive.
    if (classID == 0)
    {
      LogScriptError(prefix + "The message may not have any parameters.\n" + closing, 319, script);
      return false;
    }
    void* iterator = nullptr;
    MonoType* type = gMono.mono_signature_get_params(signature, &iterator);
    MonoClass* parameter = gMono.mono_class_from_mono_type(type);
    int kind = gMono.mono_type_get_type(type);
    EngineString expected;
    if (message.scriptParameterName != nullptr)
    {
      expected = message.scriptParameterName;
      MonoManager* manager = GetMonoManager();
      MonoImage* image = manager != nullptr ? manager->GetEngineImage() : nullptr;
      // Only the very class of that name in the engine image passes here. A miss is not yet an
      // error; the tests by class ID and primitive type still follow.
      MonoClass* named = image != nullptr ? gMono.mono_class_from_name(image, "ZentuEngine", message.scriptParameterName) : nullptr;
      if (named != nullptr && named == parameter)
        return true;
    }
    // With -1 there is no engine class to compare, so only the named type above or the primitive
    // tests below can accept the parameter.
    bool primitive = classID == -1;
    if (!primitive)
    {
      if (parameter == gMono.mono_get_object_class())
        return true;
      if (classID == kMessageParameterCollision)
      {
        if (parameter != nullptr && parameter == GetCommonScriptingClasses().collision)
          return true;
        expected = "Collision";
      }
      else
      {
        // The message's class must derive from the parameter's, so a handler may ask for a base
        // type of what is sent. A parameter that is no engine class gives -1 and cannot pass this
        // way.
        int engineClass = parameter != nullptr ? GetEngineClassIDOfMonoClass(parameter) : -1;
        if (engineClass != -1 && ClassDerivesFrom(classID, engineClass))
          return true;
        expected = GetClassNameByID(classID);
        if (classID == kMessageParameterControllerHit)
          return true;
      }
    }
    // Primitive types must match exactly, without widening: a message that carries an int is
    // refused by a handler that takes a float.
    if ((kind == MONO_TYPE_BOOLEAN && classID == kMessageParameterBool) || (kind == MONO_TYPE_I4 && classID == kMessageParameterInt) ||
        (kind == MONO_TYPE_R4 && classID == kMessageParameterFloat))
      return true;
    LogScriptError(prefix + "This message parameter has to be of type: " + expected + "\n" + closing, 386, script);
    return false;
  }
}

// After a threaded load ThreadAwake has normally resolved the class, so the work is repeated only
// if the class is still null. Any other reason resolves from the names again.
void MonoScript::Awake(AwakeReason reason)
{
  // A script read on the loading thread before its assembly was loaded resolves now.
  if ((reason & kAwakeDidLoadThreaded) == 0 || m_ScriptClass == nullptr)
    RebuildFromNames();
}

void MonoScript::ThreadAwake()
{
  // Levels load on the loading thread, which the runtime must know before a class look-up.
  ScopedScriptingThreadAttach attach;
  // Nothing is lost by leaving here: a class that is still null is resolved by Awake.
  if (!attach.IsUsable())
    return;
  RebuildFromNames();
}

ScriptRPCNameHook* SetScriptRPCNameHook(ScriptRPCNameHook* hook) { return g_RPCNameHook.Install(hook); }
ScriptRPCNameHook* GetScriptRPCNameHook() { return g_RPCNameHook.Get(); }

void MonoScript::RebuildFromNames()
{
  // A missing manager or an unknown name still goes through Rebuild with null, which drops the
  // former class and sets kScriptKindClassNotFound.
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = manager != nullptr ? manager->GetMonoClassInAssembly(m_ClassName, m_Namespace, m_AssemblyName) : nullptr;
  Rebuild(klass);
}

MonoMethod* MonoScript::FindMethodByName(const char* name) const
{
  // The class test is needed besides the look-up: a rebuild that finds no class returns before the
  // method map is cleared.
  if (m_ScriptClass == nullptr || name == nullptr)
    return nullptr;
  auto it = m_MethodMap.find(EngineString(name));
  return it != m_MethodMap.end() ? it->second : nullptr;
}

// Drops the old class, method table and thunks first, so no early return leaves pointers of a
// former class in them. After true, m_Methods has one entry for each built-in slot and each engine
// message; after false it is empty, so check the size before indexing.
bool MonoScript::Rebuild(MonoClass* klass)
{
  m_ScriptClass = nullptr;
  m_Methods.clear();
  m_Thunks = ScriptCallbackThunks();
  if (klass == nullptr || !IsScriptingRuntimeBound())
  {
    m_Kind = kScriptKindClassNotFound;
    return false;
  }
  // Set before the kind is known, so GetClass also answers for abstract classes and for those of
  // neither script base, although the result is false.
  m_ScriptClass = klass;
  if ((gMono.mono_class_get_flags(klass) & kAbstractClassFlag) != 0)
  {
    m_Kind = kScriptKindAbstract;
    return false;
  }
  const CommonScriptingClasses& classes = GetCommonScriptingClasses();
  if (classes.monoBehaviour != nullptr && gMono.mono_class_is_subclass_of(klass, classes.monoBehaviour, true))
    m_Kind = kScriptKindMonoBehaviour;
  else if (classes.scriptableObject != nullptr && gMono.mono_class_is_subclass_of(klass, classes.scriptableObject, true))
    m_Kind = kScriptKindScriptableObject;
  else
  {
    m_Kind = kScriptKindNeither;
    return false;
  }

  // The most derived declaration wins; MonoBehaviour's own methods are not scripts'.
  m_MethodMap.clear();
  // A ScriptableObject class never meets MonoBehaviour on its way up, so its walk runs to the root
  // and the methods of its engine bases enter the map too.
  for (MonoClass* current = klass; current != nullptr && current != classes.monoBehaviour; current = gMono.mono_class_get_parent(current))
  {
    void* iterator = nullptr;
    while (MonoMethod* method = gMono.mono_class_get_methods(current, &iterator))
    {
      // Slots are called on a script instance, so a static Update is not picked up.
      if (!gMono.mono_signature_is_instance(gMono.mono_method_signature(method)))
        continue;
      // emplace keeps an entry that exists: with Update in a class and in its base, the derived
      // one is met first and stays. Overloads share a name as well, so just the first one listed
      // by the runtime is kept.
      m_MethodMap.emplace(EngineString(gMono.mono_method_get_name(method)), method);
    }
  }
  // Runs on every rebuild, so the hook can get the same name more than once.
  if (ScriptRPCNameHook* hook = GetScriptRPCNameHook(); hook != nullptr && classes.rpc != nullptr)
    for (const auto& entry : m_MethodMap)
      if (MonoMethodHasAttribute(entry.second, classes.rpc))
        hook(entry.first.c_str());

  MessageHandler& messages = GetMessageHandler();
  int messageCount = messages.GetMessageCount();
  // Message slots follow the 20 built-in ones, so message ID 3 sits at index 23. A message
  // registered later has no slot until the script is rebuilt.
  m_Methods.assign(std::size_t(kScriptMethodCount + messageCount), nullptr);
  for (int slot = 0; slot < kScriptMethodCount; ++slot)
  {
    MonoMethod* method = FindMethodByName(kSlotNames[slot]);
    if (method == nullptr)
      continue;
    if (slot == kRenderImageFilter)
    {
      MonoClass* expected[2] = {classes.renderTexture, classes.renderTexture};
      if (CheckScriptMethodParameters(method, expected, 2, *this))
        m_Methods[slot] = method;
      continue;
    }
    // These callbacks receive arguments, so they are checked against their own lists and must not
    // reach the test for no parameters below.
    if (slot == kSerializeNetView || slot == kNetworkInstantiate || slot == kAudioFilterRead)
    {
      MonoClass* expected[2] = {nullptr, nullptr};
      int count = 2;
      if (slot == kSerializeNetView)
      {
        // The message info is optional. One parameter is checked as the bit stream alone; any
        // other number is checked against two, so a method with none or three is refused.
        count = gMono.mono_signature_get_param_count(gMono.mono_method_signature(method)) == 1 ? 1 : 2;
        expected[0] = classes.bitStream;
        expected[1] = classes.networkMessageInfo;
      }
      else if (slot == kNetworkInstantiate)
      {
        count = 1;
        expected[0] = classes.networkMessageInfo;
      }
      else
      {
        expected[0] = classes.floatSingleArray;
        expected[1] = classes.int32;
      }
      if (CheckScriptMethodParameters(method, expected, count, *this))
        m_Methods[slot] = method;
      continue;
    }
    const char* name = kSlotNames[slot];
    // Every slot that gets this far is called without arguments.
    if (gMono.mono_signature_get_param_count(gMono.mono_method_signature(method)) != 0)
    {
      LogScriptError("Script error: " + EngineString(name) + "() can not take parameters.", 508, *this);
      continue;
    }
    // Only a declared return type of exactly IEnumerator counts as a coroutine.
    bool coroutine = classes.iEnumerator != nullptr && GetMonoMethodReturnClass(method) == classes.iEnumerator;
    // A coroutine Start leaves kStart null without an error, and the later pass for
    // kCoroutineStart stores it. A plain Start fills both slots, 4 and 10, so a null kStart beside
    // a filled kCoroutineStart tells the two forms apart. Main works alike.
    if (coroutine && (slot == kStart || slot == kMain))
      continue;
    if (coroutine && slot != kCoroutineStart && slot != kCoroutineMain)
    {
      LogScriptError("Script error: " + EngineString(name) + "() can not be a coroutine.", 517, *this);
      continue;
    }
    m_Methods[slot] = method;
  }
  // Has to follow the slot loop: a method refused there is null and must get no thunk.
  for (int slot = kUpdate; slot <= kFixedUpdate; ++slot)
    if (m_Methods[std::size_t(slot)] != nullptr)
      m_Thunks.slots[slot] = reinterpret_cast<ScriptCallbackThunk>(GetManagedMethodThunk(m_Methods[std::size_t(slot)]));
  for (int id = 0; id < messageCount; ++id)
  {
    MessageIdentifier message = messages.GetMessageForID(id);
    // A skipped message keeps its null entry, so table positions stay in step with message IDs.
    if ((message.options & MessageIdentifier::kDeliverToScripts) == 0 || message.messageName == nullptr)
      continue;
    MonoMethod* method = FindMethodByName(message.messageName);
    if (method != nullptr && CheckScriptMessageParameter(method, message, *this))
      m_Methods[std::size_t(kScriptMethodCount + id)] = method;
  }
  return true;
}

// Sets names only and leaves resolving to Awake or Rebuild. If the runtime yields no assembly
// name, m_AssemblyName keeps its former value.
void MonoScript::InitFromClass(MonoClass* klass)
{
  m_ClassName = GetMonoClassName(klass);
  m_Namespace = GetMonoClassNamespace(klass);
  m_PropertiesHash = 0;
  MonoAssemblyNameStorage storage;
  MonoAssemblyName* name = reinterpret_cast<MonoAssemblyName*>(&storage);
  if (gMono.mono_assembly_fill_assembly_name(gMono.mono_class_get_image(klass), name))
  {
    // The text is allocated by the runtime and must go back through its g_free, not through an
    // engine allocator.
    char* text = gMono.mono_stringify_assembly_name(name);
    if (text != nullptr)
    {
      m_AssemblyName = text;
      gMono.g_free(text);
    }
  }
  m_IsEditorScript = false;
}

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
  MonoScript* script = static_cast<MonoScript*>(CreateObjectOfClass(MonoScript::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  if (script == nullptr)
    return nullptr;
  script->Reset();
  // The names must be in place before Awake below, which looks the class up by them.
  script->InitFromClass(klass);
  if (MonoManager* manager = GetMonoManager())
    manager->AddScript(script);
  script->Awake(kAwakeInstantiateOrCreate);
  // The names may not find the class again (an assembly loaded from bytes).
  if (script->GetClass() != klass)
    script->Rebuild(klass);
  return script;
}

// Namespace "Game" and class "Door" give "Game.Door"; a class without a namespace gives its bare
// name, with no leading dot.
EngineString MonoScript::GetFullClassName() const
{
  if (m_Namespace.empty())
    return m_ClassName;
  EngineString full = m_Namespace;
  full += '.';
  full += m_ClassName;
  return full;
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
  // The text fields of TextAsset are not stored for a script.
  NamedObject::Transfer(transfer);
  // The fields below hold no object references, so a visitor that collects those can stop here.
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.DeclareVersion(4);
  transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableMask);
  transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditableMask);
  transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableMask);
  transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableMask);
  transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableMask);
  transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    // Data of version 1 names its assembly by an identifier: "CSharp" becomes "Assembly -
    // CSharp.dll", while the two special ones also set the namespace. This must come after the
    // transfers above, which would otherwise overwrite the derived names.
    if (transfer.IsStoredVersionAtMost(1))
    {
      EngineString identifier;
      transfer.Transfer(identifier, "m_AssemblyIdentifier");
      if (identifier == "Zentu Engine Special")
      {
        m_AssemblyName = "ZentuEngine.dll";
        m_Namespace = "ZentuEngine";
      }
      else if (identifier == "Zentu Editor Special")
      {
        m_AssemblyName = "ZentuEditor.dll";
        m_Namespace = "ZentuEditor";
      }
      else
        m_AssemblyName = "Assembly - " + identifier + ".dll";
    }
  }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
