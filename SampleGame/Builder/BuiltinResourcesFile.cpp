#include "SampleGame/Builder/BuiltinResourcesFile.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
  const char* const kBuiltinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Built-in shaders by their table name, with the shader-folder file that holds their text.
  const std::map<std::string, std::string> kShaderTexts = {{"Normal-Diffuse.shader", "Diffuse.shader"},
                                                            {"Internal-PrePassLighting.shader", "Internal-PrePassLighting.shader"}};
  // Built-in materials by their table name, with the built-in shader they use.
  // The built-in font's material ("Arial.ttf") draws GUI texts and text meshes in it.
  const std::map<std::string, std::string> kMaterialShaders = {{"Default-Diffuse.mat", "Normal-Diffuse.shader"}, {"Arial.ttf", "Font.shader"}};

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
  // Textures and meshes have no code in this player yet; the built-in script records,
  // the font, the shaders whose text the folder has and their materials do. The reader
  // wants ascending local IDs.
  std::vector<const BuiltinResourceRow*> scripts;
  for (int i = 0; i < rowCount; ++i)
    if (GetClassIDByName(rows[i].className) == ClassID::MonoScript)
      scripts.push_back(&rows[i]);
  std::sort(scripts.begin(), scripts.end(), [](const BuiltinResourceRow* a, const BuiltinResourceRow* b) {
    return a->localIdentifierInFile < b->localIdentifierInFile;
  });
  std::vector<Object*> made;
  SerializedFileWriter writer;
  // The built-in font "Arial.ttf": DejaVu Sans embedded, so built-in text looks the
  // same on every machine; its glyphs go into the Alpha8 texture of the same name.
  std::ifstream fontFile(kBuiltinFontFile, std::ios::binary);
  std::vector<char> fontBytes((std::istreambuf_iterator<char>(fontFile)), std::istreambuf_iterator<char>());
  if (fontBytes.empty())
  {
    error = std::string("cannot read ") + kBuiltinFontFile;
    return false;
  }
  Texture2D* fontTexture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
  fontTexture->Reset();
  fontTexture->SetName("Arial.ttf");
  fontTexture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1);
  font->Reset();
  font->SetName("Arial.ttf");
  font->SetConvertCase(kFontDynamic);
  font->SetGrid(false, 16, 16);
  font->SetFontSize(16);
  // DejaVu Sans at 16 pixels: ascender 1901 and line gap (ascent + descent) 2384 of 2048 units.
  font->SetAscent(14.85f);
  font->SetLineSpacing(18.625f);
  font->SetTexture(fontTexture);
  font->GetFontData().assign(fontBytes.begin(), fontBytes.end());
  font->GetFontNamesForLoad().push_back(MakeEngineString("Arial"));
  font->GetFontNamesForLoad().push_back(MakeEngineString("DejaVu Sans"));
  made.push_back(font);
  made.push_back(fontTexture);
  for (int i = 0; i < rowCount; ++i)
    if (std::string(rows[i].name) == "Arial.ttf" && GetClassIDByName(rows[i].className) == ClassID::Font)
      writer.MapInstanceID(font->GetInstanceID(), 0, rows[i].localIdentifierInFile);
    else if (std::string(rows[i].name) == "Arial.ttf" && GetClassIDByName(rows[i].className) == ClassID::Texture2D)
      writer.MapInstanceID(fontTexture->GetInstanceID(), 0, rows[i].localIdentifierInFile);
  std::vector<std::pair<std::int64_t, Object*> > entries;
  for (const BuiltinResourceRow* row : scripts)
  {
    MonoScript* script = static_cast<MonoScript*>(CreateObjectOfClass(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
      continue;
    script->SetName(row->name);
    script->SetNames(EngineString(row->name), EngineString("ZentuEngine"), EngineString("ZentuEngine.dll"));
    made.push_back(script);
    entries.push_back({row->localIdentifierInFile, script});
  }
  for (int i = 0; i < rowCount; ++i)
  {
    if (std::string(rows[i].name) != "Arial.ttf")
      continue;
    int classID = GetClassIDByName(rows[i].className);
    if (classID == ClassID::Font)
      entries.push_back({rows[i].localIdentifierInFile, font});
    else if (classID == ClassID::Texture2D)
      entries.push_back({rows[i].localIdentifierInFile, fontTexture});
  }
  std::map<std::string, Shader*> shaders;
  for (int i = 0; i < rowCount; ++i)
    if (GetClassIDByName(rows[i].className) == ClassID::Shader &&
        (GetBuiltinGUIShaderText(rows[i].name) != nullptr || (!shaderFolder.empty() && kShaderTexts.count(rows[i].name))))
    {
      // The GUI's own shaders come with the engine; the rest from the shader folder.
      std::string text;
      const std::string file = kShaderTexts.count(rows[i].name) ? shaderFolder + "/" + kShaderTexts.at(rows[i].name) : "";
      if (const char* builtin = GetBuiltinGUIShaderText(rows[i].name))
        text = builtin;
      else if (!ReadText(file, text))
      {
        error = "cannot read " + file;
        for (Object* object : made)
          DeleteObject(object);
        return false;
      }
      Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
      shader->SetName(rows[i].name);
      shader->AssignScriptText(EngineString(text.c_str()));
      made.push_back(shader);
      shaders[rows[i].name] = shader;
      writer.MapInstanceID(shader->GetInstanceID(), 0, rows[i].localIdentifierInFile);
      entries.push_back({rows[i].localIdentifierInFile, shader});
    }
  for (int i = 0; i < rowCount; ++i)
    if (GetClassIDByName(rows[i].className) == ClassID::Material && kMaterialShaders.count(rows[i].name) &&
        shaders.count(kMaterialShaders.at(rows[i].name)))
    {
      Material* material = static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
      material->SetName(rows[i].name);
      material->SetShaderReference(shaders.at(kMaterialShaders.at(rows[i].name)));
      made.push_back(material);
      if (std::string(rows[i].name) == "Arial.ttf")
      {
        writer.MapInstanceID(material->GetInstanceID(), 0, rows[i].localIdentifierInFile);
        font->SetMaterial(PPtr<Object>(material));
      }
      entries.push_back({rows[i].localIdentifierInFile, material});
    }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : entries)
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
