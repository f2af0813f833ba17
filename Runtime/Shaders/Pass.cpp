/*
 * Builds runtime passes from parsed ones, checks them against the device's abilities and sends
 * their state to it. A pass is built first, then PrepareForDevice creates its texture combiners,
 * and ApplyPass hands those to the device along with fog, programs and render state.
 * UpdateChannels settles which vertex channels a normal pass needs and merges them into the
 * subshader's set. Grab passes take another path: they set no render state but fetch a screen
 * texture through installed services, sharing one process-wide record of grabbed textures until it
 * is released. UsePass references are resolved by collecting passes from another shader.
 */
#include "Runtime/Shaders/Pass.h"
#include <cstring>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ParsedPass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubProgramSet.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The index of a name is its light mode value, so the order must follow the enum. The last name,
// at index kLightModeCount, is no light mode but an option looked for in the REQUIREOPTIONS tag.
const char* const kLightModeNames[kLightModeCount + 1] = {"ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD",
                                                          "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "SOFTVEGETATION"};

// The fog mode for passes that leave their own at -1; 0 means no fog.
int s_AppliedFogMode = 0;

constinit ServiceSlot<const GrabPassServices> s_GrabServices;

struct NamedGrab
{
  int nameID;
  void* texture;
};
// Alive from a grab to the end of the render loop.
struct GrabTextures
{
  void* unnamed = nullptr;
  std::vector<NamedGrab> named;
};
GrabTextures s_Grabs;

EngineString UpperASCII(const EngineString& text)
{
  EngineString upper = text;
  for (char& c : upper)
    c = ToUpperASCII(c);
  return upper;
}
}

const char* GetLightModeName(int mode)
{
  // The upper bound is inclusive because the table has one name more than there are modes.
  return mode >= 0 && mode <= kLightModeCount ? kLightModeNames[mode] : "";
}

int GetAppliedFogMode() { return s_AppliedFogMode; }
void SetAppliedFogMode(int mode) { s_AppliedFogMode = mode; }

Pass::Pass(Kind kind) : m_Kind(kind)
{
}

Pass::~Pass()
{
  // Combiners belong to the device, so they can be given back only while one exists.
  if (m_Combiners != nullptr && HasGfxDevice())
    GetGfxDevice().DeleteTextureCombiners(m_Combiners);
  for (SubProgramSet*& set : m_State.programs)
    if (set != nullptr)
    {
      set->Release();
      set = nullptr;
    }
}

void Pass::Release()
{
  // The pass may be deleted here, so a caller must not touch it after giving up its reference.
  if (--m_RefCount == 0)
    delete this;
}

int Pass::GetTag(int key) const
{
  auto it = m_Tags.find(key);
  return it != m_Tags.end() ? it->second : -1;
}

// A program that fails does not stop the build: the pass is still returned, marked programsFailed,
// and IsFixedFunctionSupported then rejects it.
Pass* Pass::Build(const ParsedPass& parsed, ShaderErrors& errors)
{
  Pass* pass = new Pass(kNormal);
  const ShaderPassState& s = parsed.state;
  PassRenderState& st = pass->m_State;
  GfxBlendState blend;
  blend.srcBlend = s.srcBlend;
  blend.dstBlend = s.dstBlend;
  blend.srcBlendAlpha = s.srcBlendAlpha;
  blend.dstBlendAlpha = s.dstBlendAlpha;
  blend.blendOp = s.blendOp;
  blend.blendOpAlpha = s.blendOpAlpha;
  blend.renderTargetWriteMask = s.colorMask;
  blend.alphaTest = s.alphaTest;
  blend.alphaToMask = s.alphaToMask ? 1 : 0;
  st.blend = blend;
  GfxDepthState depth;
  depth.depthWrite = s.zWrite;
  depth.depthFunc = s.zTest;
  GfxRasterState raster;
  raster.cullMode = s.cull;
  raster.depthBias = int32_t(s.offsetUnits);
  raster.slopeScaledDepthBias = s.offsetFactor;
  // Without a device the state objects are not created, but the rest of the pass is still filled
  // in.
  if (HasGfxDevice())
  {
    GfxDevice& device = GetGfxDevice();
    st.blendState = device.CreateBlendState(blend);
    st.depthState = device.CreateDepthState(depth);
    st.rasterState = device.CreateRasterState(raster);
  }
  st.alphaTestReference = s.alphaTestReference;
  st.shininess = s.shininess;
  st.lighting = s.lighting;
  st.alphaToMask = s.alphaToMask;
  st.color = s.color;
  st.diffuse = s.diffuse;
  st.ambient = s.ambient;
  st.specular = s.specular;
  st.emission = s.emission;
  st.separateSpecular = s.separateSpecular;
  st.fogStart = s.fogStart;
  st.fogEnd = s.fogEnd;
  st.fogDensity = s.fogDensity;
  st.fogColor = s.fogColor;
  st.fogMode = s.fogMode;
  st.colorMaterial = s.colorMaterial;

  // Must precede the program loop, which merges the programs' channels into this value.
  pass->m_Channels = ShaderChannelAssigns(s.channels);
  pass->m_Tags = s.tags;
  pass->m_Name = s.name;

  for (int slot = 0; slot < ParsedPass::kSlotCount; ++slot)
  {
    if (!parsed.programs[slot])
      continue;
    const int kind = slot == ParsedPass::kVertexSlot ? kProgramVertex : kProgramFragment;
    SubProgramSet* set = BuildSubProgramSet(*parsed.programs[slot], errors);
    // The pass takes its own reference to a usable set, which the destructor releases. The Release
    // at the end of the loop body drops the builder's reference, so an unusable set is not kept.
    if (set->IsUsable())
    {
      set->AddRef();
      st.programs[kind] = set;
      set->MergeChannels(pass->m_Channels);
    }
    else
      st.programsFailed = true;
    set->Release();
  }

  for (const ParsedTextureStage& ps : parsed.stages)
  {
    TexEnvBinding stage;
    stage.textureName = ps.textureProperty;
    stage.matrixName = ps.matrixProperty;
    stage.colorCombiner = ps.colorCombiner;
    stage.alphaCombiner = ps.alphaCombiner;
    if (ps.hasConstantColor)
    {
      stage.constantColor = ps.constantColor;
      stage.hasConstantColor = true;
    }
    pass->m_Stages.push_back(stage);
  }
  return pass;
}

Pass* Pass::BuildGrab(const ParsedPass& parsed)
{
  Pass* pass = new Pass(kGrab);
  pass->m_Name = parsed.grabName;
  pass->m_Tags = parsed.grabTags;
  // Without a name the index stays unset, and the pass uses the shared unnamed grab.
  if (!parsed.grabTextureName.empty())
    pass->m_GrabTextureName = FastPropertyName(parsed.grabTextureName.c_str()).index;
  return pass;
}

// An explicit LIGHTMODE tag wins over the default, which depends on whether the pass has lighting.
// An unknown tag value is logged and treated as ALWAYS.
int Pass::ComputeLightMode()
{
  const int lightModeKey = GetShaderTagID("LIGHTMODE");
  const int requireKey = GetShaderTagID("REQUIREOPTIONS");
  int mode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
  const int value = GetTag(lightModeKey);
  if (value != -1)
  {
    const EngineString text = GetShaderTagName(value);
    mode = -1;
    // Stops before the extra last name, so SOFTVEGETATION is not accepted as a light mode.
    for (int i = 0; i < kLightModeCount && mode == -1; ++i)
      if (CompareIgnoringCase(text.c_str(), kLightModeNames[i]) == 0)
        mode = i;
    if (mode == -1)
    {
      ErrorString(EngineString("Invalid lightMode: ") + text);
      mode = kLightModeAlways;
    }
  }
  bool softVegetation = false;
  const int options = GetTag(requireKey);
  // A substring search, so the option may stand among others in the tag's value; upper-casing
  // matches the table's spelling.
  if (options != -1)
    softVegetation = UpperASCII(GetShaderTagName(options)).find(kLightModeNames[kLightModeCount]) != EngineString::npos;
  // The mode sits above bit 16 and the soft vegetation flag in bit 0: FORWARDBASE, index 4, with
  // the flag gives 0x00040001.
  m_LightModeWord = (mode << 16) | (softVegetation ? 1 : 0);
  return mode;
}

bool Pass::IsShadowPass(int key, int valueA, int valueB) const
{
  const int value = GetTag(key);
  // A missing tag is -1 and is ruled out first, so it cannot match a valueA or valueB that is
  // itself -1.
  return value != -1 && (value == valueA || value == valueB);
}

bool Pass::IsFixedFunctionSupported() const
{
  if (m_State.programsFailed)
    return false;
  const GfxBlendState& b = m_State.blend;
  // True when a factor multiplies a colour by itself, or by one minus itself: the source by source
  // colour, or the destination by destination colour.
  auto squares = [](int src, int dst) {
    return src == kBlendSrcColor || src == kBlendOneMinusSrcColor || dst == kBlendDstColor || dst == kBlendOneMinusDstColor;
  };
  if ((squares(b.srcBlend, b.dstBlend) || squares(b.srcBlendAlpha, b.dstBlendAlpha)) && !gGraphicsCaps.hasColorBlendFactors)
    return false;
  if ((b.srcBlendAlpha != b.srcBlend || b.dstBlendAlpha != b.dstBlend || b.blendOpAlpha != b.blendOp) && !gGraphicsCaps.hasSeparateAlphaBlend)
    return false;
  if ((b.blendOp != kBlendOpAdd || b.blendOpAlpha != kBlendOpAdd) && !gGraphicsCaps.hasBlendOps)
    return false;
  return true;
}

// Tells whether the pass can run on this device, and must succeed before a normal pass is applied,
// since it creates the combiners ApplyPass uses. They are made once and kept, so the sheet of the
// first successful call is the one they are created with.
bool Pass::PrepareForDevice(const PropertySheet* sheet)
{
  if (m_Kind == kGrab)
  {
    // An installed service decides whether render textures are enabled; the device capability
    // counts only when there is none.
    const GrabPassServices* services = GetGrabPassServices();
    const bool enabled = services != nullptr && services->RenderTexturesEnabled != nullptr ? services->RenderTexturesEnabled()
                                                                                           : gGraphicsCaps.hasRenderToTexture;
    return enabled && gGraphicsCaps.npotSupport >= 1;
  }
  if (m_Kind == kUsePass)
    return false;
  // With no fixed function to fill in for a missing stage, both programs are required.
  if (!gGraphicsCaps.hasFixedFunction && (m_State.programs[kProgramVertex] == nullptr || m_State.programs[kProgramFragment] == nullptr))
    return false;
  if (!IsFixedFunctionSupported())
    return false;
  if (m_Combiners == nullptr)
  {
    if (!HasGfxDevice())
      return false;
    bool colorBound = (m_Channels.targetMask & (1u << 2)) != 0;
    const bool hasVertexColor = m_State.lighting || m_State.programs[kProgramVertex] != nullptr || colorBound || m_State.colorMaterial != 0;
    m_Combiners = GetGfxDevice().CreateTextureCombiners(int(m_Stages.size()), m_Stages.data(), sheet, hasVertexColor, m_State.separateSpecular);
    // m_Combiners stays null after a failure, so the next call tries again.
    if (m_Combiners == nullptr)
      return false;
  }
  return true;
}

// Returns the pass's own channel table, valid as long as the pass lives. A grab pass returns null
// even when it succeeds, because it leaves nothing to draw with.
const ShaderChannelAssigns* Pass::ApplyPass(const PropertySheet* sheet)
{
  if (m_Kind == kGrab)
  {
    const GrabPassServices* services = GetGrabPassServices();
    if (services == nullptr || services->HasCurrentCamera == nullptr || !services->HasCurrentCamera())
      return nullptr;
    void* texture = GetGrabTexture(m_GrabTextureName);
    if (texture != nullptr && services->PublishTexture != nullptr)
      services->PublishTexture(texture, m_GrabTextureName != -1 ? m_GrabTextureName : FastPropertyName("_GrabTexture").index);
    return nullptr;
  }
  GfxDevice& device = GetGfxDevice();
  PassRenderState& st = m_State;
  // A pass's own mode wins even when it is 0: with an applied mode of 2, a pass set to 0 still
  // draws without fog.
  const int fog = st.fogMode != -1 ? st.fogMode : s_AppliedFogMode;
  if (fog != 0)
    device.EnableFogFromProperties(fog, st.fogStart, st.fogEnd, st.fogDensity, st.fogColor, sheet);
  else
    device.DisableFog();
  SubProgram* vertex = st.programs[kProgramVertex] != nullptr ? st.programs[kProgramVertex]->SelectVariant() : nullptr;
  SubProgram* fragment = st.programs[kProgramFragment] != nullptr ? st.programs[kProgramFragment]->SelectVariant() : nullptr;
  device.SetShaders(vertex, fragment, sheet);
  device.SetFixedFunctionLighting(st.lighting, st.separateSpecular, st.colorMaterial);
  if (st.lighting || st.programs[kProgramVertex] != nullptr)
    device.SetMaterialFromProperties(st.ambient, st.diffuse, st.specular, st.emission, st.shininess, sheet);
  device.SetColorFromProperty(st.color, sheet);
  device.SetBlendStateFromProperties(st.blendState, st.alphaTestReference, sheet);
  device.SetDepthState(st.depthState);
  device.SetRasterState(st.rasterState);
  if (!device.IsShaderActive(2))
    device.SetTextureCombiners(m_Combiners, sheet);
  return &m_Channels;
}

// Derives the bindings for a pass that declares none. Bind takes the source channel, then the
// target; texture stage i has target 5 + i, so stage 1 normally gets source 3 on target 6.
void Pass::ComputeChannels(const PropertySheet* sheet)
{
  m_Channels.Bind(0, 1);
  if (m_State.lighting)
    m_Channels.Bind(1, 3);
  if (m_State.colorMaterial != 0)
    m_Channels.Bind(2, 2);
  for (size_t i = 0; i < m_Stages.size(); ++i)
  {
    int dimension = -1, texGen = -1;
    m_Stages[i].GetDimensionAndTexGen(sheet, dimension, texGen);
    // These generated coordinates need the same binding as lighting, not a texture coordinate of
    // their own.
    if (texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal)
      m_Channels.Bind(1, 3);
    else if (texGen != kTexGenObject)
      m_Channels.Bind(3, 5 + int(i));
  }
  if (m_State.programs[kProgramFragment] != nullptr && m_State.programs[kProgramVertex] == nullptr)
    m_State.programs[kProgramFragment]->CollectTextureChannels(m_Channels, sheet);
}

// An empty table is computed from the state. One that already has bindings is instead cleared of
// target 4, which stands for the texture stages in general and is no longer bound when the table
// is merged.
void Pass::UpdateChannels(ShaderChannelAssigns& subShaderChannels, const PropertySheet* sheet)
{
  if (m_Channels.targetMask == 0)
    ComputeChannels(sheet);
  else if (m_State.programs[kProgramVertex] != nullptr)
    m_Channels.Unbind(4);
  else
  {
    const int source = m_Channels.GetSource(4);
    if ((m_Channels.targetMask & (1u << 4)) != 0 && source != kShaderChannelNone)
    {
      // Spreads the source of target 4 over the stages whose texture environment generates no
      // coordinates. With source 3 and only stage 1 qualifying, target 6 gets source 3. Stages
      // with no environment in the sheet get nothing.
      for (size_t i = 0; i < m_Stages.size(); ++i)
      {
        const TexEnv* env = sheet != nullptr ? sheet->FindTexEnv(m_Stages[i].textureName) : nullptr;
        if (env != nullptr && env->GetTexGen() == kTexGenDisabled)
          m_Channels.Bind(source, 5 + int(i));
      }
      // Once unbound, target 4 is not spread again on later calls, so the sheet of the first call
      // decides.
      m_Channels.Unbind(4);
    }
    m_Channels.Bind(0, 1);
  }
  subShaderChannels.MergeFrom(m_Channels);
}

int ResolveUsePass(const EngineString& path, SubShader& target, std::vector<int>& dependencyShaderIDs, ShaderErrors& errors)
{
  // Splits at the last slash because shader names contain slashes themselves: "FX/Water/BASE"
  // becomes "FX/Water" and "BASE". A slash at position 0 would leave no shader name.
  const size_t slash = path.rfind('/');
  if (slash == EngineString::npos || slash == 0)
  {
    errors.Add(EngineString("UsePass: unable to separate shader/passname part in '") + path + "'", -1, false, -1);
    return 0;
  }
  const EngineString shaderName = path.substr(0, slash);
  const EngineString passName = path.substr(slash + 1);
  int instanceID = 0;
  IntShader* shader = FindShaderForBuild(shaderName.c_str(), &instanceID);
  if (instanceID == 0)
    return 0;
  // Recorded before the shader is checked, so the dependency is kept even when the shader has no
  // passes to offer yet.
  dependencyShaderIDs.push_back(instanceID);
  if (shader == nullptr || shader->GetSubShaderCount() == 0)
    return 0;
  // Only the first subshader is searched.
  return shader->GetSubShader(0).CollectPassesNamed(passName, target);
}

const GrabPassServices* SetGrabPassServices(const GrabPassServices* services) { return s_GrabServices.Install(services); }
const GrabPassServices* GetGrabPassServices() { return s_GrabServices.Get(); }

// An unnamed grab copies the screen afresh on each call. A named one copies it once, and later
// requests for that name share the texture until the grabs are released or reset.
void* GetGrabTexture(int nameID)
{
  const GrabPassServices* services = GetGrabPassServices();
  if (services == nullptr || services->TakeTemporaryTexture == nullptr)
    return nullptr;
  void* texture = nullptr;
  if (nameID == -1)
  {
    // The previous texture goes back before a new one is taken, so at most one unnamed grab is
    // held.
    if (s_Grabs.unnamed != nullptr && services->ReleaseTemporaryTexture != nullptr)
      services->ReleaseTemporaryTexture(s_Grabs.unnamed);
    s_Grabs.unnamed = texture = services->TakeTemporaryTexture();
  }
  else
  {
    // Entries with a null texture are passed over, so a name whose texture could not be taken is
    // tried again.
    for (const NamedGrab& grab : s_Grabs.named)
      if (grab.nameID == nameID && grab.texture != nullptr)
        return grab.texture;
    texture = services->TakeTemporaryTexture();
    s_Grabs.named.push_back(NamedGrab{nameID, texture});
  }
  if (texture != nullptr && services->GrabPixels != nullptr)
    services->GrabPixels(texture);
  return texture;
}

// Gives back what the grabs hold, then forgets it. The record is cleared even when no service is
// there to take the textures.
void ReleaseGrabTextures()
{
  const GrabPassServices* services = GetGrabPassServices();
  auto give = [services](void* texture) {
    if (texture != nullptr && services != nullptr && services->ReleaseTemporaryTexture != nullptr)
      services->ReleaseTemporaryTexture(texture);
  };
  give(s_Grabs.unnamed);
  for (const NamedGrab& grab : s_Grabs.named)
    give(grab.texture);
  ResetGrabTextures();
}

// Only forgets the textures; use ReleaseGrabTextures when they must also be given back.
void ResetGrabTextures()
{
  s_Grabs.unnamed = nullptr;
  s_Grabs.named.clear();
}
