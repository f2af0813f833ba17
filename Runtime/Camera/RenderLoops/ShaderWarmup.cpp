#include "Runtime/Camera/RenderLoops/ShaderWarmup.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <vector>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/SubProgramSet.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool DrawWarmupChunk(GfxDevice& device, const ShaderChannelAssigns* channels)
{
  if (channels != nullptr)
    device.GetDynamicVBO().DrawChunk(channels->ToDeviceChannels(), 0);
  return true;
}

// The variants one pass is warmed with: none for a grab pass or a pass or program met
// before; the program with more keyword variants (the fragment one on a tie) draws each
// variant once; a pass without programs draws once.
int WarmupPass(GfxDevice& device, Material& material, Shader& shader, int subShader, int passIndex, const Pass& pass,
               std::set<const Pass*>& passesSeen, std::set<const SubProgramSet*>& programsSeen)
{
  if (pass.GetKind() != Pass::kNormal || !passesSeen.insert(&pass).second)
    return 0;
  const SubProgramSet* vertex = pass.GetState().programs[Pass::kProgramVertex];
  const SubProgramSet* fragment = pass.GetState().programs[Pass::kProgramFragment];
  const SubProgramSet* program = fragment;
  if (vertex != nullptr && (fragment == nullptr || vertex->GetVariants().size() > fragment->GetVariants().size()))
    program = vertex;
  if (program == nullptr)
  {
    DrawWarmupChunk(device, material.SetPassWithShader(passIndex, &shader, subShader));
    return 1;
  }
  if (!programsSeen.insert(program).second)
    return 0;
  int count = 0;
  for (const SubProgramSet::Variant& variant : program->GetVariants())
  {
    SetGlobalShaderKeywordMask(variant.keywordMask);
    DrawWarmupChunk(device, material.SetPassWithShader(passIndex, &shader, subShader));
    ++count;
  }
  return count;
}
}

void WarmupAllShaders()
{
  if (!HasGfxDevice())
    return;
  const auto start = std::chrono::steady_clock::now();
  GfxDevice& device = GetGfxDevice();
  // One chunk of three zero vertices with every channel, drawn again for each variant.
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  if (!vbo.GetChunk(63, 3, 0, kDrawTriangleStrip, &vertices, &indices))
    return;
  size_t stride = 0;
  for (int channel = 0; channel < 6; ++channel)
    stride += size_t(GetVertexChannelSize(channel));
  std::memset(vertices, 0, stride * 3);
  vbo.ReleaseChunk(3, 0);
  DeviceMatrixState matrices;
  matrices.Save();
  LoadOrtho(-1.0f, 100.0f);
  const uint64_t savedKeywords = GetGlobalShaderKeywordMask();

  std::set<const Pass*> passesSeen;
  std::set<const SubProgramSet*> programsSeen;
  InstanceIDList ids;
  Object::FindAllDerivedObjects(ClassID::Shader, &ids, false);
  int shaders = 0, combinations = 0;
  for (int id : ids)
  {
    Shader* shader = dynamic_instanceID_cast<Shader>(id);
    IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
      continue;
    Material* material = Material::CreateWithShader(shader, kHideAllFlags);
    if (material == nullptr)
      continue;
    const uint64_t keywords = GetGlobalShaderKeywordMask();
    int counted = 0;
    for (int sub = 0; sub < runtime->GetSubShaderCount(); ++sub)
    {
      const SubShader& subShader = runtime->GetSubShader(sub);
      for (int p = 0; p < subShader.GetPassCount(); ++p)
        counted += WarmupPass(device, *material, *shader, sub, p, *subShader.GetPass(p), passesSeen, programsSeen);
    }
    SetGlobalShaderKeywordMask(keywords);
    ++shaders;
    combinations += counted;
    DeleteObject(material);
  }
  SetGlobalShaderKeywordMask(savedKeywords);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ConsolePrintf("Shader warmup: %i shaders %i combinations %.3fs\n", shaders, combinations, seconds);
  matrices.Restore();
}
