/*
 * Builds the variants of a parsed program and picks the one that best fits the global keyword
 * mask. BuildSubProgramSet makes each subprogram and passes it to Add, which keeps the supported
 * ones and destroys the rest. MergeChannels gathers the vertex inputs of the kept variants for the
 * pass. SelectVariant remembers its choice until the mask changes or a variant is added. The set
 * owns the programs it keeps and destroys them with itself.
 */
#include "Runtime/Shaders/SubProgramSet.h"
#include <bit>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/ParsedProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Limits of what a program text may name: constant registers, texture units, rows.
enum { kMaxProgramRegister = 4096, kMaxProgramTextureUnit = 32, kMaxProgramRows = 4 };

// While a device exists it must do the destroying; plain delete is for when there is none.
void DestroySubProgram(SubProgram* program)
{
  if (program == nullptr)
    return;
  if (HasGfxDevice())
    GetGfxDevice().DestroySubProgram(program);
  else
    delete program;
}

// Checks the numbers a text gives before they enter the parameter list: register 4095 passes, 4096
// does not. Of the constant buffers only the first is checked, as BuildSubProgram adds values from
// that one alone.
bool ParametersInRange(const ParsedSubProgram& parsed)
{
  auto vectorOk = [](const ParsedSubProgram::VectorParam& p) { return p.index >= 0 && p.index < kMaxProgramRegister && p.dimension >= 1 && p.dimension <= 4; };
  auto matrixOk = [](const ParsedSubProgram::MatrixParam& p) {
    return p.index >= 0 && p.index < kMaxProgramRegister && p.rows >= 1 && p.rows <= kMaxProgramRows;
  };
  for (const auto& p : parsed.vectorParams)
    if (!vectorOk(p))
      return false;
  for (const auto& p : parsed.matrixParams)
    if (!matrixOk(p))
      return false;
  for (const auto& p : parsed.textureParams)
    if (p.unit < 0 || p.unit >= kMaxProgramTextureUnit || p.dimension < 0 || p.dimension > 5)
      return false;
  if (!parsed.constantBuffers.empty())
  {
    for (const auto& p : parsed.constantBuffers[0].vectorParams)
      if (!vectorOk(p))
        return false;
    for (const auto& p : parsed.constantBuffers[0].matrixParams)
      if (!matrixOk(p))
        return false;
  }
  return true;
}
}

SubProgramSet::~SubProgramSet()
{
  for (Variant& v : m_Variants)
    DestroySubProgram(v.program);
}

// Takes ownership of program, which may be destroyed before this returns, so the caller must not
// use it afterwards.
void SubProgramSet::Add(SubProgram* program, uint64_t keywordMask, const ShaderChannelAssigns& channels, bool selectable)
{
  // Null means the text is not for this renderer; it counts neither as present nor as failed.
  if (program == nullptr)
    return;
  // Set before the support check, so a set whose programs all failed can be told from one that was
  // given none.
  m_HasAny = true;
  if (program->GetGpuProgram() == nullptr || !program->GetGpuProgram()->IsSupported())
  {
    m_SomeFailed = true;
    DestroySubProgram(program);
    return;
  }
  m_Variants.push_back(Variant{program, keywordMask, channels, selectable});
  // The new variant may score better than the remembered one, so the choice is made afresh.
  m_CachedIndex = -1;
}

void SubProgramSet::ComputeShadowFlag()
{
  // All three names are seeds with indices 6, 8 and 7, so the shifts stay in range and the mask is
  // 0x1C0.
  const uint64_t shadows = (uint64_t(1) << GetShaderKeywordIndex(EngineString("SHADOWS_DEPTH"))) |
                           (uint64_t(1) << GetShaderKeywordIndex(EngineString("SHADOWS_CUBE"))) |
                           (uint64_t(1) << GetShaderKeywordIndex(EngineString("SHADOWS_SCREEN")));
  m_HasShadowVariants = false;
  for (const Variant& v : m_Variants)
    if ((v.keywordMask & shadows) != 0)
      m_HasShadowVariants = true;
}

void SubProgramSet::MergeChannels(ShaderChannelAssigns& passChannels)
{
  ComputeShadowFlag();
  // Where two variants bind the same target, the later one wins, because a bind replaces the
  // source.
  for (const Variant& v : m_Variants)
    passChannels.MergeFrom(v.channels);
}

void SubProgramSet::CollectTextureChannels(ShaderChannelAssigns& channels, const PropertySheet* sheet) const
{
  // Without a sheet the global properties decide how coordinates are generated.
  const PropertySheet& props = sheet != nullptr ? *sheet : GetGlobalProperties();
  for (const Variant& v : m_Variants)
  {
    const auto& textures = v.program->GetParams().GetTextureParams();
    for (size_t i = 0; i < textures.size(); ++i)
    {
      int dimension = -1, texGen = -1;
      props.GetTexDimensionAndTexGen(textures[i].nameID, dimension, texGen);
      // Sphere map and both cube modes work from the normal, so they bind source 1 to target 3.
      // Object mode binds nothing, and the others read uv0 into the set at the texture's position
      // in the list: the third texture binds 3 to 7.
      if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
        channels.Bind(1, 3);
      else if (texGen != kTexGenObject)
        channels.Bind(3, 5 + int(i));
    }
  }
}

SubProgram* SubProgramSet::SelectVariant()
{
  const uint64_t global = GetGlobalShaderKeywordMask();
  // Both the index and the mask must match; an index of -1 forces a new search.
  if (m_CachedIndex >= 0 && global == m_CachedKeywordMask)
    return m_Variants[size_t(m_CachedIndex)].program;
  int best = -1;
  int bestScore = 0;
  for (size_t i = 0; i < m_Variants.size(); ++i)
  {
    const Variant& v = m_Variants[i];
    if (!v.selectable)
      continue;
    // A keyword that is on adds 1, and one the variant wants but is off costs 16. With SPOT and
    // SHADOWS_DEPTH on, a variant for both scores 2, one without keywords 0, and one for SPOT and
    // SHADOWS_SOFT 1 - 16 = -15.
    const int score = std::popcount(global & v.keywordMask) - 16 * std::popcount(~global & v.keywordMask);
    // The first selectable variant is taken whatever its score, so a negative score can still win;
    // on a tie the earlier variant stays.
    if (best == -1 || score > bestScore)
    {
      best = int(i);
      bestScore = score;
    }
  }
  m_CachedKeywordMask = global;
  m_CachedIndex = best;
  return best >= 0 ? m_Variants[size_t(best)].program : nullptr;
}

// Null means the text is for another renderer. Otherwise a program comes back even on failure,
// without a GPU program or marked unsupported, so that Add can count it as failed. channels is
// overwritten once the renderer check passes.
SubProgram* BuildSubProgram(const ParsedSubProgram& parsed, ShaderErrors& errors, ShaderChannelAssigns& channels)
{
  if (!IsGpuProgramSupportedByRenderer(parsed.text.c_str()))
    return nullptr;
  SubProgram* program = new SubProgram();
  channels = ShaderChannelAssigns();
  if (HasGfxDevice())
    program->SetGpuProgram(GetGfxDevice().CreateGpuProgram(*program, parsed.text, errors));
  if (program->GetGpuProgram() == nullptr)
    return program;   // the set counts it as failed
  if (channels.IsEmpty())
    channels = ShaderChannelAssigns(parsed.channels);
  // Inputs the program names itself (a GLSL attribute called TANGENT, an ES program's
  // fixed attributes) are fed even where the text binds nothing there, so the mesh
  // brings their channels; a target the text binds keeps the text's source.
  const GpuProgram& gpu = *program->GetGpuProgram();
  // Starts at 1 because target 0 is unused; a negative channel means the program asks for nothing
  // there.
  for (int target = 1; target < kShaderChannelTargetCount; ++target)
  {
    const int channel = gpu.GetAttributeChannel(target);
    if (channel >= 0 && (channels.targetMask & (1u << target)) == 0)
      channels.Bind(channel, target);
  }
  if (!ParametersInRange(parsed))
  {
    errors.Add(EngineString("Shader program had errors"), 0, false, -1);
    // The mark makes Add destroy the program; returning null here would hide the failure from the
    // set.
    program->GetGpuProgram()->m_NotSupported = true;
    return program;
  }
  GpuProgramParamList& params = program->GetParams();
  // Shared by the loose parameters and those of the first constant buffer, which end up in one
  // list.
  auto addValues = [&params](const std::vector<ParsedSubProgram::VectorParam>& vectors, const std::vector<ParsedSubProgram::MatrixParam>& matrices) {
    for (const auto& p : vectors)
      params.AddVectorParam(p.index, p.dimension, p.name.c_str());
    for (const auto& p : matrices)
      params.AddMatrixParam(p.index, p.name.c_str(), p.rows, 4);
  };
  addValues(parsed.vectorParams, parsed.matrixParams);
  if (!parsed.constantBuffers.empty())
    addValues(parsed.constantBuffers[0].vectorParams, parsed.constantBuffers[0].matrixParams);
  params.EnsureSorted();
  for (const auto& p : parsed.textureParams)
    params.AddTextureParam(p.unit, p.name.c_str(), p.dimension);
  // The number of texture parameters is what counts: with a limit of 8, a ninth makes the program
  // unsupported.
  if (int(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
    program->GetGpuProgram()->m_NotSupported = true;
  return program;
}

// The caller owns the returned set, which is never null but may hold no variants.
SubProgramSet* BuildSubProgramSet(const ParsedProgram& parsed, ShaderErrors& errors)
{
  SubProgramSet* set = new SubProgramSet();
  for (const ParsedSubProgram& sub : parsed.subPrograms)
  {
    ShaderChannelAssigns channels;
    SubProgram* program = BuildSubProgram(sub, errors, channels);
    // A variant that needs an unavailable keyword is still kept and its channels are merged, but
    // SelectVariant passes over it.
    set->Add(program, sub.keywordMask, channels, !sub.needsUnavailableKeyword);
  }
  return set;
}
