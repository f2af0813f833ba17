#include "Runtime/Mono/Binding/MonoAdapters.h"

#include <cstring>
#include <string>
#include <malloc.h>
#include "Runtime/Mono/Binding/RuntimeLibrary.h"

namespace
{
  typedef void* (*FallbackLoad)(const char* name, int flags, char** error, void* userData);
  typedef void* (*FallbackSymbol)(void* handle, const char* name, char** error, void* userData);
  typedef void* (*FallbackClose)(void* handle, void* userData);

  struct StockFunctions
  {
    int (*runtimeSetMainArgs)(int argc, char* argv[]);
    void* (*dlFallbackRegister)(FallbackLoad load, FallbackSymbol symbol, FallbackClose close, void* userData);
    void (*monoFree)(void* memory);
    void (*configParseMemory)(const char* text);
    void (*configParse)(const char* file);
    MonoDomain* (*objectGetDomain)(MonoObject* object);
    MonoObject* (*gchandleGetTarget)(std::uint32_t handle);
    MonoAssemblyName* (*assemblyNameNew)(const char* name);
    void (*assemblyNameFree)(MonoAssemblyName* name);
    MonoType* (*classGetType)(MonoClass* klass);
    int (*typeGetType)(MonoType* type);
    const char* (*classGetName)(MonoClass* klass);
  };

  StockFunctions g_Stock = {};
  MonoFindPluginCallback g_FindPlugin = nullptr;
  bool g_FallbackRegistered = false;

  template<class T> void Resolve(void* module, T& slot, const char* name)
  {
    slot = reinterpret_cast<T>(FindRuntimeLibrarySymbol(module, name));
  }

  // Entry points whose work the stock runtime does by itself or does not need.
  void NoArguments() {}
  void IntArgument(int) {}
  void BoolArgument(mono_bool) {}
  void TextArgument(const char*) {}
  void DomainArgument(MonoDomain*) {}

  void SetCommandLineArguments(int argc, const char* argv[], const char*)
  {
    g_Stock.runtimeSetMainArgs(argc, const_cast<char**>(argv));
  }

  mono_bool ClassIsInflated(MonoClass* klass)
  {
    return klass != nullptr && g_Stock.typeGetType(g_Stock.classGetType(klass)) == MONO_TYPE_GENERICINST;
  }

  // A generic type definition: a generic arity in its name and not a closed form.
  mono_bool ClassIsGeneric(MonoClass* klass)
  {
    if (klass == nullptr || ClassIsInflated(klass))
      return false;
    const char* name = g_Stock.classGetName(klass);
    return name != nullptr && std::strchr(name, '`') != nullptr;
  }

  void* LoadPlugin(const char* name, int, char** error, void*)
  {
    if (error != nullptr)
      *error = nullptr;
    MonoFindPluginCallback find = g_FindPlugin;
    if (find == nullptr || name == nullptr)
      return nullptr;
    const char* path = find(name);
    if (path == nullptr || std::strcmp(path, name) == 0)
      return nullptr;
    return OpenPluginLibrary(path);
  }

  void* FindPluginFunction(void* handle, const char* name, char** error, void*)
  {
    if (error != nullptr)
      *error = nullptr;
    return FindPluginSymbol(handle, name);
  }

  void* ClosePlugin(void* handle, void*)
  {
    ClosePluginLibrary(handle);
    return nullptr;
  }

  void SetFindPluginCallback(MonoFindPluginCallback callback)
  {
    g_FindPlugin = callback;
    if (!g_FallbackRegistered && callback != nullptr)
    {
      g_Stock.dlFallbackRegister(&LoadPlugin, &FindPluginFunction, &ClosePlugin, nullptr);
      g_FallbackRegistered = true;
    }
  }

  // Policy 0 is the legacy one: an unhandled exception on a script thread is
  // logged and does not end the process. The stock runtime takes it from its
  // configuration only.
  void UnhandledExceptionPolicySet(int policy)
  {
    if (policy == 0)
      g_Stock.configParseMemory("<configuration><runtime><legacyUnhandledExceptionPolicy enabled=\"1\"/></runtime></configuration>");
  }

  mono_bool AssemblyNameParse(const char* text, MonoAssemblyName* out)
  {
    if (text == nullptr || out == nullptr)
      return false;
    MonoAssemblyName* parsed = g_Stock.assemblyNameNew(text);
    if (parsed == nullptr)
      return false;
    // The caller's storage (MonoAssemblyNameStorage) takes the record and the
    // strings it owns; the block itself is freed here.
    std::size_t size = malloc_usable_size(parsed);
    if (size > sizeof(MonoAssemblyNameStorage))
      size = sizeof(MonoAssemblyNameStorage);
    std::memset(out, 0, sizeof(MonoAssemblyNameStorage));
    std::memcpy(out, parsed, size);
    g_Stock.monoFree(parsed);
    return true;
  }

  mono_bool GCHandleIsInDomain(std::uint32_t handle, MonoDomain* domain)
  {
    MonoObject* target = g_Stock.gchandleGetTarget(handle);
    return target != nullptr && g_Stock.objectGetDomain(target) == domain;
  }

  void Free(void* memory)
  {
    g_Stock.monoFree(memory);
  }

  struct Adapter
  {
    const char* name;
    void* function;
    bool (*available)();
  };

  bool Always() { return true; }
  bool HasMainArgs() { return g_Stock.runtimeSetMainArgs != nullptr; }
  bool HasClassType() { return g_Stock.classGetType != nullptr && g_Stock.typeGetType != nullptr && g_Stock.classGetName != nullptr; }
  bool HasFallback() { return g_Stock.dlFallbackRegister != nullptr; }
  bool HasConfigMemory() { return g_Stock.configParseMemory != nullptr; }
  bool HasAssemblyName() { return g_Stock.assemblyNameNew != nullptr && g_Stock.monoFree != nullptr; }
  bool HasHandleDomain() { return g_Stock.gchandleGetTarget != nullptr && g_Stock.objectGetDomain != nullptr; }
  bool HasFree() { return g_Stock.monoFree != nullptr; }

  template<class F> void* AsPointer(F function) { return reinterpret_cast<void*>(function); }

  const Adapter kAdapters[] = {
    {"mono_thread_suspend_all_other_threads", AsPointer(&NoArguments), &Always},
    {"mono_thread_pool_cleanup", AsPointer(&NoArguments), &Always},
    {"mono_threads_set_shutting_down", AsPointer(&NoArguments), &Always},
    {"mono_verifier_set_mode", AsPointer(&IntArgument), &Always},
    {"mono_security_set_mode", AsPointer(&IntArgument), &Always},
    {"mono_zentu_socket_security_enabled_set", AsPointer(&BoolArgument), &Always},
    {"mono_set_commandline_arguments", AsPointer(&SetCommandLineArguments), &HasMainArgs},
    {"mono_class_is_generic", AsPointer(&ClassIsGeneric), &HasClassType},
    {"mono_class_is_inflated", AsPointer(&ClassIsInflated), &HasClassType},
    {"mono_set_find_plugin_callback", AsPointer(&SetFindPluginCallback), &HasFallback},
    {"mono_runtime_unhandled_exception_policy_set", AsPointer(&UnhandledExceptionPolicySet), &HasConfigMemory},
    {"mono_set_ignore_version_and_key_when_finding_assemblies_already_loaded", AsPointer(&BoolArgument), &Always},
    {"mono_assembly_name_parse", AsPointer(&AssemblyNameParse), &HasAssemblyName},
    {"mono_zentu_set_embeddinghostname", AsPointer(&TextArgument), &Always},
    {"mono_gchandle_is_in_domain", AsPointer(&GCHandleIsInDomain), &HasHandleDomain},
    {"mono_thread_push_appdomain_ref", AsPointer(&DomainArgument), &Always},
    {"mono_thread_pop_appdomain_ref", AsPointer(&NoArguments), &Always},
    {"g_free", AsPointer(&Free), &HasFree},
  };
}

void PrepareMonoAdapters(void* module)
{
  Resolve(module, g_Stock.runtimeSetMainArgs, "mono_runtime_set_main_args");
  Resolve(module, g_Stock.dlFallbackRegister, "mono_dl_fallback_register");
  Resolve(module, g_Stock.monoFree, "mono_free");
  Resolve(module, g_Stock.configParseMemory, "mono_config_parse_memory");
  Resolve(module, g_Stock.configParse, "mono_config_parse");
  Resolve(module, g_Stock.objectGetDomain, "mono_object_get_domain");
  Resolve(module, g_Stock.gchandleGetTarget, "mono_gchandle_get_target");
  Resolve(module, g_Stock.assemblyNameNew, "mono_assembly_name_new");
  Resolve(module, g_Stock.assemblyNameFree, "mono_assembly_name_free");
  Resolve(module, g_Stock.classGetType, "mono_class_get_type");
  Resolve(module, g_Stock.typeGetType, "mono_type_get_type");
  Resolve(module, g_Stock.classGetName, "mono_class_get_name");
}

void* FindMonoAdapter(const char* name)
{
  for (const Adapter& adapter : kAdapters)
    if (std::strcmp(adapter.name, name) == 0)
      return adapter.available() ? adapter.function : nullptr;
  return nullptr;
}

void ResetMonoAdapters()
{
  g_Stock = StockFunctions();
  g_FindPlugin = nullptr;
  g_FallbackRegistered = false;
}

struct MonoAdapterState
{
  StockFunctions stock;
  MonoFindPluginCallback findPlugin;
  bool fallbackRegistered;
};

MonoAdapterState* SaveMonoAdapters()
{
  return new MonoAdapterState{g_Stock, g_FindPlugin, g_FallbackRegistered};
}

void RestoreMonoAdapters(MonoAdapterState* state)
{
  g_Stock = state->stock;
  g_FindPlugin = state->findPlugin;
  g_FallbackRegistered = state->fallbackRegistered;
  delete state;
}

void DiscardSavedMonoAdapters(MonoAdapterState* state)
{
  delete state;
}

void ParseRuntimeConfiguration()
{
  if (g_Stock.configParse != nullptr)
    g_Stock.configParse(nullptr);
}

void ReleaseParsedAssemblyName(MonoAssemblyName* name)
{
  if (name != nullptr && g_Stock.assemblyNameFree != nullptr)
    g_Stock.assemblyNameFree(name);
}

namespace
{
  std::string EscapeXmlAttribute(const char* text)
  {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c)
    {
      switch (*c)
      {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += *c; break;
      }
    }
    return out;
  }
}

void MapRuntimeNativeHelper(const char* path)
{
  if (g_Stock.configParseMemory == nullptr || path == nullptr)
    return;
  std::string target = EscapeXmlAttribute(path);
  std::string config = "<configuration>"
    "<dllmap dll=\"System.Native\" target=\"" + target + "\"/>"
    "<dllmap dll=\"System.Net.Security.Native\" target=\"" + target + "\"/>"
    "</configuration>";
  g_Stock.configParseMemory(config.c_str());
}
