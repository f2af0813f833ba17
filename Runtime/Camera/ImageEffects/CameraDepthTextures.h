#pragma once
// The camera's depth and depth-normals textures: drawn before the scene with the
// built-in replacement shaders (tag "RenderType") into pool textures of the camera's
// size, published as "_CameraDepthTexture" and "_CameraDepthNormalsTexture", and
// returned to the pool at the end of the render.

class CameraRenderLoop;
class RenderTexture;
class Shader;

// The supported built-in shaders, or null.
Shader* GetCameraDepthTextureShader();
Shader* GetCameraDepthNormalsTextureShader();

// The light pre-pass's depth-normals texture: its depth and normals buffers (bound as
// "_CameraDepthTexture" and "_CameraNormalsTexture") combined by the built-in combine
// shader into a pool texture of the camera's size, kept by the loop until the render
// ends and published as "_CameraDepthNormalsTexture". Null when it cannot be made.
RenderTexture* CombineDepthNormalsTexture(CameraRenderLoop& loop);

void CleanupCameraDepthTextureMaterials();
