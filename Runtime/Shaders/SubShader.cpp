/*
 * Keeps the ordered list of passes of one subshader and works out which of them the device can
 * run, which render paths they serve and which vertex channels they need. Each entry of m_Passes
 * owns one reference, given back in the destructor or when a pass is dropped, so every way into
 * the list must bring or take one. m_PassCount is separate from the list size, because shadow
 * passes that fail to prepare stay listed but uncounted.
 */
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubProgramSet.h"

SubShader::~SubShader()
{
  for (Pass* pass : m_Passes)
    pass->Release();
}

void SubShader::AppendPass(Pass* pass)
{
  // m_PassCount is not raised here, unlike in AddPass; SetPassCount sets it separately.
  m_Passes.push_back(pass);
}

void SubShader::AddPass(Pass* pass)
{
  pass->AddRef();
  m_Passes.insert(m_Passes.begin(), pass);
  ++m_PassCount;
}

int SubShader::CollectPassesNamed(const EngineString& name, SubShader& target) const
{
  int found = 0;
  for (Pass* pass : m_Passes)
    if (pass->GetName() == name)
    {
      pass->AddRef();
      target.m_Passes.push_back(pass);
      ++found;
    }
  return found;
}

SubShader* SubShader::Clone() const
{
  SubShader* clone = new SubShader();
  for (Pass* pass : m_Passes)
  {
    pass->AddRef();
    clone->m_Passes.push_back(pass);
  }
  clone->m_PassCount = int(m_Passes.size());
  clone->m_Tags = m_Tags;
  clone->m_Channels = m_Channels;
  clone->m_LOD = m_LOD;
  return clone;
}

int SubShader::GetTag(int key) const
{
  auto it = m_Tags.find(key);
  return it != m_Tags.end() ? it->second : -1;
}

bool SubShader::ValidateForDevice(const PropertySheet* sheet)
{
  const int lightMode = GetShaderTagID("LIGHTMODE");
  const int shadowCaster = GetShaderTagID("SHADOWCASTER");
  const int shadowCollector = GetShaderTagID("SHADOWCOLLECTOR");
  const int vertexLMRGBM = GetShaderTagID("VertexLMRGBM");
  bool dropped = false;
  for (size_t i = 0; i < m_Passes.size();)
  {
    Pass* pass = m_Passes[i];
    if (pass->PrepareForDevice(sheet))
    {
      ++i;
      continue;
    }
    if (pass->IsShadowPass(lightMode, shadowCaster, shadowCollector))
    {
      --m_PassCount;
      ++i;
      continue;
    }
    // With fixed function a failed pass sinks the whole subshader unless its light mode is
    // VertexLMRGBM; that one is removed without setting dropped.
    if (gGraphicsCaps.hasFixedFunction)
    {
      if (pass->GetTag(lightMode) != vertexLMRGBM)
        return false;
    }
    else
      dropped = true;
    pass->Release();
    // i stays put, since the erase moves the next pass into this position.
    m_Passes.erase(m_Passes.begin() + long(i));
    --m_PassCount;
  }
  if (!dropped)
    return true;
  // After a drop the subshader survives only for its shadows: a failed lit pass beside a working
  // shadow caster gives true, beside another working lit pass false.
  if (m_Passes.empty())
    return false;
  for (Pass* pass : m_Passes)
    if (!pass->IsShadowPass(lightMode, shadowCaster, shadowCollector))
      return false;
  m_OnlyShadowPassesLeft = true;
  return true;
}

void SubShader::ComputeRenderPathFlags()
{
  m_RenderPathFlags = 0;
  m_ForwardAddHasShadows = false;
  bool hasAlways = false;
  for (Pass* pass : m_Passes)
  {
    switch (pass->ComputeLightMode())
    {
    case kLightModeAlways: hasAlways = true; break;
    case kLightModeVertex: m_RenderPathFlags |= kRenderPathVertexLit; break;
    case kLightModeForwardBase: m_RenderPathFlags |= kRenderPathForward; break;
    case kLightModeVertexLM:
    case kLightModeVertexLMRGBM: m_RenderPathFlags |= kRenderPathVertexLightmapped; break;
    case kLightModePrePassBase:
    case kLightModePrePassFinal: m_RenderPathFlags |= kRenderPathPrePass; break;
    case kLightModeForwardAdd:
      m_HasForwardAddPass = true;
      for (const SubProgramSet* set : pass->GetState().programs)
        if (set != nullptr && set->HasShadowVariants())
          m_ForwardAddHasShadows = true;
      break;
    default: break;
    }
  }
  // Always passes count only when no other pass named a path; the result is then 1 | 4 = 5.
  if (m_RenderPathFlags == 0 && hasAlways)
    m_RenderPathFlags = kRenderPathVertexLit | kRenderPathForward;
}

void SubShader::ComputeChannels(ShaderChannelAssigns& callerChannels, const PropertySheet* sheet)
{
  m_Channels = ShaderChannelAssigns();
  for (Pass* pass : m_Passes)
    pass->UpdateChannels(m_Channels, sheet);
  callerChannels.MergeFrom(m_Channels);
}
