/*
 * Checks the link between a texture and the sheet environments that use it. SetSheetTexture puts
 * an environment on the texture's user list, and the texture sends its mip bias to the
 * environments on that list. The tests end the link from different sides: the texture is deleted,
 * the slot is cleared, or the sheet is released. The fixture installs the link functions for each
 * test, and one test removes them early on purpose.
 */
#include <gtest/gtest.h>
#include "Graphics/TextureTestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
class TextureBindingTest : public TextureTest
{
protected:
  void SetUp() override
  {
    TextureTest::SetUp();
    InstallTexEnvTextureLinks();
  }
  void TearDown() override
  {
    // The base teardown runs first, so anything it destroys still finds the link functions
    // installed.
    TextureTest::TearDown();
    UninstallTexEnvTextureLinks();
  }
};
}

TEST_F(TextureBindingTest, SheetTexturesFollowTheirTextureAndOutliveIt)
{
  Texture2D* texture = Make();
  texture->SetMipMapBias(-0.25f);
  const int id = FastPropertyName("_BoundObjectTex").index;
  PropertySheet* sheet = new PropertySheet();
  TexEnv* env = SetSheetTexture(*sheet, id, texture);
  EXPECT_EQ(env->GetTextureID(), texture->GetUnscaledTextureID());
  EXPECT_FLOAT_EQ(env->GetMipBias(), -0.25f);
  texture->SetMipMapBias(0.5f);
  EXPECT_FLOAT_EQ(env->GetMipBias(), 0.5f) << "the texture pushes its bias to its users";

  // A copied sheet's environment joins the same list.
  PropertySheet* copy = new PropertySheet(*sheet);
  texture->SetMipMapBias(1.0f);
  EXPECT_FLOAT_EQ(copy->FindTexEnv(id)->GetMipBias(), 1.0f);
  copy->Release();
  EXPECT_EQ(texture->GetTexEnvUserCount(), 1u) << "the copy's environment is gone from the list";

  // The texture goes first: the environment must not reach it afterwards.
  DeleteObject(texture);
  Forget(texture);
  EXPECT_EQ(env->GetTextureObject(), nullptr);
  sheet->Release();
}

TEST_F(TextureBindingTest, ClearingTheSlotLeavesTheTexturesList)
{
  Texture2D* texture = Make();
  const int id = FastPropertyName("_ClearedObjectTex").index;
  PropertySheet sheet;
  TexEnv* env = SetSheetTexture(sheet, id, texture);
  SetSheetTexture(sheet, id, nullptr);
  EXPECT_EQ(env->GetTextureObject(), nullptr);
  texture->SetMipMapBias(2.0f);
  // The bias of 2.0 was set after the slot was cleared, so it must not arrive here.
  EXPECT_FLOAT_EQ(env->GetMipBias(), 0.0f);
}

TEST_F(TextureBindingTest, AnEnvironmentLeavesItsListAfterTheLinksAreRemoved)
{
  // The shader runtime may be cleaned up while a material's sheet still lives.
  Texture2D* texture = Make();
  PropertySheet* sheet = new PropertySheet();
  SetSheetTexture(*sheet, FastPropertyName("_LateReleasedTex").index, texture);
  EXPECT_EQ(texture->GetTexEnvUserCount(), 1u);
  UninstallTexEnvTextureLinks();
  sheet->Release();
  EXPECT_EQ(texture->GetTexEnvUserCount(), 0u);
  // The list is empty by now, so this push has no released environment to write into.
  texture->SetMipMapBias(0.75f);
}
