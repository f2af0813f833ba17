#include "SampleGame/Builder/BuiltinResourcesFile.h"
#include <algorithm>
#include <filesystem>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

bool WriteBuiltinResourcesFile(const std::string& path, std::string& error)
{
  int rowCount = 0;
  const BuiltinResourceRow* rows = BuiltinResourceManager::GetRows(rowCount);
  // Shaders, textures, meshes, materials and the font have no code in this player
  // yet; the built-in script records do. The reader wants ascending local IDs.
  std::vector<const BuiltinResourceRow*> scripts;
  for (int i = 0; i < rowCount; ++i)
    if (GetClassIDByName(rows[i].className) == ClassID::MonoScript)
      scripts.push_back(&rows[i]);
  std::sort(scripts.begin(), scripts.end(), [](const BuiltinResourceRow* a, const BuiltinResourceRow* b) {
    return a->localIdentifierInFile < b->localIdentifierInFile;
  });
  std::vector<Object*> made;
  SerializedFileWriter writer;
  for (const BuiltinResourceRow* row : scripts)
  {
    MonoScript* script = static_cast<MonoScript*>(CreateObjectOfClass(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
      continue;
    script->SetName(row->name);
    script->SetNames(EngineString(row->name), EngineString("ZentuEngine"), EngineString("ZentuEngine.dll"));
    made.push_back(script);
    writer.AddObject(row->localIdentifierInFile, *script);
  }
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  bool written = writer.WriteToFile(path);
  for (Object* object : made)
    DeleteObject(object);
  if (!written)
    error = "cannot write " + path;
  return written;
}
