// A user's own programs on a MeshRenderer through the camera loop on the OpenGL device,
// read back as pixels: a tangent attribute the program names itself, in any case, and
// an assembly pass that binds every channel to a generic attribute.
#include <gtest/gtest.h>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/OwnProgramQuad.h"

using namespace OwnPrograms;

namespace
{
class VertexAttributePictureGL : public LitSceneGLTest
{
protected:
  void SetUp() override { StartGLScene(kSize, true); }
  void TearDown() override { StopGLScene(); }
};
}

TEST_F(VertexAttributePictureGL, AProgramsOwnTangentAttributeInAnyCaseCarriesTheTangents)
{
  ExpectEveryTangentNameCarriesTheTangents([this] { return ReadPixels(kSize, kSize); });
}

TEST_F(VertexAttributePictureGL, EveryChannelBoundToAGenericAttributeReachesIt)
{
  OwnProgramQuad quad(GenericTargetsShader());
  quad.Render();
  ExpectMiddleIs(ReadPixels(kSize, kSize), 51, 128, 191, "vertex, colour, normal and uv0 through attributes 0, 3, 5 and 8");
}
