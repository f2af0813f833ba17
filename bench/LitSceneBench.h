#pragma once
// What the benchmarks that draw a lit scene through a camera's render loop on the OpenGL
// device share: objects placed in the world with their components, the render and quality
// settings in their manager slots, one material from shader text, a square render texture
// the camera draws into, the frame's start (target, matrices, camera values, clear) and
// the run time of the main thread and of llvmpipe's rasteriser threads (the wall time
// mixes both, and the rasteriser's share swings with the machine's load).
// Derive the scene from LitSceneBench: its members go before the session does.

#include <dirent.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/GLBenchSession.h"

inline GameObject* MakeBenchObject(const Vector3f& position)
{
  GameObject* go = static_cast<GameObject*>(CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
  go->Reset();
  Object* t = CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault);
  t->Reset();
  go->AddComponentInternal(static_cast<Transform*>(t));
  static_cast<Transform*>(t)->SetPosition(position);
  return go;
}

template<class T>
T* AddBenchComponent(GameObject& go)
{
  Object* made = CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
  made->Reset();
  go.AddComponentInternal(static_cast<T*>(made));
  return static_cast<T*>(made);
}

// Nanoseconds on a processor so far: [0] the process's main thread, [1] llvmpipe's threads.
inline void BenchThreadTimes(double out[2])
{
  out[0] = out[1] = 0.0;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr)
    return;
  while (const dirent* e = readdir(tasks))
  {
    if (e->d_name[0] == '.')
      continue;
    const std::string base = std::string("/proc/self/task/") + e->d_name;
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    std::ifstream schedstat(base + "/schedstat");
    double ns = 0.0;
    schedstat >> ns;
    if (std::atoi(e->d_name) == int(getpid()))
      out[0] += ns;
    else if (name.rfind("llvmpipe", 0) == 0)
      out[1] += ns;
  }
  closedir(tasks);
}

// Brackets a timed loop and reports both threads' milliseconds a frame as counters.
struct BenchThreadClock
{
  BenchThreadClock() { BenchThreadTimes(start); }
  template<class State>
  void Report(State& state) const
  {
    double end[2];
    BenchThreadTimes(end);
    const double frames = state.iterations() > 0 ? double(state.iterations()) : 1.0;
    state.counters["mainMs"] = (end[0] - start[0]) / 1e6 / frames;
    state.counters["rasterMs"] = (end[1] - start[1]) / 1e6 / frames;
  }
  double start[2];
};

struct LitSceneBench
{
  // Settings, the material and a size x size target with 24-bit depth; Ready() tells.
  LitSceneBench(const char* shaderText, int size)
  {
    if (!gl.Ready())
      return;
    device = gl.device;
    settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    SetManagerInSlot(kRenderSettingsManager, settings);
    quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    quality->Reset();
    SetManagerInSlot(kQualitySettingsManager, quality);
    material = Material::CreateWithShaderText(EngineString(shaderText), 0);
    target = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    target->Reset();
    target->SetWidth(size);
    target->SetHeight(size);
    target->SetDepthFormat(2);
    target->Create();
  }
  ~LitSceneBench()
  {
    if (device == nullptr)
      return;
    RenderTexture::SetActive(nullptr);
    for (GameObject* go : objects)
      DestroyObjectImmediate(go);
    DeleteObject(target);
    Shader* shader = material->GetShader();
    DeleteObject(material);
    DeleteObject(shader);
    SetManagerInSlot(kQualitySettingsManager, nullptr);
    DeleteObject(quality);
    SetManagerInSlot(kRenderSettingsManager, nullptr);
    DeleteObject(settings);
  }
  LitSceneBench(const LitSceneBench&) = delete;
  LitSceneBench& operator=(const LitSceneBench&) = delete;

  bool Ready() const { return device != nullptr; }

  // An active object at position turned by euler degrees, kept until the scene goes.
  GameObject* AddObject(const Vector3f& position, const Vector3f& euler)
  {
    GameObject* go = MakeBenchObject(position);
    go->QueryComponent<Transform>()->SetLocalEulerAngles(euler);
    objects.push_back(go);
    return go;
  }
  // The camera drawing into the target.
  Camera* AddCamera(const Vector3f& position, const Vector3f& euler)
  {
    GameObject* eye = AddObject(position, euler);
    camera = AddBenchComponent<Camera>(*eye);
    camera->SetTargetTexture(target);
    eye->Activate();
    return camera;
  }

  // The target made current, the camera's matrices and values set, everything cleared.
  void BeginFrame()
  {
    camera->SetCurrentTargetTexture(target);
    RenderTexture::SetActive(target);
    GfxDevice& gfx = GetGfxDevice();
    gfx.SetProjectionMatrix(camera->GetProjectionMatrix(), true);
    gfx.SetViewMatrix(camera->GetWorldToCameraMatrix());
    camera->SetCameraShaderProperties();
    const float black[4] = {0, 0, 0, 1};
    gfx.Clear(kGfxClearAll, black, 1.0f, 0);
  }

  GLBenchSession gl;  // first made, last gone
  GfxDeviceGL* device = nullptr;
  RenderSettings* settings = nullptr;
  QualitySettings* quality = nullptr;
  Material* material = nullptr;
  RenderTexture* target = nullptr;
  Camera* camera = nullptr;
  std::vector<GameObject*> objects;
};
