#pragma once
// The scripting host's global manager (slot 5): loads the script assemblies into
// the root domain once, builds the common class table and the class-ID maps, keeps
// the set of scripts and calls static managed utilities by name.

#include <set>
#include <vector>
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Serialize/SerializeMacros.h"

class MonoScript;

typedef std::vector<bool> AssemblyMask;
typedef std::vector<EngineString, STLAllocator<EngineString> > AssemblyNames;

// Results of MonoManager::ReloadAssembly.
enum AssemblyLoadResult
{
  kAllAssembliesLoaded = 0,
  kSomeAssembliesFailed = 1,
  kEngineAssemblyMissing = 2
};

class MonoManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(MonoManager, GlobalGameManager, 116)
  DECLARE_OBJECT_SERIALIZE()
public:
  MonoManager(MemoryLabel label, CreationKind kind);
  ~MonoManager() override;

  void Awake(AwakeReason reason) override;

  AssemblyMask FindAvailableAssemblies() const;
  int ReloadAssembly(const AssemblyMask& assemblies);
  void LoadAssemblies(AssemblyMask assemblies);

  virtual void RebuildClassIDTables();
  virtual MonoObject* NewMonoObject(MonoClass* klass);
  virtual void SetupCommonClasses();
  void ResetClassTables();

  const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
  MonoClass* GetEngineMonoClass(const char* name, bool optional = false) const;
  MonoMethod* GetEngineMonoMethod(const char* className, const char* methodName) const;
  MonoMethod* GetOptionalEngineMonoMethod(const char* className, const char* methodName) const;
  MonoClass* GetMonoClassForClassID(int classID) const;
  // The engine class ID of a class of the engine assembly that is no script base (-1
  // when no engine class has its name), kNotBuiltinClass for any other class; remembered
  // per class, as GetComponent asks it every frame.
  enum { kNotBuiltinClass = -2 };
  int GetBuiltinClassID(MonoClass* klass);
  MonoClass* FindClassInImages(const char* nameSpace, const char* name) const;

  MonoImage* GetEngineImage() const { return m_ScriptImages.empty() ? nullptr : m_ScriptImages[0]; }
  int GetAssemblyIndexOfImage(MonoImage* image) const;
  int GetAssemblyCount() const { return int(m_ScriptImages.size()); }
  MonoImage* GetAssemblyImage(int index) const { return index >= 0 && index < int(m_ScriptImages.size()) ? m_ScriptImages[index] : nullptr; }
  MonoClass* GetMonoClassInAssembly(const EngineString& className, const EngineString& nameSpace, const EngineString& assemblyName) const;

  MonoScript* FindScriptForClass(MonoClass* klass);
  MonoScript* FindScriptByName(const EngineString& className);
  // A stored script of that class name, else one made for a class of that name in the
  // game's own assemblies (those after the engine's two slots); null when neither.
  MonoScript* FindOrMakeScriptByName(const EngineString& className);
  MonoScript* FindScript(const EngineString& className, const EngineString& nameSpace, const EngineString& assemblyName);
  void AddScript(MonoScript* script);

  MonoObject* InvokeStaticMethod(const char* className, const char* methodName, void** arguments);
  MonoObject* InvokeStaticMethod(MonoMethod* method, void** arguments);
  // The frame's "SendMouseEvents"."DoSendMouseEvents": the scripts' OnMouse messages;
  // nothing when the engine assembly has no such routine.
  void SendMouseEvents();

  const AssemblyNames& GetAssemblyNames() const { return m_AssemblyNames; }
  void SetAssemblyNames(const AssemblyNames& names) { m_AssemblyNames = names; }

private:
  typedef std::set<PPtr<MonoScript>, std::less<PPtr<MonoScript> >, STLAllocator<PPtr<MonoScript>, kMemScriptManager> > ScriptSet;
  template<class Match> MonoScript* FindScriptMatching(Match match);
  void DetachAllWrappers();

  ScriptSet m_Scripts;
  CommonScriptingClasses m_CommonClasses;
  std::vector<MonoClass*, STLAllocator<MonoClass*, kMemScriptManager> > m_ClassIDToMonoClass;
  std::vector<MonoImage*, STLAllocator<MonoImage*, kMemScriptManager> > m_ScriptImages;
  AssemblyNames m_AssemblyNames;
  std::vector<MonoVTable*, STLAllocator<MonoVTable*, kMemScriptManager> > m_ClassIDToVTable;
  std::vector<std::pair<MonoClass*, int>, STLAllocator<std::pair<MonoClass*, int>, kMemScriptManager> > m_BuiltinClassIDs;
  // Looked up once per assembly load: the frame calls it every time.
  MonoMethod* m_SendMouseEvents = nullptr;
};

MonoManager* GetMonoManager();
MonoManager* GetMonoManagerPtr();

// Process-wide fast views of the class-ID maps (empty without a manager).
extern MonoClass* const* g_ClassIDToMonoClass;
extern MonoVTable* const* g_ClassIDToVTable;
extern int g_ClassIDMapSize;

MonoClass* GetMonoClassForClassIDFromManager(int classID);

// Class lookups outside the manager.
MonoClass* GetCorlibMonoClass(const char* nameSpace, const char* name);
MonoClass* FindMonoClassInAnyAssembly(const char* nameSpace, const char* name);
int GetEngineClassIDOfMonoClass(MonoClass* klass);
bool IsBuiltinEngineMonoClass(MonoClass* klass);

// Reads the assembly at path (bytes null: from the file) into the root domain.
MonoAssembly* LoadScriptAssembly(const char* data, std::size_t size, const EngineString& path);
bool IsPlatformAssemblyCallback(const char* path);
