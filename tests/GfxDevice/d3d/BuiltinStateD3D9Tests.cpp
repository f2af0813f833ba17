#include <cmath>
#include <cstring>
#include <string>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D9.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const char* const kVertex20 = "vs_2_0\ndcl_position v0\nmov oPos, v0\n";

// The state a vertex program reads from the device's built-in values and matrices.
class D3D9BuiltinState : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NE(MakeBackEnd(Profile(), 64, 32), nullptr);
    control->SetCallLogging(true);
    control->ClearCallLog();
  }
  virtual const char* Profile() const { return "sm3"; }
  // A vs_2_0 program asking for built-in matrices at the given registers.
  SubProgram* VertexProgram(std::initializer_list<std::pair<const char*, int>> matrices)
  {
    auto* sub = new SubProgram(new D3D9VertexProgram(kVertex20));
    for (const auto& [name, index] : matrices)
      sub->GetParams().AddMatrixParam(index, name, 4, 4);
    sub->GetParams().EnsureSorted();
    EXPECT_TRUE(sub->GetGpuProgram()->IsSupported());
    return sub;
  }
  // Four registers of the vertex cache as the matrix they hold (a row a register).
  Matrix4x4f VertexMatrix(int index)
  {
    Matrix4x4f m;
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column)
        m(row, column) = device->GetVertexConstantCache().GetValues(index + row)[column];
    return m;
  }
  static void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b)
  {
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(a[i], b[i], 1e-4f) << "element " << i;
  }
  const Vector4f& Builtin(int index) { return device->GetBuiltinParamValues().GetVectorParam(index); }
};

// glstate_matrix_texture0-7 are the texture matrices as the pass set them (the
// fixed-function copies are rearranged for Direct3D 9's stages).
TEST_F(D3D9BuiltinState, TextureMatricesReachVertexPrograms)
{
  SubProgram* sub = VertexProgram({{"glstate_matrix_texture1", 8}, {"glstate_matrix_texture0", 12}});
  Matrix4x4f offset;
  offset.MakeTranslation(Vector3f(0.25f, 0.5f, 0));
  offset(0, 0) = 2.0f;
  device->SetTextureTransform(1, kTexDim2D, kTexGenDisabled, false, offset.GetPtr());
  device->SetShaders(sub, nullptr, nullptr);
  device->BeforeDrawCall(false);
  ExpectMatrixNear(VertexMatrix(8), offset);
  ExpectMatrixNear(VertexMatrix(12), Matrix4x4f::Identity());
  device->DestroySubProgram(sub);
  device->SetShaders(nullptr, nullptr, nullptr);
}

// A uniformly scaled object: its normals come out unit length through the inverse
// transpose, and _World2Object maps world space back to the object without the scale.
TEST_F(D3D9BuiltinState, UniformScaleIsTakenOutOfTheNormalAndWorldToObjectMatrices)
{
  SubProgram* sub = VertexProgram({{"glstate_matrix_invtrans_modelview0", 0}, {"_World2Object", 4}});
  Matrix4x4f world;
  world.MakeTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
  device->SetViewMatrix(Matrix4x4f::Identity());
  device->SetWorldMatrix(world);
  device->SetInverseScale(0.5f);
  for (int mode : {0, 2})
  {
    SCOPED_TRACE(mode);
    device->SetNormalizationMode(mode, false);
    device->SetShaders(sub, nullptr, nullptr);
    device->BeforeDrawCall(false);
    const float scale = mode == 2 ? 1.0f : 0.5f;
    // Sent as stored: its first column is the normal's x axis.
    EXPECT_NEAR(device->GetVertexConstantCache().GetValues(0)[0], scale, 1e-5f);
    EXPECT_NEAR(device->GetVertexConstantCache().GetValues(1)[1], scale, 1e-5f);
    const Matrix4x4f worldToObject = VertexMatrix(4);
    const Vector3f back = worldToObject.MultiplyPoint3(Vector3f(3, 2, 3));
    // (3, 2, 3) is 2 units along x from the object's origin: 1 object unit at scale 2,
    // 2 with the scale taken out.
    EXPECT_NEAR(back.x, mode == 2 ? 2.0f : 1.0f, 1e-5f);
  }
  device->DestroySubProgram(sub);
  device->SetShaders(nullptr, nullptr, nullptr);
}

// On the direct device the vertex-lit built-ins follow SetLight, DisableLights and
// SetAmbient as they do behind the threaded client.
TEST_F(D3D9BuiltinState, LightsAndAmbientFeedTheBuiltinVectors)
{
  Matrix4x4f view;
  view.MakeTranslation(Vector3f(0, 0, -10));
  device->SetViewMatrix(view);
  GfxVertexLight point{};
  point.position = Vector4f(1, 2, 3, 1);
  point.color = Vector4f(0.5f, 0.25f, 1, 1);
  point.quadraticAttenuation = 0.75f;
  point.type = 2;
  device->SetLight(2, point);
  GfxVertexLight sun{};
  sun.position = Vector4f(0, 0, 1, 0);
  sun.color = Vector4f(1, 1, 1, 1);
  sun.type = 1;
  device->SetLight(0, sun);
  EXPECT_EQ(Builtin(kBuiltinVectorLightColor0 + 2), point.color);
  EXPECT_EQ(Builtin(kBuiltinVectorLightPosition0 + 2), Vector4f(1, 2, -7, 1));
  EXPECT_EQ(Builtin(kBuiltinVectorLightAtten0 + 2), Vector4f(1, 0, 0.75f, 0));
  // A directional light's is the direction towards it.
  EXPECT_EQ(Builtin(kBuiltinVectorLightPosition0), Vector4f(0, 0, -1, 0));
  device->DisableLights(1);
  EXPECT_EQ(Builtin(kBuiltinVectorLightColor0), sun.color);
  EXPECT_EQ(Builtin(kBuiltinVectorLightColor0 + 2), Vector4f(0, 0, 0, 0));
  // Slots past the built-ins' four are the fixed-function pipeline's alone.
  device->SetLight(5, point);
  EXPECT_EQ(Builtin(kBuiltinVectorLightColor0 + 3), Vector4f(0, 0, 0, 0));
  const float ambient[4] = {0.1f, 0.2f, 0.3f, 1};
  device->SetAmbient(ambient);
  int index = -1;
  ASSERT_TRUE(FindBuiltinVectorParam("glstate_lightmodel_ambient", &index));
  EXPECT_EQ(Builtin(index), Vector4f(0.1f, 0.2f, 0.3f, 1));
}

// A mixed-processing device (hardware transform without vertex shaders) runs vertex
// programs, and texture coordinates some drivers cannot project, in software.
class D3D9MixedVertexProcessing : public D3D9BuiltinState
{
protected:
  const char* Profile() const override { return "nv-ps1"; }
  size_t Count(const std::string& line)
  {
    size_t n = 0;
    for (const std::string& call : TakeCalls())
      n += call == line;
    return n;
  }
};

TEST_F(D3D9MixedVertexProcessing, SoftwareProcessingIsOnWhileAProgramOrProjectedTexGenAsks)
{
  ASSERT_TRUE(IsD3D9MixedVertexProcessing());
  SubProgram* sub = VertexProgram({});
  device->SetShaders(sub, nullptr, nullptr);
  device->BeforeDrawCall(false);
  EXPECT_EQ(Count("SetSoftwareVertexProcessing(1)"), 1u);
  device->BeforeDrawCall(false);
  EXPECT_EQ(Count("SetSoftwareVertexProcessing(1)"), 0u);
  device->SetShaders(nullptr, nullptr, nullptr);
  device->BeforeDrawCall(false);
  EXPECT_EQ(Count("SetSoftwareVertexProcessing(0)"), 1u);
  ASSERT_TRUE(gGraphicsCaps.texgenNeedsSoftwareVertexProcessing);
  Matrix4x4f projective = Matrix4x4f::Identity();
  projective(3, 2) = 1.0f;
  projective(3, 3) = 0.0f;
  device->SetTextureTransform(0, kTexDim2D, kTexGenEyeLinear, false, projective.GetPtr());
  device->BeforeDrawCall(false);
  EXPECT_EQ(Count("SetSoftwareVertexProcessing(1)"), 1u);
  device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, Matrix4x4f::Identity().GetPtr());
  device->BeforeDrawCall(false);
  EXPECT_EQ(Count("SetSoftwareVertexProcessing(0)"), 1u);
  device->DestroySubProgram(sub);
}
}
