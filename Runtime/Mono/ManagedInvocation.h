#pragma once
// The fixed ways native code calls managed code, the logging of the managed
// exceptions that come back, and the attachment of foreign threads.

#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Utilities/EngineString.h"

class Object;

// Zero or one argument; a result of null when the call failed or threw (logged).
MonoObject* CallManagedMethod(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument, Object* context);
// The runtime's direct entry of a method (instance, exception output), or null.
void* GetManagedMethodThunk(MonoMethod* method);
// Drops what the calls remember of methods: after assemblies reload, old method
// addresses may name new methods.
void ForgetManagedCallInfo();
MonoObject* CallManagedMethodByName(MonoObject* instance, const char* methodName, MonoObject* argument, Object* context);
MonoObject* InvokeStaticMonoMethod(MonoMethod* method, void** arguments);
void InvokeDefaultConstructor(MonoObject* object, MonoObject** exception);
void RunDefaultConstructor(MonoObject* object);

// One exception entry in the log (mode 0x20104) with the script's message and the
// file and line taken from the processed stack trace.
void LogManagedException(MonoObject* exception, int instanceID = 0, const char* prefix = "");
void PostprocessStackTrace(const char* stackTrace, EngineString& out);
// From the first "(at file:line)" (or a later one, see the .cpp); line -1 when none.
void ExtractFileAndLine(const char* stackTrace, int& line, EngineString& file);

// Threads the runtime does not know: at most 4 at a time. 0 when the table is full
// (the caller must then not call managed code).
std::uint32_t AttachCurrentThreadToMono(MonoDomain* domain);
bool DetachCurrentThreadFromMono();

// Attaches for a scope unless on the main thread; IsUsable() is false when the
// table was full.
class ScopedScriptingThreadAttach
{
public:
  ScopedScriptingThreadAttach();
  ~ScopedScriptingThreadAttach();
  bool IsUsable() const { return m_Usable; }
  ScopedScriptingThreadAttach(const ScopedScriptingThreadAttach&) = delete;
  ScopedScriptingThreadAttach& operator=(const ScopedScriptingThreadAttach&) = delete;
private:
  bool m_Attached;
  bool m_Usable;
};
