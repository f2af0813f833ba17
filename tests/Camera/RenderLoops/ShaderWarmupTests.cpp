// Shader warm-up: every pass of every loaded shader is set up and draws once, and the
// device matrices and global keywords are as they were afterwards.
#include <gtest/gtest.h>
#include "Shaders/ShaderMaterialTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullDynamicVBO.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Camera/RenderLoops/ShaderWarmup.h"

namespace
{
class ChunkCountingVBO : public NullDynamicVBO
{
public:
  void DrawChunk(const ChannelAssignments&, uint32_t) override { ++draws; }
  int draws = 0;
};

class WarmupDevice : public TraceGfxDevice
{
public:
  DynamicVBO& GetDynamicVBO() override { return vbo; }
  ChunkCountingVBO vbo;
};

class ShaderWarmupTest : public ShaderSystemTest<>
{
};
}

TEST_F(ShaderWarmupTest, EveryPassOfEveryLoadedShaderDrawsOnceAndTheStateComesBack)
{
  ScopedCurrentDevice<WarmupDevice> device;
  MakeShader(kTwoPassText);
  // The default shader's one pass and the two of the shader above.
  const uint64_t keywords = 1ull << 5;   // one of the lighting keywords
  SetGlobalShaderKeywordMask(keywords);
  Matrix4x4f world;
  world.MakeTranslation(Vector3f(1, 2, 3));
  GetGfxDevice().SetWorldMatrix(world);
  WarmupAllShaders();
  EXPECT_EQ(device.device().vbo.draws, 3);
  EXPECT_EQ(GetGlobalShaderKeywordMask(), keywords);
  EXPECT_EQ(GetGfxDevice().GetWorldMatrix()[12], 1.0f);
  EXPECT_EQ(GetGfxDevice().GetWorldMatrix()[14], 3.0f);
}
