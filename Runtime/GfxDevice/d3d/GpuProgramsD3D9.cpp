/*
 * Assembles shader text into Direct3D 9 shaders and queues their constants and textures when a
 * program is applied. The constructors fill variant slot 0 and keep the source text only for
 * shader model 3. The fog getters patch a copy of that source to fill slots 1 to 3 on demand, and
 * fall back to slot 0. A pixel program's fog constants depend on call order: GetPixelFogVariant
 * picks their register, and until it has run for a mode, ApplyGpuProgram queues no fog constants
 * for that mode.
 */
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D9.h"
#include <cstring>
#include <string>
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/D3D9FogPatch.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr LogSite kAssemblySite = {"Runtime/GfxDevice/d3d/GpuProgramsD3D", 0};

bool StartsWith(const EngineString& text, const char* prefix)
{
  return strncmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// Vector parameters one register each, matrices transposed over four; returns where
// the texture records start.
const uint8_t* QueueConstants(ShaderConstantCacheD3D9& cache, const GpuProgramParamList& params, const uint8_t* values)
{
  return ForEachWrittenValue(
    params, values, [&cache](const GpuProgramParamList::ValueParameter& p, const float* v) { cache.SetValues(p.index, v, 1); },
    [&cache](const GpuProgramParamList::ValueParameter& p, const float* m) {
      // The transpose works on a local matrix, so the value block stays unchanged. A matrix at
      // index 8 fills registers 8 to 11.
      Matrix4x4f matrix(m);
      matrix.TransposeInPlace();
      cache.SetValues(p.index, matrix.GetPtr(), 4);
    });
}

// Each texture parameter's record, in the list's order after the values.
template<class Bind>
void BindTextures(const GpuProgramParamList& params, const uint8_t* records, Bind bind)
{
  for (const GpuProgramParamList::TextureParameter& texture : params.GetTextureParams())
  {
    // Records lie back to back in a byte stream with no promise of alignment, so each is copied
    // out rather than read through a cast pointer.
    TexEnvDeviceData record;
    memcpy(&record, records, sizeof(record));
    bind(texture.unit, record);
    records += sizeof(record);
  }
}
}

ID3DXBuffer* AssembleShaderText(const char* text)
{
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  // Validation is skipped here, so code that assembles can still be refused when the shader is
  // created.
  HRESULT hr = D3DXAssembleShader(text, strlen(text), nullptr, nullptr, D3DXSHADER_SKIPVALIDATION, &shader, &errors);
  if (D3DSucceeded(hr))
  {
    if (errors != nullptr)
      errors->Release();
    return shader;
  }
  // The message points into the errors buffer, so logging comes before its release. A failure
  // without message text returns null with no log entry.
  if (errors != nullptr && errors->GetBufferSize() > 0)
    ENGINE_LOG_AT(kAssemblySite,
                  FormatToString("Shader error in '%s': D3D shader assembly failed with: %s\nShader Assembly: %s", GetLoadingShaderName().c_str(), static_cast<const char*>(errors->GetBufferPointer()), text),
                  kLogModeError, 0);
  if (errors != nullptr)
    errors->Release();
  if (shader != nullptr)
    shader->Release();
  return nullptr;
}

namespace
{
// The text assembled and made into a shader by create; false, with a null shader, when
// either fails (report runs when the device refused assembled code).
template<class Shader, class Create, class Report>
bool MakeShaderFromText(IDirect3DDevice9* device, const char* text, Shader*& shader, Create create, Report report)
{
  ID3DXBuffer* code = AssembleShaderText(text);
  // The order of the tests matters: create runs only with both assembled code and a device.
  const bool made = code != nullptr && device != nullptr && D3DSucceeded(create(device, static_cast<const uint32_t*>(code->GetBufferPointer()), &shader));
  if (!made)
  {
    // AssembleShaderText does its own logging for text that fails to assemble; report covers
    // assembled code that gave no shader, a missing device included.
    if (code != nullptr)
      report();
    shader = nullptr;
  }
  if (code != nullptr)
    code->Release();
  return made;
}

// A program's own shader; a shader model 3 text is kept for its fog variants.
template<class Shader, class Create>
bool MakeFirstVariant(const EngineString& text, bool programsSupported, const char* sm3Profile, Shader*& shader, EngineString& source, Create create)
{
  IDirect3DDevice9* device = GetD3DDevice();
  // Only the start of the text decides the model. With shaderLevel 20, a "vs_3_0" text is refused
  // here before assembly and without a log line, while a "vs_2_0" text goes on.
  const bool sm3 = StartsWith(text, sm3Profile);
  if (!programsSupported || device == nullptr || (sm3 && gGraphicsCaps.shaderLevel < 30))
    return false;
  if (!MakeShaderFromText(device, text.c_str(), shader, create, [&] { ConsolePrintf("D3D shader create error for shader %s\n", text.c_str()); }))
    return false;
  // An empty source later means "no fog variants": the fog getters test it, and so does the pixel
  // program before it queues fog constants.
  if (sm3)
    source = text;
  return true;
}

// A free function with the same shape as CreatePixelShader lets the templates above serve both
// shader kinds.
HRESULT CreateVertexShader(IDirect3DDevice9* device, const uint32_t* code, IDirect3DVertexShader9** shader)
{
  return device->CreateVertexShader(code, shader);
}

HRESULT CreatePixelShader(IDirect3DDevice9* device, const uint32_t* code, IDirect3DPixelShader9** shader)
{
  return device->CreatePixelShader(code, shader);
}
}

D3D9VertexProgram::D3D9VertexProgram(const EngineString& text)
{
  m_Kind = kKindVertex;
  if (!MakeFirstVariant(text, gGraphicsCaps.hasVertexPrograms, "vs_3_0", m_Variants[0], m_Source, &CreateVertexShader))
    m_NotSupported = true;
}

D3D9VertexProgram::~D3D9VertexProgram()
{
  for (IDirect3DVertexShader9* variant : m_Variants)
    if (variant != nullptr)
      variant->Release();
}

// Modes 1 to 3 index the variant arrays directly, so the range test must come first. Any other
// mode, or a program without kept source, gets slot 0, which is null if the constructor failed.
// The returned shader stays owned by the program, so callers must not release it.
IDirect3DVertexShader9* D3D9VertexProgram::GetVertexFogVariant(int fogMode)
{
  if (fogMode < 1 || fogMode > 3 || m_Source.empty())
    return m_Variants[0];
  if (m_Variants[fogMode] != nullptr)
    return m_Variants[fogMode];
  // A variant that could not be made is not tried again every draw.
  if (m_Failed[fogMode])
    return m_Variants[0];
  // Patching changes the string in place; the copy keeps m_Source clean for the other modes.
  std::string text(m_Source.c_str());
  if (!PatchVertexShaderFogD3D9(text))
  {
    m_Failed[fogMode] = true;
    return m_Variants[0];
  }
  if (!MakeShaderFromText(GetD3DDevice(), text.c_str(), m_Variants[fogMode], &CreateVertexShader,
                          [&] { ConsolePrintf("D3D vertex shader create error for patched fog mode %d shader %s\n", fogMode, text.c_str()); }))
    m_Failed[fogMode] = true;
  return m_Variants[fogMode] != nullptr ? m_Variants[fogMode] : m_Variants[0];
}

void D3D9VertexProgram::ApplyGpuProgram(const GpuProgramParamList& params, const uint8_t* values)
{
  GfxDeviceD3D9* device = GetRealGfxDeviceD3D9();
  if (device == nullptr || values == nullptr)
    return;
  // The value block is read in the order of the parameter list, so the list has to be sorted
  // before the first read.
  const_cast<GpuProgramParamList&>(params).EnsureSorted();
  const uint8_t* records = QueueConstants(device->GetVertexConstantCache(), params, values);
  // Vertex samplers follow the 16 pixel ones.
  if (gGraphicsCaps.hasVertexTextures)
    BindTextures(params, records, [device](int unit, const TexEnvDeviceData& record) { device->SetTexture(16 + unit, record.textureID, record.GetDimension()); });
}

D3D9PixelProgram::D3D9PixelProgram(const EngineString& text)
{
  m_Kind = kKindFragment;
  if (!MakeFirstVariant(text, gGraphicsCaps.hasFragmentPrograms, "ps_3_0", m_Variants[0], m_Source, &CreatePixelShader))
    m_NotSupported = true;
}

D3D9PixelProgram::~D3D9PixelProgram()
{
  for (IDirect3DPixelShader9* variant : m_Variants)
    if (variant != nullptr)
      variant->Release();
}

IDirect3DPixelShader9* D3D9PixelProgram::GetPixelFogVariant(int fogMode, GpuProgramParamList& params)
{
  if (fogMode < 1 || fogMode > 3 || m_Source.empty())
    return m_Variants[0];
  if (m_Variants[fogMode] != nullptr)
    return m_Variants[fogMode];
  if (m_Failed[fogMode])
    return m_Variants[0];
  std::string text(m_Source.c_str());
  // The register is chosen before patching because the patch needs its number, and it is
  // remembered because ApplyGpuProgram must write the fog values to the same place.
  m_FogRegisters[fogMode] = FindFirstFreeConstantRegisterD3D9(params, text);
  if (!PatchPixelShaderFogD3D9(text, fogMode, m_FogRegisters[fogMode]))
  {
    m_Failed[fogMode] = true;
    return m_Variants[0];
  }
  // On failure the slot is null again, so the flag is what stops another attempt, and the
  // unpatched shader is returned.
  if (!MakeShaderFromText(GetD3DDevice(), text.c_str(), m_Variants[fogMode], &CreatePixelShader,
                          [&] { ConsolePrintf("D3D pixel shader create error for patched fog mode %d shader %s\n", fogMode, text.c_str()); }))
    m_Failed[fogMode] = true;
  return m_Variants[fogMode] != nullptr ? m_Variants[fogMode] : m_Variants[0];
}

void D3D9PixelProgram::ApplyGpuProgram(const GpuProgramParamList& params, const uint8_t* values)
{
  GfxDeviceD3D9* device = GetRealGfxDeviceD3D9();
  if (device == nullptr)
    return;
  // Null values skip only the program's own constants and textures; the fog constants below come
  // from device state and are still queued.
  if (values != nullptr)
  {
    const_cast<GpuProgramParamList&>(params).EnsureSorted();
    const uint8_t* records = QueueConstants(device->GetPixelConstantCache(), params, values);
    BindTextures(params, records, [](int unit, const TexEnvDeviceData& record) { ApplyTexEnvDeviceData(unit, record); });
  }
  const GfxFogParams& fog = device->GetFogParams();
  int mode = device->GetCachedFogMode();
  // The range test on mode guards the array access after it. A register of -1 means that no
  // variant was requested yet for this mode.
  if (m_Source.empty() || mode < 1 || mode > 3 || m_FogRegisters[mode] < 0)
    return;
  const float color[4] = {fog.color.x, fog.color.y, fog.color.z, fog.color.w};
  float fogParams[4];
  ComputeFogParamsD3D9(fog.density, fog.start, fog.end, fogParams);
  // Fog takes two registers in a row: if 12 was chosen, the colour goes to 12 and the computed
  // parameters to 13.
  device->GetPixelConstantCache().SetValues(m_FogRegisters[mode], color, 1);
  device->GetPixelConstantCache().SetValues(m_FogRegisters[mode] + 1, fogParams, 1);
}

// The caller gets a new object even when no shader could be made; failure shows in m_NotSupported,
// and the ShaderErrors argument is not used.
GpuProgram* CreateVertexProgramD3D9(SubProgram&, const EngineString& body, ShaderErrors&)
{
  return new D3D9VertexProgram(body);
}

GpuProgram* CreatePixelProgramD3D9(SubProgram&, const EngineString& body, ShaderErrors&)
{
  return new D3D9PixelProgram(body);
}
