#pragma once
// The script API's binding modules as scripts see them: 34 modules in registration
// order, each with its classes in name order and their entry counts. The member
// names are listed for the classes whose bindings live here in full; a class of a
// later subsystem has only its count until its bindings land.

struct BindingClassEntries
{
  const char* className;        // "ZentuEngine.Transform", "ZentuEngineInternal.Reproduction"
  int entryCount;
  const char* const* members;   // "Class::Member" in module order, null-terminated; null when not listed
};

struct BindingModule
{
  const char* name;
  const char* sourceName;       // what the module's log entries name, null when it logs nothing
  int entryCount;
  const BindingClassEntries* classes;
  int classCount;
};

int GetBindingModuleCount();
const BindingModule& GetBindingModule(int index);
