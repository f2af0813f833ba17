/*
 * Checks the two steps that turn a game description into data files: ParseGameDescription reads
 * the text into a GameDescription, and WriteGameData writes that to a folder. Mistakes in the form
 * of the text stop the first step; names and values that the writer cannot use stop the second.
 * Field values pass between the steps as plain text, which is why a bad number or an unknown asset
 * shows up only when writing. The error tables hold complete messages, so a change of wording or
 * of line counting in the builder must be made here too.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "SampleGame/Builder/GameDescription.h"

TEST(GameDescription, LevelsManagersObjectsAndTheirFieldsAreRead)
{
  GameDescription game;
  std::string error;
  // Covers both uses of "#": a whole line, and the end of a line after a value. The spaces before
  // the second one are dropped as well, so productName is "A Game" with nothing after it.
  ASSERT_TRUE(ParseGameDescription("# a game\nlevel 0\nmanager PlayerSettings\n  productName = A Game  # named\n"
                                   "object Root\n  position = 1 2 3\nlevel 3\nobject Far\n", game, error)) << error;
  ASSERT_EQ(game.levels.size(), 2u);
  EXPECT_EQ(game.levels[0].managers[0].fields.at("productName"), "A Game");
  // The parser keeps the value as written, "1 2 3", and does not turn it into numbers.
  EXPECT_EQ(game.levels[0].objects[0].fields.at("position"), "1 2 3");
  // Levels are stored in the order described, not at their own number. The text names levels 0 and
  // 3, so the second element has index 3 and there are no empty levels between them.
  EXPECT_EQ(game.levels[1].index, 3);
  EXPECT_EQ(game.levels[1].objects[0].name, "Far");
}

TEST(GameDescription, MistakesAreReportedWithTheirLine)
{
  struct Case { const char* text; const char* error; };
  const Case cases[] = {
    {"", "no level described"},
    {"object A\n", "1: \"object\" before the first \"level\""},
    {"level 0\n  x = 1\n", "2: a field \"name = value\" belongs under a manager, an asset or an object"},
    {"level 0\nobject A\n  position = 1\n  position = 2\n", "4: field \"position\" given twice"},
    {"level 1\nmanager PlayerSettings\n", "2: project-wide managers belong to level 0"},
    {"level 0\nlevel 0\n", "2: level 0 is described twice"},
    {"level x\n", "1: level takes a number from 0 to 999"},
    {"level 0\nspawn A\n", "2: unknown word \"spawn\""},
    {"level 0\nobject\n", "2: object needs a name"},
    {"level 0\nasset Texture2D\n", "2: asset needs a class and a name"},
  };
  for (const Case& c : cases)
  {
    // A new description and error string for each case, so nothing left by a failed parse can
    // affect the next one.
    GameDescription game;
    std::string error;
    EXPECT_FALSE(ParseGameDescription(c.text, game, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(GameDescription, ValuesTheWriterCannotUseWriteNothing)
{
  struct Case { const char* text; const char* error; };
  const Case cases[] = {
    {"level 0\nmanager Camera\n", "mainData: 2: \"Camera\" is no project-wide manager"},
    {"level 0\nmanager PlayerSettings\n  usePlayerLog = maybe\n", "mainData: 2: usePlayerLog takes 0 or 1"},
    {"level 0\nobject A\n  parent = B\n", "mainData: 2: parent \"B\" is not an object described before it"},
    {"level 0\nobject A\n  position = 1 2\n", "mainData: 2: bad value for position: \"1 2\""},
    {"level 0\nobject A\n  colour = red\n", "mainData: 2: objects have no field \"colour\""},
    {"level 0\nobject A\n  tag = Enemy\n",
     "mainData: 2: \"Enemy\" is no built-in tag (Untagged, Respawn, Finish, EditorOnly, MainCamera, Player, GameController)"},
    {"level 0\nmanager ResourceManager\n  Meshes/Ball = asset Mesh sphere\n", "mainData: 2: \"sphere\" is no primitive mesh (cube, plane)"},
    {"level 2\nobject A\nobject A\n", "level1: 3: a second object named \"A\""},   // level n is the file "level<n-1>"
    {"level 0\nobject A\n  scripts = Greeter\n", "mainData: 2: scripts need a MonoManager in level 0 listing their assembly"},
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = ,\n", "mainData: 4: bad value for scripts: \",\""},
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = Sign\n  Greeter.greeting = Hi\n", "mainData: 4: \"Greeter\" is not one of the object's scripts"},
    {"level 0\nasset Mesh M\n", "mainData: 2: \"Mesh\" is no asset class the description knows (Texture2D, Shader, Material, ProceduralMaterial, Flare, AnimationClip, PhysicMaterial, TerrainData)"},
    {"level 0\nasset TerrainData T\n  holes = 3\n", "mainData: 2: a TerrainData has no field \"holes\""},
    {"level 0\nasset TerrainData T\n  splat0 = Nothing 4 4\n", "mainData: 2: splat0: \"Nothing\" is no Texture2D asset of this level"},
    {"level 0\nobject A\n  terrain = Nothing\n", "mainData: 2: terrain: \"Nothing\" is no TerrainData asset of this level"},
    {"level 0\nasset Shader S\n  file = NoSuch.shader\n", "mainData: 2: shader text \"NoSuch.shader\" cannot be read from the shader folder"},
    {"level 0\nasset Shader Diffuse\n  file = Diffuse.shader\n  find = 1\n", "mainData: 2: a shader found by name needs a ScriptMapper described before it"},
    {"level 0\nasset Material M\n  shader = Diffuse\n", "mainData: 2: \"Diffuse\" is no Shader asset described before the material"},
    {"level 0\nasset Material M\n  shader = none\n  _Color = red\n",
     "mainData: 2: material values are \"_Name = float v\", \"_Name = color r g b a\" or \"_Name = texture <asset>\", not \"_Color = red\""},
    {"level 0\nasset Material M\n  shader = none\n  _MainTex = texture Nothing\n",
     "mainData: 2: \"Nothing\" is no Texture2D asset described before the material"},
    // What objects draw and light with.
    {"level 0\nobject A\n  mesh = sphere\n", "mainData: 2: mesh takes cube or plane, not \"sphere\""},
    {"level 0\nasset Material M\n  shader = none\nobject A\n  material = M\n", "mainData: 4: material needs \"components = MeshRenderer\""},
    {"level 0\nobject A\n  components = MeshRenderer\n  material = Nothing\n", "mainData: 2: material: \"Nothing\" is no Material asset of this level"},
    {"level 0\nobject A\n  light = sun 1 1 1 1\n",
     "mainData: 2: light takes directional, point or spot, then <r> <g> <b> <intensity> [range <m>]"},
    {"level 0\nobject A\n  light = point 1 1 1\n",
     "mainData: 2: light takes directional, point or spot, then <r> <g> <b> <intensity> [range <m>]"},
    {"level 0\nasset Material M\n  shader = none\nasset Material M\n  shader = none\n", "mainData: 4: a second asset named \"M\""},
    {"level 0\nasset Texture2D T\n  size = 0 4\n  format = RGB24\n", "mainData: 2: a texture needs \"size = width height\" (1 to 10000 each)"},
    {"level 0\nasset Texture2D T\n  size = 4 4\n  format = DXT1\n", "mainData: 2: a texture needs \"format = RGB24\", RGBA32, ARGB32 or Alpha8"},
    {"level 0\nasset Texture2D T\n  size = 4 4\n  format = RGB24\n  pattern = stripes\n",
     "mainData: 2: unknown pattern \"stripes\" (checker <n>, gradient, solid r g b a, banner, blob, flare, puff or puffsheet)"},
    // Lens flares and the lights that carry them.
    {"level 0\nasset Flare F\n  texture = Nothing\n", "mainData: 2: a flare needs \"texture = <Texture2D asset>\" described before it"},
    {"level 0\nasset Texture2D T\n  size = 4 4\n  format = RGB24\nasset Flare F\n  texture = T\n  layout = 6\n", "mainData: 5: a flare's layout is 0 to 5"},
    {"level 0\nasset Texture2D T\n  size = 4 4\n  format = RGB24\nasset Flare F\n  texture = T\n  elements = 0 0 1 1 1\n",
     "mainData: 5: a flare element is <image> <position> <size> <r> <g> <b> [light] [rotate] [zoom] [fade]"},
    {"level 0\nasset Texture2D T\n  size = 4 4\n  format = RGB24\nasset Flare F\n  texture = T\n  elements = 0 0 1 1 1 1 shiny\n",
     "mainData: 5: a flare element's flags are light, rotate, zoom and fade, not \"shiny\""},
    {"level 0\nobject A\n  light = point 1 1 1 1\n  flare = Nothing\n", "mainData: 2: flare: \"Nothing\" is no Flare asset of this level"},
    {"level 0\nasset Material M\n  shader = none\nobject A\n  projector = M 1 5 2\n",
     "mainData: 4: projector takes a Material asset, then <orthographic size> <near> <far> (near below far)"},
    {"level 0\nobject A\n  projector = Nothing 1 0.1 2\n",
     "mainData: 2: projector takes a Material asset, then <orthographic size> <near> <far> (near below far)"},
    {"level 0\nasset Texture2D T\n  size = 240 80\n  format = RGB24\n  pattern = banner\n", "mainData: 2: the banner is 480 x 160"},
    {"level 0\nasset Texture2D T\n  size = 4 4\n  format = RGB24\n  resource = t\n", "mainData: 2: a resource asset needs a ResourceManager described before it"},
    // Typed script field values.
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = Sign\n  Sign.count = int many\n", "mainData: 4: Sign.count: \"many\" is no whole number"},
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = Sign\n  Sign.at = Vector3 1 2\n", "mainData: 4: Sign.at: \"1 2\" is not 3 numbers"},
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = Sign\n  Sign.on = bool[] 1, maybe\n", "mainData: 4: Sign.on: \"maybe\" is no bool (0, 1, true, false)"},
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = Sign\n  Sign.where.x = float 1\n", "mainData: 4: Sign.where.x: \"where\" must be given as \"class <Name>\" before its fields"},
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = Sign\n  Sign.target = ref Nobody\n", "mainData: 4: target: ref names no object of the level: \"Nobody\""},
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = Sign\n  Sign.target = ref A Mover\n", "mainData: 4: target: \"A\" has no component \"Mover\""},
    {"level 0\nasset AnimationClip Swing\n  rotation Hinge = 0 0 0 0 1\n", "mainData: 2: rotation keys are \"time x y z w\", two or more"},
    {"level 0\nasset AnimationClip Swing\n  wrap = sometimes\n", "mainData: 2: wrap is default, once, loop, pingpong or clamp"},
    {"level 0\nasset AnimationClip Swing\n  float A Nothing x = 0 1, 1 2\n", "mainData: 2: \"Nothing\" is no engine class"},
    {"level 0\nobject A\n  animation = Missing\n", "mainData: 2: \"Missing\" is no AnimationClip asset described before it"},
    {"level 0\nmanager MonoManager\n  assemblies = Game.dll\nobject A\n  scripts = Sign\n  Sign.glow = curve 0 1\n", "mainData: 4: Sign.glow: curve keys are \"time value\", two or more"},
  };
  // The process ID keeps test runs at the same time out of each other's folder.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("game_description_" + std::to_string(::getpid()));
  // Clears whatever an earlier run with the same process ID left behind, since the checks below
  // need the folder to start empty.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const Case& c : cases)
  {
    GameDescription game;
    // Shader assets name their text by file name only, and it is looked for in this folder. The
    // case with "NoSuch.shader" fails because the folder has no such file.
    game.shaderFolder = ENGINE_SAMPLE_SHADERS;
    std::string error;
    // Every text in the table has to parse, so that the failure checked next comes from the
    // writer. A text that does not parse belongs in the table of the test above.
    ASSERT_TRUE(ParseGameDescription(c.text, game, error)) << error;
    EXPECT_FALSE(WriteGameData(game, folder.string(), error)) << c.text;
    EXPECT_EQ(error, c.error);
    // Even when the faulty object follows valid ones, as with the second "A" of a level, no part
    // of the data may reach the disk. The cases share this folder, so a file left by one case also
    // makes the later ones fail; look at the first failure reported.
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.text;
  }
  std::filesystem::remove_all(folder);
}
