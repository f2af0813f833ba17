#pragma once
// One draw setup of a subshader: render state objects, GPU program sets or
// fixed-function texture stages, the vertex channels it reads, its light mode.
// Passes are shared (UsePass, fallback copies) through a plain count.

#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "Runtime/Shaders/TexEnvBinding.h"
#include "Runtime/Utilities/EngineString.h"

class PropertySheet;
class ShaderErrors;
class SubProgramSet;
class SubShader;
struct ParsedPass;

enum ShaderLightMode
{
  kLightModeAlways = 0, kLightModeVertex, kLightModeVertexLM, kLightModeVertexLMRGBM, kLightModeForwardBase, kLightModeForwardAdd,
  kLightModePrePassBase, kLightModePrePassFinal, kLightModeShadowCaster, kLightModeShadowCollector, kLightModeCount
};

struct PassRenderState
{
  DeviceBlendState* blendState = nullptr;
  DeviceDepthState* depthState = nullptr;
  DeviceRasterState* rasterState = nullptr;
  GfxBlendState blend;          // the description the blend object was made from
  ShaderFloatValue alphaTestReference;
  ShaderFloatValue shininess;
  bool lighting = false;
  bool alphaToMask = false;
  ShaderVectorValue color, diffuse, ambient, specular, emission;
  bool separateSpecular = false;
  ShaderFloatValue fogStart, fogEnd, fogDensity;
  ShaderVectorValue fogColor;
  int fogMode = -1;             // -1 the applied global mode
  int colorMaterial = 0;
  SubProgramSet* programs[3] = {nullptr, nullptr, nullptr};   // by kind: 1 vertex, 2 fragment
  bool programsFailed = false;
};

class Pass
{
public:
  enum Kind { kNormal = 0, kUsePass = 1, kGrab = 2 };
  enum { kProgramVertex = 1, kProgramFragment = 2 };

  explicit Pass(Kind kind = kNormal);
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  void AddRef() { ++m_RefCount; }
  void Release();
  int GetRefCount() const { return m_RefCount; }

  Kind GetKind() const { return m_Kind; }
  const EngineString& GetName() const { return m_Name; }
  const ShaderTagMap& GetTags() const { return m_Tags; }
  const PassRenderState& GetState() const { return m_State; }
  PassRenderState& GetState() { return m_State; }
  const std::vector<TexEnvBinding>& GetStages() const { return m_Stages; }
  const ShaderChannelAssigns& GetChannels() const { return m_Channels; }
  ShaderChannelAssigns& GetChannels() { return m_Channels; }
  TextureCombinersHandle GetCombiners() const { return m_Combiners; }
  int GetGrabTextureName() const { return m_GrabTextureName; }
  int GetLightModeWord() const { return m_LightModeWord; }
  // The tag value id, or -1.
  int GetTag(int key) const;

  // Light mode from the LIGHTMODE tag (none: 1 with lighting, else 0); also stores
  // the light-mode word (mode << 16, bit 0 soft vegetation).
  int ComputeLightMode();
  bool IsShadowPass(int key, int valueA, int valueB) const;
  // Whether the pass runs on this device; makes the combiners once.
  bool PrepareForDevice(const PropertySheet* sheet);
  bool IsFixedFunctionSupported() const;
  // Puts the pass on the device; its channels, or null for a grab pass.
  const ShaderChannelAssigns* ApplyPass(const PropertySheet* sheet);

  void ComputeChannels(const PropertySheet* sheet);
  void UpdateChannels(ShaderChannelAssigns& subShaderChannels, const PropertySheet* sheet);

  // Building.
  static Pass* Build(const ParsedPass& parsed, ShaderErrors& errors);
  static Pass* BuildGrab(const ParsedPass& parsed);

private:
  ~Pass();

  PassRenderState m_State;
  ShaderChannelAssigns m_Channels;
  EngineString m_Name;
  Kind m_Kind;
  std::vector<TexEnvBinding> m_Stages;
  TextureCombinersHandle m_Combiners = nullptr;
  int m_RefCount = 1;
  int m_LightModeWord = 0;
  ShaderTagMap m_Tags;
  int m_GrabTextureName = -1;
};

// Appends to target the passes named after the last "/" of path, from the first
// subshader of the shader named before it; dependencies get its instance id.
// Returns how many were appended. No usable "/" adds the UsePass error.
int ResolveUsePass(const EngineString& path, SubShader& target, std::vector<int>& dependencyShaderIDs, ShaderErrors& errors);

// The light-mode names, and "SOFTVEGETATION" after them.
const char* GetLightModeName(int mode);

// What a grab pass needs of cameras and render textures, installed by the code that
// owns them (the render loop). A null table or entry: grabs do nothing.
struct GrabPassServices
{
  bool (*HasCurrentCamera)();
  // Render textures usable on this device.
  bool (*RenderTexturesEnabled)();
  // A temporary render texture of the current target's (or camera's) size.
  void* (*TakeTemporaryTexture)();
  void (*ReleaseTemporaryTexture)(void* texture);
  // Copies the camera's screen rectangle into the texture.
  void (*GrabPixels)(void* texture);
  // Makes the texture the global texture property nameID, sampled in screen space.
  void (*PublishTexture)(void* texture, int nameID);
};
const GrabPassServices* SetGrabPassServices(const GrabPassServices* services);
const GrabPassServices* GetGrabPassServices();
// The grab texture for a name (-1 the unnamed one, grabbed anew each time; a named
// one is grabbed once per render loop).
void* GetGrabTexture(int nameID);
// End of a render loop: the grab textures go back to the pool. Shutdown: forgotten.
void ReleaseGrabTextures();
void ResetGrabTextures();

// The fog mode the render settings applied last (0 off); passes with fog mode -1
// use it.
int GetAppliedFogMode();
void SetAppliedFogMode(int mode);
