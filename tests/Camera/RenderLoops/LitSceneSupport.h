/*
 * Sets up a complete small scene for tests and draws it frame by frame through the normal camera
 * loop. Constructing a LitScene puts its managers into the global slots, Build then fills it with
 * the cube from MakeFlatCube, the light and the camera, and RenderFrame may follow as often as
 * needed. Build is for one call per scene, because the mesh and material pointers hold one object
 * each; until then they are null. Destruction takes everything down in dependency order and puts
 * the global shader keywords back.
 */
#pragma once
// The first lit picture, built in code: a ground-less scene of one turned cube with
// flat normals, a directional "Sun" from the upper left and a camera looking at the
// cube, with the scene's render settings, culling scene and render manager in their
// slots. Drawn on whatever device is current.

#include <memory>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Camera/CameraTestSupport.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Support/GlobalStateGuard.h"

// A fixed-function vertex-lit orange surface.
inline const char* LitOrangeShaderText()
{
  return "Shader \"Test/LitOrange\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } "
         "Material { Diffuse (1, 0.55, 0.2, 1) Ambient (1, 0.55, 0.2, 1) } Lighting On } } }";
}

// A cube of 24 vertices, each face with its own outward normal.
inline void MakeFlatCube(Mesh& mesh)
{
  std::vector<Vector3f> v, n;
  std::vector<uint32_t> t;
  const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
  for (const Vector3f& a : axes)
  {
    // Picks an axis that is not parallel to the normal: X for the top and bottom faces, Y for the
    // others. With a parallel one the cross product would be zero and the face would collapse.
    const Vector3f u = std::fabs(a.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
    const Vector3f w = Cross(a, u);
    // Faces share no vertices, so face k starts at 4k; the third face uses 8, 9, 10 and 8, 10, 11.
    const uint32_t base = uint32_t(v.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
    {
      // Halving gives corners at 0.5 from the centre, a cube of edge 1. For the face (0, 0, -1), u
      // is Y and w is X, so its first corner is (-0.5, -0.5, -0.5).
      v.push_back((a + u * c[0] + w * c[1]) * 0.5f);
      n.push_back(a);
    }
    // Clockwise seen from outside: the engine's front faces.
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (uint32_t q : quad)
      t.push_back(base + q);
  }
  mesh.SetVertices(v.data(), uint32_t(v.size()));
  mesh.SetNormals(n.data(), uint32_t(n.size()));
  mesh.SetTrianglesOrStrip(t.data(), uint32_t(t.size()), 0, false);
}

class LitScene
{
public:
  LitScene()
  {
    EnsureMessageSystemReady();
    // Saved before anything is drawn, since the render loops switch global keywords such as
    // DIRECTIONAL.
    m_Keywords = GetGlobalShaderKeywords();
    scene = static_cast<Scene*>(CreateObjectOfClass(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
    renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
    settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    m_Slots.push_back(std::make_unique<ScopedManagerSlot>(kSceneManager, scene));
    m_Slots.push_back(std::make_unique<ScopedManagerSlot>(kRenderManager, renderManager));
    m_Slots.push_back(std::make_unique<ScopedManagerSlot>(kRenderSettingsManager, settings));
  }
  ~LitScene()
  {
    // Objects go first, while the mesh, material and managers they use still exist; the update
    // list is then worked through before those are deleted.
    for (GameObject* go : m_Objects)
      DestroyHierarchy(go);
    UpdateAllRenderersOnUpdateList();
    if (mesh != nullptr)
      DeleteObject(mesh);
    if (material != nullptr)
    {
      // The shader can be reached just through its material, so it is read before the material
      // goes.
      Shader* shader = material->GetShader();
      DeleteObject(material);
      DeleteObject(shader);
    }
    // Empties the manager slots before the managers themselves are deleted, so that no slot is
    // left with a deleted object.
    m_Slots.clear();
    DeleteObject(settings);
    DeleteObject(renderManager);
    DeleteObject(scene);
    SetGlobalShaderKeywords(m_Keywords);
  }

  // The cube at the origin turned to show three faces, the sun, the camera.
  void Build(int size, const char* shaderText = LitOrangeShaderText())
  {
    renderManager->SetWindowRect(Rectf(0, 0, float(size), float(size)));
    material = Material::CreateWithShaderText(EngineString(shaderText), 0);
    mesh = NewTestMesh();
    mesh->Reset();
    MakeFlatCube(*mesh);
    // Follows once the vertices, normals and triangles are in place.
    mesh->Awake(kAwakeInstantiateOrCreate);

    GameObject* cube = MakeTransformObject("Cube");
    m_Objects.push_back(cube);
    TransformOf(cube)->SetLocalEulerAngles(Vector3f(-20, 35, 0));
    AddTestComponent<MeshFilter>(*cube)->SetSharedMesh(PPtr<Mesh>(mesh));
    renderer = AddTestComponent<MeshRenderer>(*cube);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);
    cube->Activate();

    GameObject* sunObject = MakeTransformObject("Sun");
    m_Objects.push_back(sunObject);
    TransformOf(sunObject)->SetLocalEulerAngles(Vector3f(50, 30, 0));
    sun = AddTestComponent<Light>(*sunObject);
    sun->SetType(kLightDirectional);
    sun->SetColor(ColorRGBAf(1, 0.95f, 0.85f, 1));
    sunObject->Activate();

    GameObject* eye = MakeTransformObject("Eye");
    m_Objects.push_back(eye);
    TransformOf(eye)->SetPosition(Vector3f(0, 0.6f, -2.6f));
    // The direction is the eye's position negated, so the camera looks straight at the cube's
    // centre.
    TransformOf(eye)->SetRotation(LookRotation(Vector3f(0, -0.6f, 2.6f)));
    camera = AddTestComponent<Camera>(*eye);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.15f, 0.3f, 1));
    eye->Activate();
  }

  void RenderFrame()
  {
    // The order matters: the last frame's visibility is closed, then changed renderers are brought
    // up to date so that culling sees them, and the cameras draw after that. Intermediate
    // renderers last for one frame and are cleared at its end.
    scene->EndVisibilityFrame();
    UpdateAllRenderersOnUpdateList();
    renderManager->RenderScreenCameras();
    scene->ClearIntermediateRenderers();
  }

  // For tests to read and change. The scene deletes the managers, material and mesh itself; the
  // renderer, sun and camera go with their game objects.
  Scene* scene = nullptr;
  RenderManager* renderManager = nullptr;
  RenderSettings* settings = nullptr;
  Material* material = nullptr;
  Mesh* mesh = nullptr;
  MeshRenderer* renderer = nullptr;
  Light* sun = nullptr;
  Camera* camera = nullptr;

private:
  std::vector<std::unique_ptr<ScopedManagerSlot> > m_Slots;
  // Holds the three objects Build makes. Objects a test adds are not listed here, so the test
  // destroys them.
  std::vector<GameObject*> m_Objects;
  ShaderKeywordSet m_Keywords = 0;
};
