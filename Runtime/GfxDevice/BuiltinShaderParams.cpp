/*
 * Translates built-in parameter names to indices and back. An index is turned into a name by
 * reading the constant arrays directly; a name is turned into an index by binary search in sorted
 * copies, which hold the aliases too. Those copies are shared static state: the first look-up
 * fills them under a mutex and publishes them through an atomic flag, after which look-ups take no
 * lock.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
// The position in the array is the index, so the order must match BuiltinStateMatrix:
// "_Object2World" stands at 2 and "_glesNormalMatrix" at 15.
const char* const kStateMatrixNames[kBuiltinStateMatrixCount] = {
  "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "glstate_matrix_projection",
  "_World2Object", "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
  "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
  "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7",
  "_glesNormalMatrix"};

// Positions are the indices here too, and the header's constants depend on them: "zentu_Scale"
// must stay at 40 and "zentu_FogStart" at 57. The array must also be full, since a missing name
// would leave a null pointer at the end for strcmp to read while sorting.
const char* const kVectorNames[kBuiltinVectorParamCount] = {
  "zentu_LightColor0", "zentu_LightColor1", "zentu_LightColor2", "zentu_LightColor3",
  "zentu_LightPosition0", "zentu_LightPosition1", "zentu_LightPosition2", "zentu_LightPosition3",
  "glstate_light0_spotDirection", "glstate_light1_spotDirection", "glstate_light2_spotDirection", "glstate_light3_spotDirection",
  "zentu_LightAtten0", "zentu_LightAtten1", "zentu_LightAtten2", "zentu_LightAtten3",
  "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
  "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange",
  "zentu_Ambient", "zentu_LightmapFade",
  "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
  "_LightShadowData", "zentu_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
  "zentu_ShadowSplitSpheres0", "zentu_ShadowSplitSpheres1", "zentu_ShadowSplitSpheres2", "zentu_ShadowSplitSpheres3",
  "zentu_ShadowSplitSqRadii", "zentu_ShadowFadeCenterAndType", "zentu_Scale",
  "zentu_SHAr", "zentu_SHAg", "zentu_SHAb", "zentu_SHBr", "zentu_SHBg", "zentu_SHBb", "zentu_SHC",
  "_Time", "_SinTime", "_CosTime", "_PiTime",
  "zentu_4LightPosX0", "zentu_4LightPosY0", "zentu_4LightPosZ0", "zentu_4LightAtten0",
  "zentu_LightmapST", "zentu_FogStart", "zentu_FogEnd", "zentu_FogDensity", "zentu_FogColor",
  "zentu_ColorSpaceGrey", "zentu_NPOTScale",
  "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
  "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
  "zentu_Lightmap_TexelSize", "zentu_LightmapInd_TexelSize", "zentu_LightmapThird_TexelSize",
  "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
  "zentu_RandomRotation16_TexelSize",
  "_glesFFColor",
  "_glesTextureEnvColor0", "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3",
  "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6", "_glesTextureEnvColor7",
  "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular",
  "_glesFrontMaterial.shininess", "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams"};

const char* const kMatrixNames[kBuiltinMatrixParamCount] = {
  "_WorldToCamera", "_CameraToWorld", "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3",
  "zentu_LightmapMatrix", "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0"};

// The two spellings "gray" and "grey" are separate entries with their own indices, 3 and 4, not
// aliases of one another.
const char* const kTexEnvNames[kBuiltinTexEnvParamCount] = {
  "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump",
  "lightmap", "zentu_Lightmap", "zentu_LightmapInd", "zentu_LightmapThird", "_DitherMaskLOD", "zentu_RandomRotation16"};

// Holds only a pointer to the name, so sorting moves pointers and the characters must outlive the
// entry. In the tables they are string literals.
struct NameIndex
{
  const char* name;
  int index;
};

// The numbers are positions in kVectorNames and must move with it: 4 is "zentu_LightPosition0", 12
// is "zentu_LightAtten0". A round trip gives the canonical name: "glstate_light0_diffuse" finds 0,
// whose name is "zentu_LightColor0".
const NameIndex kVectorAliases[] = {
  {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
  {"glstate_light0_position", 4}, {"glstate_light1_position", 5}, {"glstate_light2_position", 6}, {"glstate_light3_position", 7},
  {"glstate_light0_attenuation", 12}, {"glstate_light1_attenuation", 13}, {"glstate_light2_attenuation", 14}, {"glstate_light3_attenuation", 15}};

// Index 2 has two aliases, with and without the trailing 0; both mean "_World2Shadow".
const NameIndex kMatrixAliases[] = {
  {"zentu_World2Shadow", 2}, {"zentu_World2Shadow0", 2}, {"zentu_World2Shadow1", 3}, {"zentu_World2Shadow2", 4}, {"zentu_World2Shadow3", 5}};

// Room for the names plus the aliases: 96 + 12 = 108 vectors and 12 + 5 = 17 matrices. The same 12
// and 5 are passed to Fill in GetTables, so a new alias has to change both places.
enum { kVectorTableSize = kBuiltinVectorParamCount + 12, kMatrixTableSize = kBuiltinMatrixParamCount + 5 };

struct LookupTables
{
  NameIndex stateMatrices[kBuiltinStateMatrixCount];
  NameIndex vectors[kVectorTableSize];
  NameIndex matrices[kMatrixTableSize];
  NameIndex texEnvs[kBuiltinTexEnvParamCount];
  // Set only after all four tables are filled and sorted.
  std::atomic<bool> built{false};
};

// Guards the filling and the changes of the flag; a search runs without it.
std::mutex s_TablesLock;
LookupTables s_Tables;

// Byte order by strcmp. The sort and the binary search must share it, or names that are present
// would be missed.
bool NameLess(const NameIndex& a, const NameIndex& b)
{
  return std::strcmp(a.name, b.name) < 0;
}

// Copies the names with their positions, puts the aliases behind them and sorts the whole. The two
// counts must add up to N: the sort covers N entries, so fewer would leave some unset, and more
// would write past the end. Each entry is rewritten, so a table already sorted can be filled
// again.
template<int N>
void Fill(NameIndex (&table)[N], const char* const* names, int count, const NameIndex* aliases, int aliasCount)
{
  for (int i = 0; i < count; ++i)
    table[i] = NameIndex{names[i], i};
  for (int i = 0; i < aliasCount; ++i)
    table[count + i] = aliases[i];
  std::sort(table, table + N, NameLess);
}

// The acquire load pairs with the release store at the end of the build: a thread that reads true
// also sees the finished tables.
const LookupTables& GetTables()
{
  // Looked up per draw (the ambient, the shadow constants): the lock only while unbuilt.
  if (s_Tables.built.load(std::memory_order_acquire))
    return s_Tables;
  std::lock_guard<std::mutex> lock(s_TablesLock);
  // Tested again because another thread may have built the tables while this one waited. Relaxed
  // is enough here, as the mutex already gives the ordering.
  if (!s_Tables.built.load(std::memory_order_relaxed))
  {
    Fill(s_Tables.stateMatrices, kStateMatrixNames, kBuiltinStateMatrixCount, nullptr, 0);
    Fill(s_Tables.vectors, kVectorNames, kBuiltinVectorParamCount, kVectorAliases, 12);
    Fill(s_Tables.matrices, kMatrixNames, kBuiltinMatrixParamCount, kMatrixAliases, 5);
    Fill(s_Tables.texEnvs, kTexEnvNames, kBuiltinTexEnvParamCount, nullptr, 0);
    s_Tables.built.store(true, std::memory_order_release);
  }
  return s_Tables;
}

// A miss leaves *index untouched, which lets BuiltinVector and BuiltinMatrix return the -1 they
// started with.
template<int N>
bool Find(const NameIndex (&table)[N], const char* name, int* index)
{
  if (name == nullptr)
    return false;
  NameIndex key{name, 0};
  // Finds the first entry not less than the name, which may be the end or a different name.
  // "_World2Shadow4" stops at "_WorldToCamera", and the strcmp below rejects it.
  const NameIndex* it = std::lower_bound(table, table + N, key, NameLess);
  if (it == table + N || std::strcmp(it->name, name) != 0)
    return false;
  // A null pointer makes the call a plain test for existence.
  if (index != nullptr)
    *index = it->index;
  return true;
}
}

const char* GetBuiltinStateMatrixName(int index) { return kStateMatrixNames[index]; }
const char* GetBuiltinVectorParamName(int index) { return kVectorNames[index]; }
const char* GetBuiltinMatrixParamName(int index) { return kMatrixNames[index]; }
const char* GetBuiltinTexEnvParamName(int index) { return kTexEnvNames[index]; }

bool FindBuiltinStateMatrix(const char* name, int* index) { return Find(GetTables().stateMatrices, name, index); }
bool FindBuiltinVectorParam(const char* name, int* index) { return Find(GetTables().vectors, name, index); }
bool FindBuiltinMatrixParam(const char* name, int* index) { return Find(GetTables().matrices, name, index); }
bool FindBuiltinTexEnvParam(const char* name, int* index) { return Find(GetTables().texEnvs, name, index); }

void InitBuiltinParamNameTables()
{
  GetTables();
}

void FreeBuiltinParamNameTables()
{
  // The tables are plain static storage; freeing only marks them for a rebuild.
  std::lock_guard<std::mutex> lock(s_TablesLock);
  s_Tables.built.store(false, std::memory_order_release);
}
