// The shader text parser on arbitrary text, on the OpenGL renderer and the null
// device (which keeps every subprogram). Seeds: the tests' corpus of shader texts.
#include <filesystem>
#include <fstream>
#include <iterator>
#include "FuzzSupport.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderParsing.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_FUZZ_SHADER_TEXTS, error))
  {
    std::ifstream file(entry.path(), std::ios::binary);
    seeds.Add(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  for (int renderer : {0, 4})
  {
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> tree;
    ParseShaderText(reinterpret_cast<const char*>(data), size, tree, errors, renderer);
  }
  return 0;
}
