/*
 * Makes engine objects by class ID, turns them into bytes and reads bytes back into them. A seed
 * object starts from the default one, gains content for shaders and materials, and is written by
 * the direct writer; the reading side feeds any bytes to the direct or the byte-swapping reader.
 * Components and awake steps need the null device and message tables, which are set up once per
 * process, and the tag and layer tables can be put back between reads. Whoever makes an object
 * also deletes it.
 */
#include "FuzzEngineObjects.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassInfo.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

// The position in this list, not the class ID, is what an input selects, so reordering it changes
// the class that stored inputs stand for.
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
  // Collected on the first call and then kept, so classes must be registered before that; later
  // ones would not appear.
  static const std::vector<int> ids = [] {
    std::vector<int> out;
    GetClassRegistry().ForEachClass([&](const ClassInfo& info) {
      if (!info.isAbstract && info.factory != nullptr)
        out.push_back(info.classID);
    });
    // Sorting makes the result independent of the order in which the registry visits its classes.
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
    // A reference into the material itself, so these writes land in its own maps. Floats, colours
    // and textures each get one entry, giving a mutated seed a filled map of each kind to start
    // from.
    ZentuPropertySheet& saved = static_cast<Material*>(object)->GetSavedProperties();
    saved.m_Floats[FastPropertyName("_Shininess")] = 0.5f;
    saved.m_Colors[FastPropertyName("_Color")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    saved.GetOrAddTexEnv(FastPropertyName("_MainTex")).m_Scale = Vector2f(2, 2);
  }
  return object;
}

void EnsureFuzzNullDeviceAndMessages()
{
  // The static initialiser runs this once, however often it is called. The graphics caps are
  // filled before the device is installed, and the message identifiers exist before the handler
  // tables are built from them.
  static bool ready = [] {
    FillNullGraphicsCaps();
    SetGfxDevice(new NullGfxDevice());
    GetMessageHandler().InitializeMessageIdentifiers();
    RunClassInitCallbacks();
    BuildMessageHandlerTables();
    return true;
  }();
  (void)ready;
}

FuzzBytes WriteFuzzObjectData(Object& object)
{
  MemoryStreamBuffer bytes;
  {
    VectorCacheWriter cacher(bytes);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    object.TransferDirectBinaryWrite(writer);
    // Finishes the cached output. The bytes are copied out after this and after the block has
    // destroyed both writer and cacher.
    writer.GetCachedWriter().CompleteWriting();
  }
  return FuzzBytes(bytes.begin(), bytes.end());
}

namespace
{
template<class Reader>
void ReadWith(Object& object, const FuzzBytes& bytes)
{
  MemoryStreamBuffer buffer(kMemSerialization);
  // An empty vector's data() may be null, so assign is skipped and the reader gets a range of
  // length 0.
  if (!bytes.empty())
    buffer.assign(bytes.data(), bytes.data() + bytes.size());
  VectorCacheReader cacher(buffer);
  Reader reader(0);
  reader.GetCachedReader().InitRead(cacher, 0, buffer.size());
  // The two readers are unrelated arguments to different methods; a plain if would have to compile
  // both calls for each reader type and fail.
  if constexpr (std::is_same_v<Reader, DirectBinaryRead>)
    object.TransferDirectBinaryRead(reader);
  else
    object.TransferDirectBinaryReadSwapped(reader);
  reader.GetCachedReader().EndRead();
}
}

// The bytes are passed on unchanged and swapped just picks the reader. Data from
// WriteFuzzObjectData read with swapped set has its numbers reversed: a 32-bit 1 arrives as
// 16777216.
void ReadFuzzObjectData(Object& object, const FuzzBytes& bytes, bool swapped)
{
  if (swapped)
    ReadWith<DirectBinaryReadSwapped>(object, bytes);
  else
    ReadWith<DirectBinaryRead>(object, bytes);
}

void FillFuzzSeedCube(Mesh& mesh, bool everyChannel)
{
  std::vector<Vector3f> v, n;
  std::vector<Vector2f> uv;
  std::vector<Vector4f> t;
  std::vector<ColorRGBA32> c;
  std::vector<BoneInfluence> skin;
  for (int i = 0; i < 8; ++i)
  {
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: vertex 5 (binary 101) is (1, -1,
    // 1).
    v.push_back(Vector3f((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f));
    // Unit length: 0.6 * 0.6 + 0.8 * 0.8 = 1.
    n.push_back(Vector3f(0.0f, 0.6f, (i & 1) ? 0.8f : -0.8f));
    uv.push_back(Vector2f(float(i) / 8.0f, 0.5f));
    t.push_back(Vector4f(1, 0, 0, (i & 2) ? 1.0f : -1.0f));
    c.push_back(ColorRGBA32(uint8_t(i * 30), 100, 200, 255));
    // The weights add up to 1 and the bones stay within 0 to 2, the range of the three bind poses
    // below. A bone may repeat: vertex 4 gets bones 1, 2, 2, 0.
    skin.push_back(BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {i % 3, (i + 1) % 3, 2, 0}});
  }
  mesh.SetVertices(v.data(), 8);
  // Three indices per triangle: two triangles at z = -1 over vertices 0 to 3, and two at z = 1
  // over vertices 4 to 7. The sides stay open.
  const uint32_t triangles[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6};
  mesh.SetTrianglesOrStrip(triangles, 12, 0, false);
  if (!everyChannel)
    return;
  mesh.SetNormals(n.data(), 8);
  mesh.SetUv(0, uv.data(), 8);
  mesh.SetUv(1, uv.data(), 8);
  mesh.SetTangents(t.data(), 8);
  mesh.SetColors32(c.data(), 8);
  mesh.SetBoneWeights(skin.data(), 8);
  const Matrix4x4f poses[3] = {Matrix4x4f::Identity(), Matrix4x4f::Identity(), Matrix4x4f::Identity()};
  mesh.SetBindposes(poses, 3);
}
