/*
 * Draws one camera's visible objects by the vertex-lit, forward or light pre-pass path. Run sets
 * the order: camera snapshot, one entry per renderer material, the opaque list, skybox, image
 * effects, then the transparent list. The forward and vertex-lit loops gather lights into
 * m_LightBlocks, collect the passes that qualify, sort them and feed m_Batcher, flushing it when
 * the DrawState changes. Passes, blocks and entries refer to each other by index, offset or
 * pointer, so the lists must not change between gathering and the last draw. Custom render objects
 * are slotted in between queues through m_CustomCursor.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/LightPrePass.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/Camera/RenderLoops/Shadows.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"

namespace
{
// IntShader's render path slots.
enum { kShaderPathVertexLit = 0, kShaderPathVertexLightmapped = 1, kShaderPathForward = 2 };

// NaN becomes infinity so that it has one fixed place in the order: last when ascending, first
// when descending. Taken bit by bit, its place would depend on its sign bit.
float SortableDistance(float d)
{
  return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
}

int IdOf(const Object* o)
{
  return o != nullptr ? o->GetInstanceID() : 0;
}

bool SoftVegetation()
{
  QualitySettings* q = GetQualitySettings();
  return q != nullptr && q->GetCurrent().softVegetation;
}

// Lightmaps kept RGBM-encoded by the device, decoded by three texture stages.
bool RGBMLightmaps()
{
  return gGraphicsCaps.maxTexUnits >= 3 && gGraphicsCaps.supportsRGBMLightmaps;
}

// Bit 0 of the light mode word marks a pass that is drawn only with the soft vegetation quality
// option; passes without the bit qualify either way.
bool PassOptionsOn(const Pass& pass, bool softVeg)
{
  return (pass.GetLightModeWord() & 1) == 0 || softVeg;
}

// The light mode is kept in the word's upper 16 bits, apart from the option bit that PassOptionsOn
// tests.
int PassLightMode(const Pass& pass)
{
  return pass.GetLightModeWord() >> 16;
}

// Of the three vertex modes just one fits a given object, so its lighting is not drawn twice. A
// lightmapped object on a device with RGBM lightmaps takes kLightModeVertexLMRGBM passes and skips
// the kLightModeVertexLM and kLightModeVertex ones; kLightModeAlways passes are drawn in addition.
bool VertexPassQualifies(int mode, bool lightmapped, bool rgbm)
{
  return mode == kLightModeAlways || (mode == kLightModeVertex && !lightmapped) || (mode == kLightModeVertexLM && lightmapped && !rgbm) ||
         (mode == kLightModeVertexLMRGBM && lightmapped && rgbm);
}

// Decides whether two forward draws are lit alike. A null block equals nothing, not even another
// null, so a default DrawState never matches and the first draw of a loop starts a batch.
bool BlocksEqual(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
{
  if (a == nullptr || b == nullptr)
    return false;
  if (a == b)
    return true;
  if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount || a->vertexLightCount != b->vertexLightCount)
    return false;
  // Pixel and vertex lights lie in one array behind GetLights. The counts were compared above, so
  // both blocks hold at least n lights and the comparison stays inside them.
  const int n = a->pixelLightCount + a->vertexLightCount;
  if (!std::equal(a->GetLights(), a->GetLights() + n, b->GetLights()))
    return false;
  return std::memcmp(a->sh, b->sh, sizeof(a->sh)) == 0 && std::fabs(a->pixelFade - b->pixelFade) < 0.000001f &&
         std::fabs(a->vertexFade - b->vertexFade) < 0.000001f;
}

// What two draws must have in common to share one pass set-up and one batch. The defaults of -1
// and null match no real draw.
struct DrawState
{
  int rendererType = -1, transformType = -1, subShader = -1, lightMode = -1, pass = -1;
  float invScale = 0, lodFade = 0;
  const Material* material = nullptr;
  const Shader* shader = nullptr;
  const void* lights = nullptr;
  int lightmapIndex = -1;
  Vector4f tilingOffset = Vector4f(0, 0, 0, 0);
  int receivesShadow = -1;
  const float* probeSH = nullptr;   // the vertex-lit loop's probe lighting (27 floats), or none
};

// As with BlocksEqual, null never matches. Lists are compared by content, because the vertex-lit
// loop gathers a separate list for each entry and equal lights would otherwise still split
// batches.
bool VertexListsEqual(const void* a, const void* b)
{
  if (a == nullptr || b == nullptr)
    return false;
  const VertexLitLightList* x = static_cast<const VertexLitLightList*>(a);
  const VertexLitLightList* y = static_cast<const VertexLitLightList*>(b);
  return x->count == y->count && std::equal(x->GetLights(), x->GetLights() + x->count, y->GetLights());
}

// The vertex-lit loop left an object's probe lighting in the SH vectors (from this
// frame or an earlier one): the next object without probes clears it.
bool g_VertexLitProbeSHSet = false;

// Here two nulls do match: neither object is lit by probes, which is no reason to split a batch.
bool ProbeSHEqual(const float* a, const float* b)
{
  if (a == nullptr || b == nullptr)
    return a == b;
  return std::memcmp(a, b, sizeof(float) * kLightProbeCoefficientCount) == 0;
}

bool StatesEqual(const DrawState& a, const DrawState& b, bool forward)
{
  const bool lightsEqual = forward ? BlocksEqual(static_cast<const ForwardLightsBlock*>(a.lights), static_cast<const ForwardLightsBlock*>(b.lights))
                                   : VertexListsEqual(a.lights, b.lights) && ProbeSHEqual(a.probeSH, b.probeSH);
  // The callers compare with the draw that started the batch, not with the one just before, so
  // small LOD fade steps can't add up. With the 0.0625 tolerance, fades of 0.50 and 0.55 may share
  // a batch while 0.50 and 0.60 may not.
  return a.rendererType == b.rendererType && a.transformType == b.transformType && a.material == b.material && a.shader == b.shader &&
         lightsEqual && a.subShader == b.subShader && a.lightMode == b.lightMode && a.pass == b.pass &&
         std::fabs(a.invScale - b.invScale) < 0.000001f && std::fabs(a.lodFade - b.lodFade) < 0.0625f && a.lightmapIndex == b.lightmapIndex && a.receivesShadow == b.receivesShadow &&
         a.tilingOffset.x == b.tilingOffset.x && a.tilingOffset.y == b.tilingOffset.y && a.tilingOffset.z == b.tilingOffset.z &&
         a.tilingOffset.w == b.tilingOffset.w;
}

// Bit for bit the same block: objects that share their lights share one block, so the
// draws compare one pointer and read one block.
bool BlocksIdentical(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
{
  const int n = a.pixelLightCount + a.vertexLightCount;
  // No tolerance here, unlike BlocksEqual: on a match the newer block is dropped and the older one
  // stands in for it, so the two must be interchangeable. The counts come first because they bound
  // the light comparison at the end.
  return a.mainLight == b.mainLight && a.pixelLightCount == b.pixelLightCount && a.vertexLightCount == b.vertexLightCount &&
         std::memcmp(&a.pixelFade, &b.pixelFade, sizeof(float)) == 0 && std::memcmp(&a.vertexFade, &b.vertexFade, sizeof(float)) == 0 &&
         std::memcmp(a.sh, b.sh, sizeof(a.sh)) == 0 && std::equal(a.GetLights(), a.GetLights() + n, b.GetLights());
}

// Leaves receivesShadow at -1; DrawForwardPasses fills it in before comparing, since only the
// shadow code knows the answer for an entry.
DrawState MakeForwardState(const ForwardDrawItem& d, int lightMode, int pass)
{
  DrawState s;
  const BaseRenderer& r = *d.renderer;
  s.rendererType = r.GetRendererType();
  s.transformType = d.transformType;
  s.invScale = d.invScale;
  s.lodFade = d.lodFade;
  s.material = d.material;
  s.shader = d.shader;
  s.subShader = d.subShader;
  s.lightMode = lightMode;
  s.pass = pass;
  s.lights = d.block;
  s.lightmapIndex = r.GetLightmapIndex();
  // Statically batched renderers are given one common tiling (scale 1, offset 0), so their own
  // offsets do not split a batch. SetupLightmap makes the same choice, and the two must agree.
  s.tilingOffset = r.GetStaticBatchIndex() != 0 ? Vector4f(1, 1, 0, 0) : r.GetLightmapTilingOffset();
  return s;
}

// The counterpart of MakeForwardState for the vertex-lit loop, reading through the entry's node.
// That loop passes 0 as the light mode for all draws, so subShader and pass tell its passes apart,
// and it adds probeSH itself.
DrawState MakeState(const RenderQueueEntry& e, int subShader, int lightMode, int pass, const void* lights)
{
  DrawState s;
  const BaseRenderer& r = *e.node->renderer;
  s.rendererType = r.GetRendererType();
  s.transformType = e.node->transformInfo.transformType;
  s.invScale = e.node->transformInfo.invScale;
  s.lodFade = e.node->lodFade;
  s.material = e.material;
  s.shader = e.shader;
  s.subShader = subShader;
  s.lightMode = lightMode;
  s.pass = pass;
  s.lights = lights;
  s.lightmapIndex = r.GetLightmapIndex();
  s.tilingOffset = r.GetStaticBatchIndex() != 0 ? Vector4f(1, 1, 0, 0) : r.GetLightmapTilingOffset();
  return s;
}

// lightmaps: the manager, found once a queue by the loops (null: none).
void SetupLightmap(const LightmapSettings* lightmaps, const RenderQueueEntry& e, bool setMatrix)
{
  const BaseRenderer& r = *e.node->renderer;
  // Without a manager the lightmap keywords are still reset, so those of an earlier draw do not
  // stay on for this one.
  if (lightmaps != nullptr)
    lightmaps->SetupLightmapForRenderer(r.GetLightmapIndexByte(), r.GetStaticBatchIndex() != 0 ? Vector4f(1, 1, 0, 0) : r.GetLightmapTilingOffset(),
                                        setMatrix);
  else
    SetNoLightmapKeywords();
}

bool RenderTargetWantsSRGB(const Camera& camera, bool linear)
{
  // sRGB conversion on write is wanted only in linear colour space and only when the camera has no
  // current target texture.
  return linear && camera.GetCurrentTargetTexture() == nullptr;
}
}

int16_t ClampRenderQueue(int queue)
{
  // Entries keep the queue in 16 bits; a plain cast would wrap 40000 round to a negative queue,
  // while the clamp leaves it at 32767, still behind the others.
  return int16_t(std::clamp(queue, -32768, 32767));
}

ColorRGBAf GammaToLinearSpaceColorForLoops(const ColorRGBAf& color)
{
  return GammaToLinearSpaceColor(color);
}

// Sets per-object values that shaders read: the LOD fade in z and the inverse scale in w of one
// built-in vector. The loops call it for each draw, including those that join a running batch.
void SetObjectScaleAndLODFade(float invScale, float lodFade)
{
  static const int lodKeyword = GetShaderKeywordIndex(EngineString("ENABLE_LOD_FADE"));
  GfxDevice& device = GetGfxDevice();
  device.GetBuiltinParamValues().SetVectorParam(kBuiltinVectorScale, Vector4f(0, 0, lodFade, invScale));
  // Only the exact value 0.999f switches the keyword off. Another value, 1.0 included, switches it
  // on, so code that means "no fade" has to pass this very constant.
  if (lodFade != 0.999f)
    EnableGlobalShaderKeyword(lodKeyword);
  else
    DisableGlobalShaderKeyword(lodKeyword);
}

namespace
{
// A pass's sort fields packed into words that compare as unsigned numbers in the sort's
// order, most significant first: the sort then compares a few words instead of walking
// eight fields one by one.
struct PassSortKey
{
  // Five words are enough for the transparent order, which is the longer one. The entry travels
  // with its key, so the sorted passes can be written back without a lookup.
  uint64_t w[5];
  RenderPassEntry entry;
};

// Equal keys return false, as std::sort demands of its comparison. In practice the entry's index
// and the pass number keep two passes from having the same key.
inline bool operator<(const PassSortKey& a, const PassSortKey& b)
{
  for (int i = 0; i < 5; ++i)
    if (a.w[i] != b.w[i])
      return a.w[i] < b.w[i];
  return false;
}

// Signed values and floats as unsigned numbers of the same order.
inline uint64_t Ascending(int32_t v) { return uint32_t(v) ^ 0x80000000u; }
// The flipped sign bit puts negative numbers below positive ones, and the complement reverses
// that. Ascending gives -1 as 0x7FFFFFFF and 0 as 0x80000000; here they become 0x80000000 and
// 0x7FFFFFFF, so 0 comes first.
inline uint64_t Descending(int32_t v) { return ~(uint32_t(v) ^ 0x80000000u) & 0xFFFFFFFFu; }
// IEEE floats of positive sign already order like their bits, so setting the top bit just lifts
// them above the negatives. Negative floats grow in bits as they fall in value, hence the
// complement: -2 becomes 0x3FFFFFFF, -1 becomes 0x407FFFFF and 1 becomes 0xBF800000.
inline uint64_t Ascending(float d)
{
  d = SortableDistance(d);
  if (d == 0.0f)
    d = 0.0f;   // -0 and +0 are one distance
  uint32_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  return (bits & 0x80000000u) != 0 ? ~bits & 0xFFFFFFFFu : bits | 0x80000000u;
}
// Ascending returns 64 bits, so the complement also sets the upper half. The mask clears it again;
// without it those bits would overwrite the fields packed above the distance.
inline uint64_t Descending(float d) { return ~Ascending(d) & 0xFFFFFFFFu; }

// One vector shared by both loops, so its capacity carries over from sort to sort. Its contents
// mean nothing between calls, and two sorts must not run at once.
std::vector<PassSortKey>& SortScratch()
{
  static std::vector<PassSortKey> keys;
  return keys;
}

// The opaque order in one 64-bit word a pass: every field before the distance is the
// same for a whole run of passes (one queue, material, shader...), so those fields are
// replaced by the rank of their run among the frame's few distinct runs; then come the
// distance and the pass's own position, which also breaks ties. False when the frame has
// too many runs or passes for the word; the caller then sorts the wide keys.
bool SortOpaquePassesByOneWord(std::vector<RenderPassEntry>& passes, const std::vector<RenderQueueEntry>& entries, uint32_t firstPassBit,
                               bool forward)
{
  // The word is full: 12 bits of rank, 32 of distance and 20 of position make 64. That allows
  // 1,048,575 passes and 4,096 distinct runs; widening one field means narrowing another.
  constexpr int kIndexBits = 20, kRankBits = 12;
  if (passes.size() >= (size_t(1) << kIndexBits))
    return false;
  // The fields ahead of the distance, packed as in the first three words of the opaque key in
  // SortPasses. Both places must change together, or the order would depend on which of the two
  // sorts ran.
  struct Run
  {
    uint64_t w[3];
    bool operator==(const Run& o) const { return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2]; }
    bool operator<(const Run& o) const
    {
      for (int i = 0; i < 3; ++i)
        if (w[i] != o.w[i])
          return w[i] < o.w[i];
      return false;
    }
  };
  // Static for their capacity. That also lets the comparison lambda below use runs without
  // capturing it, as a static needs no capture.
  static std::vector<Run> runs;
  static std::vector<uint32_t> runOfPass;
  static std::vector<uint64_t> words;
  static std::vector<RenderPassEntry> copy;
  runs.clear();
  runOfPass.clear();
  runOfPass.reserve(passes.size());
  Run last{};
  uint32_t lastRun = 0;
  int32_t previousEntry = std::numeric_limits<int32_t>::min();
  for (const RenderPassEntry& p : passes)
  {
    // A pass's position stands for its entry's index in the last tie-break: that holds
    // while the passes come in entry order, as the loops make them.
    if (p.entryIndex < previousEntry)
      return false;
    previousEntry = p.entryIndex;
    const RenderQueueEntry& e = entries[size_t(p.entryIndex)];
    // The shift by 32768 maps the signed queue to 0..65535 with its order kept, so -32768 becomes
    // 0. In the run's first word the queue then takes the bits from 33 up, the first-pass flag bit
    // 32 and the static batch the low 32.
    const uint64_t queue = uint16_t(int32_t(e.queue) + 32768);
    const uint64_t later = (p.flags & firstPassBit) != 0 ? 0 : 1;
    const uint64_t batch = forward ? Descending(e.staticBatchIndex) : Ascending(e.staticBatchIndex);
    const uint64_t materialIndex = e.staticBatchIndex == 0 ? Ascending(e.materialIndex) : 0;
    const uint64_t shader = forward ? Ascending(IdOf(e.shader)) : 0;
    Run run{{(queue << 33) | (later << 32) | batch, (materialIndex << 32) | shader,
             (Ascending(IdOf(e.material)) << 32) | Ascending(int32_t(p.flags & 0xFF))}};
    // Neighbouring passes often belong to the same run, so the last one is tried before the linear
    // search. Testing runs.empty() first matters: the zeroed initial value of last is no run that
    // was ever stored.
    if (runs.empty() || !(run == last))
    {
      auto found = std::find(runs.begin(), runs.end(), run);
      if (found == runs.end())
      {
        if (runs.size() >= (size_t(1) << kRankBits))
          return false;
        runs.push_back(run);
        found = runs.end() - 1;
      }
      last = run;
      lastRun = uint32_t(found - runs.begin());
    }
    runOfPass.push_back(lastRun);
  }
  // Ranks in run order.
  std::vector<uint32_t> order(runs.size()), rank(runs.size());
  for (uint32_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // order lists run numbers by place and rank is its inverse, the place of each run. If the runs
  // were met as C, A, B, order becomes 1, 2, 0 and rank becomes 2, 0, 1, so passes of C get the
  // highest rank.
  std::sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) { return runs[a] < runs[b]; });
  for (uint32_t i = 0; i < order.size(); ++i)
    rank[order[i]] = i;
  words.clear();
  words.reserve(passes.size());
  for (size_t i = 0; i < passes.size(); ++i)
  {
    const RenderQueueEntry& e = entries[size_t(passes[i].entryIndex)];
    // The rank fills bits 52 to 63, the distance bits 20 to 51 and the position bits 0 to 19.
    // Comparing the words as plain integers thus compares run, distance and position in turn.
    words.push_back((uint64_t(rank[runOfPass[i]]) << (64 - kRankBits)) | (Descending(e.sortDistance) << kIndexBits) | uint64_t(i));
  }
  std::sort(words.begin(), words.end());
  copy.assign(passes.begin(), passes.end());
  // The low 20 bits give back the position a pass had before sorting. It is read from the copy
  // because passes is being overwritten in the same loop.
  for (size_t i = 0; i < words.size(); ++i)
    passes[i] = copy[size_t(words[i] & ((uint64_t(1) << kIndexBits) - 1))];
  return true;
}

// forward: static batches first (descending) and the shader before the material;
// vertex lit: static batches ascending, no shader key. Opaque passes end on the
// distance, farthest first; transparent ones sort on it, nearest first, right after
// the queue. The entry's index breaks every tie.
void SortPasses(std::vector<RenderPassEntry>& passes, const std::vector<RenderQueueEntry>& entries, uint32_t firstPassBit, bool opaque,
                bool forward)
{
  // A false result leaves passes as they were, since the one-word sort writes to them only after
  // its last check. The wide keys below can then start from the same input.
  if (opaque && SortOpaquePassesByOneWord(passes, entries, firstPassBit, forward))
    return;
  std::vector<PassSortKey>& keys = SortScratch();
  keys.clear();
  keys.reserve(passes.size());
  for (const RenderPassEntry& p : passes)
  {
    const RenderQueueEntry& e = entries[size_t(p.entryIndex)];
    const uint64_t queue = uint16_t(int32_t(e.queue) + 32768);
    const uint64_t later = (p.flags & firstPassBit) != 0 ? 0 : 1;   // the first pass of an object first
    const uint64_t batch = forward ? Descending(e.staticBatchIndex) : Ascending(e.staticBatchIndex);
    // The material slot counts only for entries that are not statically batched. For batched ones
    // it is zeroed, so that renderers holding the same material in different slots still sort next
    // to each other.
    const uint64_t materialIndex = e.staticBatchIndex == 0 ? Ascending(e.materialIndex) : 0;
    const uint64_t shader = forward ? Ascending(IdOf(e.shader)) : 0;
    const uint64_t material = Ascending(IdOf(e.material));
    const uint64_t pass = Ascending(int32_t(p.flags & 0xFF));
    const uint64_t index = Ascending(p.entryIndex);
    PassSortKey k;
    k.entry = p;
    if (opaque)
    {
      // The distance comes after material and pass, so it only orders draws that share their
      // state. BuildEntries stores distances that fall as an object moves away, so descending
      // order draws the nearest first. The unused fifth word is zeroed because the comparison
      // reads it.
      k.w[0] = (queue << 33) | (later << 32) | batch;
      k.w[1] = (materialIndex << 32) | shader;
      k.w[2] = (material << 32) | pass;
      k.w[3] = (Descending(e.sortDistance) << 32) | index;
      k.w[4] = 0;
    }
    else
    {
      // Blending needs order more than shared state, so the distance follows directly on the
      // queue. With the falling distances of BuildEntries, ascending order draws the farthest
      // first: -100 comes before -25.
      k.w[0] = (queue << 32) | Ascending(e.sortDistance);
      k.w[1] = (later << 32) | batch;
      k.w[2] = (materialIndex << 32) | shader;
      k.w[3] = (material << 32) | pass;
      k.w[4] = index;
    }
    keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end());
  for (size_t i = 0; i < keys.size(); ++i)
    passes[i] = keys[i].entry;
}
}

void SortForwardPasses(std::vector<RenderPassEntry>& passes, const std::vector<RenderQueueEntry>& entries, bool opaque)
{
  SortPasses(passes, entries, kForwardFirstPass, opaque, true);
}

void SortVertexLitPasses(std::vector<RenderPassEntry>& passes, const std::vector<RenderQueueEntry>& entries, bool opaque)
{
  SortPasses(passes, entries, kVertexLitFirstPass, opaque, false);
}

// The shadow helper is made at once because both forward runs and leftovers use it; the pre-pass
// loop and the screen target are made by the first run with path 2.
CameraRenderLoop::CameraRenderLoop(Camera& camera)
  : m_Camera(camera), m_WorldToCamera(Matrix4x4f::Identity()), m_CameraPosition(0, 0, 0), m_ForwardShadows(std::make_unique<ForwardShadows>())
{
}

CameraRenderLoop::~CameraRenderLoop()
{
  // A camera destroyed by a script inside its render leaves the run's textures behind.
  ReleaseTemporaryTextures();
}

// Hands a texture to the loop, which returns it to the pool in ReleaseTemporaryTextures. With
// eight already held the result is false and the texture is not recorded, so releasing it stays
// with the caller.
bool CameraRenderLoop::AddTemporaryTexture(RenderTexture* texture)
{
  if (m_TemporaryTextureCount >= 8)
    return false;
  m_TemporaryTextures[m_TemporaryTextureCount++] = texture;
  return true;
}

void CameraRenderLoop::ReleaseTemporaryTextures()
{
  // The light pre-pass's textures (the combined depth-normals one among them) go back to the pool.
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  // Without a buffer manager nothing is released, but the slots are still cleared below. A second
  // call finds a count of zero and does nothing, so the destructor may follow an earlier release.
  for (int i = 0; i < m_TemporaryTextureCount && pool != nullptr; ++i)
    if (m_TemporaryTextures[i] != nullptr)
      pool->ReleaseTempBuffer(m_TemporaryTextures[i]);
  std::fill(m_TemporaryTextures, m_TemporaryTextures + 8, nullptr);
  m_TemporaryTextureCount = 0;
}

// Takes one snapshot of the camera for the whole run, so sorting, culling and drawing use the same
// matrix. It sets the temporary texture count to zero without releasing anything; textures of the
// last run must have been given back before.
void CameraRenderLoop::Begin(bool skip)
{
  m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
  m_CameraPosition = m_Camera.GetPosition();
  m_Orthographic = m_Camera.GetOrthographic();
  m_SkipCustom = skip;
  SetupShadowCullData(m_Camera, m_CameraPosition, m_ShadowCullData);
  m_Opaque.clear();
  m_Transparent.clear();
  m_TemporaryTextureCount = 0;
}

// Makes one entry per material slot of a visible renderer and files it by queue. Nodes without a
// renderer are passed over, and a renderer without materials adds nothing.
void CameraRenderLoop::BuildEntries(const VisibleNodes& visible)
{
  const Matrix4x4f& m = m_WorldToCamera;
  // Objects mostly share materials: the last one's shader and queue are kept, not looked up again.
  Material* lastMaterial = nullptr;
  Shader* lastShader = nullptr;
  int lastQueue = 0;
  const size_t count = visible.size();
  for (size_t k = 0; k < count; ++k)
  {
    // The nodes and their renderers come cold from the last frame's draws: ask ahead.
    if (k + 8 < count)
    {
      const char* ahead = reinterpret_cast<const char*>(&visible[k + 8]);
      for (size_t line = 0; line < sizeof(VisibleNode); line += 64)
        __builtin_prefetch(ahead + line);
    }
    // The pointer is read from a node that was itself requested four steps earlier, which is why
    // the renderer's distance is shorter than the node's: by now that read should not wait for
    // memory.
    if (k + 4 < count && visible[k + 4].renderer != nullptr)
      __builtin_prefetch(visible[k + 4].renderer);
    const VisibleNode& node = visible[k];
    BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr)
      continue;
    const Vector3f c = node.transformInfo.worldAABB.center;
    // The third row of the column-major matrix applied to the centre of the bounds, that is, its
    // view-space z. The entry stores -v as the view depth, so v falls as the object moves away.
    const float v = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
    // Both forms get smaller with distance. With a perspective camera, a centre 10 units away
    // gives -100 and one 5 units away gives -25. The square spares a root and keeps the order; the
    // minus sign makes it agree with v.
    float distance = m_Orthographic ? v : -SqrMagnitude(c - m_CameraPosition);
    // Subtracting the fudge makes the object count as farther away: a positive value draws a
    // transparent object earlier and an opaque one later among its equals.
    distance -= renderer->GetSortingFudge();
    const int n = renderer->GetMaterialCount();
    const int staticBatch = renderer->GetStaticBatchIndex();
    for (int i = 0; i < n; ++i)
    {
      Material* material = renderer->GetMaterial(i).Get();
      if (material == nullptr)
        material = GetFallbackMaterial();
      if (material == nullptr)
        continue;
      if (material != lastMaterial)
      {
        lastMaterial = material;
        lastShader = material->GetShader();
        lastQueue = material->GetRenderQueue();
      }
      Shader* shader = lastShader;
      const int queue = lastQueue;
      // The entry points at its node, so the visible list must stay in place until the run ends.
      // The split uses the unclamped queue: 2500 is still opaque and 2501 is transparent, which
      // matches the queue limits that Run sets.
      RenderQueueEntry e{material, ClampRenderQueue(queue), int16_t(renderer->GetSubsetIndex(i)), i, staticBatch, distance, -v, &node, shader};
      (queue <= 2500 ? m_Opaque : m_Transparent).push_back(e);
    }
  }
}

// Puts the cursor on the first custom object of the current queue range. Objects below
// m_FirstQueue are counted as passed without being rendered, so the transparent pass does not
// repeat those of the opaque pass. The walk relies on the container being ordered by queue.
void CameraRenderLoop::BeginCustomObjects()
{
  m_CustomCursor = 0;
  RenderManager* manager = GetRenderManagerPtr();
  if (manager == nullptr)
    return;
  const auto& objects = manager->GetCustomRenderObjects();
  for (auto it = objects.begin(); it != objects.end() && it->first < m_FirstQueue; ++it)
    ++m_CustomCursor;
}

void CameraRenderLoop::RunCustomObjectsUpTo(int queue, bool inclusive)
{
  RenderManager* manager = GetRenderManagerPtr();
  if (manager == nullptr || m_SkipCustom)
    return;
  const auto& objects = manager->GetCustomRenderObjects();
  auto it = objects.begin();
  // The cursor is a count, not an iterator, so it can be applied to the container as it is now.
  // The limit keeps std::advance from running past the end if objects have been removed since.
  std::advance(it, std::min<size_t>(size_t(m_CustomCursor), objects.size()));
  // Before a queue's draws the bound is inclusive, so custom objects at queue 2000 render ahead of
  // the meshes at 2000. At the end of a pass it is exclusive, which leaves objects at 2501 to the
  // transparent pass.
  for (; it != objects.end() && (inclusive ? it->first <= queue : it->first < queue); ++it)
  {
    ++m_CustomCursor;
    it->second->Render();
  }
}

// Path 0 is vertex lit, 2 is the light pre-pass, and other values go forward. The result is false
// when the image effects report that the run cannot go on; the transparent objects are then not
// drawn.
bool CameraRenderLoop::Run(int path, const VisibleNodes& visible, bool skip)
{
  Begin(skip);
  LightManager* lights = GetLightManagerPtr();
  if (lights != nullptr)
    lights->StartLightCulling(m_ShadowCullData, path == 2);
  BuildEntries(visible);
  m_FirstQueue = 0;
  // An exclusive limit, one above the highest opaque queue. The transparent pass starts at the
  // same number, so no custom object falls between the passes or runs in both.
  m_LastQueue = 2501;
  if (path == 2)
  {
    if (!m_ScreenTarget)
      m_ScreenTarget = std::make_unique<DeferredScreenTarget>();
    // Must come before the first draw, because from here on a camera without a target renders into
    // the temporary one. End copies it to the screen after the transparent objects.
    m_ScreenTarget->Begin(m_Camera);
  }
  if (path == 0)
    RunVertexLit(m_Opaque, true);
  else if (path == 2)
    RunLightPrePass();
  else
    RunForward(m_Opaque, true);
  const bool linear = GetActiveColorSpace() == 1;
  // In linear space the skybox is drawn with sRGB writes on. They are switched off straight
  // afterwards so that the image effects do not inherit the setting.
  GetGfxDevice().SetSRGBWrite(linear);
  m_Camera.RenderSkybox();
  GetGfxDevice().SetSRGBWrite(false);
  // The effects' scripts may destroy the camera, and this loop with it.
  if (!RunImageEffects(dynamic_cast<RenderTexture*>(m_Camera.GetTargetTexture()), true))
  {
    // Only the local pointer is used on this way out, since the loop's own members may no longer
    // exist.
    if (lights != nullptr)
      lights->ClearCulledLights();
    return false;
  }
  m_FirstQueue = 2501;
  m_LastQueue = 5000;
  // The pre-pass handles opaque objects only, so transparent ones are drawn forward on path 2 as
  // well.
  if (path == 0)
    RunVertexLit(m_Transparent, false);
  else
    RunForward(m_Transparent, false);
  if (path == 2)
  {
    // m_LightPrePass exists here because RunLightPrePass created it earlier in the same run. The
    // copy to the screen follows last, when nothing more is drawn into the temporary target.
    m_LightPrePass->AddToDepthTextures(m_Camera, m_Transparent, false);
    m_ScreenTarget->End(m_Camera);
  }
  if (lights != nullptr)
    lights->ClearCulledLights();
  return true;
}

// Draws the opaque list through the pre-pass, then the entries it handed back through the forward
// loop. Both go into the same target, and the leftovers are added to the depth textures
// afterwards.
void CameraRenderLoop::RunLightPrePass()
{
  if (!m_LightPrePass)
    m_LightPrePass = std::make_unique<LightPrePassLoop>();
  m_LightPrePass->Run(*this, m_Opaque, m_Leftovers, GetActiveColorSpace() == 1);
  // The forward loop reads the culled lights: the culling job must be done.
  if (LightManager* lights = GetLightManagerPtr())
    lights->WaitForLightCulling();
  // Without leftovers the opaque pass has nothing forward to draw: neither the loop (nor
  // its custom render objects) nor the depth step runs.
  if (m_Leftovers.empty())
    return;
  // The leftovers receive the main light's shadow from the pre-pass's own collection.
  RunForward(m_Leftovers, true, m_LightPrePass->GetScreenSpaceShadows());
  m_LightPrePass->AddToDepthTextures(m_Camera, m_Leftovers, true);
}

// The three steps hand over their results in member arrays indexed by position in list, so they
// must run in this order and on the same list. A later call overwrites them.
void CameraRenderLoop::RunForward(const std::vector<RenderQueueEntry>& list, bool opaque, RenderTexture* givenScreenShadows)
{
  GatherForwardLights(list, opaque);
  BuildForwardPasses(list, opaque);
  DrawForwardPasses(list, givenScreenShadows);
}

// Each entry's subshader, its light block (shared with the previous entry when equal)
// and its shadow entry.
void CameraRenderLoop::GatherForwardLights(const std::vector<RenderQueueEntry>& list, bool opaque)
{
  QualitySettings* quality = GetQualitySettings();
  // Without quality settings no light is granted per-pixel treatment by count.
  const int pixelCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
  RenderSettings* settings = GetRenderSettingsPtr();
  const ColorRGBAf ambient = settings != nullptr ? settings->GetAmbientForLighting() : ColorRGBAf(0, 0, 0, 0);
  LightManager* lights = GetLightManagerPtr();
  // An empty manager stands in when there is none, so the code below needs no null checks and
  // finds no lights.
  LightManager none;
  LightManager& manager = lights != nullptr ? *lights : none;
  const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
  const bool mode1 = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
  const LightProbes* probes = GetLightProbes();

  // -1 marks an entry without a usable subshader. Such entries keep their index in these arrays,
  // and BuildForwardPasses skips them.
  m_LightOffsets.assign(list.size(), size_t(-1));
  m_SubShaders.assign(list.size(), -1);
  m_VertexOnly.assign(list.size(), 0);
  m_LightBlocks.Release(0);
  m_Scratch.Release(0);
  ForwardShadows& shadows = *m_ForwardShadows;
  shadows.Begin(opaque, list.size());
  size_t previousBlock = size_t(-1);
  // Under directional lights alone an object's light block depends on its layer, its
  // flags and whether probes light it, not on where it is: an object whose key is the
  // previous block's takes that block without gathering its lights again.
  bool placeFree = true;
  for (const CulledLight& culled : manager.GetCulledLights())
    placeFree = placeFree && culled.light->GetType() == kLightDirectional;
  int previousKey = -1;

  for (size_t k = 0; k < list.size(); ++k)
  {
    const RenderQueueEntry& e = list[k];
    IntShader* runtime = e.shader != nullptr ? e.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
      continue;
    const bool lightmapped = e.node->renderer->IsLightmapped();
    // The choice falls back step by step: a forward subshader, then the vertex one that suits the
    // lightmap, then plain vertex lit for a lightmapped object whose shader has no lightmapped
    // variant. An entry that finds none is not drawn.
    int sub = runtime->GetActiveSubShaderIndex(kShaderPathForward);
    const bool vertexOnly = sub < 0;
    if (vertexOnly)
      sub = runtime->GetActiveSubShaderIndex(lightmapped ? kShaderPathVertexLightmapped : kShaderPathVertexLit);
    if (vertexOnly && sub < 0 && lightmapped)
      sub = runtime->GetActiveSubShaderIndex(kShaderPathVertexLit);
    if (sub < 0)
      continue;
    SubShader& subShader = runtime->GetSubShader(sub);
    m_SubShaders[k] = sub;
    m_VertexOnly[k] = vertexOnly ? 1 : 0;
    // Without a ForwardAdd pass there is nowhere to draw additional pixel lights, and the light
    // gathering is told so.
    const bool noPixel = !vertexOnly && !subShader.HasForwardAddPass();
    int key = -1;
    if (placeFree && GetLightProbeUser(*e.node, probes) == nullptr)
    {
      const int layer = e.node->renderer->GetLayer() & 31;
      // The layer takes the low five bits and the flags the next three. A lightmapped object on
      // layer 8 whose subshader has no add pass gets 8 + 32 + 128 = 168. Objects that use light
      // probes keep -1, which never matches, because their probe lighting differs from object to
      // object.
      key = layer | (lightmapped ? 32 : 0) | (vertexOnly ? 64 : 0) | (noPixel ? 128 : 0);
    }
    if (key >= 0 && key == previousKey)
      m_LightOffsets[k] = previousBlock;
    else
    {
      m_LightOffsets[k] = manager.GetForwardObjectLights(*e.node, lightmapped, mode1, vertexOnly, pixelCount, noPixel, ambient, m_LightBlocks,
                                                         m_Scratch, probes);
      if (previousBlock != size_t(-1) &&
          BlocksIdentical(*reinterpret_cast<const ForwardLightsBlock*>(m_LightBlocks.At(m_LightOffsets[k])),
                          *reinterpret_cast<const ForwardLightsBlock*>(m_LightBlocks.At(previousBlock))))
      {
        // The block just made is the last one in the buffer, so releasing back to its offset drops
        // it alone. Offsets are stored instead of pointers while blocks are still being added;
        // BuildForwardPasses resolves them once gathering is over.
        m_LightBlocks.Release(m_LightOffsets[k]);
        m_LightOffsets[k] = previousBlock;
      }
      // A key of -1 is stored too, so the next entry gathers afresh instead of being compared with
      // a key from before the probe-lit object.
      previousKey = key;
    }
    previousBlock = m_LightOffsets[k];
    shadows.AddEntry(k, e, *reinterpret_cast<const ForwardLightsBlock*>(m_LightBlocks.At(m_LightOffsets[k])), m_ShadowCullData,
                    !vertexOnly && subShader.ForwardAddHasShadows());
  }
}

// The passes each entry draws, sorted, and the draw items they become.
void CameraRenderLoop::BuildForwardPasses(const std::vector<RenderQueueEntry>& list, bool opaque)
{
  const bool rgbm = RGBMLightmaps();
  const bool softVeg = SoftVegetation();
  m_Passes.clear();
  for (size_t k = 0; k < list.size(); ++k)
  {
    const int sub = m_SubShaders[k];
    if (sub < 0)
      continue;
    const RenderQueueEntry& e = list[k];
    SubShader& subShader = e.shader->GetRuntimeShader()->GetSubShader(sub);
    const bool lightmapped = e.node->renderer->IsLightmapped();
    const bool vertexOnly = m_VertexOnly[k] != 0;
    // A shared block still answers for the entry alone, since sharing requires equal counts.
    // Without pixel lights the ForwardAdd passes are left out here, as their light loop would draw
    // nothing.
    const bool hasPixelLights = reinterpret_cast<const ForwardLightsBlock*>(m_LightBlocks.At(m_LightOffsets[k]))->pixelLightCount != 0;
    int count = 0;
    auto qualifies = [&](const Pass& pass) {
      if (!PassOptionsOn(pass, softVeg))
        return false;
      const int mode = PassLightMode(pass);
      if (vertexOnly)
        return VertexPassQualifies(mode, lightmapped, rgbm);
      return mode == kLightModeAlways || mode == kLightModeForwardBase || (mode == kLightModeForwardAdd && hasPixelLights);
    };
    // Counting stops at two because only the difference between one pass and several matters.
    // Entries with several that are not statically batched get a batch of their own for each pass
    // when drawn.
    for (int p = 0; p < subShader.GetPassCount() && count < 2; ++p)
      if (qualifies(*subShader.GetPass(p)))
        ++count;
    const bool multi = count == 2;
    bool first = true;
    for (int p = 0; p < subShader.GetPassCount(); ++p)
    {
      const Pass& pass = *subShader.GetPass(p);
      if (!qualifies(pass))
        continue;
      // Bits 0 to 7 hold the pass index, bits 8 to 15 the light mode, and the two flags lie above.
      // Pass 2 with mode 3 gives 0x302. A pass index over 255 would run into the mode.
      uint32_t flags = uint32_t(p) | (uint32_t(PassLightMode(pass)) << 8) | (multi ? kForwardMultiPass : 0) | (first ? kForwardFirstPass : 0);
      first = false;
      m_Passes.push_back(RenderPassEntry{int32_t(k), flags});
    }
  }
  SortForwardPasses(m_Passes, list, opaque);

  m_ForwardDraws.clear();
  m_ForwardDraws.reserve(m_Passes.size());
  for (const RenderPassEntry& p : m_Passes)
  {
    const RenderQueueEntry& e = list[size_t(p.entryIndex)];
    const TransformInfo& info = e.node->transformInfo;
    // Copies what a draw reads into one array in drawing order, so the loop need not follow
    // pointers from pass to entry to node. The items still point at list entries and light blocks
    // and are only good until the next gathering.
    m_ForwardDraws.push_back(ForwardDrawItem{info.worldMatrix, &e, e.node->renderer, e.material, e.shader,
                                             reinterpret_cast<const ForwardLightsBlock*>(m_LightBlocks.At(m_LightOffsets[size_t(p.entryIndex)])),
                                             p.entryIndex, p.flags, m_SubShaders[size_t(p.entryIndex)], info.transformType, info.invScale,
                                             e.node->lodFade, e.staticBatchIndex, e.queue, e.subsetIndex});
  }
}

// The shadow maps, then the draws in order, with the custom render objects between queues.
void CameraRenderLoop::DrawForwardPasses(const std::vector<RenderQueueEntry>& list, RenderTexture* givenScreenShadows)
{
  GfxDevice& device = GetGfxDevice();
  RenderSettings* settings = GetRenderSettingsPtr();
  ForwardShadows& shadows = *m_ForwardShadows;
  shadows.RenderMaps(m_Camera, m_ShadowCullData, list, givenScreenShadows);

  BeginCustomObjects();
  device.SetViewMatrix(m_WorldToCamera);
  device.SetSRGBWrite(RenderTargetWantsSRGB(m_Camera, GetActiveColorSpace() == 1));
  // Its null light block never compares equal, so the first draw goes through a full set-up.
  DrawState previous;
  int batchCount = 0;
  int currentQueue = m_FirstQueue;
  // The deferred path's leftovers batch only when statically batched.
  const bool leftovers = &list == &m_Leftovers;
  const ShaderChannelAssigns* channels = nullptr;
  ChannelAssignments deviceChannels;   // the pass's channels as the device takes them, made once a batch
  const size_t drawCount = m_ForwardDraws.size();
  const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
  for (size_t i = 0; i < drawCount; ++i)
  {
    const ForwardDrawItem& d = m_ForwardDraws[i];
    // The renderer is the one scattered object left to read: ask for it a draw ahead. The
    // driver's work in a draw pushes even this array out of the caches, so its items are
    // asked for two ahead by address (reading an item's renderer would wait for its line).
    if (i + 2 < drawCount)
    {
      const char* ahead = reinterpret_cast<const char*>(&m_ForwardDraws[i + 2]);
      for (size_t line = 0; line < sizeof(ForwardDrawItem); line += 64)
        __builtin_prefetch(ahead + line);
    }
    if (i + 1 < drawCount)
    {
      // The base renderer's fields the loop reads and the first of the derived one's draw.
      const char* next = reinterpret_cast<const char*>(m_ForwardDraws[i + 1].renderer);
      for (int line = 0; line < 4; ++line)
        __builtin_prefetch(next + line * 64);
    }
    const RenderQueueEntry& e = *d.entry;
    if (d.queue > currentQueue)
    {
      // Waiting draws go out first, because custom objects render on their own and would otherwise
      // come before them. The lightmap settings are fetched again afterwards, as foreign code has
      // run. A queue comes from its material, so the coming draw differs from the previous state
      // and starts a new batch.
      m_Batcher.Flush();
      batchCount = 0;
      RunCustomObjectsUpTo(d.queue, true);
      currentQueue = d.queue;
      lightmaps = GetLightmapSettingsPtr();
    }
    const int sub = d.subShader;
    const ForwardLightsBlock& block = *d.block;
    const int passIndex = int(d.flags & 0xFF);
    const int mode = int((d.flags >> 8) & 0xFF);
    DrawState s = MakeForwardState(d, mode, passIndex);
    s.receivesShadow = shadows.ReceivesHere(size_t(d.entryIndex)) ? 1 : 0;
    const bool shadowCaster = d.staticBatchIndex == 0 && shadows.GetMainShadowLight() != nullptr && d.renderer->GetCastShadows();
    // Besides a change of state, four cases rule out sharing: a multi-pass object without static
    // batching, a leftover of the pre-pass without static batching, an additive pass, and a
    // non-static shadow caster while there is a main shadow light.
    const bool newBatch = (d.staticBatchIndex == 0 && ((d.flags & kForwardMultiPass) != 0 || leftovers)) || mode == kLightModeForwardAdd ||
                          shadowCaster || !StatesEqual(s, previous, true);
    if (newBatch)
    {
      m_Batcher.Flush();
      previous = s;
      batchCount = 0;
    }
    else
      ++batchCount;
    if (settings != nullptr)
      settings->SetupAmbient();
    SetObjectScaleAndLODFade(d.invScale, d.lodFade);
    if (d.renderer->GetCustomPropertiesPtr() != nullptr)
    {
      // Its own values go with its own draw: it joins no batch.
      m_Batcher.Flush();
      // BuildEntries never stores a null material, so null cannot match the next draw. That draw
      // starts a new batch and sets up its pass again.
      previous.material = nullptr;
    }

    // Additive passes are drawn directly, once per pixel light, and bypass m_Batcher. The flush
    // above has already emptied it, because this mode counts as a new batch.
    if (mode == kLightModeForwardAdd)
    {
      // The block's own count: important lights may exceed the quality's pixel light count.
      for (int i = 0; i < block.pixelLightCount; ++i)
      {
        const Light& light = *block.GetLights()[i];
        // Only the last pixel light carries the fade. With three lights, 0 and 1 are drawn in full
        // and 2 is scaled by pixelFade.
        light.SetupPixelLight(i == block.pixelLightCount - 1 ? block.pixelFade : 1.0f);
        const bool shadowedAdd = shadows.SetupAdditivePass(m_Camera, light, size_t(d.entryIndex));
        // Comes after the light and shadow set-up, whose state the pass is to use. A null result
        // means the pass cannot be set, and this light is skipped.
        const ShaderChannelAssigns* add = d.material->SetPassWithShader(passIndex, d.shader, sub);
        if (add != nullptr)
        {
          device.SetWorldMatrixAndType(d.worldMatrix, d.transformType);
          d.renderer->Render(d.subsetIndex, add->ToDeviceChannels());
        }
        // Switched off again at once, so the next light starts without shadow keywords even if it
        // casts none.
        if (shadowedAdd)
          SetNoShadowKeywords();
      }
      continue;
    }
    bool shadowedBase = false;
    // Runs only for the first draw of a batch; later ones have matched its state and reuse its
    // lights, lightmap and pass. shadowedBase is therefore true at most for that first draw.
    if (batchCount == 0)
    {
      static const float zeroSH[27] = {};
      switch (mode)
      {
      // These passes are drawn without light: device lights off and zero spherical harmonics, so
      // nothing from the previous object's lighting shows through.
      case kLightModeAlways:
        device.DisableLights(0);
        SetSHShaderConstants(zeroSH);
        SetupLightmap(lightmaps, e, false);
        break;
      case kLightModeVertex:
      case kLightModeVertexLM:
      case kLightModeVertexLMRGBM:
      {
        // The lights serve the whole batch, so they are set up under an identity matrix and not
        // under that of whichever object was drawn last.
        device.SetWorldMatrix(Matrix4x4f::Identity());
        SetupLightmap(lightmaps, e, true);
        SetupVertexLights(block.vertexLightCount, block.GetLights());
        break;
      }
      case kLightModeForwardBase:
        device.SetWorldMatrix(Matrix4x4f::Identity());
        SetupForwardBaseLights(block);
        SetupLightmap(lightmaps, e, false);
        shadowedBase = shadows.SetupBasePass(m_Camera, block, size_t(d.entryIndex));
        break;
      default:
        break;
      }
      // If the pass cannot be set, channels stays null until the next batch, and all draws that
      // would have joined this one are dropped. deviceChannels goes to the batcher by address; it
      // is rewritten only after a flush, when no waiting draw needs the old values.
      channels = d.material->SetPassWithShader(passIndex, d.shader, sub);
      if (channels != nullptr)
        deviceChannels = channels->ToDeviceChannels();
    }
    if (channels != nullptr)
      m_Batcher.Add(d.renderer, d.subsetIndex, &deviceChannels, d.worldMatrix, d.transformType);
    if (shadowedBase)
      SetNoShadowKeywords();
  }
  // The last batch may still read the shadow maps, so it has to be drawn before shadows.End. The
  // view matrix is set once more at the bottom because custom objects run in between.
  m_Batcher.Flush();
  shadows.End();
  RunCustomObjectsUpTo(m_LastQueue, false);
  device.SetSRGBWrite(false);
  device.SetViewMatrix(m_WorldToCamera);
}

// Does in one method what the forward path splits into three: picks subshaders and lights,
// collects and sorts the passes, then draws them. It has no shadows and no additive passes, so all
// draws go through m_Batcher.
void CameraRenderLoop::RunVertexLit(const std::vector<RenderQueueEntry>& list, bool opaque)
{
  GfxDevice& device = GetGfxDevice();
  device.ResetTextureCombinerCache();
  const bool rgbm = RGBMLightmaps();
  const bool softVeg = SoftVegetation();
  RenderSettings* settings = GetRenderSettingsPtr();
  LightManager* lights = GetLightManagerPtr();
  LightManager none;
  LightManager& manager = lights != nullptr ? *lights : none;
  const LightProbes* probes = GetLightProbes();

  m_Passes.clear();
  m_LightOffsets.assign(list.size(), size_t(-1));
  m_ProbeOffsets.assign(list.size(), size_t(-1));
  m_SubShaders.assign(list.size(), -1);
  m_LightBlocks.Release(0);
  m_Scratch.Release(0);
  for (size_t k = 0; k < list.size(); ++k)
  {
    const RenderQueueEntry& e = list[k];
    IntShader* runtime = e.shader != nullptr ? e.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
      continue;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool hasLightmap = lightmaps != nullptr && lightmaps->HasLightmap(e.node->renderer->GetLightmapIndexByte());
    // There is no second attempt here: a lightmapped object whose shader lacks a
    // vertex-lightmapped subshader is not drawn by this loop.
    const int sub = runtime->GetActiveSubShaderIndex(hasLightmap ? kShaderPathVertexLightmapped : kShaderPathVertexLit);
    if (sub < 0)
      continue;
    m_SubShaders[k] = sub;
    m_LightOffsets[k] = manager.GetVertexLitObjectLights(*e.node, hasLightmap, m_LightBlocks, m_Scratch);
    if (Renderer* probeUser = GetLightProbeUser(*e.node, probes))
    {
      // The 27 coefficients share the buffer with the light lists. The offset is kept, not the
      // pointer, because later entries still allocate from the same buffer.
      m_ProbeOffsets[k] = m_LightBlocks.Allocate(sizeof(float) * kLightProbeCoefficientCount);
      float* sh = reinterpret_cast<float*>(m_LightBlocks.At(m_ProbeOffsets[k]));
      std::fill(sh, sh + kLightProbeCoefficientCount, 0.0f);
      AddLightProbesToSH(*probes, *probeUser, e.node->transformInfo, sh);
    }
    SubShader& subShader = runtime->GetSubShader(sub);
    int count = 0;
    for (int p = 0; p < subShader.GetPassCount() && count < 2; ++p)
      if (PassOptionsOn(*subShader.GetPass(p), softVeg) && VertexPassQualifies(PassLightMode(*subShader.GetPass(p)), hasLightmap, rgbm))
        ++count;
    bool first = true;
    for (int p = 0; p < subShader.GetPassCount(); ++p)
    {
      const Pass& pass = *subShader.GetPass(p);
      if (!PassOptionsOn(pass, softVeg) || !VertexPassQualifies(PassLightMode(pass), hasLightmap, rgbm))
        continue;
      // Unlike the forward flags these hold no light mode. The draw loop does not need it, because
      // the lightmap state has already decided which mode qualified.
      m_Passes.push_back(RenderPassEntry{int32_t(k), uint32_t(p) | (count == 2 ? kVertexLitMultiPass : 0) | (first ? kVertexLitFirstPass : 0)});
      first = false;
    }
  }
  SortVertexLitPasses(m_Passes, list, opaque);

  BeginCustomObjects();
  device.SetViewMatrix(m_WorldToCamera);
  device.SetSRGBWrite(RenderTargetWantsSRGB(m_Camera, GetActiveColorSpace() == 1));
  DrawState previous;
  int batchCount = 0;
  int currentQueue = m_FirstQueue;
  const ShaderChannelAssigns* channels = nullptr;
  ChannelAssignments deviceChannels;
  const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
  // The flag is on only around the loop's own draws; it is taken back while custom objects render
  // and set again afterwards.
  SetVertexLitLoopDrawing(true);
  for (const RenderPassEntry& p : m_Passes)
  {
    const RenderQueueEntry& e = list[size_t(p.entryIndex)];
    if (e.queue > currentQueue)
    {
      m_Batcher.Flush();
      batchCount = 0;
      SetVertexLitLoopDrawing(false);
      RunCustomObjectsUpTo(e.queue, true);
      SetVertexLitLoopDrawing(true);
      currentQueue = e.queue;
      lightmaps = GetLightmapSettingsPtr();
    }
    const int sub = m_SubShaders[size_t(p.entryIndex)];
    const size_t probeOffset = m_ProbeOffsets[size_t(p.entryIndex)];
    const float* probeSH = probeOffset != size_t(-1) ? reinterpret_cast<const float*>(m_LightBlocks.At(probeOffset)) : nullptr;
    const VertexLitLightList& lightList = *reinterpret_cast<const VertexLitLightList*>(m_LightBlocks.At(m_LightOffsets[size_t(p.entryIndex)]));
    const int passIndex = int(p.flags & 0xFF);
    // previous keeps pointers to this list and the probe values across iterations. That holds
    // because nothing is allocated from m_LightBlocks once drawing has begun.
    DrawState s = MakeState(e, sub, 0, passIndex, &lightList);
    s.probeSH = probeSH;
    // Another lightmap: the same pass set-up shows other texels.
    if (s.lightmapIndex != previous.lightmapIndex)
      device.ResetTextureCombinerCache();
    // Fewer cases than in the forward loop: only a multi-pass object without static batching or a
    // change of state ends a batch. The first draw always counts as a change, since its list is
    // compared with null.
    if ((e.staticBatchIndex == 0 && (p.flags & kVertexLitMultiPass) != 0) || !StatesEqual(s, previous, false))
    {
      m_Batcher.Flush();
      previous = s;
      batchCount = 0;
    }
    else
      ++batchCount;
    device.SetWorldMatrix(Matrix4x4f::Identity());
    if (settings != nullptr)
      settings->SetupAmbient();
    SetObjectScaleAndLODFade(e.node->transformInfo.invScale, e.node->lodFade);
    if (e.node->renderer->GetCustomPropertiesPtr() != nullptr)
    {
      m_Batcher.Flush();
      previous.material = nullptr;
      device.ResetTextureCombinerCache();
    }
    if (batchCount == 0)
    {
      SetupLightmap(lightmaps, e, true);
      SetupVertexLights(int(lightList.count), lightList.GetLights());
      // The vectors are written only when they have to change. After a probe-lit object the next
      // one without probes writes zeros and clears the flag; a third one without probes then
      // writes nothing. The flag outlives the frame because the device's values do too.
      if (probeSH != nullptr || g_VertexLitProbeSHSet)
      {
        static const float zeroSH[kLightProbeCoefficientCount] = {};
        SetSHShaderConstants(probeSH != nullptr ? probeSH : zeroSH);
        g_VertexLitProbeSHSet = probeSH != nullptr;
      }
      // Must follow the lightmap, light and probe set-up above, whose state the pass is to use. If
      // it returns null, the draws of this batch are left out.
      channels = e.material->SetPassWithShader(passIndex, e.shader, sub);
      if (channels != nullptr)
        deviceChannels = channels->ToDeviceChannels();
    }
    if (channels != nullptr)
      m_Batcher.Add(e.node->renderer, e.subsetIndex, &deviceChannels, e.node->transformInfo.worldMatrix, e.node->transformInfo.transformType);
  }
  // The remaining draws belong to this loop, so they go out before its drawing flag is cleared.
  // The custom objects left below m_LastQueue come last, after the sRGB and view state has been
  // put back.
  m_Batcher.Flush();
  SetVertexLitLoopDrawing(false);
  device.SetSRGBWrite(false);
  device.SetViewMatrix(m_WorldToCamera);
  RunCustomObjectsUpTo(m_LastQueue, false);
}
