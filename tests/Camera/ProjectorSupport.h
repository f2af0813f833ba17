/*
 * Adds a ground slab and a downward projector to a LitScene that the caller has already built.
 * Build creates the materials, the cookie and the two objects; the destructor takes them all away
 * again. The LitScene is held by reference and lends its mesh, so it must outlive the
 * ProjectorScene. The public members let a test alter the projector or the ground between Build
 * and the next frame.
 */
#pragma once
// The lit cube scene with a ground slab under it and a projector looking straight
// down beside the cube, throwing a dark square (a cookie with a light border,
// multiplied in) onto the ground.

#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture2D.h"

inline const char* ProjectorShaderText()
{
  // Blend DstColor Zero multiplies what is already drawn by the cookie. The ground is drawn a
  // second time at the same depth, so the offset pulls this pass slightly nearer and the depth
  // test does not reject it in patches.
  return "Shader \"Test/Blob\" { Properties { _ShadowTex (\"Cookie\", 2D) = \"white\" { TexGen ObjectLinear } } "
         "SubShader { Pass { ZWrite Off Offset -1, -1 Blend DstColor Zero Fog { Mode Off } "
         "SetTexture [_ShadowTex] { Matrix [_Projector] combine texture } } } }";
}

inline const char* GroundShaderText(bool ignoreProjector)
{
  return ignoreProjector ? "Shader \"Test/GroundIgnoring\" { SubShader { Tags { \"IgnoreProjector\" = \"True\" } Pass { Color (0.8, 0.8, 0.8, 1) } } }"
                         : "Shader \"Test/Ground\" { SubShader { Pass { Color (0.8, 0.8, 0.8, 1) } } }";
}

class ProjectorScene
{
public:
  explicit ProjectorScene(LitScene& scene) : m_Scene(scene) {}
  ~ProjectorScene()
  {
    // Objects go before the materials and the cookie that their components refer to.
    for (GameObject* go : m_Objects)
      DestroyHierarchy(go);
    UpdateAllRenderersOnUpdateList();
    // Both are null if Build never ran.
    for (Material* m : {blob, ground})
      if (m != nullptr)
      {
        // Fetched first, because the material can no longer be asked once it is deleted.
        Shader* shader = m->GetShader();
        DeleteObject(m);
        DeleteObject(shader);
      }
    if (cookie != nullptr)
      DeleteObject(cookie);
  }

  void Build(bool groundIgnoresProjector = false)
  {
    ground = Material::CreateWithShaderText(EngineString(GroundShaderText(groundIgnoresProjector)), 0);
    GameObject* slab = MakeTransformObject("Ground");
    m_Objects.push_back(slab);
    TransformOf(slab)->SetPosition(Vector3f(0, -0.65f, 0));
    TransformOf(slab)->SetLocalScale(Vector3f(6, 0.1f, 6));
    AddTestComponent<MeshFilter>(*slab)->SetSharedMesh(PPtr<Mesh>(m_Scene.mesh));
    groundRenderer = AddTestComponent<MeshRenderer>(*slab);
    groundRenderer->SetMaterialCount(1);
    groundRenderer->SetMaterial(PPtr<Material>(ground), 0);
    slab->Activate();

    cookie = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    cookie->Reset();
    const int size = 16;
    cookie->InitTexture(size, size, kTexFormatRGBA32, 0, 1);
    cookie->SetFilterMode(kTexFilterNearest);
    cookie->SetWrapMode(kTexWrapClamp);
    uint8_t* data = cookie->GetRawImageData();
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
      {
        // A border two texels wide leaves a dark 12 by 12 centre. With clamping, anything past the
        // edge samples the white border, and multiplying by white changes nothing.
        const bool border = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
        uint8_t* p = data + (size_t(y) * size + x) * 4;
        p[0] = p[1] = p[2] = border ? 255 : 64;
        p[3] = 255;
      }
    cookie->UploadTexture(false);
    blob = Material::CreateWithShaderText(EngineString(ProjectorShaderText()), 0);
    blob->SetTexture(FastPropertyName("_ShadowTex").index, cookie);

    GameObject* holder = MakeTransformObject("Blob");
    m_Objects.push_back(holder);
    TransformOf(holder)->SetPosition(Vector3f(0.95f, 1.0f, -0.35f));
    TransformOf(holder)->SetLocalEulerAngles(Vector3f(90, 0, 0));
    projector = AddTestComponent<Projector>(*holder);
    projector->SetOrthographic(true);
    // Half the height: the square is 0.7 across, and its dark part 12 / 16 of that, about 0.53.
    projector->SetOrthographicSize(0.35f);
    projector->SetNearClipPlane(0.1f);
    projector->SetFarClipPlane(4.0f);
    // Set before Activate, since the projector takes its queue from the material at the moment it
    // registers.
    projector->SetMaterialInstanceID(blob->GetInstanceID());
    holder->Activate();
  }

  Material* blob = nullptr;
  Material* ground = nullptr;
  Texture2D* cookie = nullptr;
  MeshRenderer* groundRenderer = nullptr;
  Projector* projector = nullptr;

private:
  LitScene& m_Scene;
  std::vector<GameObject*> m_Objects;
};
