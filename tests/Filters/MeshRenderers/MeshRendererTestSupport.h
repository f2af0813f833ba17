#pragma once
// A trace device whose vertex buffers count their draws, and a fixture with the
// culling scene, the render manager and build settings in their slots.

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "Camera/CameraTestSupport.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GfxDevice/null/NullVBO.h"
#include "Runtime/Settings/BuildSettings.h"

struct DrawCounts
{
  int vboDraws = 0;       // submeshes drawn singly
  int customDraws = 0;    // static batches drawn from a mesh's buffer
  std::vector<uint32_t> singleVertexCounts;   // of each single draw, in order
};

class CountingVBO : public NullVBO
{
public:
  explicit CountingVBO(DrawCounts& counts) : m_Counts(counts) {}
  void DrawVBO(const ChannelAssignments&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t vertexCount, uint32_t, uint32_t, uint32_t) override
  {
    ++m_Counts.vboDraws;
    m_Counts.singleVertexCounts.push_back(vertexCount);
  }
  void DrawCustomIndexed(const ChannelAssignments&, const uint16_t*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t,
                         uint32_t, uint32_t) override
  {
    ++m_Counts.customDraws;
  }

private:
  DrawCounts& m_Counts;
};

class CountingDevice : public TraceGfxDevice
{
public:
  VBO* CreateVBO() override
  {
    VBO* vbo = new CountingVBO(counts);
    RegisterVBO(*vbo);
    return vbo;
  }
  bool BeginBatch(const ChannelAssignments& channels, uint32_t channelMask, int maxVertices, int maxIndices, bool strips) override
  {
    return !failBatches && TraceGfxDevice::BeginBatch(channels, channelMask, maxVertices, maxIndices, strips);
  }
  int EndBatch(int transformType, uint32_t drawArgument) override
  {
    lastBatchDrawArgument = drawArgument;
    return TraceGfxDevice::EndBatch(transformType, drawArgument);
  }
  int CountOf(const char* name) const
  {
    int n = 0;
    for (const Entry& e : entries)
      n += e.name == name;
    return n;
  }
  DrawCounts counts;
  bool failBatches = false;   // BeginBatch answers false (no device buffer)
  uint32_t lastBatchDrawArgument = 0;   // the last EndBatch's (a dynamic batch's triangles)
};

class MeshRendererFixture : public CameraFixture
{
protected:
  CountingDevice& Device() { return m_Device->device(); }

  void SetUp() override
  {
    // The classes start before the device, so that no built-in textures are made for it.
    CameraFixture::SetUp();
    m_Device = std::make_unique<ScopedCurrentDevice<CountingDevice> >();
    m_Build = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_Build->SetEnableDynamicBatching(true);
    m_BuildSlot = std::make_unique<ScopedManagerSlot>(kBuildSettingsManager, m_Build);
  }
  void TearDown() override
  {
    CameraFixture::TearDown();
    for (Mesh* mesh : m_Meshes)
      if (mesh != nullptr)
        DeleteObject(mesh);
    m_BuildSlot.reset();
    DeleteObject(m_Build);
    m_Device.reset();
  }

  // An awoken mesh of count vertices in a row of triangles (or one strip).
  Mesh* MakeRowMesh(uint32_t vertexCount, bool strip = false)
  {
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    std::vector<Vector3f> v;
    std::vector<Vector3f> n;
    std::vector<Vector2f> uv;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
      v.push_back(Vector3f(float(i / 2), float(i % 2), 0));
      n.push_back(Vector3f(0, 0, 1));
      uv.push_back(Vector2f(float(i), 0));
    }
    mesh->SetVertices(v.data(), vertexCount);
    mesh->SetNormals(n.data(), vertexCount);
    mesh->SetUv(0, uv.data(), vertexCount);
    std::vector<uint32_t> indices;
    if (strip)
      for (uint32_t i = 0; i < vertexCount; ++i)
        indices.push_back(i);
    else
      for (uint32_t i = 0; i + 2 < vertexCount; ++i)
      {
        indices.push_back(i);
        indices.push_back(i + 1);
        indices.push_back(i + 2);
      }
    mesh->SetTrianglesOrStrip(indices.data(), uint32_t(indices.size()), 0, strip);
    mesh->Awake(kAwakeInstantiateOrCreate);
    m_Meshes.push_back(mesh);
    return mesh;
  }
  Mesh* KeepMesh(Mesh* mesh)
  {
    m_Meshes.push_back(mesh);
    return mesh;
  }

  // A GameObject with a MeshFilter and a MeshRenderer showing mesh.
  MeshRenderer* MakeMeshObject(const char* name, Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0))
  {
    GameObject* go = MakeObject(name, position);
    MeshFilter* filter = AddTestComponent<MeshFilter>(*go);
    MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*go);
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    go->Activate();
    return renderer;
  }

  // The meshes' buffers are made on it and given back to it.
  std::unique_ptr<ScopedCurrentDevice<CountingDevice> > m_Device;
  BuildSettings* m_Build = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_BuildSlot;
  std::vector<Mesh*> m_Meshes;
};
