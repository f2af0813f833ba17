#pragma once
// The built-in shaders the camera code draws with: the depth and depth-normals
// replacement shaders, the image effects' copy and the depth-normals combine. Each is
// looked up where the data keeps it (the shader name map, then the built-in resources)
// and otherwise made once from the engine's own text, hidden, and kept until cleanup.

class Shader;

enum CameraBuiltinShader
{
  kBuiltinDepthTexture = 0,        // "Hidden/Camera-DepthTexture"
  kBuiltinDepthNormalsTexture,     // "Hidden/Camera-DepthNormalTexture"
  kBuiltinBlitCopy,                // "Internal-BlitCopy.shader"
  kBuiltinCombineDepthNormals,     // "Internal-CombineDepthNormals.shader"
  kCameraBuiltinShaderCount
};

// Null when none can be had or the one found cannot run on this device.
Shader* GetCameraBuiltinShader(CameraBuiltinShader which);
// The engine's text of a built-in resource row ("Camera-DepthTexture.shader", ...); null
// for rows that are not the camera code's.
const char* GetCameraBuiltinShaderText(const char* resourceName);
// Deletes the shaders made from text.
void CleanupCameraBuiltinShaders();
