#include "Runtime/Camera/RenderLoops/ShaderWarmup.h"
#include <algorithm>
#include <chrono>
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
// The keyword masks a pass's programs were written for, the empty one first.
std::vector<uint64_t> PassKeywordCombinations(const Pass& pass)
{
  std::vector<uint64_t> masks{0};
  for (const SubProgramSet* set : pass.GetState().programs)
    if (set != nullptr)
      for (const SubProgramSet::Variant& variant : set->GetVariants())
        if (variant.selectable && std::find(masks.begin(), masks.end(), variant.keywordMask) == masks.end())
          masks.push_back(variant.keywordMask);
  return masks;
}

void DrawDegenerateTriangle(GfxDevice& device, const ShaderChannelAssigns& channels)
{
  DynamicVBO& vbo = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  if (!vbo.GetChunk(1u << kShaderChannelVertex, 3, 0, kDrawTriangleStrip, &vertices, &indices))
    return;
  float* p = static_cast<float*>(vertices);
  std::fill(p, p + 9, 0.0f);
  vbo.ReleaseChunk(3, 0);
  vbo.DrawChunk(channels.ToDeviceChannels(), 0);
}
}

void WarmupAllShaders()
{
  if (!HasGfxDevice())
    return;
  const auto start = std::chrono::steady_clock::now();
  GfxDevice& device = GetGfxDevice();
  DeviceMatrixState matrices;
  matrices.Save();
  const uint64_t savedKeywords = GetGlobalShaderKeywordMask();
  device.SetWorldMatrix(Matrix4x4f::Identity());
  device.SetViewMatrix(Matrix4x4f::Identity());
  device.SetProjectionMatrix(Matrix4x4f::Identity(), false);

  InstanceIDList ids;
  Object::FindAllDerivedObjects(ClassID::Shader, &ids, true);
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
    ++shaders;
    for (int sub = 0; sub < runtime->GetSubShaderCount(); ++sub)
    {
      const SubShader& subShader = runtime->GetSubShader(sub);
      for (int p = 0; p < subShader.GetPassCount(); ++p)
        for (uint64_t mask : PassKeywordCombinations(*subShader.GetPass(p)))
        {
          SetGlobalShaderKeywordMask(mask);
          if (const ShaderChannelAssigns* channels = material->SetPassWithShader(p, shader, sub))
            DrawDegenerateTriangle(device, *channels);
          ++combinations;
        }
    }
    DeleteObject(material);
  }
  SetGlobalShaderKeywordMask(savedKeywords);
  matrices.Restore();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ConsolePrintf("Shader warmup: %i shaders %i combinations %.3fs\n", shaders, combinations, seconds);
}
