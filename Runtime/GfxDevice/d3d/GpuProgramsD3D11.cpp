/*
 * Decodes letter-coded bytecode and makes Direct3D 11 shaders from it. Both constructors decode
 * the text, hand the bytes to the device and, when a step fails, leave a null shader with
 * m_NotSupported set. A vertex program keeps its bytes for as long as it lives, because the device
 * is given their address when the program is applied.
 */
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D11.h"
#include "Runtime/GfxDevice/d3d/D3D11Context.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D11.h"
#include "Runtime/Utilities/LogAssert.h"

bool DecodeD3D11ProgramText(const char* text, size_t length, std::vector<uint8_t>& bytecode)
{
  constexpr size_t kHeaderLength = 7;
  bytecode.clear();
  if (text == nullptr || length < kHeaderLength)
    return false;
  bool high = true;
  uint8_t byte = 0;
  for (size_t i = kHeaderLength; i < length; ++i)
  {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= 96)
      continue;
    // A letter past "p" would be a nibble above 15: the text is not bytecode.
    if (c > 'p')
    {
      bytecode.clear();
      return false;
    }
    // For the pair "bc", b gives 1 and is held as 0x10, then c gives 2 and 0x12 is pushed.
    const uint8_t nibble = uint8_t(c - 'a');
    if (high)
      byte = uint8_t(nibble << 4);
    else
      bytecode.push_back(uint8_t(byte | nibble));
    high = !high;
  }
  if (!high)
  {
    bytecode.clear();
    return false;
  }
  return true;
}

D3D11VertexProgram::D3D11VertexProgram(const EngineString& text)
{
  m_Kind = kKindVertex;
  ID3D11Device* device = GetD3D11Device();
  // Evaluated left to right: without a device nothing is decoded, and text that does not decode
  // never reaches the create call.
  if (device == nullptr || !DecodeD3D11ProgramText(text.c_str(), text.size(), m_Bytecode) ||
      !D3DSucceeded(device->CreateVertexShader(m_Bytecode.data(), m_Bytecode.size(), nullptr, &m_Shader)))
  {
    ConsolePrintf("D3D shader create error for shader %s\n", text.c_str());
    m_Shader = nullptr;
    m_Bytecode.clear();
    m_NotSupported = true;
  }
}

D3D11VertexProgram::~D3D11VertexProgram()
{
  // The device may hold the address of m_Bytecode from ApplyGpuProgram, so it has to drop it
  // before the vector is destroyed.
  if (GfxDeviceD3D11* device = GetRealGfxDeviceD3D11())
    device->ForgetInputBytecode(&m_Bytecode);
  if (m_Shader != nullptr)
    m_Shader->Release();
}

void D3D11VertexProgram::ApplyGpuProgram(const GpuProgramParamList&, const uint8_t*)
{
  if (GfxDeviceD3D11* device = GetRealGfxDeviceD3D11())
    device->SetInputBytecode(&m_Bytecode);
}

D3D11PixelProgram::D3D11PixelProgram(const EngineString& text)
{
  m_Kind = kKindFragment;
  ID3D11Device* device = GetD3D11Device();
  // A local is enough: pixel bytecode is needed only during the create call, while vertex bytecode
  // is needed again for input layouts.
  std::vector<uint8_t> bytecode;
  if (device == nullptr || !DecodeD3D11ProgramText(text.c_str(), text.size(), bytecode) ||
      !D3DSucceeded(device->CreatePixelShader(bytecode.data(), bytecode.size(), nullptr, &m_Shader)))
  {
    ConsolePrintf("D3D shader create error for shader %s\n", text.c_str());
    m_Shader = nullptr;
    m_NotSupported = true;
  }
}

D3D11PixelProgram::~D3D11PixelProgram()
{
  if (m_Shader != nullptr)
    m_Shader->Release();
}

GpuProgram* CreateVertexProgramD3D11(SubProgram&, const EngineString& body, ShaderErrors&)
{
  return new D3D11VertexProgram(body);
}

GpuProgram* CreatePixelProgramD3D11(SubProgram&, const EngineString& body, ShaderErrors&)
{
  return new D3D11PixelProgram(body);
}
