#pragma once
// The reference device's executor: the device's state replayed on a desktop GL 4.5
// compatibility context from Platform/GLContext, so draws give real pixels. Surfaces
// and texture levels are GL textures, buffers GL buffers, shaders GLSL programs
// (translated once per vertex/pixel pair and cached). Direct3D's conventions are
// kept: glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE) gives its depth range and top-down
// rows, the viewport's origin moves by half a pixel, colour attributes are read as BGRA.
// The context is made current whenever the calling thread changes, and let go
// at the end of a scene and after calls outside one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Direct3D9/D3D9Types.h"

class GLContextSystem;
class PlatformWindow;

// The kinds of texture a sampler may hold (the shader translator's sampler kinds).
enum : uint8_t { kD3D9GLTexture2D = 0, kD3D9GLTextureCube = 3, kD3D9GLTextureVolume = 4 };

// What one draw reads of the device's state.
struct D3D9GLDrawState
{
  const uint32_t* renderStates = nullptr;   // kD3DRenderStateCount values
  D3DVIEWPORT9 viewport;
  D3DRECT scissor;
  uint32_t targets[4] = {};                 // GL texture names; 0 none
  uint32_t targetLevels[4] = {};
  int32_t targetFaces[4] = {-1, -1, -1, -1};   // a cube map's face (0-5) drawn into; -1 not a cube
  D3DFORMAT targetFormats[4] = {};
  uint32_t depth = 0;
  D3DFORMAT depthFormat = 0;
  uint32_t targetWidth = 0, targetHeight = 0;
  // Samplers 0-15 then the vertex samplers 257-260 as 16-19.
  uint32_t textures[20] = {};
  D3DFORMAT textureFormats[20] = {};
  uint8_t textureKinds[20] = {};            // kD3D9GLTexture2D, Cube or Volume
  const uint32_t (*samplerStates)[kD3DSamplerStateCount] = nullptr;   // 20 rows
  const uint32_t (*stageStates)[kD3DTextureStageStateCount] = nullptr;  // 8 rows
  const float* transforms = nullptr;        // world, view, projection, texture 0-7: 11 column-major matrices
  // Streams: GL buffer, offset, stride.
  uint32_t streamBuffers[16] = {};
  uint32_t streamOffsets[16] = {}, streamStrides[16] = {};
  const D3DVERTEXELEMENT9* elements = nullptr;
  size_t elementCount = 0;
  uint32_t indexBuffer = 0;
  bool indices32 = false;
  // Shaders: instruction words and the object's identity for the program cache; null: fixed function.
  const uint32_t* vertexTokens = nullptr;
  const void* vertexShader = nullptr;
  const uint32_t* pixelTokens = nullptr;
  const void* pixelShader = nullptr;
  const float* vertexConstants = nullptr;
  uint32_t vertexConstantCount = 0;
  const float* pixelConstants = nullptr;
  uint32_t pixelConstantCount = 0;
  // The vertex and pixel shaders' integer (16 x 4) and boolean (16) registers.
  const int32_t* vertexIntConstants = nullptr;
  const int32_t* vertexBoolConstants = nullptr;
  const int32_t* pixelIntConstants = nullptr;
  const int32_t* pixelBoolConstants = nullptr;
  // Direct3D's own lighting: lights 0-7 in world space, whether each is on, the material.
  const D3DLIGHT9* lights = nullptr;
  const bool* lightEnabled = nullptr;
  const D3DMATERIAL9* material = nullptr;
};

class D3D9GLExecutor
{
public:
  // system null: a headless EGL context of the executor's own. Null with the reason
  // when no GL 4.5 compatibility context can be made.
  static std::unique_ptr<D3D9GLExecutor> Create(GLContextSystem* system, std::string& error);
  virtual ~D3D9GLExecutor() = default;

  // Textures (colour or depth) of the given size and level count.
  virtual uint32_t CreateImage(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t levels) = 0;
  virtual void DestroyImage(uint32_t image) = 0;
  virtual void UploadImage(uint32_t image, uint32_t level, D3DFORMAT format, uint32_t width, uint32_t height, const uint8_t* bytes, uint32_t pitch) = 0;
  virtual void DownloadImage(uint32_t image, uint32_t level, D3DFORMAT format, uint32_t width, uint32_t height, uint8_t* bytes, uint32_t pitch) = 0;
  // Cube textures (faces 0-5 in Direct3D's order) and volume textures, sampled by
  // programs declaring them as such.
  virtual uint32_t CreateCubeImage(D3DFORMAT format, uint32_t edge, uint32_t levels) = 0;
  virtual void UploadCubeFace(uint32_t image, uint32_t face, uint32_t level, D3DFORMAT format, uint32_t edge, const uint8_t* bytes, uint32_t pitch) = 0;
  virtual void DownloadCubeFace(uint32_t image, uint32_t face, uint32_t level, D3DFORMAT format, uint32_t edge, uint8_t* bytes, uint32_t pitch) = 0;
  virtual uint32_t CreateVolumeImage(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels) = 0;
  virtual void UploadVolume(uint32_t image, uint32_t level, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth, const uint8_t* bytes,
                            uint32_t rowPitch, uint32_t slicePitch) = 0;
  virtual uint32_t CreateBuffer(uint32_t size) = 0;
  virtual void DestroyBuffer(uint32_t buffer) = 0;
  virtual void UploadBuffer(uint32_t buffer, uint32_t offset, uint32_t size, const uint8_t* bytes) = 0;

  // Clears the targets of the state inside its viewport (and scissor when enabled),
  // limited to the rectangles when some are given.
  virtual void Clear(const D3D9GLDrawState& state, uint32_t rectCount, const D3DRECT* rects, uint32_t flags, D3DCOLOR color, float z, uint32_t stencil) = 0;
  // False with the reason when a shader has no GLSL form or the program does not link.
  // Indexed draws (an index buffer in the state) give the indices' vertex range as
  // startVertex and vertexCount (count 0: not known).
  virtual bool Draw(const D3D9GLDrawState& state, uint32_t primitive, uint32_t startVertex, uint32_t vertexCount, int32_t baseVertex,
                    uint32_t startIndex, uint32_t indexCount, std::string& error) = 0;
  // Releases the context from the calling thread, so the next call may come from
  // another (a GL context is current on one thread at a time).
  virtual void Leave() = 0;
  // Shows the image (a colour target, top row first as Direct3D keeps it) on the
  // window, scaled to its client area, and swaps its buffers. False with the reason
  // when the context system gives the window no drawable or the context cannot use it.
  virtual bool Present(uint32_t image, uint32_t width, uint32_t height, PlatformWindow& window, std::string& error) = 0;
  // Programs translated and linked so far (for tests and benchmarks).
  virtual size_t GetProgramCount() const = 0;
  virtual void ForgetShader(const void* shader) = 0;
};
