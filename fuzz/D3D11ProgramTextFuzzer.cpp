// The Direct3D 11 program text's bytecode reader on any text: decoded bytes must
// encode back to the text's letters, and a refused text leaves nothing.
// Input: the program text itself (header and letters).
#include <string>
#include <vector>
#include "FuzzSupport.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D11.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  seeds.Add(std::string("vs_dx11\nab"));
  seeds.Add(std::string("ps_dx11\napbcdefghijklmno\r\nppaa \n"));
  seeds.Add(std::string("vs_dx11abc"));
  seeds.Add(std::string("vs_dx11ab{"));
  seeds.Add(std::string("vs_dx"));
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytecode(1, 0x5A);
  const bool decoded = DecodeD3D11ProgramText(text.data(), text.size(), bytecode);
  if (!decoded)
  {
    if (!bytecode.empty())
      __builtin_trap();
    return 0;
  }
  std::string letters;
  for (size_t i = 7; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) > 96)
      letters += text[i];
  std::string encoded;
  for (uint8_t byte : bytecode)
  {
    encoded += char('a' + (byte >> 4));
    encoded += char('a' + (byte & 15));
  }
  if (encoded != letters)
    __builtin_trap();
  return 0;
}
