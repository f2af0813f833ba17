#pragma once
// One stage's program of a shader pass: the device program and its parameters.

#include "Runtime/GfxDevice/GpuProgram.h"

class SubProgram
{
public:
  SubProgram() = default;
  explicit SubProgram(GpuProgram* program) : m_Program(program) {}
  ~SubProgram() { delete m_Program; }
  SubProgram(const SubProgram&) = delete;
  SubProgram& operator=(const SubProgram&) = delete;

  GpuProgram* GetGpuProgram() const { return m_Program; }
  void SetGpuProgram(GpuProgram* program) { delete m_Program; m_Program = program; }
  GpuProgramParamList& GetParams() { return m_Params; }
  const GpuProgramParamList& GetParams() const { return m_Params; }
  // The list values are written from and sent with under a fog mode.
  GpuProgramParamList& GetParamsForFog(int fogMode)
  {
    GpuProgramParamList* variant = m_Program != nullptr ? m_Program->GetFogVariantParams(fogMode) : nullptr;
    return variant != nullptr ? *variant : m_Params;
  }

private:
  GpuProgram* m_Program = nullptr;
  GpuProgramParamList m_Params;
};
