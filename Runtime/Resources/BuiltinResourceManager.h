#pragma once
// The engine's named built-in objects (standard shaders, the default font, the
// primitive meshes, default materials and textures, the GUI skin, three script
// records), all inside the default resources file. The table maps (name, class)
// to the instance ID of the object there; objects are read on first request.
//
// One process instance, filled once by engine graphics start-up on the main
// thread and read-only afterwards; names are borrowed constant strings.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Utilities/EngineString.h"

class Object;

struct BuiltinResourceEntry
{
  const char* name;
  SInt32 classID;     // -1 when the class name is not registered
  SInt32 localIdentifierInFile;
  SInt32 instanceID;
};

// One row of the fixed table: what the default resources file holds.
struct BuiltinResourceRow
{
  SInt32 localIdentifierInFile;
  const char* className;
  const char* name;
};

class BuiltinResourceManager
{
public:
  // Fills and sorts the table against the current persistent manager; a second
  // call does nothing.
  void InitializeResources();
  // The object of exactly this name and class, or null.
  Object* GetResource(int classID, const EngineString& name);

  bool IsInitialized() const { return m_Initialized; }
  const EngineString& GetResourcePath() const { return m_ResourcePath; }
  const std::vector<BuiltinResourceEntry, STLAllocator<BuiltinResourceEntry, kMemResource> >& GetEntries() const { return m_Resources; }

  // The rows in the order they are appended (also what the build writes).
  static const BuiltinResourceRow* GetRows(int& count);

private:
  std::vector<BuiltinResourceEntry, STLAllocator<BuiltinResourceEntry, kMemResource> > m_Resources;
  EngineString m_ResourcePath;
  bool m_Initialized = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();
