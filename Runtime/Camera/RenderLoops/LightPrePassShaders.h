#pragma once
// The light pre-pass's own shaders: the lights' shader, which reads the normals and depth
// buffers and adds one light (with its shadow) to the light buffer, and the collector of
// the main directional light's shadows into a screen-space texture. Each is looked up
// where the data keeps it (the shader name map, then the built-in resources) and
// otherwise made once from the engine's own text, hidden, and kept until cleanup.

class Shader;

enum PrePassBuiltinShader
{
  kPrePassLightingShader = 0,      // "Hidden/Internal-PrePassLighting"
  kPrePassCollectShadowsShader,    // "Hidden/Internal-PrePassCollectShadows"
  kPrePassBuiltinShaderCount
};

// Null when none can be had or the one found cannot run on this device.
Shader* GetPrePassBuiltinShader(PrePassBuiltinShader which);
// The engine's text of a built-in resource row ("Internal-PrePassLighting.shader",
// "Internal-PrePassCollectShadows.shader"); null for other rows.
const char* GetPrePassBuiltinShaderText(const char* resourceName);
// Deletes the shaders made from text.
void CleanupPrePassBuiltinShaders();
