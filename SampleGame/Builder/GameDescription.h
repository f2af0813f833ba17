#pragma once
// A game's scenes and project-wide managers in a readable text form, and the writer
// that turns them into the files the player loads ("mainData", "level0", ...).
//
//   # comment
//   level 0                      (level 0 is "mainData"; level n is "level<n-1>")
//   manager PlayerSettings       (project-wide managers, level 0 only)
//     productName = Sample Game
//   manager ResourceManager      (every field an asset loadable by path: a text asset,
//     notes/greeting = Hello      or a primitive mesh made by the build)
//     meshes/cube = asset Mesh cube   (cube or plane)
//   manager NetworkManager       (prefabs for Network.Instantiate: an object of level 0
//     prefab/Template = 1 2 3 4   by its GUID's four words, resolved after the objects;
//                                 also Resources.Load("prefabs/Template") with a ResourceManager)
//   object Spinner               (a game object with a Transform)
//     position = 0 1 0
//     rotation = 0 0 0 1         (x y z w)
//     scale = 1 1 1
//     parent = Other             (an object of the same level named before it)
//     layer = 0                  (0 to 31)
//     tag = MainCamera           (a built-in tag: Untagged, Respawn, Finish, EditorOnly,
//                                 MainCamera (Camera.main's), Player or GameController)
//     active = 0                 (stored inactive: a template Network.Instantiate copies)
//     components = Camera        (engine components by class name, before the scripts)
//     scripts = Greeter, Mover   (MonoBehaviours of these classes, in the first assembly
//                                 "manager MonoManager" lists: assemblies = Game.dll)
//     Greeter.greeting = Hi      (a string field of one of the object's scripts)
//     Greeter.count = int 3      (typed values: int, float, bool, enum (its number),
//     Greeter.tint = Color 1 0 0 1   Vector3 x y z, Color r g b a, string text,
//     Greeter.target = ref Orbiter   ref <object> [<component class>]: the object's
//                                 GameObject, or its Transform or script of that class)
//     Greeter.steps = int[] 1, 2 (arrays and lists: "<type>[]" or "List<type>", then the
//                                 values separated by commas)
//     Greeter.more = class Extra (a nested serializable class, then its fields by path:
//     Greeter.more.speed = float 2)
//     source = Chime loop min 1 max 30 rolloff 0 volume 1   (an AudioSource playing a
//                                 sound of the level on awake; after the scripts)
//     lowpass = 0 0, 1 1         (an AudioLowPassFilter whose cutoff curve over the
//                                 normalised distance has these time-value keys)
//     listener = 1               (an AudioListener)
//     mesh = cube                (a MeshFilter with a primitive mesh: cube, plane or tree)
//     material = Stone           (the material its MeshRenderer draws with)
//     light = directional 1 1 1 1   (a Light: directional, point or spot, colour, intensity,
//                                 then optionally "range <m>")
//     reverbzone = 6 10 30       (an AudioReverbZone: preset, min and max distance)
//   sound Chime                  (an AudioClip the builder makes)
//     kind = chime               (chime: WAV, ambience: Ogg Vorbis, tune: a MOD it composes)
//     load = 0                   (0 decoded on load, 1 kept compressed)
//     3d = 0
//   asset Texture2D Checker      (an asset stored in the level's file)
//     size = 100 60              (width height, up to 10000 each)
//     format = RGB24             (RGB24, RGBA32, ARGB32 or Alpha8)
//     pattern = checker 8        (squares of 8 pixels; or "gradient", or "solid r g b a", or
//                                 "banner": the dialog's banner picture, size 480 160)
//     resource = textures/checker (optional: loadable by that path; needs a ResourceManager)
//   asset Shader Diffuse         (its text a file of the shader folder)
//     file = Diffuse.shader
//     find = 1                   (optional: Shader.Find finds it by the asset's name;
//                                 needs "manager ScriptMapper" before it)
//   asset Material Stone         (a Shader asset described before it, or "none")
//     shader = Diffuse
//     _Color = color 1 0.5 0 1   (saved values: "float v", "color r g b a" or
//     _MainTex = texture Checker  "texture <Texture2D asset described before it>")
//   asset ProceduralMaterial Swatch  (with its package and one raw texture, "_MainTex")
//     color = 1 0.5 0 1          (the "Color" input tinting seeded value noise)
//     seed = 7                   ("$randomseed")
//     size = 6                   (2^size texels a side)
//
// Every problem is reported with its line number; nothing is written then.
#include <map>
#include <string>
#include <vector>

struct DescribedManager
{
  std::string className;
  std::map<std::string, std::string> fields;
  int line = 0;
};

struct DescribedObject
{
  std::string name;
  std::map<std::string, std::string> fields;
  int line = 0;
};

struct DescribedAsset
{
  std::string className;
  std::string name;
  std::map<std::string, std::string> fields;
  int line = 0;
};

struct DescribedLevel
{
  int index = 0;
  std::vector<DescribedManager> managers;
  std::vector<DescribedAsset> assets;
  std::vector<DescribedObject> objects;
  std::vector<DescribedObject> sounds;
};

struct GameDescription
{
  std::vector<DescribedLevel> levels;
  std::string shaderFolder;   // where "asset Shader" files are read from
};

// False with the reason in error ("<line>: <what>").
bool ParseGameDescription(const std::string& text, GameDescription& out, std::string& error);
// Writes every level into dataFolder; the engine's classes must be registered.
bool WriteGameData(const GameDescription& game, const std::string& dataFolder, std::string& error);
// The registration the writer needs, once per process.
void PrepareClassesForGameData();
