/*
 * Builds a small world of cameras, box renderers and message probes for camera tests, and takes it
 * down again. SetUp puts a scene and a render manager into their manager slots; objects from the
 * Make functions are noted in made, which TearDown destroys before the managers go. Probes write
 * what they hear to one process-wide list that SetUp clears, so a test reads only its own events.
 * RunFrame drives a frame through the scene and the render manager, while CullNames queries the
 * scene directly.
 */
#include "CameraTestSupport.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"

IMPLEMENT_ENGINE_CLASS(BoxTestRenderer, nullptr, nullptr)
IMPLEMENT_ENGINE_CLASS(CameraEventProbe, &CameraEventProbe::InitializeClass, nullptr)

std::vector<std::string>& CameraEvents()
{
  static std::vector<std::string> events;
  return events;
}

namespace
{
  // The handler signature has no place for a message name, so the name is a template argument and
  // each registered message gets its own function. Such an argument needs a named array with
  // static storage; a string literal would not compile.
  template<const char* Name>
  void Record(Object* receiver, int, MessageArgument&)
  {
    static_cast<CameraEventProbe*>(receiver)->Heard(Name);
  }
  constexpr char kPreCullName[] = "OnPreCull";
  constexpr char kPreRenderName[] = "OnPreRender";
  constexpr char kPostRenderName[] = "OnPostRender";
  constexpr char kVisibleName[] = "OnBecameVisible";
  constexpr char kInvisibleName[] = "OnBecameInvisible";
  constexpr char kWillRenderName[] = "OnWillRenderObject";
}

void CameraEventProbe::InitializeClass()
{
  RegisterMessageHandler(kClassID, kPreCull, &Record<kPreCullName>, 0);
  RegisterMessageHandler(kClassID, kPreRender, &Record<kPreRenderName>, 0);
  RegisterMessageHandler(kClassID, kPostRender, &Record<kPostRenderName>, 0);
  RegisterMessageHandler(kClassID, kBecameVisible, &Record<kVisibleName>, 0);
  RegisterMessageHandler(kClassID, kBecameInvisible, &Record<kInvisibleName>, 0);
  RegisterMessageHandler(kClassID, kOnWillRenderObject, &Record<kWillRenderName>, 0);
}

void CameraEventProbe::Heard(const char* message)
{
  // Recorded first, while name is certain to exist and so that the listener already finds the
  // event in the list.
  CameraEvents().push_back(name + ":" + message);
  // A copy: the listener may destroy the probe.
  if (std::function<void(const std::string&)> listener = onMessage)
    listener(message);
}

Quaternionf LookRotation(const Vector3f& forward)
{
  Quaternionf q(0, 0, 0, 1);
  LookRotationToQuaternion(forward, Vector3f(0, 1, 0), &q);
  return q;
}

void CameraFixture::SetUp()
{
  EnsureMessageSystemReady();
  CameraEvents().clear();
  scene = static_cast<Scene*>(CreateObjectOfClass(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
  renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(renderManager, nullptr);
  m_SceneSlot = new ScopedManagerSlot(kSceneManager, scene);
  m_RenderSlot = new ScopedManagerSlot(kRenderManager, renderManager);
  renderManager->SetWindowRect(Rectf(0, 0, 640, 480));
}

void CameraFixture::TearDown()
{
  for (GameObject* go : made)
    if (go != nullptr)
      DestroyHierarchy(go);
  made.clear();
  // Pending renderer updates are flushed while the scene is still in its slot. The slots go next,
  // and only then the managers they point to.
  UpdateAllRenderersOnUpdateList();
  delete m_RenderSlot;
  delete m_SceneSlot;
  DeleteObject(renderManager);
  DeleteObject(scene);
}

GameObject* CameraFixture::MakeObject(const char* name, const Vector3f& position)
{
  GameObject* go = MakeTransformObject(name);
  TransformOf(go)->SetPosition(position);
  made.push_back(go);
  return go;
}

Camera* CameraFixture::MakeCamera(const char* name, const Vector3f& position, const Vector3f& lookAt, float depth)
{
  GameObject* go = MakeObject(name, position);
  // Equal points give no direction to look in, so the rotation is left as created.
  if (!(lookAt == position))
    TransformOf(go)->SetRotation(LookRotation(lookAt - position));
  Camera* camera = AddTestComponent<Camera>(*go);
  camera->SetDepth(depth);
  // Activated last, with the component and its depth already in place.
  go->Activate();
  return camera;
}

BoxTestRenderer* CameraFixture::MakeRenderer(const char* name, const Vector3f& position, const Vector3f& extent, int layer)
{
  GameObject* go = MakeObject(name, position);
  go->SetLayer(layer);
  BoxTestRenderer* renderer = AddTestComponent<BoxTestRenderer>(*go);
  renderer->box = AABB(Vector3f(0, 0, 0), extent);
  go->Activate();
  return renderer;
}

CameraEventProbe* CameraFixture::AddProbe(GameObject& go, const char* name)
{
  CameraEventProbe* probe = AddTestComponent<CameraEventProbe>(go);
  probe->name = name;
  go.SupportedMessagesChanged();
  return probe;
}

void CameraFixture::DestroyObject(GameObject* go)
{
  // The entry is nulled, not erased; TearDown skips nulls and so does not destroy the object
  // twice.
  for (GameObject*& entry : made)
    if (entry == go)
      entry = nullptr;
  DestroyObjectImmediate(go, true);
}

void CameraFixture::RunFrame()
{
  scene->EndVisibilityFrame();
  UpdateAllRenderersOnUpdateList();
  // Texture cameras come first, so a screen camera can show a texture drawn in the same frame.
  // Intermediate renderers are dropped only after both passes.
  renderManager->RenderTextureCameras();
  renderManager->RenderScreenCameras();
  scene->ClearIntermediateRenderers();
}

namespace
{
bool RecordCulledName(void* userData, SceneNode& node, const AABB&)
{
  Renderer* r = static_cast<Renderer*>(node.renderer);
  static_cast<std::vector<std::string>*>(userData)->push_back(r->GetGameObject()->GetName());
  return true;
}
}

std::vector<std::string> CameraFixture::CullNames(Camera& camera, bool useOcclusion)
{
  CullingParameters p;
  camera.CalculateCullingParameters(p, useOcclusion);
  // Set after the calculation so that the caller's choice has the last word.
  p.useOcclusionCulling = useOcclusion;
  std::vector<std::string> names;
  scene->CullScene(p, &RecordCulledName, &names, nullptr);
  // Sorted so that expectations do not depend on the scene's node order.
  std::sort(names.begin(), names.end());
  return names;
}
