#pragma once
// The GL side of ES 2.0 programs: "!!GLES" texts compiled and linked with the fixed
// attribute locations, their parameters read from the linked program's active
// uniforms, fogged variants made on first need; and the programs linked from the
// generator's shaders for draws without a program of their own.

#include <string>
#include <vector>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/gles20/GlslSourceGLES20.h"

class PropertySheet;
class ShaderErrors;

enum { kGpuProgramKindGLSLES = 2 };

// One shader's text compiled into shader; on failure the source (line by line) and
// the info log are printed; an empty log fails silently.
bool CompileGlslShader(unsigned shader, const std::string& text);
// Every active uniform of program into params: built-in names mapped to the engine's
// (the light, material, fog and texture-environment uniforms), "gl_" names and the two
// fog uniforms skipped, arrays one parameter per element (name0, name1, ...; at most 99).
void FillGlslParamsGLES20(unsigned program, GpuProgramParamList& params);
// Uploads the values a parameter list wrote (16 bytes per vector, 64 per matrix; the
// 3x3 normal matrix is a state matrix and not among them).
// Returns where the texture records behind the values start.
const uint8_t* UploadGlslValuesGLES20(const GpuProgramParamList& params, const uint8_t* values);

class GlslProgramGLES20 : public SourceGpuProgram
{
public:
  GlslProgramGLES20(SubProgram& owner, const EngineString& text);
  ~GlslProgramGLES20() override;

  // The device applies it itself (Apply); the pass's values are not used here.
  void ApplyGpuProgram(const GpuProgramParamList&, const uint8_t*) override {}
  // The program index for a fog mode: the mode when its variant exists or could be
  // made now; 0 when fog is off or the variant failed (never tried again).
  int GetFogVariant(int fogMode);
  // Makes the fog mode's program current, uploads the fog uniforms and the sheet's
  // values; returns the index used.
  int Apply(int fogMode, float fogDensity, float fogStart, float fogEnd, const float fogColor[4], const PropertySheet* sheet);
  GpuProgramParamList& GetParamsForIndex(int index);
  GpuProgramParamList* GetFogVariantParams(int fogMode) override { return &GetParamsForIndex(GetFogVariant(fogMode)); }
  bool NeedsFogVariant(int fogMode) const override
  {
    return fogMode > 0 && fogMode <= 3 && !m_VertexText.empty() && m_Program[fogMode] == 0 && !m_Failed[fogMode];
  }

  unsigned GetProgramName(int index) const { return m_Program[index & 3]; }
  const std::vector<GlslAttributeBindingGLES20>& GetAttributes() const { return m_Attributes; }
  int GetAttributeChannel(int target) const override
  {
    for (const GlslAttributeBindingGLES20& b : m_Attributes)
      if (b.targetSlot == target && b.channel >= 0)
        return b.channel;
    return -1;
  }

private:
  bool Build(const std::string& text);
  bool CompileVertex(int index, const std::string& text);
  bool CompileFragment(int index, const std::string& text);
  void DeleteVariant(int index);

  SubProgram& m_Owner;
  std::string m_VertexText;
  unsigned m_Program[4] = {};
  unsigned m_Vertex[4] = {};
  unsigned m_Fragment[4] = {};
  int m_FogColorLocation[4] = {-1, -1, -1, -1};
  int m_FogParamsLocation[4] = {-1, -1, -1, -1};
  bool m_Failed[4] = {};
  GpuProgramParamList m_VariantParams[4];
  std::vector<GlslAttributeBindingGLES20> m_Attributes;
};

// A program linked from two generated shaders (they belong to the device's caches).
class FixedFunctionProgramGLES20
{
public:
  FixedFunctionProgramGLES20(unsigned vertexShader, unsigned fragmentShader);
  ~FixedFunctionProgramGLES20();
  FixedFunctionProgramGLES20(const FixedFunctionProgramGLES20&) = delete;
  FixedFunctionProgramGLES20& operator=(const FixedFunctionProgramGLES20&) = delete;

  // Current program, and its uniforms from sheet (null: the global properties).
  void ApplyParams(const PropertySheet* sheet);
  unsigned GetProgramName() const { return m_Program; }
  GpuProgramParamList& GetParams() { return m_Params; }

private:
  unsigned m_Program = 0;
  GpuProgramParamList m_Params;
  std::vector<uint8_t> m_Values;
};

// The factory of "!!GLES" texts (installed by the device's creator).
GpuProgram* CreateGlslProgramGLES20(SubProgram& owner, const EngineString& body, ShaderErrors& errors);

// The device's cached glUseProgram (glUseProgram itself when no ES 2.0 device is current).
void UseProgramGLES20(unsigned program);
