// The Direct3D 9 shader assembler on any text, then the words it gives read back
// and translated to GLSL (the GL executor's form), and the fog patches of both stages on the same text (each mode), assembled again.
// Input: [mode byte][assembly text]. Seeds: the tests' assembly texts.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "FuzzSupport.h"
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Platform/Direct3D9GL/D3D9ShaderGLSL.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/d3d/D3D9FogPatch.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_FUZZ_SHADER_ASSEMBLY, error))
  {
    std::ifstream file(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char mode = 0; mode < 4; ++mode)
      seeds.Add(std::string(1, mode) + text);
  }
}

void AssembleAndRead(const std::string& text)
{
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXAssembleShader(text.data(), text.size(), nullptr, nullptr, D3DXSHADER_SKIPVALIDATION, &shader, &errors);
  if (D3DSucceeded(hr) && shader != nullptr)
  {
    const uint32_t* words = static_cast<const uint32_t*>(shader->GetBufferPointer());
    std::vector<D3DXInstruction> out(16);
    size_t read = 0;
    if (!D3DXReadInstructions(words, shader->GetBufferSize() / 4, out.data(), out.size(), &read))
      __builtin_trap();   // the assembler's own words must read back
    D3D9GLSLStage stage;
    std::string reason;
    if (TranslateD3D9Shader(words, stage, reason))
      D3D9GLSLSource(stage, {"dx_c0"});
  }
  if (errors != nullptr)
  {
    const char* message = static_cast<const char*>(errors->GetBufferPointer());
    if (errors->GetBufferSize() == 0 || message[errors->GetBufferSize() - 1] != 0)
      __builtin_trap();   // error texts end with their terminator
    errors->Release();
  }
  if (shader != nullptr)
    shader->Release();
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const int mode = data[0] % 4;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  AssembleAndRead(text);
  std::string vertex = text;
  if (PatchVertexShaderFogD3D9(vertex))
    AssembleAndRead(vertex);
  GpuProgramParamList params;
  std::string pixel = text;
  int colorRegister = FindFirstFreeConstantRegisterD3D9(params, pixel);
  if (PatchPixelShaderFogD3D9(pixel, mode, colorRegister))
    AssembleAndRead(pixel);
  return 0;
}
