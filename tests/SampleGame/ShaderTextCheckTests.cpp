/*
 * Runs the shader text check over the game's own shader folder, over small broken texts and over
 * temporary folders, and compares the result and the exact error string. CheckShaderText takes a
 * file label and one text, CheckShaderTexts takes a folder, and both hand the message back through
 * their last argument. An expected message is built from file, line and text, with -1 standing for
 * the line where the failure is not tied to one. The last test feeds the texts made for the
 * built-in resources through the same check.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include "SampleGame/Builder/ShaderTextCheck.h"
#include "SampleGame/Builder/BuiltinShaderTexts.h"
#include "Runtime/Resources/BuiltinResourceManager.h"

TEST(SampleGameShaders, EveryShaderOfTheGameParses)
{
  std::string error;
  EXPECT_TRUE(CheckShaderTexts(ENGINE_SAMPLE_SHADERS, error)) << error;
  // An empty folder would have nothing to fail on, so the files are counted as well. The
  // comparison adds 0 or 1, and directory_iterator does not go down into subfolders.
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_SAMPLE_SHADERS))
    count += entry.path().extension() == ".shader";
  EXPECT_GE(count, 6);
}

TEST(SampleGameShaders, ABrokenShaderStopsTheBuildWithFileLineAndMessage)
{
  struct Case { const char* text; const char* error; };
  const Case cases[] = {
    {"Shader \"A\" {\n  SubShader { Pass { ZWrite Maybe } }\n}\n", "A.shader:2: Parse error: syntax error"},
    {"Shader \"B\" {\n SubShader { Pass { Program \"vp\" { } Program \"vp\" { } } }\n}\n", "B.shader:2: Shader program of type 'vp' already exists"},
    {"Shader \"C\" {\n#error not ready\n SubShader { Pass { } } }", "C.shader:2: not ready"},
    // Parses, but the null device runs none of it: a grab pass needs render textures.
    {"Shader \"D\" {\n SubShader { GrabPass { } }\n}\n", "D.shader:-1: No subshaders can run on this graphics card"},
    {"Shader \"E\" {\n SubShader { UsePass \"NoSlash\" }\n}\n", "E.shader:-1: UsePass: unable to separate shader/passname part in 'NoSlash'"},
  };
  for (const Case& c : cases)
  {
    std::string error;
    // Each text starts with the eight characters of Shader, a space and a quote, so index 8 is the
    // shader's letter: the first case gives A.shader, which its expected message starts with.
    const std::string file = std::string(c.text).substr(8, 1) + ".shader";
    EXPECT_FALSE(CheckShaderText(file, c.text, error));
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_TRUE(CheckShaderText("W.shader", "Shader \"W\" {\n#warning later\n SubShader { Pass { } } }", error)) << "warnings do not stop it";
}

TEST(SampleGameShaders, TheFirstBrokenFileOfAFolderIsNamed)
{
  // The process id keeps two test runs on one machine out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("shader-check-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream is closed at the end of its statement, so the text is in the file before
  // the check opens it.
  std::ofstream(folder / "a.shader") << "Shader \"Fine\" { SubShader { Pass { } } }";
  // Two line breaks come before the unclosed SubShader, hence the 3 in the expected message.
  std::ofstream(folder / "b.shader") << "Shader \"Broken\" {\n\n SubShader {";
  std::ofstream(folder / "c.txt") << "not a shader";
  std::string error;
  EXPECT_FALSE(CheckShaderTexts(folder.string(), error));
  EXPECT_EQ(error, (folder / "b.shader").string() + ":3: Parse error: syntax error");
  std::filesystem::remove_all(folder);
}

TEST(SampleGameShaders, FallbacksAndUsePassFindShadersOfTheFolder)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("shader-lookup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "base.shader") << "Shader \"Base\" { SubShader { Pass { Name \"BASE\" } } }";
  // Its own subshader cannot run on the null device; the fallback's can.
  std::ofstream(folder / "grab.shader") << "Shader \"Grab\" { SubShader { UsePass \"Base/BASE\" GrabPass { } } Fallback \"Base\" }";
  std::string error;
  EXPECT_TRUE(CheckShaderTexts(folder.string(), error)) << error;
  // The two files that just passed stay in place, so only this one can turn the result. No shader
  // here is called Nowhere, which leaves its grab pass without a replacement.
  std::ofstream(folder / "lost.shader") << "Shader \"Lost\" { SubShader { GrabPass { } } Fallback \"Nowhere\" }";
  EXPECT_FALSE(CheckShaderTexts(folder.string(), error));
  EXPECT_EQ(error, (folder / "lost.shader").string() + ":-1: No subshaders can run on this graphics card");
  std::filesystem::remove_all(folder);
}

// The standard shaders the build makes for the built-in resources parse for OpenGL and
// the null device alike and each names itself; the other rows get no text from here.
TEST(SampleGameShaders, EveryMadeBuiltinShaderParses)
{
  int rowCount = 0;
  const BuiltinResourceRow* rows = BuiltinResourceManager::GetRows(rowCount);
  int made = 0;
  for (int i = 0; i < rowCount; ++i)
  {
    const std::string text = BuiltinShaderText(rows[i].name);
    if (std::string(rows[i].className) != "Shader")
    {
      EXPECT_EQ(text, "") << rows[i].name;
      continue;
    }
    if (text.empty())
      continue;
    ++made;
    std::string error;
    EXPECT_TRUE(CheckShaderText(rows[i].name, text, error)) << error << "\n" << text;
    EXPECT_NE(ShaderNameOfText(text), "") << rows[i].name;
  }
  // Shader rows without a text are skipped above, so this makes sure that at least one text was
  // really checked.
  EXPECT_GT(made, 0);
}
