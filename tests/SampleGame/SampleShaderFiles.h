#pragma once
// The sample game's shader texts, for tests that build them on a device.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct SampleShaderFile
{
  std::string name;   // the file name, "UnlitTexture.shader"
  std::string text;
};

// Every "*.shader" of the sample's shader folder, in name order, whose text holds a
// subprogram for the renderer named (as shader texts name it: "opengl ", "d3d9 ").
inline std::vector<SampleShaderFile> SampleShadersWithProgramsFor(const std::string& renderer)
{
  std::vector<SampleShaderFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_SAMPLE_SHADERS))
  {
    if (entry.path().extension() != ".shader")
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("SubProgram \"" + renderer + "\"") != std::string::npos)
      files.push_back({entry.path().filename().string(), std::move(text)});
  }
  std::sort(files.begin(), files.end(), [](const SampleShaderFile& a, const SampleShaderFile& b) { return a.name < b.name; });
  return files;
}

// One of them by file name ("" when there is none).
inline std::string ReadSampleShader(const std::string& name)
{
  std::ifstream in(std::filesystem::path(ENGINE_SAMPLE_SHADERS) / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
