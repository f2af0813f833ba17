#pragma once
// The Direct3D 11 vertex and pixel programs: "vs_dx11"/"ps_dx11" texts carrying
// compiled bytecode as letters, one nibble each.

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Platform/Direct3D11/D3D11Interfaces.h"
#include "Runtime/GfxDevice/GpuProgram.h"

// The bytecode of a program text: after the 7-character header, pairs of letters
// "a" (nibble 0) to "p" (15), high nibble first; characters of code 96 or below
// (line breaks, blanks) are skipped. False for a shorter text, any other character
// or an odd number of letters (the output is then empty).
bool DecodeD3D11ProgramText(const char* text, size_t length, std::vector<uint8_t>& bytecode);

class D3D11VertexProgram : public GpuProgram
{
public:
  explicit D3D11VertexProgram(const EngineString& text);
  ~D3D11VertexProgram() override;
  // Its bytecode becomes the signature the following draws' input layouts are made for.
  void ApplyGpuProgram(const GpuProgramParamList& params, const uint8_t* values) override;
  ID3D11VertexShader* GetShader() const { return m_Shader; }
  const std::vector<uint8_t>& GetBytecode() const { return m_Bytecode; }

private:
  ID3D11VertexShader* m_Shader = nullptr;
  std::vector<uint8_t> m_Bytecode;
};

class D3D11PixelProgram : public GpuProgram
{
public:
  explicit D3D11PixelProgram(const EngineString& text);
  ~D3D11PixelProgram() override;
  void ApplyGpuProgram(const GpuProgramParamList&, const uint8_t*) override {}
  ID3D11PixelShader* GetShader() const { return m_Shader; }

private:
  ID3D11PixelShader* m_Shader = nullptr;
};

// The program factories the device registers for "vs_dx11" and "ps_dx11" texts.
GpuProgram* CreateVertexProgramD3D11(SubProgram& owner, const EngineString& body, ShaderErrors& errors);
GpuProgram* CreatePixelProgramD3D11(SubProgram& owner, const EngineString& body, ShaderErrors& errors);
