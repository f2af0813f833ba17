#pragma once
// The Direct3D 9 vertex and pixel programs: assembly text assembled into shader
// objects, with a fog variant per fog mode for shader model 3 programs (made on
// first use, remembered also when it could not be made).

#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class ID3DXBuffer;

// The text assembled; null on failure, with the assembler's errors logged.
ID3DXBuffer* AssembleShaderText(const char* text);

class D3D9VertexProgram : public GpuProgram
{
public:
  explicit D3D9VertexProgram(const EngineString& text);
  ~D3D9VertexProgram() override;
  void ApplyGpuProgram(const GpuProgramParamList& params, const uint8_t* values) override;
  IDirect3DVertexShader9* GetVertexFogVariant(int fogMode);
  bool HasVariant(const IDirect3DVertexShader9* shader) const
  {
    for (IDirect3DVertexShader9* variant : m_Variants)
      if (variant != nullptr && variant == shader)
        return true;
    return false;
  }
  const EngineString& GetSourceText() const { return m_Source; }

private:
  EngineString m_Source;
  IDirect3DVertexShader9* m_Variants[4] = {};
  bool m_Failed[4] = {};
};

class D3D9PixelProgram : public GpuProgram
{
public:
  explicit D3D9PixelProgram(const EngineString& text);
  ~D3D9PixelProgram() override;
  void ApplyGpuProgram(const GpuProgramParamList& params, const uint8_t* values) override;
  IDirect3DPixelShader9* GetPixelFogVariant(int fogMode, GpuProgramParamList& params);
  bool HasVariant(const IDirect3DPixelShader9* shader) const
  {
    for (IDirect3DPixelShader9* variant : m_Variants)
      if (variant != nullptr && variant == shader)
        return true;
    return false;
  }
  int GetFogColorRegister(int fogMode) const { return m_FogRegisters[fogMode & 3]; }

private:
  EngineString m_Source;
  IDirect3DPixelShader9* m_Variants[4] = {};
  bool m_Failed[4] = {};
  int m_FogRegisters[4] = {-1, -1, -1, -1};
};

// The program factories the device registers for "vs_" and "ps_" texts.
GpuProgram* CreateVertexProgramD3D9(SubProgram& owner, const EngineString& body, ShaderErrors& errors);
GpuProgram* CreatePixelProgramD3D9(SubProgram& owner, const EngineString& body, ShaderErrors& errors);
