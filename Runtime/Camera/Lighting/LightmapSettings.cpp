/*
 * Keeps a level's lightmap list and turns a renderer's lightmap index into shader keywords,
 * textures and a tiling transform. The list holds texture references, while a flat table beside it
 * holds the device IDs used for drawing; Awake, SetLightmaps and AppendLightmaps rebuild that
 * table from the list. Once Transfer has filled the list, Awake must run before HasLightmap or
 * SetupLightmapForRenderer reads the table. Class setup also installs the hooks through which
 * level loading counts and appends lightmaps and reads or writes renderer indices.
 */
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include <algorithm>
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(LightmapSettings, &LightmapSettings::InitializeClass, &LightmapSettings::CleanupClass)

namespace
{
// The four name lookups run once, when Keywords() is first called, rather than at each draw.
struct LightmapKeywords
{
  int on = GetShaderKeywordIndex(EngineString("LIGHTMAP_ON"));
  int off = GetShaderKeywordIndex(EngineString("LIGHTMAP_OFF"));
  int dirOn = GetShaderKeywordIndex(EngineString("DIRLIGHTMAP_ON"));
  int dirOff = GetShaderKeywordIndex(EngineString("DIRLIGHTMAP_OFF"));
};

const LightmapKeywords& Keywords()
{
  static const LightmapKeywords keywords;
  return keywords;
}

int LightmapCountHook(Object* settings)
{
  return int(static_cast<LightmapSettings*>(settings)->GetLightmaps().size());
}

// A current manager that is null or of another class is ignored and nothing is appended. The
// loaded object is cast unchecked, so it must be a non-null LightmapSettings.
void AppendLightmapsHook(Object* current, Object* loaded)
{
  if (current != nullptr && current->GetClassID() == ClassID::LightmapSettings)
    static_cast<LightmapSettings*>(current)->AppendLightmaps(static_cast<LightmapSettings*>(loaded)->GetLightmaps());
}

// Zero marks "no texture" in the table; HasLightmap and the black fallback both test for it.
TextureID IDOf(const PPtr<Texture2D>& texture)
{
  Texture2D* t = texture.Get();
  return t != nullptr ? t->GetTextureID() : 0;
}
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
  // The names and their order form the stored layout of an entry, so adding the third map here
  // would change it.
  transfer.TransferWithTypeString(m_Lightmap, "m_Lightmap", GetPPtrTexture2DTypeName());
  transfer.TransferWithTypeString(m_IndirectLightmap, "m_IndirectLightmap", GetPPtrTexture2DTypeName());
}

LightmapSettings* GetLightmapSettingsPtr()
{
  Object* manager = GetManagerBySlotIfPresent(kLightmapSettingsManager);
  if (manager == nullptr || manager->IsStandIn() || manager->GetClassID() != LightmapSettings::kClassID)
    return nullptr;
  return static_cast<LightmapSettings*>(manager);
}

// Each on/off pair keeps exactly one member enabled, the same rule SetupLightmapForRenderer
// follows when it switches to the lightmapped state.
void SetNoLightmapKeywords()
{
  const LightmapKeywords& k = Keywords();
  EnableGlobalShaderKeyword(k.off);
  EnableGlobalShaderKeyword(k.dirOff);
  DisableGlobalShaderKeyword(k.on);
  DisableGlobalShaderKeyword(k.dirOn);
}

LightmapSettings::LightmapSettings(MemoryLabel label, CreationKind kind)
  : LevelGameManager(label, kind), m_LightmapsMode(1), m_BakedColorSpace(0), m_UseDualLightmapsInForward(false)
{
}

LightmapSettings::~LightmapSettings() = default;

void LightmapSettings::InitializeClass()
{
  // The hooks take plain Object pointers, so code calling them needs no knowledge of
  // LightmapSettings or Renderer.
  LevelLoadHooks& hooks = GetLevelLoadHooks();
  hooks.lightmapCount = &LightmapCountHook;
  hooks.appendLightmaps = &AppendLightmapsHook;
  hooks.getLightmapIndex = [](Object* renderer) { return static_cast<Renderer*>(renderer)->GetLightmapIndexByte(); };
  hooks.setLightmapIndex = [](Object* renderer, int index) { static_cast<Renderer*>(renderer)->SetLightmapIndex(index); };
}

void LightmapSettings::CleanupClass()
{
  LevelLoadHooks& hooks = GetLevelLoadHooks();
  hooks.lightmapCount = nullptr;
  hooks.appendLightmaps = nullptr;
  hooks.getLightmapIndex = nullptr;
  hooks.setLightmapIndex = nullptr;
}

void LightmapSettings::Reset()
{
  Super::Reset();
  m_LightProbes = PPtr<Object>();
  // The table is left as it was; HasLightmap compares against the list size first, so an emptied
  // list never leads to a table read there.
  m_Lightmaps.clear();
  m_LightmapsMode = 1;
  m_BakedColorSpace = 0;
  m_UseDualLightmapsInForward = false;
}

void LightmapSettings::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  RebuildTextureTable();
}

void LightmapSettings::RebuildTextureTable()
{
  // Entry i owns slots 3i to 3i+2, so entry 2 sits in slots 6, 7 and 8. The IDs are copies: a
  // texture that gets a new ID later is not noticed until the next rebuild.
  m_Table.assign(m_Lightmaps.size() * 3, 0);
  for (size_t i = 0; i < m_Lightmaps.size(); ++i)
  {
    m_Table[i * 3] = IDOf(m_Lightmaps[i].m_Lightmap);
    m_Table[i * 3 + 1] = IDOf(m_Lightmaps[i].m_IndirectLightmap);
    m_Table[i * 3 + 2] = IDOf(m_Lightmaps[i].m_ThirdLightmap);
  }
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
  m_Lightmaps = lightmaps;
  RebuildTextureTable();
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& incoming)
{
  // Both counts are taken before the resize, so even this object's own list can be passed in and
  // only its original entries are copied.
  const int current = int(m_Lightmaps.size());
  const int n = int(incoming.size());
  int copied = n;
  if (current + n > kMaxLightmaps)
  {
    // With 250 entries present and 10 incoming, 4 are copied; with 254 or more present the result
    // is held at 0 instead of going negative.
    copied = std::max(kMaxLightmaps - current, 0);
    ErrorString(FormatToString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. "
                               "Objects that use lightmaps past that limit won't get proper lightmaps.",
                               n, int(kMaxLightmaps), copied));
  }
  // The list grows by the full n even when fewer are copied. In the 250 + 10 case it ends at 260
  // entries, and 254 to 259 stay empty, so HasLightmap is false for them.
  m_Lightmaps.resize(size_t(current + n));
  std::copy(incoming.begin(), incoming.begin() + copied, m_Lightmaps.begin() + current);
  RebuildTextureTable();
}

bool LightmapSettings::HasLightmap(int lightmapIndex) const
{
  // The unsigned cast folds the negative check into the upper bound: -1 becomes 4294967295 and
  // fails the size test.
  const unsigned index = unsigned(lightmapIndex);
  return index < m_Lightmaps.size() && m_Table[index * 3] != 0;
}

bool LightmapSettings::SetupLightmapForRenderer(int lightmapIndex, const Vector4f& tilingOffset, bool setMatrix) const
{
  // Failure still changes global state: the keywords go to their "off" members, so a previous
  // renderer's lightmap variant does not linger.
  if (!HasLightmap(lightmapIndex))
  {
    SetNoLightmapKeywords();
    return false;
  }
  const LightmapKeywords& k = Keywords();
  EnableGlobalShaderKeyword(k.on);
  DisableGlobalShaderKeyword(k.off);
  // Only mode 2 selects the directional variant; any other mode value takes the "off" keyword.
  EnableGlobalShaderKeyword(m_LightmapsMode == 2 ? k.dirOn : k.dirOff);
  DisableGlobalShaderKeyword(m_LightmapsMode == 2 ? k.dirOff : k.dirOn);
  const size_t row = size_t(lightmapIndex) * 3;
  const TextureID black = GetBuiltinBlackTextureID();
  // The first map needs no fallback, as HasLightmap has already proved it non-zero. The other two
  // become black when absent, so textures bound for an earlier renderer are not sampled.
  const TextureID ids[3] = {m_Table[row], m_Table[row + 1] != 0 ? m_Table[row + 1] : black, m_Table[row + 2] != 0 ? m_Table[row + 2] : black};
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  const char* names[3] = {"zentu_Lightmap", "zentu_LightmapInd", "zentu_LightmapThird"};
  for (int i = 0; i < 3; ++i)
  {
    int index = -1;
    if (FindBuiltinTexEnvParam(names[i], &index))
      values.GetWritableTexEnvParam(index).SetTexture(ids[i], 2);
  }
  int st = -1;
  if (FindBuiltinVectorParam("zentu_LightmapST", &st))
    values.SetVectorParam(st, tilingOffset);
  if (setMatrix)
  {
    // The matrix form of uv * xy + zw. With tilingOffset (0.5, 0.25, 0.1, 0.2), uv (1, 1) maps to
    // (0.6, 0.45).
    Matrix4x4f m = Matrix4x4f::Identity();
    m.Get(0, 0) = tilingOffset.x;
    m.Get(1, 1) = tilingOffset.y;
    m.Get(0, 3) = tilingOffset.z;
    m.Get(1, 3) = tilingOffset.w;
    int matrix = -1;
    if (FindBuiltinMatrixParam("zentu_LightmapMatrix", &matrix))
      values.SetMatrixParam(matrix, m);
  }
  return true;
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
  transfer.TransferWithTypeString(m_LightProbes, "m_LightProbes", "PPtr<LightProbes>");
  transfer.Transfer(m_Lightmaps, "m_Lightmaps");
  // A visitor that only gathers object references has no use for the plain values, so it sees just
  // the probes and the lightmap textures.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.AlignTo4();
  }
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
