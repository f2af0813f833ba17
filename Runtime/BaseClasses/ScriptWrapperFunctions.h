#pragma once
// The scripting runtime's handle functions and the one wrapper field the object
// model writes. The scripting host installs them once the runtime is loaded;
// without them no object has a script wrapper.

#include <cstdint>

class Object;
struct MonoObject;

struct ScriptWrapperFunctions
{
  // A strong handle (the object model always pins); 0 is never a valid handle.
  std::uint32_t (*gchandleNew)(MonoObject* object, bool pinned) = nullptr;
  std::uint32_t (*gchandleNewWeakref)(MonoObject* object, bool trackResurrection) = nullptr;
  // Null once a weak handle's object was collected.
  MonoObject* (*gchandleGetTarget)(std::uint32_t handle) = nullptr;
  void (*gchandleFree)(std::uint32_t handle) = nullptr;
  // Writes the wrapper's native object pointer (null: the object is gone).
  void (*setWrapperNativeObject)(MonoObject* wrapper, Object* object) = nullptr;
};

// Installs the table, which must outlive its installation; null uninstalls. Returns
// the table installed before.
const ScriptWrapperFunctions* SetScriptWrapperFunctions(const ScriptWrapperFunctions* functions);
// The installed table, or one of null entries.
const ScriptWrapperFunctions& GetScriptWrapperFunctions();
