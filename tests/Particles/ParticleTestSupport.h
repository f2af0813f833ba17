#pragma once
// What the particle tests share: systems on GameObjects made and destroyed by the
// fixture, and a dynamic buffer that keeps the particle vertices of every chunk.

#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "BaseClasses/ObjectTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemUpdate.h"
#include "Runtime/Utilities/IntrusiveList.h"

class ParticleFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The classes' start-up (the frame step, the mesh messages) as the player runs it.
    EnsureMessageSystemReady();
    ResetParticleSeedCounters();
  }
  void TearDown() override
  {
    for (GameObject* go : objects)
      DestroyHierarchy(go);
    objects.clear();
    ResetParticleSeedCounters();
    EXPECT_TRUE(GetActiveParticleSystems().empty());
  }
  // A system on an active GameObject at position; awoken (so it plays on awake).
  ParticleSystem* MakeSystem(const char* name = "fx", Vector3f position = Vector3f(0, 0, 0), bool withRenderer = false)
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    TransformOf(go)->SetPosition(position);
    ParticleSystem* system = AddTestComponent<ParticleSystem>(*go);
    if (withRenderer)
      AddTestComponent<ParticleSystemRenderer>(*go);
    return system;
  }
  void Activate(ParticleSystem* system) { system->GetGameObjectPtr()->Activate(); }
  static void Frame(ParticleSystem* system, float dt) { UpdateParticleSystemList({system}, dt, false); }
  static void Frames(const std::vector<ParticleSystem*>& systems, float dt, int count)
  {
    for (int i = 0; i < count; ++i)
      UpdateParticleSystemList(systems, dt, false);
  }
  std::vector<GameObject*> objects;
};

struct ParticleChunk
{
  uint32_t channelMask = 0;
  DynamicVBORenderMode mode = kDrawQuads;
  uint32_t maxVertices = 0, maxIndices = 0;
  std::vector<ParticleVertex> vertices;
  std::vector<uint16_t> indices;
  uint32_t drawArgument = 0;
  bool drawn = false;
};

class ParticleRecordingVBO : public DynamicVBO
{
public:
  bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, DynamicVBORenderMode mode, void** outVertices,
                void** outIndices) override
  {
    ParticleChunk chunk;
    chunk.channelMask = channelMask;
    chunk.mode = mode;
    chunk.maxVertices = maxVertices;
    chunk.maxIndices = maxIndices;
    chunks.push_back(chunk);
    m_Vertices.assign(maxVertices + 1, ParticleVertex());
    m_Indices.assign(maxIndices + 1, 0);
    *outVertices = m_Vertices.data();
    *outIndices = m_Indices.data();
    return true;
  }
  void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
  {
    chunks.back().vertices.assign(m_Vertices.begin(), m_Vertices.begin() + actualVertices);
    chunks.back().indices.assign(m_Indices.begin(), m_Indices.begin() + actualIndices);
  }
  void DrawChunk(const ChannelAssignments&, uint32_t drawArgument) override
  {
    chunks.back().drawn = true;
    chunks.back().drawArgument = drawArgument;
  }
  std::vector<ParticleChunk> chunks;

private:
  std::vector<ParticleVertex> m_Vertices;
  std::vector<uint16_t> m_Indices;
};

class ParticleRecordingDevice : public NullGfxDevice
{
public:
  DynamicVBO& GetDynamicVBO() override { return vbo; }
  ParticleRecordingVBO vbo;
};
