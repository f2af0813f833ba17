// Program text assets: stored exactly as text assets.
#include <gtest/gtest.h>
#include "Serialize/SerializedFileTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Shaders/ShaderSupportScripts.h"

namespace
{
class CGProgramFileTest : public SerializedFileTest
{
};
}

// Sends a program text through a real file, so name, text and path must survive both writing and
// reading; the asserts stop the test before a wrong class or a missing object is used.
TEST_F(CGProgramFileTest, WrittenAndReadBackAsATextAsset)
{
  CGProgram* source = Keep(MakeStored<CGProgram>(CGProgram::kClassID));
  ASSERT_EQ(source->GetClassID(), 109);
  source->SetName("Lighting");
  source->AssignScriptText(EngineString("#define LIGHTING 1\n"));
  source->SetPathName(EngineString("Assets/Lighting.cginc"));

  TypeTree tree;
  GenerateTypeTree(*source, tree);
  // The tree's root carries the type name TextAsset, not CGProgram, so the stored layout reads as
  // that of a text asset. The class ID is still 109.
  EXPECT_EQ(tree.m_Name, "Base");
  EXPECT_EQ(tree.m_Type, "TextAsset");

  SerializedFileWriter writer(9, false);
  writer.AddObject(1, *source);
  ASSERT_TRUE(writer.WriteToFile(Path("program.asset")));
  CGProgram* loaded = Load<CGProgram>("program.asset", 1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetClassID(), 109);
  EXPECT_EQ(loaded->GetScriptText(), EngineString("#define LIGHTING 1\n"));
  EXPECT_EQ(loaded->GetPathName(), EngineString("Assets/Lighting.cginc"));
  EXPECT_EQ(EngineString(loaded->GetName()), EngineString("Lighting"));
  EXPECT_TRUE(loaded->GetScriptClassName().empty());
}
