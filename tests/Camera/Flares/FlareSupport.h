#pragma once
// What the flare tests share: a dynamic buffer that keeps every chunk it hands out, a
// device drawing through it, the flare shader put into the shader name map (as the
// data's built-in resources hold it), and flare assets made in code.

#include <memory>
#include <vector>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/Flares/StripVertex.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Support/GlobalStateGuard.h"

struct RecordedChunk
{
  uint32_t channelMask = 0;
  DynamicVBORenderMode mode = kDrawQuads;
  uint32_t maxVertices = 0;
  std::vector<StripVertex> vertices;
  bool drawn = false;
  uint32_t drawArgument = 0;
};

class RecordingDynamicVBO : public DynamicVBO
{
public:
  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t, DynamicVBORenderMode mode, void** outVertices, void** outIndices) override
  {
    RecordedChunk chunk;
    chunk.channelMask = channelMask;
    chunk.mode = mode;
    chunk.maxVertices = maxVertices;
    chunks.push_back(chunk);
    if (failChunks)
      return false;
    m_Memory.assign(maxVertices + 1, StripVertex());
    *outVertices = m_Memory.data();
    *outIndices = nullptr;
    return true;
  }
  void ReleaseChunk(uint32_t actualVertices, uint32_t) override
  {
    chunks.back().vertices.assign(m_Memory.begin(), m_Memory.begin() + actualVertices);
  }
  void DrawChunk(const ChannelAssignments&, uint32_t drawArgument) override
  {
    chunks.back().drawn = true;
    chunks.back().drawArgument = drawArgument;
  }
  std::vector<RecordedChunk> chunks;
  bool failChunks = false;

private:
  std::vector<StripVertex> m_Memory;
};

class RecordingDevice : public NullGfxDevice
{
public:
  DynamicVBO& GetDynamicVBO() override { return vbo; }
  RecordingDynamicVBO vbo;
};

// The flare shader found by its name in a name map of the test's own.
class FlareShaderInNameMap
{
public:
  FlareShaderInNameMap()
  {
    m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    m_Holder = Material::CreateWithShaderText(EngineString(GetFlareShaderText()), 0);
    m_Mapper->AddShader(m_Holder->GetShader()->GetInstanceID(), EngineString("Hidden/Internal-Flare"));
    m_Slot = std::make_unique<ScopedManagerSlot>(kScriptMapperManager, m_Mapper);
  }
  ~FlareShaderInNameMap()
  {
    // The manager's material goes with the shader, so that the next test makes its own.
    if (Material* made = GetFlareManager().GetFlareMaterial())
      DeleteObject(made);
    m_Slot.reset();
    Shader* shader = m_Holder->GetShader();
    DeleteObject(m_Holder);
    DeleteObject(shader);
    DeleteObject(m_Mapper);
  }

private:
  ScriptMapper* m_Mapper;
  Material* m_Holder;
  std::unique_ptr<ScopedManagerSlot> m_Slot;
};

inline FlareElement MakeElement(UInt32 image, float position, float size, const ColorRGBAf& color, bool useLightColor, bool rotate, bool zoom,
                                bool fade)
{
  FlareElement e;
  e.m_ImageIndex = image;
  e.m_Position = position;
  e.m_Size = size;
  e.m_Color = color;
  e.m_UseLightColor = useLightColor;
  e.m_Rotate = rotate;
  e.m_Zoom = zoom;
  e.m_Fade = fade;
  return e;
}

inline Flare* NewFlare()
{
  Flare* flare = static_cast<Flare*>(CreateObjectOfClass(ClassID::Flare, 0, kMemBaseObject, kCreateObjectDefault));
  flare->Reset();
  flare->Awake(kAwakeInstantiateOrCreate);
  return flare;
}

inline Texture2D* NewFlareTexture(int width, int height)
{
  Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  texture->Reset();
  texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1);
  return texture;
}
