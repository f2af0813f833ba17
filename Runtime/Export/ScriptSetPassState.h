#pragma once
// The last pass a script applied with Material.SetPass: what its own drawing
// (Renderer.Render, Graphics.DrawMeshNow) draws with. Held by instance ID, so a
// material destroyed since is seen as no pass at all.

struct ShaderChannelAssigns;

struct ScriptSetPassState
{
  int materialInstanceID = 0;
  const ShaderChannelAssigns* channels = nullptr;
};

ScriptSetPassState& GetScriptSetPassState();
// The recorded channels while the recorded material still exists, else null.
const ShaderChannelAssigns* GetLiveScriptSetPassChannels();
