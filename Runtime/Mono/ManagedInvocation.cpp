#include "Runtime/Mono/ManagedInvocation.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include "PlatformDependent/Win/File.h"
#include "Platform/WinAPI/PlatformThread.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/RuntimeLibrary.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"

namespace
{
  const char* const kManagerFile = "Runtime/Mono/MonoManager";
  const char* const kUtilityFile = "Runtime/Mono/MonoUtility";
  const int kManagedExceptionMode = 0x20104;

  int InstanceIDOf(Object* context)
  {
    return context != nullptr ? context->GetInstanceID() : 0;
  }

  void LogCallError(const EngineString& message, Object* context)
  {
    WriteLogEntryString(message, 0, kManagerFile, 0, kLogModeError, InstanceIDOf(context));
  }

  bool ArgumentMatchesParameter(MonoType* parameterType, MonoObject* argument)
  {
    MonoClass* argumentClass = gMono.mono_object_get_class(argument);
    int kind = gMono.mono_type_get_type(parameterType);
    if (kind >= MONO_TYPE_BOOLEAN && kind <= MONO_TYPE_R8)
      return gMono.mono_type_get_type(gMono.mono_class_get_type(argumentClass)) == kind;
    MonoClass* parameterClass = gMono.mono_class_from_mono_type(parameterType);
    switch (kind)
    {
      case MONO_TYPE_VALUETYPE: return argumentClass == parameterClass;
      case MONO_TYPE_CLASS: return gMono.mono_class_is_subclass_of(argumentClass, parameterClass, false);
      case MONO_TYPE_STRING: return argumentClass == gMono.mono_get_string_class();
      case MONO_TYPE_OBJECT: return true;
      default: return false;
    }
  }

  bool IsPrimitiveOrValueType(MonoType* parameterType)
  {
    int kind = gMono.mono_type_get_type(parameterType);
    return (kind >= MONO_TYPE_BOOLEAN && kind <= MONO_TYPE_R8) || kind == MONO_TYPE_VALUETYPE;
  }

  // What a call needs to know of a method, kept per thread in a small direct-mapped
  // table: the engine calls the same few methods over and over, and each lookup in
  // the runtime costs more than the call itself. An instance method without
  // parameters whose result is nothing or a reference is called through the
  // runtime's unmanaged thunk, which skips the boxing invoke path.
  typedef MonoObject* (*InstanceThunk)(MonoObject* instance, MonoObject** exception);
  struct CallInfo
  {
    MonoMethod* method = nullptr;
    void* module = nullptr;
    unsigned generation = 0;
    MonoMethodSignature* signature = nullptr;
    const char* name = nullptr;
    std::uint32_t parameterCount = 0;
    bool isInstance = false;
    bool returnsReference = false;
    InstanceThunk thunk = nullptr;
  };
  constexpr std::size_t kCallCacheSize = 256;
  thread_local CallInfo t_CallCache[kCallCacheSize];
  // Bumped whenever methods may die (assembly reloads): entries of an older
  // generation are looked up again, so a reused method address is never trusted.
  std::atomic<unsigned> g_CallCacheGeneration{1};

  bool ReturnsNothingOrReference(MonoMethodSignature* signature, bool& reference)
  {
    MonoType* type = gMono.mono_signature_get_return_type(signature);
    const int kind = type != nullptr ? gMono.mono_type_get_type(type) : MONO_TYPE_VOID;
    reference = kind == MONO_TYPE_CLASS || kind == MONO_TYPE_OBJECT || kind == MONO_TYPE_STRING || kind == MONO_TYPE_SZARRAY ||
                kind == MONO_TYPE_ARRAY;
    return kind == MONO_TYPE_VOID || reference;
  }

  const CallInfo& LookUpCallInfo(MonoMethod* method)
  {
    CallInfo& info = t_CallCache[(reinterpret_cast<std::uintptr_t>(method) >> 4) & (kCallCacheSize - 1)];
    const unsigned generation = g_CallCacheGeneration.load(std::memory_order_acquire);
    if (info.method == method && info.generation == generation && info.module == gMono.module)
      return info;
    info = CallInfo();
    info.method = method;
    info.module = gMono.module;
    info.generation = generation;
    info.name = gMono.mono_method_get_name(method);
    info.signature = gMono.mono_method_signature(method);
    info.isInstance = gMono.mono_signature_is_instance(info.signature);
    info.parameterCount = gMono.mono_signature_get_param_count(info.signature);
    bool reference = false;
    // Value-type methods take their instance unboxed: they stay on the invoke path.
    MonoClass* owner = gMono.mono_method_get_class(method);
    const bool valueType = owner != nullptr && gMono.mono_class_is_valuetype(owner);
    if (info.isInstance && !valueType && info.parameterCount == 0 && ReturnsNothingOrReference(info.signature, reference))
    {
      info.returnsReference = reference;
      info.thunk = reinterpret_cast<InstanceThunk>(GetManagedMethodThunk(method));
    }
    return info;
  }
}

void* GetManagedMethodThunk(MonoMethod* method)
{
  typedef void* GetThunk(MonoMethod*);
  // Not among the bound entry points, and absent in some runtimes.
  GetThunk* getThunk = gMono.module != nullptr ? reinterpret_cast<GetThunk*>(FindRuntimeLibrarySymbol(gMono.module, "mono_method_get_unmanaged_thunk")) : nullptr;
  return getThunk != nullptr && method != nullptr ? getThunk(method) : nullptr;
}

void ForgetManagedCallInfo()
{
  g_CallCacheGeneration.fetch_add(1, std::memory_order_acq_rel);
}

MonoObject* CallManagedMethod(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument, Object* context)
{
  if (method == nullptr)
  {
    LogCallError(EngineString("Failed to call function because it was null"), context);
    return nullptr;
  }
  const CallInfo& info = LookUpCallInfo(method);
  const char* name = info.name;
  MonoMethodSignature* signature = info.signature;
  const bool isInstance = info.isInstance;
  if (isInstance)
  {
    if (instance == nullptr)
    {
      LogCallError(FormatToString("Failed to call function %s because the instance was null", name), context);
      return nullptr;
    }
    if (info.thunk != nullptr)
    {
      MonoObject* exception = nullptr;
      MonoObject* result = info.thunk(instance, &exception);
      if (exception != nullptr)
      {
        LogManagedException(exception, GetWrapperInstanceID(instance));
        return nullptr;
      }
      return info.returnsReference ? result : nullptr;
    }
    klass = gMono.mono_object_get_class(instance);
  }
  else
  {
    if (klass == nullptr)
    {
      LogCallError(FormatToString("Failed to call function %s because the class was null", name), context);
      return nullptr;
    }
    instance = nullptr;
  }

  MonoObject* exception = nullptr;
  MonoObject* result = nullptr;
  const std::uint32_t count = info.parameterCount;
  if (count == 0)
    result = gMono.mono_runtime_invoke(method, instance, nullptr, &exception);
  else if (count == 1 && argument != nullptr)
  {
    void* iterator = nullptr;
    MonoType* parameterType = gMono.mono_signature_get_params(signature, &iterator);
    if (ArgumentMatchesParameter(parameterType, argument))
    {
      void* arguments[1] = {IsPrimitiveOrValueType(parameterType) ? BoxedValueAddress(argument) : static_cast<void*>(argument)};
      result = gMono.mono_runtime_invoke(method, instance, arguments, &exception);
    }
    else
    {
      // Managed code converts what the native side cannot match.
      const CommonScriptingClasses& classes = GetCommonScriptingClasses();
      if (isInstance)
      {
        void* arguments[3] = {instance, CreateMonoString(name), argument};
        result = gMono.mono_runtime_invoke(classes.invokeMember, nullptr, arguments, &exception);
      }
      else
      {
        void* arguments[3] = {gMono.mono_type_get_object(gMono.mono_domain_get(), gMono.mono_class_get_type(klass)), CreateMonoString(name), argument};
        result = gMono.mono_runtime_invoke(classes.invokeStatic, nullptr, arguments, &exception);
      }
    }
  }
  else
  {
    EngineString message = FormatToString("Failed to call function %s of class %s\n", name, gMono.mono_class_get_name(klass));
    if (argument == nullptr)
      message += FormatToString("Calling function %s with no parameters but the function requires %d.", name, int(count));
    else
      message += FormatToString("Calling function %s with 1 parameter but the function requires %d.", name, int(count));
    LogCallError(message, context);
    return nullptr;
  }

  if (exception != nullptr)
  {
    LogManagedException(exception, instance != nullptr ? GetWrapperInstanceID(instance) : 0);
    return nullptr;
  }
  return result;
}

MonoObject* CallManagedMethodByName(MonoObject* instance, const char* methodName, MonoObject* argument, Object* context)
{
  if (instance == nullptr)
  {
    LogCallError(FormatToString("Failed to call function %s because the instance was null", methodName), context);
    return nullptr;
  }
  MonoMethod* method = FindMonoMethodInHierarchy(gMono.mono_object_get_class(instance), methodName, false);
  return CallManagedMethod(nullptr, instance, method, argument, context);
}

MonoObject* InvokeStaticMonoMethod(MonoMethod* method, void** arguments)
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

void InvokeDefaultConstructor(MonoObject* object, MonoObject** exception)
{
  *exception = nullptr;
  MonoClass* klass = gMono.mono_object_get_class(object);
  void* iterator = nullptr;
  while (MonoMethod* method = gMono.mono_class_get_methods(klass, &iterator))
  {
    if (std::strcmp(gMono.mono_method_get_name(method), ".ctor") == 0 &&
        gMono.mono_signature_get_param_count(gMono.mono_method_signature(method)) == 0)
    {
      gMono.mono_runtime_invoke(method, object, nullptr, exception);
      return;
    }
  }
}

void RunDefaultConstructor(MonoObject* object)
{
  MonoObject* exception = nullptr;
  InvokeDefaultConstructor(object, &exception);
  if (exception != nullptr)
    LogManagedException(exception);
}

// ------------------------------------------------------------ exception logging

namespace
{
  // Runtime text owned here, freed with the runtime's allocator.
  struct RuntimeText
  {
    char* text = nullptr;
    ~RuntimeText() { if (text != nullptr) gMono.g_free(text); }
  };

  void ToRuntimeText(MonoString* string, RuntimeText& out)
  {
    out.text = string != nullptr ? gMono.mono_string_to_utf8(string) : nullptr;
  }

  bool IsAbsoluteStackPath(const EngineString& path)
  {
    return IsAbsolutePath(path);
  }

  // One "(at file:line)" starting the search at from; false when there is none.
  bool FindFrameLocation(const char* text, const char*& from, EngineString& file, int& line)
  {
    const char* at = std::strstr(from, "(at ");
    if (at == nullptr)
      return false;
    const char* colon = std::strchr(at + 4, ':');
    if (colon == nullptr)
      return false;
    file.assign(at + 4, colon);
    for (char& c : file)
      if (c == '\\')
        c = '/';
    line = int(std::strtol(colon + 1, nullptr, 10));
    from = colon;
    return true;
  }
}

void ExtractFileAndLine(const char* stackTrace, int& line, EngineString& file)
{
  file.clear();
  line = -1;
  if (stackTrace == nullptr)
    return;
  const char* cursor = stackTrace;
  EngineString firstFile;
  int firstLine = -1;
  if (!FindFrameLocation(stackTrace, cursor, firstFile, firstLine))
    return;
  file = firstFile;
  line = firstLine;
  const EngineString& dataFolder = GetEngineCurrentDirectory();
  bool insideDataFolder = !dataFolder.empty() && firstFile.compare(0, dataFolder.size(), dataFolder) == 0;
  if (insideDataFolder || !IsAbsoluteStackPath(firstFile))
    return;
  EngineString nextFile;
  int nextLine = -1;
  while (FindFrameLocation(stackTrace, cursor, nextFile, nextLine))
  {
    if (!IsAbsoluteStackPath(nextFile))
    {
      file = nextFile;
      line = nextLine;
      return;
    }
  }
}

void PostprocessStackTrace(const char* stackTrace, EngineString& out)
{
  MonoManager* manager = GetMonoManager();
  MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().postprocessStacktrace : nullptr;
  if (method == nullptr)
    return;
  mono_bool strip = true;
  void* arguments[2] = {CreateMonoString(stackTrace), &strip};
  MonoObject* exception = nullptr;
  MonoObject* result = gMono.mono_runtime_invoke(method, nullptr, arguments, &exception);
  if (exception != nullptr)
  {
    ConsolePrintf("Failed to postprocess stacktrace\n");
    return;
  }
  out = ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result));
}

void LogManagedException(MonoObject* exception, int instanceID, const char* prefix)
{
  MonoString* message = nullptr;
  MonoString* stack = nullptr;
  MonoManager* manager = GetMonoManager();
  MonoMethod* extract = manager != nullptr ? manager->GetCommonClasses().extractStringFromException : nullptr;
  if (extract != nullptr)
  {
    void* arguments[3] = {exception, &message, &stack};
    MonoObject* second = nullptr;
    gMono.mono_runtime_invoke(extract, nullptr, arguments, &second);
    if (second != nullptr)
    {
      EngineString text("Couldn't extract exception string from exception (another exception of class '");
      text += gMono.mono_class_get_name(gMono.mono_object_get_class(second));
      text += "' was thrown while processing the stack trace)";
      WriteLogEntryString(text, 0, kUtilityFile, 0, kLogModeError);
      return;
    }
  }

  RuntimeText messageText;
  RuntimeText stackText;
  ToRuntimeText(message, messageText);
  ToRuntimeText(stack, stackText);
  EngineString fullMessage(prefix != nullptr ? prefix : "");
  if (messageText.text != nullptr)
    fullMessage += messageText.text;

  EngineString processed;
  EngineString file;
  int line = -1;
  if (stackText.text != nullptr && stackText.text[0] != '\0')
  {
    PostprocessStackTrace(stackText.text, processed);
    ExtractFileAndLine(processed.c_str(), line, file);
  }
  FormatLogEntry(fullMessage.c_str(), processed.c_str(), stackText.text, 0, file.c_str(), line, kManagedExceptionMode, instanceID, 0);
}

// ------------------------------------------------------------ thread attachment

namespace
{
  struct AttachedThread
  {
    std::uint32_t threadID;
    MonoThread* thread;
    std::uint32_t count;
  };
  enum { kAttachTableSize = 4 };

  std::mutex& AttachLock()
  {
    static std::mutex* lock = new std::mutex();
    return *lock;
  }
  AttachedThread g_Attached[kAttachTableSize];
}

std::uint32_t AttachCurrentThreadToMono(MonoDomain* domain)
{
  std::uint32_t self = PlatformGetCurrentThreadID();
  std::lock_guard<std::mutex> lock(AttachLock());
  AttachedThread* free = nullptr;
  for (AttachedThread& entry : g_Attached)
  {
    if (entry.threadID == self)
    {
      ++entry.count;
      return self;
    }
    if (entry.threadID == 0 && free == nullptr)
      free = &entry;
  }
  if (free == nullptr)
    return 0;
  free->threadID = self;
  free->thread = gMono.mono_thread_attach(domain);
  free->count = 1;
  return self;
}

bool DetachCurrentThreadFromMono()
{
  std::uint32_t self = PlatformGetCurrentThreadID();
  std::lock_guard<std::mutex> lock(AttachLock());
  for (AttachedThread& entry : g_Attached)
  {
    if (entry.threadID != self)
      continue;
    if (--entry.count == 0)
    {
      gMono.mono_thread_detach(entry.thread);
      // Left listed, the thread would stay in the running state the attach gave it
      // while it waits in native code, and a collection that suspends cooperatively
      // would wait for it for ever.
      if (gMono.threadInfoDetach != nullptr)
        gMono.threadInfoDetach();
      entry = AttachedThread();
    }
    return true;
  }
  return false;
}

ScopedScriptingThreadAttach::ScopedScriptingThreadAttach()
  : m_Attached(false), m_Usable(true)
{
  if (CurrentThreadIsMainThread())
    return;
  m_Attached = AttachCurrentThreadToMono(gMono.mono_get_root_domain()) != 0;
  m_Usable = m_Attached;
}

ScopedScriptingThreadAttach::~ScopedScriptingThreadAttach()
{
  if (m_Attached)
    DetachCurrentThreadFromMono();
}

