#include "FuzzEngineObjects.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassInfo.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

const std::vector<int>& FuzzedClassIDs()
{
  // GameObject, Transform, TimeManager, AudioManager, InputManager, QualitySettings,
  // TagManager, AudioClip, PlayerSettings, BuildSettings, PreloadData, Texture2D,
  // Cubemap, Texture3D, Mesh, RenderTexture, Font, TextMesh, GUITexture, GUIText, MovieTexture,
  // Camera, MeshRenderer, LODGroup, ScriptMapper, CGProgram, Shader, Material, MeshFilter,
  // SkinnedMeshRenderer, Light, RenderSettings, LightmapSettings, Skybox, SubstanceArchive,
  // ProceduralMaterial, ProceduralTexture,
  // Scene (its visibility data), OcclusionPortal, OcclusionArea, LightProbes, LightProbeGroup, Projector,
  // Flare, LensFlare, FlareLayer, Halo, HaloLayer, HaloManager.
  static const std::vector<int> ids = {1, 4, 5, 11, 13, 47, 78, 83, 129, 141, 150, 28, 89, 117, 43, 84, 128, 102, 131, 132, 152, 20, 23, 205, 94, 109, 48, 21, 33, 137,
                                       108, 104, 157, 45, 184, 185, 186,
                                       29, 41, 192, 197, 220, 119,
                                       121, 123, 124, 122, 125, 127};
  return ids;
}

const std::vector<int>& AllConcreteClassIDs()
{
  static const std::vector<int> ids = [] {
    std::vector<int> out;
    GetClassRegistry().ForEachClass([&](const ClassInfo& info) {
      if (!info.isAbstract && info.factory != nullptr)
        out.push_back(info.classID);
    });
    std::sort(out.begin(), out.end());
    return out;
  }();
  return ids;
}

Object* MakeFuzzObject(int classID)
{
  return CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

void ResetFuzzGlobalState()
{
  RegisterDefaultTagsAndLayers();
}

void DeleteFuzzObject(Object* object)
{
  if (object != nullptr)
    DeleteObjectInternal(object);
}

Object* MakeFuzzSeedObject(int classID)
{
  Object* object = MakeFuzzObject(classID);
  if (object == nullptr)
    return nullptr;
  if (classID == ClassID::Shader)
    static_cast<Shader*>(object)->AssignScriptText(EngineString(
      "Shader \"Seed\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }"));
  else if (classID == ClassID::Material)
  {
    ZentuPropertySheet& saved = static_cast<Material*>(object)->GetSavedProperties();
    saved.m_Floats[FastPropertyName("_Shininess")] = 0.5f;
    saved.m_Colors[FastPropertyName("_Color")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    saved.GetOrAddTexEnv(FastPropertyName("_MainTex")).m_Scale = Vector2f(2, 2);
  }
  return object;
}
