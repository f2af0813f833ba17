/*
 * Finds the engine's built-in shaders, meshes, textures and other default assets by name and
 * class. A fixed table ties each one to a local identifier in a single resource file.
 * InitializeResources turns the rows into entries with class and instance IDs and sorts them, and
 * GetResource then searches that list and loads an object only when it is first asked for.
 * Initialization has to come first and needs the persistent manager, because the instance IDs are
 * worked out once and kept in the shared manager.
 */
#include "Runtime/Resources/BuiltinResourceManager.h"
#include <algorithm>
#include <cstring>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kResourceNotLoadedSite = {"Runtime/Misc/ResourceManager", 766};
  // The persistent manager gets this path together with a row's local identifier, so all rows
  // refer to objects in this one file.
  const char* const kResourceFilePath = "Library/zentu default resources";

  // Each row gives the local identifier, class name and resource name. Rows may stand in any
  // order, as the copy made from them is sorted. A name alone need not be unique: "Arial.ttf"
  // appears as a Material, a Font and a Texture2D, so the class is part of the key. A pair of name
  // and class should occur once, since the search returns only one entry. The identifiers must
  // agree with the objects stored in the resource file.
  const BuiltinResourceRow kRows[] = {
    {6, "Shader", "Normal-VertexLit.shader"},
    {1, "Shader", "Normal-DiffuseFast.shader"},
    {7, "Shader", "Normal-Diffuse.shader"},
    {2, "Shader", "Normal-Bumped.shader"},
    {3, "Shader", "Normal-Glossy.shader"},
    {4, "Shader", "Normal-BumpSpec.shader"},
    {5, "Shader", "Normal-DiffuseDetail.shader"},
    {14, "Shader", "Illumin-VertexLit.shader"},
    {10, "Shader", "Illumin-Diffuse.shader"},
    {11, "Shader", "Illumin-Bumped.shader"},
    {12, "Shader", "Illumin-Glossy.shader"},
    {13, "Shader", "Illumin-BumpSpec.shader"},
    {24, "Shader", "Reflect-VertexLit.shader"},
    {25, "Shader", "Reflect-BumpNolight.shader"},
    {20, "Shader", "Reflect-Diffuse.shader"},
    {21, "Shader", "Reflect-Bumped.shader"},
    {26, "Shader", "Reflect-BumpVertexLit.shader"},
    {22, "Shader", "Reflect-Glossy.shader"},
    {23, "Shader", "Reflect-BumpSpec.shader"},
    {34, "Shader", "Alpha-VertexLit.shader"},
    {30, "Shader", "Alpha-Diffuse.shader"},
    {31, "Shader", "Alpha-Bumped.shader"},
    {32, "Shader", "Alpha-Glossy.shader"},
    {33, "Shader", "Alpha-BumpSpec.shader"},
    {50, "Shader", "AlphaTest-VertexLit.shader"},
    {51, "Shader", "AlphaTest-Diffuse.shader"},
    {52, "Shader", "AlphaTest-Bumped.shader"},
    {53, "Shader", "AlphaTest-Glossy.shader"},
    {54, "Shader", "AlphaTest-BumpSpec.shader"},
    {8, "Shader", "Normal-Parallax.shader"},
    {9, "Shader", "Normal-ParallaxSpec.shader"},
    {15, "Shader", "Illumin-Parallax.shader"},
    {16, "Shader", "Illumin-ParallaxSpec.shader"},
    {27, "Shader", "Reflect-Parallax.shader"},
    {28, "Shader", "Reflect-ParallaxSpec.shader"},
    {35, "Shader", "Alpha-Parallax.shader"},
    {36, "Shader", "Alpha-ParallaxSpec.shader"},
    {60, "Shader", "Shadow-ScreenBlur.shader"},
    {61, "Shader", "Camera-DepthTexture.shader"},
    {62, "Shader", "Camera-DepthNormalTexture.shader"},
    {63, "Shader", "Internal-PrePassLighting.shader"},
    {64, "Shader", "Internal-PrePassCollectShadows.shader"},
    {65, "Shader", "Internal-CombineDepthNormals.shader"},
    {66, "Shader", "Internal-BlitCopy.shader"},
    {67, "Shader", "Shadow-ScreenBlurRotated.shader"},
    {100, "Shader", "Decal.shader"},
    {101, "Shader", "Flare.shader"},
    {102, "Shader", "Internal-Flare.shader"},
    {103, "Shader", "skybox cubed.shader"},
    {104, "Shader", "skybox.shader"},
    {105, "Shader", "Internal-Halo.shader"},
    {200, "Shader", "Particle Add.shader"},
    {201, "Shader", "Particle AddMultiply.shader"},
    {202, "Shader", "Particle AddSmooth.shader"},
    {203, "Shader", "Particle Alpha Blend.shader"},
    {205, "Shader", "Particle Multiply.shader"},
    {206, "Shader", "Particle MultiplyDouble.shader"},
    {207, "Shader", "Particle Premultiply Blend.shader"},
    {208, "Shader", "Particle VertexLit Blended.shader"},
    {10001, "Texture2D", "Soft.psd"},
    {9000, "Shader", "Internal-GUITextureClip.shader"},
    {9001, "Shader", "Internal-GUITextureClipText.shader"},
    {9002, "Shader", "Internal-GUITexture.shader"},
    {9003, "Shader", "Internal-GUITextureBlit.shader"},
    {10100, "Material", "Arial.ttf"},
    {10101, "Shader", "Font.shader"},
    {10102, "Font", "Arial.ttf"},
    {10103, "Texture2D", "Arial.ttf"},
    {10202, "Mesh", "Cube.fbx"},
    {10206, "Mesh", "New-Cylinder.fbx"},
    {10207, "Mesh", "New-Sphere.fbx"},
    {10208, "Mesh", "New-Capsule.fbx"},
    {10209, "Mesh", "New-Plane.fbx"},
    {10200, "Mesh", "Sphere.fbx"},
    {10203, "Mesh", "Cylinder.fbx"},
    {10204, "Mesh", "Plane.fbx"},
    {10205, "Mesh", "Capsule.fbx"},
    {10300, "Texture2D", "Default-Particle.psd"},
    {10301, "Material", "Default-Particle.mat"},
    {10302, "Material", "Default-Diffuse.mat"},
    {10401, "Texture2D", "EscToExit_back.png"},
    {10402, "Texture2D", "EscToExit_text.png"},
    {10411, "Texture2D", "WarningSign.psd"},
    {10500, "Shader", "TerrainShaders/Details/VertexLit.shader"},
    {10501, "Shader", "TerrainShaders/Details/WavingGrass.shader"},
    {10502, "Shader", "TerrainShaders/Details/WavingGrassBillboard.shader"},
    {10505, "Shader", "TerrainShaders/Splats/FirstPass.shader"},
    {10503, "Shader", "TerrainShaders/Splats/AddPass.shader"},
    {10507, "Shader", "TerrainShaders/Trees/BillboardTree.shader"},
    {10512, "Shader", "AlphaTest-SoftEdgeUnlit.shader"},
    {11000, "MonoBehaviour", "GameSkin/GameSkin.guiskin"},
    {11001, "Texture2D", "GameSkin/box.png"},
    {11002, "Texture2D", "GameSkin/button active.png"},
    {11003, "Texture2D", "GameSkin/button hover.png"},
    {11004, "Texture2D", "GameSkin/button on hover.png"},
    {11005, "Texture2D", "GameSkin/button on.png"},
    {11006, "Texture2D", "GameSkin/button.png"},
    {11007, "Texture2D", "GameSkin/horizontal scrollbar thumb.png"},
    {11008, "Texture2D", "GameSkin/horizontal scrollbar.png"},
    {11009, "Texture2D", "GameSkin/horizontalslider.png"},
    {11010, "Texture2D", "GameSkin/slider thumb active.png"},
    {11011, "Texture2D", "GameSkin/slider thumb.png"},
    {11012, "Texture2D", "GameSkin/slidert humb hover.png"},
    {11013, "Texture2D", "GameSkin/toggle active.png"},
    {11014, "Texture2D", "GameSkin/toggle hover.png"},
    {11015, "Texture2D", "GameSkin/toggle on hover.png"},
    {11016, "Texture2D", "GameSkin/toggle on.png"},
    {11017, "Texture2D", "GameSkin/toggle on active.png"},
    {11018, "Texture2D", "GameSkin/toggle.png"},
    {11019, "Texture2D", "GameSkin/vertical scrollbar thumb.png"},
    {11020, "Texture2D", "GameSkin/vertical scrollbar.png"},
    {11021, "Texture2D", "GameSkin/verticalslider.png"},
    {11022, "Texture2D", "GameSkin/window on.png"},
    {11023, "Texture2D", "GameSkin/window.png"},
    {11024, "Texture2D", "GameSkin/textfield.png"},
    {11025, "Texture2D", "GameSkin/textfield on.png"},
    {11026, "Texture2D", "GameSkin/textfield hover.png"},
    {11999, "MonoScript", "UserAuthorizationDialog"},
    {12000, "MonoScript", "Terrain"},
    {12001, "MonoScript", "GUISkin"},
  };

  // Orders by name, then by class ID, which puts the three "Arial.ttf" entries side by side.
  // Sorting and searching must both use this order, or the binary search would miss entries. Names
  // are compared byte by byte, so upper and lower case differ.
  bool EntryLess(const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
  {
    int byName = std::strcmp(a.name, b.name);
    if (byName != 0)
      return byName < 0;
    return a.classID < b.classID;
  }
}

// Gives out the static table itself, in its written order. It does not depend on
// InitializeResources, and the pointer stays valid for the whole run.
const BuiltinResourceRow* BuiltinResourceManager::GetRows(int& count)
{
  count = int(sizeof(kRows) / sizeof(kRows[0]));
  return kRows;
}

void BuiltinResourceManager::InitializeResources()
{
  // Later calls do nothing, so the entries are neither added twice nor worked out again.
  if (m_Initialized)
    return;
  m_ResourcePath = kResourceFilePath;
  m_Initialized = true;
  PersistentManager* persistent = GetPersistentManagerInstance();
  m_Resources.reserve(sizeof(kRows) / sizeof(kRows[0]));
  for (const BuiltinResourceRow& row : kRows)
  {
    BuiltinResourceEntry entry;
    // Only the pointer is kept. It refers to a string literal in kRows, which outlives every
    // entry.
    entry.name = row.name;
    entry.classID = GetClassIDByName(row.className);
    entry.localIdentifierInFile = row.localIdentifierInFile;
    // This asks for an ID and leaves loading to GetResource. Without a persistent manager the ID
    // is 0, which GetResource treats as not loadable. As the table is filled only once, the
    // manager has to exist before this runs.
    entry.instanceID = persistent != nullptr ? persistent->InstanceIDForPathAndLocalID(m_ResourcePath, row.localIdentifierInFile) : 0;
    m_Resources.push_back(entry);
  }
  // GetResource relies on this order for its binary search, so entries must not be appended
  // afterwards without sorting again.
  std::sort(m_Resources.begin(), m_Resources.end(), EntryLess);
}

// The search needs the exact class ID of the table row; asking for a base class finds nothing. An
// unknown name or class answers null without a message, while a known resource that cannot be
// loaded is logged. The result is shared, as later calls return the same live object.
Object* BuiltinResourceManager::GetResource(int classID, const EngineString& name)
{
  // Before start-up fills the table only the two shaders the early GUI asks for
  // may search (and find nothing yet).
  if (!m_Initialized && name != "Internal-Halo.shader" && name != "Internal-GUITexture.shader")
    return nullptr;
  // A search key only: EntryLess looks at name and class, so the two zeros play no part. It
  // borrows the characters of name, which last for the whole call.
  BuiltinResourceEntry key = {name.c_str(), classID, 0, 0};
  auto it = std::lower_bound(m_Resources.begin(), m_Resources.end(), key, EntryLess);
  // lower_bound gives the first entry not below the key, which need not be a match. Searching for
  // the mesh "Cube" lands on "Cube.fbx", and the name comparison rejects it. The end test comes
  // first because the iterator must not be read there, as happens with a table not yet filled.
  if (it == m_Resources.end() || std::strcmp(it->name, name.c_str()) != 0 || it->classID != classID)
    return nullptr;
  if (it->instanceID != 0)
  {
    // An object that is already live is reused, and loading is tried only when there is none.
    Object* object = FindObjectByInstanceID(it->instanceID);
    if (object == nullptr)
      object = LoadObjectByInstanceID(it->instanceID);
    // The loaded object may be of a derived class, but one of an unrelated class is refused and
    // falls through to the error below.
    if (object != nullptr && ClassDerivesFrom(object->GetClassID(), classID))
      return object;
  }
  // Reached in three cases: the entry has no instance ID, nothing could be loaded for it, or the
  // object has the wrong class.
  ENGINE_LOG_AT(kResourceNotLoadedSite, "The resource " + name + " could not be loaded from the resource file!", kLogModeError, 0);
  return nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
  // Created on the first call and shared by all callers, so a table filled through one reference
  // is seen through every other. Callers do not own it.
  static BuiltinResourceManager manager;
  return manager;
}
