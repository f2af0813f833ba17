#include "SampleGame/Builder/ShaderTextCheck.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include "Runtime/Shaders/ShaderParsing.h"

bool CheckShaderText(const std::string& file, const std::string& text, std::string& error)
{
  for (int renderer : {0, 4})
  {
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> tree;
    if (ParseShaderText(text.data(), text.size(), tree, errors, renderer))
      continue;
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
      if (!entry.warning)
      {
        error = file + ":" + std::to_string(entry.line) + ": " + entry.message.c_str();
        return false;
      }
    error = file + ":1: the shader text could not be parsed";
    return false;
  }
  return true;
}

bool CheckShaderTexts(const std::string& folder, std::string& error)
{
  std::vector<std::filesystem::path> files;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
    if (entry.path().extension() == ".shader")
      files.push_back(entry.path());
  if (failure)
  {
    error = folder + ": " + failure.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& path : files)
  {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file)
    {
      error = path.string() + ": cannot be read";
      return false;
    }
    if (!CheckShaderText(path.string(), text.str(), error))
      return false;
  }
  return true;
}
