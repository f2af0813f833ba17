#pragma once
// One SubShader of a runtime shader: its passes (shared, counted), tags, level of
// detail and the render paths it serves.

#include <vector>
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/ShaderPassState.h"

class Pass;
class PropertySheet;

enum RenderPathFlags
{
  kRenderPathVertexLit = 1, kRenderPathVertexLightmapped = 2, kRenderPathForward = 4, kRenderPathPrePass = 8
};

class SubShader
{
public:
  SubShader() = default;
  ~SubShader();
  SubShader(const SubShader&) = delete;
  SubShader& operator=(const SubShader&) = delete;

  // Appends, taking over the caller's reference.
  void AppendPass(Pass* pass);
  // Puts the pass in front (taking a reference) and counts it.
  void AddPass(Pass* pass);
  // Every pass named exactly so goes to target with a reference; returns how many.
  int CollectPassesNamed(const EngineString& name, SubShader& target) const;
  // The same passes (a reference each), tags, channels and lod; flags cleared.
  SubShader* Clone() const;

  // Drops the passes this device cannot run; false when the subshader cannot run.
  bool ValidateForDevice(const PropertySheet* sheet);
  void ComputeRenderPathFlags();
  void ComputeChannels(ShaderChannelAssigns& callerChannels, const PropertySheet* sheet);

  int GetPassCount() const { return m_PassCount; }
  void SetPassCount(int count) { m_PassCount = count; }
  int GetTotalPassCount() const { return int(m_Passes.size()); }
  Pass* GetPass(int index) const { return m_Passes[size_t(index)]; }
  const ShaderTagMap& GetTags() const { return m_Tags; }
  ShaderTagMap& GetTags() { return m_Tags; }
  int GetTag(int key) const;
  int GetLOD() const { return m_LOD; }
  void SetLOD(int lod) { m_LOD = lod; }
  int GetRenderPathFlags() const { return m_RenderPathFlags; }
  bool HasForwardAddPass() const { return m_HasForwardAddPass; }
  bool ForwardAddHasShadows() const { return m_ForwardAddHasShadows; }
  bool OnlyShadowPassesLeft() const { return m_OnlyShadowPassesLeft; }
  const ShaderChannelAssigns& GetChannels() const { return m_Channels; }

private:
  std::vector<Pass*> m_Passes;
  int m_PassCount = 0;
  ShaderTagMap m_Tags;
  ShaderChannelAssigns m_Channels;
  int m_LOD = 0;
  int m_RenderPathFlags = 0;
  bool m_HasForwardAddPass = false;
  bool m_ForwardAddHasShadows = false;
  bool m_OnlyShadowPassesLeft = false;
};
