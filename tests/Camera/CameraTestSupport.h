#pragma once
// A renderer with a fixed local box, a probe that records the camera and
// visibility messages its GameObject receives, and a fixture with a culling
// scene and a render manager in their slots.

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "../BaseClasses/MessageTestSupport.h"
#include "Support/GlobalStateGuard.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/Culling/ZentuScene.h"

class BoxTestRenderer : public Renderer
{
  DECLARE_ENGINE_CLASS(BoxTestRenderer, Renderer, 187)
public:
  BoxTestRenderer(MemoryLabel label, CreationKind kind) : Renderer(kRendererMesh, label, kind) {}
  void Render(int, const ChannelAssignments&) override {}
  void UpdateLocalAABB() override { GetTransformInfoForWriting().localAABB = box; }
  AABB box = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
};

// "name:message" for every message a probe hears, in order.
std::vector<std::string>& CameraEvents();

class CameraEventProbe : public Component
{
  DECLARE_ENGINE_CLASS(CameraEventProbe, Component, 188)
public:
  CameraEventProbe(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  static void InitializeClass();
  int GetHandledMessages() override { return wantsWillRender ? 16 : 0; }
  void Heard(const char* message);

  std::string name = "?";
  bool wantsWillRender = false;
  std::function<void(const std::string&)> onMessage;
};

class CameraFixture : public testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  GameObject* MakeObject(const char* name, const Vector3f& position);
  Camera* MakeCamera(const char* name, const Vector3f& position, const Vector3f& lookAt, float depth = 0.0f);
  BoxTestRenderer* MakeRenderer(const char* name, const Vector3f& position, const Vector3f& extent = Vector3f(0.5f, 0.5f, 0.5f),
                                int layer = 0);
  CameraEventProbe* AddProbe(GameObject& go, const char* name);
  void DestroyObject(GameObject* go);
  // What the player loop does for the cameras in one frame.
  void RunFrame();

  Scene* scene = nullptr;
  RenderManager* renderManager = nullptr;
  std::vector<GameObject*> made;

private:
  ScopedManagerSlot* m_SceneSlot = nullptr;
  ScopedManagerSlot* m_RenderSlot = nullptr;
};

Quaternionf LookRotation(const Vector3f& forward);
