#include "SampleGame/Builder/BuiltinResourcesFile.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Built-in shaders by their table name, with the shader-folder file that holds their text.
const std::map<std::string, std::string> kShaderTexts = {{"Normal-Diffuse.shader", "Diffuse.shader"}};
// Built-in materials by their table name, with the built-in shader they use.
const std::map<std::string, std::string> kMaterialShaders = {{"Default-Diffuse.mat", "Normal-Diffuse.shader"}};

bool ReadText(const std::string& path, std::string& text)
{
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return false;
  std::stringstream bytes;
  bytes << file.rdbuf();
  text = bytes.str();
  return true;
}
}

bool WriteBuiltinResourcesFile(const std::string& path, const std::string& shaderFolder, std::string& error)
{
  int rowCount = 0;
  const BuiltinResourceRow* rows = BuiltinResourceManager::GetRows(rowCount);
  // Textures, meshes and the font have no code in this player yet. The reader wants
  // ascending local IDs; materials refer to shaders made before them.
  std::map<int, Object*> byLocalID;
  std::map<std::string, Shader*> shaders;
  std::vector<Object*> made;
  auto keep = [&](const BuiltinResourceRow& row, Object* object) {
    object->SetName(row.name);
    made.push_back(object);
    byLocalID[row.localIdentifierInFile] = object;
  };
  for (int i = 0; i < rowCount; ++i)
  {
    const int classID = GetClassIDByName(rows[i].className);
    if (classID == ClassID::MonoScript)
    {
      MonoScript* script = static_cast<MonoScript*>(CreateObjectOfClass(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
      if (script == nullptr)
        continue;
      script->SetNames(EngineString(rows[i].name), EngineString("ZentuEngine"), EngineString("ZentuEngine.dll"));
      keep(rows[i], script);
    }
    else if (classID == ClassID::Shader && !shaderFolder.empty() && kShaderTexts.count(rows[i].name))
    {
      std::string text;
      const std::string file = shaderFolder + "/" + kShaderTexts.at(rows[i].name);
      if (!ReadText(file, text))
      {
        error = "cannot read " + file;
        for (Object* object : made)
          DeleteObject(object);
        return false;
      }
      Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
      shader->AssignScriptText(EngineString(text.c_str()));
      keep(rows[i], shader);
      shaders[rows[i].name] = shader;
    }
  }
  for (int i = 0; i < rowCount; ++i)
    if (GetClassIDByName(rows[i].className) == ClassID::Material && kMaterialShaders.count(rows[i].name) &&
        shaders.count(kMaterialShaders.at(rows[i].name)))
    {
      Material* material = static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
      material->SetShaderReference(shaders.at(kMaterialShaders.at(rows[i].name)));
      keep(rows[i], material);
    }
  SerializedFileWriter writer;
  for (const auto& entry : byLocalID)
    writer.AddObject(entry.first, *entry.second);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  bool written = writer.WriteToFile(path);
  for (Object* object : made)
    DeleteObject(object);
  if (!written)
    error = "cannot write " + path;
  return written;
}
