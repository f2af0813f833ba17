/*
 * Turns the text description of a game into the data files a player loads. ParseGameDescription
 * splits the text into levels of managers, sounds, assets and objects, keeping field values as raw
 * strings with the line they came from. WriteGameData then runs one LevelWriting per level, whose
 * steps go from managers to sounds, assets, scripts, objects and links, because later steps look
 * up by name what earlier ones made. The engine objects live in memory under local IDs and are
 * serialized at the very end, when references between them can be resolved. A failure is a false
 * or null result plus a reason, to which the calling step adds the line number, and it ends the
 * run.
 */
#include "SampleGame/Builder/GameDescription.h"
#include "SampleGame/Builder/BuiltinResourcesFile.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "SampleGame/Builder/SampleAnimations.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include "SampleGame/Builder/PhysicsDescription.h"
#include "SampleGame/Builder/TerrainDescription.h"
#include "SampleGame/Builder/SampleBanner.h"
#include "SampleGame/Builder/SampleSounds.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include <cstdlib>
#include <sstream>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "SampleGame/Builder/PrimitiveMeshes.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Projector.h"
#include "SampleGame/Builder/SampleParticles.h"
#include "SampleGame/Builder/SampleNavigation.h"
#include "SampleGame/Builder/SampleOcclusion.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Application/EngineInitialization.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include <filesystem>
#include "SampleGame/Builder/ScriptAssemblyClasses.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Platform/ProceduralEngine/ProceduralEngine.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include <fstream>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

// A reference as a script field stores it: the instance ID under "PPtr<$Class>".
struct DescribedReference
{
  // Zero until a value is set; ResolveReferences supplies the real IDs.
  SInt32 instanceID = 0;
  // Borrowed, not copied: it points into the typeName of a ScriptFieldValue, which has to outlive
  // the transfer. Null for elements of an array.
  const char* typeName = nullptr;
};

// Lets the transfer functions treat a DescribedReference like one of their own references,
// although its class is known only as text at run time.
template<>
struct SerializeTraits<DescribedReference>
{
  // Without a type name the reference gets the classless "PPtr<$>", which is also the answer when
  // there is no value at all, as when a type is asked for without an instance.
  static const char* GetTypeString(const DescribedReference* value) { return value != nullptr && value->typeName != nullptr ? value->typeName : "PPtr<$>"; }
  template<class TransferFunction>
  static void Transfer(DescribedReference& data, TransferFunction& transfer) { transfer.TransferPPtrInstanceID(data.instanceID); }
  // The struct holds a pointer beside the ID, so its raw memory is not what belongs in the file.
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};

namespace
{
// Lower IDs are left to the managers, which are stored under their slot + 1, so slot 0 has ID 1.
// The number of manager slots has to stay below 100 or the two ranges would meet.
const std::int64_t kFirstObjectLocalID = 100;

// Strips the carriage return as well as blanks and tabs, because std::getline cuts at the line
// feed and leaves the "\r" of a Windows line end in the text.
std::string Trim(const std::string& text)
{
  std::size_t begin = text.find_first_not_of(" \t\r");
  // Nothing but blanks: there is no last character to look for, so the empty result is returned
  // before the length below is worked out.
  if (begin == std::string::npos)
    return std::string();
  // Exists whenever begin does. For "  a b " begin is 2 and end is 4, so three characters are kept
  // and the inner blank survives.
  std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Gives messages the form "12: reason"; WriteGameData later puts the name of the level's file in
// front.
std::string AtLine(int line, const std::string& what)
{
  return std::to_string(line) + ": " + what;
}

// Succeeds when the text holds exactly count numbers: for a count of 3, "1 2" fails for want of a
// third and "1 2 3 x" fails on the leftover word. On failure out may already be partly
// overwritten, so callers must not use it then.
bool ParseFloats(const std::string& text, float* out, int count)
{
  std::istringstream in(text);
  for (int i = 0; i < count; ++i)
    if (!(in >> out[i]))
      return false;
  // Trailing blanks are fine, since the extraction skips them; one more word of any kind makes the
  // text invalid.
  std::string rest;
  return !(in >> rest);
}

// Cuts at commas and drops items that are blank, so "a, ,b," gives "a" and "b". A text of commas
// gives an empty list, which callers that need an item have to check for.
std::vector<std::string> SplitList(const std::string& text)
{
  std::vector<std::string> items;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
    if (!Trim(item).empty())
      items.push_back(Trim(item));
  return items;
}

// Takes exactly these four spellings, with case counting, so "True" is refused. On failure out
// keeps the value it had.
bool ParseBool(const std::string& text, bool& out)
{
  if (text == "1" || text == "true")
    out = true;
  else if (text == "0" || text == "false")
    out = false;
  else
    return false;
  return true;
}

// Searches the slots by class name and gives -1 for a class that has none. Callers add 1 to get
// the manager's local ID, so an unknown class leads to ID 0, under which no object is stored.
int ManagerSlotOfClass(const std::string& className)
{
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    // A slot may have no class name, so the pointer is tested before the comparison.
    const char* name = GetManagerSlotClassName(ManagerSlot(slot));
    if (name != nullptr && className == name)
      return slot;
  }
  return -1;
}

// The fields the builder knows how to set, by class.
bool ApplyManagerField(Object& manager, const std::string& className, const std::string& key, const std::string& value, std::string& problem)
{
  // The manager really is of the named class, since WriteManagers made it from that same name; the
  // casts in this function rely on it. Reasons go into problem without a line number, which the
  // caller adds.
  if (className == "PlayerSettings")
  {
    PlayerSettings& settings = static_cast<PlayerSettings&>(manager);
    if (key == "companyName") { settings.companyName = value.c_str(); return true; }
    if (key == "productName") { settings.productName = value.c_str(); return true; }
    // When the value does not parse, the right side of || stores the message and the comma
    // expression yields false, so one return covers both outcomes.
    if (key == "usePlayerLog") return ParseBool(value, settings.usePlayerLog) || (problem = "usePlayerLog takes 0 or 1", false);
    if (key == "runInBackground") return ParseBool(value, settings.runInBackground) || (problem = "runInBackground takes 0 or 1", false);
    if (key == "defaultIsFullScreen") return ParseBool(value, settings.defaultIsFullScreen) || (problem = "defaultIsFullScreen takes 0 or 1", false);
    // Points at the integer setting the key names, so the three share one check. Null means
    // another key, which falls through to the message at the end.
    int* whole = key == "displayResolutionDialog" ? &settings.displayResolutionDialog
               : key == "defaultScreenWidth"      ? &settings.defaultScreenWidth
               : key == "defaultScreenHeight"     ? &settings.defaultScreenHeight
                                                  : nullptr;
    if (whole != nullptr)
    {
      // The round trip through int refuses fractions: 1280.5 becomes 1280, which differs, while
      // 1280 passes. Negative numbers are refused as well.
      float number = 0;
      if (!ParseFloats(value, &number, 1) || number < 0 || number != float(int(number)))
        return problem = key + " takes a whole number", false;
      *whole = int(number);
      return true;
    }
  }
  if (className == "BuildSettings" && key == "levels")
  {
    // Level names are appended in the order listed.
    BuildSettings& build = static_cast<BuildSettings&>(manager);
    for (const std::string& level : SplitList(value))
      build.GetLevels().push_back(level.c_str());
    return true;
  }
  if (className == "MonoManager" && key == "assemblies")
  {
    // The engine assembly comes first and slot 1 stays empty; game assemblies follow.
    AssemblyNames names;
    names.push_back(EngineString("ZentuEngine.dll"));
    names.push_back(EngineString());
    for (const std::string& name : SplitList(value))
      names.push_back(EngineString(name.c_str()));
    // With "assemblies = A.dll, B.dll" the list is the engine's, the empty one, A.dll and B.dll,
    // so the first game assembly has index 2. WriteGameData takes that same first name for the
    // scripts.
    static_cast<MonoManager&>(manager).SetAssemblyNames(names);
    return true;
  }
  if (className == "AudioManager" && key == "volume")
  {
    // Both ends are allowed: 0 and 1 are valid volumes.
    float volume = 0;
    if (!ParseFloats(value, &volume, 1) || !(volume >= 0 && volume <= 1))
      return problem = "volume takes a number from 0 to 1", false;
    static_cast<AudioManager&>(manager).m_Volume = volume;
    return true;
  }
  if (className == "TimeManager" && key == "fixedTimestep")
  {
    // Zero is refused along with negative values, as a fixed step has to move time forward.
    float step = 0;
    if (!ParseFloats(value, &step, 1) || step <= 0)
      return problem = "fixedTimestep takes a positive number", false;
    static_cast<TimeManager&>(manager).SetFixedDeltaTime(step);
    return true;
  }
  if (className == "TimeManager" && key == "maximumDeltaTime")
  {
    float delta = 0;
    if (!ParseFloats(value, &delta, 1) || !(delta > 0))
      return problem = "maximumDeltaTime takes a positive number", false;
    static_cast<TimeManager&>(manager).SetMaximumDeltaTime(delta);
    return true;
  }
  // Reached for a class without settable fields and for an unknown key of a known class. A manager
  // described without fields does not come here at all and keeps its defaults.
  problem = className + " has no field \"" + key + "\" the builder can set";
  return false;
}

// A tag by its built-in name (Camera.main finds the camera tagged "MainCamera"); the
// game's data holds no user tags. The builder's object is never awoken, so it stays out
// of the process's lists of active objects meanwhile.
bool SetBuiltinTag(GameObject& gameObject, const std::string& name)
{
  // A negative ID means the name is unknown, and IDs from kFirstUserTag up belong to user tags;
  // both are refused before the object is touched.
  const int tag = StringToTagID(EngineString(name.c_str()));
  if (tag < 0 || tag >= int(kFirstUserTag))
    return false;
  // The flag is remembered and put back, so giving a tag does not change whether the object is
  // stored active.
  const bool active = gameObject.IsActive();
  gameObject.SetActiveFlagInternal(false);
  gameObject.SetTag(tag);
  gameObject.SetActiveFlagInternal(active);
  return true;
}

// Owns the engine objects made for one level. Since they are deleted together here, a function
// that fails halfway can return at once without cleaning up what it made.
struct Made
{
  std::vector<Object*> objects;
  // Objects an asset brings along (a procedural material's package and textures),
  // stored in the level's file beside it.
  std::vector<Object*> companions;
  // Deletes from the newest to the oldest, so that an object goes before the earlier ones it
  // refers to, as a MeshFilter before its Mesh. The list of companions is not deleted from: the
  // procedural material's are entered in objects too.
  ~Made()
  {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      DeleteObject(*it);
  }
  // Creates an object of the class in its reset state and takes ownership. The result is null when
  // the class cannot be created; such a null is not entered in the list.
  Object* Make(int classID)
  {
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
    {
      // Fills in the class's defaults before the description changes some of them. A Material must
      // not get this, so MakeDescribedMaterial creates its object by hand and enters it in objects
      // itself.
      object->Reset();
      objects.push_back(object);
    }
    return object;
  }
};

// The shadows of the object's light: shadows = hard|soft [strength <0-1>]
bool MakeLightShadows(const DescribedObject& described, std::vector<Component*>& components, std::string& problem)
{
  // Lack of the field is a success with nothing to do, as for the other optional parts of an
  // object.
  auto field = described.fields.find("shadows");
  if (field == described.fields.end())
    return true;
  // The last light in the list is taken. When the object has a light field, that is the light
  // MakeDrawingComponents has just appended, even if "components" named another.
  Light* light = nullptr;
  for (Component* component : components)
    if (component->GetClassID() == ClassID::Light)
      light = static_cast<Light*>(component);
  if (light == nullptr)
    return problem = "shadows needs a light = ... line", false;
  std::istringstream words(field->second);
  std::string type, word;
  float strength = 1.0f;
  words >> type;
  // 1 stands for hard and 2 for soft; 0 marks a word that is neither and ends in the error below.
  const int shadows = type == "hard" ? 1 : type == "soft" ? 2 : 0;
  bool good = shadows != 0;
  // The strength is optional: "soft" keeps 1.0 and "soft strength 0.5" sets 0.5. Another word in
  // its place, a missing number or a value outside 0 to 1 is refused.
  if (good && words >> word)
    good = word == "strength" && (words >> strength) && strength >= 0.0f && strength <= 1.0f;
  if (!good)
    return problem = "shadows takes hard or soft, then [strength <0-1>]", false;
  light->SetShadows(shadows);
  light->SetShadowStrength(strength);
  return true;
}

// The lens flare of the object's light: flare = <Flare asset>
bool SetLightFlare(const DescribedObject& described, const std::map<std::string, Object*>& named, Light& light, std::string& problem)
{
  // The table holds assets of different classes as plain Object pointers, so the class ID is
  // checked before the cast.
  auto field = described.fields.find("flare");
  if (field == described.fields.end())
    return true;
  auto flare = named.find(field->second);
  if (flare == named.end() || flare->second->GetClassID() != ClassID::Flare)
    return problem = "flare: \"" + field->second + "\" is no Flare asset of this level", false;
  light.SetFlare(static_cast<Flare*>(flare->second));
  return true;
}

// What an object draws and lights it with:
//   mesh = cube | plane             (a MeshFilter with that primitive mesh, stored in the level)
//   material = <Material asset>     (the object's MeshRenderer draws with it)
//   light = directional|point|spot <r> <g> <b> <intensity> [range <m>]   (a Light)
//   flare = <Flare asset>           (the light's lens flare)
//   projector = <Material asset> <orthographic size> <near> <far>   (a Projector looking along the object's z)
//   shadows = hard|soft [strength <0-1>]   (the light's shadows)
bool MakeDrawingComponents(const DescribedObject& described, const std::map<std::string, Object*>& named, Made& made, GameObject& gameObject,
                           std::vector<Component*>& components, std::map<std::int64_t, Object*>& byLocalID, std::int64_t& nextLocalID,
                           std::string& problem)
{
  // Runs after the components named in "components" are made, since the material looks for a
  // renderer among them. Whatever is made here is attached to the GameObject at once, and the
  // caller gives local IDs to the components in the list.
  auto field = described.fields.find("mesh");
  if (field != described.fields.end())
  {
    // Each object gets a mesh of its own: two cubes in a level store two meshes, told apart by
    // names such as "Box cube" and "Crate cube".
    Mesh* mesh = static_cast<Mesh*>(made.Make(Mesh::kClassID));
    if (mesh == nullptr || !MakePrimitiveMesh(*mesh, field->second))
      return problem = "mesh takes cube or plane, not \"" + field->second + "\"", false;
    mesh->SetName((described.name + " " + field->second).c_str());
    // The mesh is no component, so it is missing from the list the caller numbers and has to take
    // its local ID here.
    byLocalID[nextLocalID++] = mesh;
    MeshFilter* filter = static_cast<MeshFilter*>(made.Make(ClassID::MeshFilter));
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    gameObject.AddComponentInternal(filter);
    // Placed at the front because the caller numbers the list in order: the filter gets a lower
    // local ID than the components already there, such as the MeshRenderer.
    components.insert(components.begin(), filter);
  }
  field = described.fields.find("material");
  if (field != described.fields.end())
  {
    // Checked for presence and class before the cast, since any kind of asset may bear the name.
    auto material = named.find(field->second);
    if (material == named.end() || material->second->GetClassID() != ClassID::Material)
      return problem = "material: \"" + field->second + "\" is no Material asset of this level", false;
    // Stays null when the object has no renderer. None is made on demand, so the description has
    // to list one.
    Renderer* renderer = nullptr;
    // The first renderer of the object: a mesh renderer, or one that builds its own
    // geometry (legacy particles, lines, trails).
    for (Component* component : components)
      if (renderer == nullptr && dynamic_cast<Renderer*>(component) != nullptr)
        renderer = static_cast<Renderer*>(component);
    if (renderer == nullptr)
      return problem = "material needs \"components = MeshRenderer\"", false;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(static_cast<Material*>(material->second)), 0);
  }
  field = described.fields.find("light");
  if (field != described.fields.end())
  {
    std::istringstream words(field->second);
    std::string type, word;
    // Of these defaults only the range of 10 can survive: colour and intensity have to be given,
    // or the stream fails and the line is refused. "point 1 0.5 0 2 range 15" is an orange light
    // of intensity 2 reaching 15.
    float rgb[3] = {1, 1, 1}, intensity = 1, range = 10;
    words >> type >> rgb[0] >> rgb[1] >> rgb[2] >> intensity;
    // -1 marks an unknown type and is caught together with missing numbers.
    const int lightType = type == "directional" ? kLightDirectional : type == "point" ? kLightPoint : type == "spot" ? kLightSpot : -1;
    if (lightType < 0 || words.fail())
      return problem = "light takes directional, point or spot, then <r> <g> <b> <intensity> [range <m>]", false;
    // Running out of words here is normal and puts the stream into the failed state, so the
    // required numbers had to be checked before this read.
    if (words >> word)
    {
      if (word != "range" || !(words >> range))
        return problem = "light takes directional, point or spot, then <r> <g> <b> <intensity> [range <m>]", false;
    }
    Light* light = static_cast<Light*>(made.Make(ClassID::Light));
    light->SetType(lightType);
    light->SetColor(ColorRGBAf(rgb[0], rgb[1], rgb[2], 1));
    light->SetIntensity(intensity);
    light->SetRange(range);
    gameObject.AddComponentInternal(light);
    components.push_back(light);
    // The flare field is looked at here, so it takes effect for objects that have a light field.
    if (!SetLightFlare(described, named, *light, problem))
      return false;
  }
  field = described.fields.find("projector");
  if (field != described.fields.end())
  {
    std::istringstream words(field->second);
    std::string materialName;
    float size = 1, nearPlane = 0.1f, farPlane = 10;
    // All four words are required, as the check below tests the stream after the last of them. The
    // starting values of size and planes are therefore not used as defaults.
    words >> materialName >> size >> nearPlane >> farPlane;
    auto material = named.find(materialName);
    if (words.fail() || material == named.end() || material->second->GetClassID() != ClassID::Material || !(nearPlane < farPlane))
      return problem = "projector takes a Material asset, then <orthographic size> <near> <far> (near below far)", false;
    Projector* projector = static_cast<Projector*>(made.Make(ClassID::Projector));
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(size);
    projector->SetNearClipPlane(nearPlane);
    projector->SetFarClipPlane(farPlane);
    // The projector is given the material's instance ID, which WriteFile later maps to a local ID
    // like any other reference.
    projector->SetMaterialInstanceID(material->second->GetInstanceID());
    gameObject.AddComponentInternal(projector);
    components.push_back(projector);
  }
  // Comes last because it searches the components for the light that was added above.
  return MakeLightShadows(described, components, problem);
}

// The sound components an object's description asks for, in the order
// source, low pass, listener, reverb zone:
//   source = <sound> [loop] [min <m>] [max <m>] [rolloff <0-2>] [volume <v>]
//   lowpass = <time> <value>, <time> <value>, ...   (the cutoff's curve over distance)
//   listener = 1
//   reverbzone = <preset> <min> <max>
bool MakeAudioComponents(const DescribedObject& described, const std::map<std::string, AudioClip*>& clips, Made& made,
                         std::vector<Component*>& out, std::string& problem)
{
  // Unlike the drawing components, these are returned in out and not attached; the caller adds
  // them to the GameObject and numbers them, which keeps them behind the engine components.
  auto field = described.fields.find("source");
  if (field != described.fields.end())
  {
    std::istringstream words(field->second);
    std::string clipName, word;
    words >> clipName;
    // Sounds are found among the level's own clips, which WriteSounds has filled before any object
    // is written.
    auto clip = clips.find(clipName);
    if (clip == clips.end())
      return problem = "source: \"" + clipName + "\" is not a sound of this level", false;
    AudioSource* source = static_cast<AudioSource*>(made.Make(AudioSource::kClassID));
    source->m_audioClip = clip->second;
    // The options may come in any order. "loop" stands alone and the others take the next word as
    // their number, as in "wind loop min 2 max 30 volume 0.5".
    while (words >> word)
    {
      // Read as part of the condition below, after the word has matched, so a word without its
      // number ends in the error that names that word.
      float value = 0;
      if (word == "loop")
        source->Loop = true;
      else if ((word == "min" || word == "max" || word == "volume" || word == "rolloff") && (words >> value))
      {
        if (word == "min") source->MinDistance = value;
        if (word == "max") source->MaxDistance = value;
        if (word == "volume") source->m_Volume = value;
        if (word == "rolloff") source->rolloffMode = int(value);
      }
      else
        return problem = "source takes a sound, then loop, min, max, rolloff or volume, not \"" + word + "\"", false;
    }
    // Run once after the whole line has been read, because min and max may come in either order
    // and are briefly out of step in between.
    source->CheckConsistency();
    out.push_back(source);
  }
  field = described.fields.find("lowpass");
  if (field != described.fields.end())
  {
    AudioLowPassFilter* lowPass = static_cast<AudioLowPassFilter*>(made.Make(AudioLowPassFilter::kClassID));
    // Clears whatever keys the fresh filter has, so that the curve consists of the described ones
    // alone.
    lowPass->lowpassLevelCustomCurve.RemoveKeys();
    for (const std::string& key : SplitList(field->second))
    {
      // A time and a value: "0 1, 10 0.2" gives two keys, the second at 10 with 0.2.
      float pair[2];
      if (!ParseFloats(key, pair, 2))
        return problem = "lowpass takes <time> <value> pairs separated by commas", false;
      lowPass->lowpassLevelCustomCurve.AddKey(Keyframe(pair[0], pair[1]));
    }
    lowPass->CheckConsistency();
    out.push_back(lowPass);
  }
  field = described.fields.find("listener");
  if (field != described.fields.end())
  {
    // Just "1" is accepted. An object without a listener leaves the field out; there is no "0"
    // form.
    if (field->second != "1")
      return problem = "listener takes 1", false;
    out.push_back(static_cast<Component*>(made.Make(AudioListener::kClassID)));
  }
  field = described.fields.find("reverbzone");
  if (field != described.fields.end())
  {
    // The preset is given as a number and cut to an integer; the two distances keep their
    // fractions.
    float values[3];
    if (!ParseFloats(field->second, values, 3))
      return problem = "reverbzone takes <preset> <min> <max>", false;
    AudioReverbZone* zone = static_cast<AudioReverbZone*>(made.Make(AudioReverbZone::kClassID));
    zone->m_ReverbPreset = int(values[0]);
    // Applied before the distances are set, so that the described distances stand whatever the
    // preset brings along.
    zone->ApplyPreset();
    zone->m_MinDistance = values[1];
    zone->m_MaxDistance = values[2];
    // Comes after the last property is set, so that it sees the final preset and both distances.
    zone->ClampProperties();
    out.push_back(zone);
  }
  return true;
}

// One texel of the "flare" pattern: four images in the quarters of the texture.
uint8_t FlareImagePixel(int x, int y, int width, int height)
{
  // At least 1, so that a texture one texel wide or high does not divide by zero. In a 128 x 128
  // texture the cells are 64 x 64: texel (0, 127) lies in image 0, the top left, and texel (64, 0)
  // in image 3, the bottom right.
  const int cellWidth = std::max(width / 2, 1), cellHeight = std::max(height / 2, 1);
  // Images count from the top of the picture, whose last row is the texture's first.
  const int image = std::min(x / cellWidth, 1) + 2 * (1 - std::min(y / cellHeight, 1));
  // The texel's centre within its cell, scaled to run from -1 to 1. In a cell of 64 the first
  // column gives 0.5 / 64 * 2 - 1, about -0.984.
  const float dx = ((x % cellWidth) + 0.5f) / cellWidth * 2 - 1, dy = ((y % cellHeight) + 0.5f) / cellHeight * 2 - 1;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Brightness from 0 to 1. The glow falls with the square of the distance to the rim, the ring
  // peaks at distance 0.8 and is gone 0.12 to either side, the disc is a flat 0.8 out to 0.7, and
  // the streak is a thin horizontal band fading toward both ends.
  float value = 0;
  if (image == 0)
    value = d < 1 ? (1 - d) * (1 - d) : 0;
  else if (image == 1)
    value = std::fabs(d - 0.8f) < 0.12f ? 1 - std::fabs(d - 0.8f) / 0.12f : 0;
  else if (image == 2)
    value = d < 0.7f ? 0.8f : 0;
  else
    value = std::fabs(dy) < 0.08f ? 1 - std::fabs(dx) : 0;
  // The cast cuts off fractions, so adding 0.5 rounds to the nearest step; the disc's 0.8 becomes
  // 204. The clamp keeps the result within a byte.
  return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255 + 0.5f);
}

// A Texture2D of the described size and format filled with its pattern; null with the reason.
Object* MakeDescribedTexture(const DescribedAsset& described, Made& made, std::string& problem)
{
  // The format names a description may use. Any other is refused before a texture is made.
  static const std::map<std::string, int> kFormats = {{"RGB24", kTexFormatRGB24}, {"RGBA32", kTexFormatRGBA32}, {"ARGB32", kTexFormatARGB32},
                                                      {"Alpha8", kTexFormatAlpha8}};
  // Stay 0 unless sscanf reads both numbers. The range is checked before anything is allocated, so
  // a mistyped size does not ask for a huge image.
  int width = 0, height = 0;
  auto size = described.fields.find("size");
  if (size == described.fields.end() || std::sscanf(size->second.c_str(), "%d %d", &width, &height) != 2 || width < 1 || height < 1 ||
      width > 10000 || height > 10000)
    return problem = "a texture needs \"size = width height\" (1 to 10000 each)", nullptr;
  auto format = described.fields.find("format");
  if (format == described.fields.end() || !kFormats.count(format->second))
    return problem = "a texture needs \"format = RGB24\", RGBA32, ARGB32 or Alpha8", nullptr;
  // The pattern is optional and falls back to the gradient; the format and the size are not.
  std::string pattern = described.fields.count("pattern") ? described.fields.at("pattern") : "gradient";
  // The sscanf calls below both recognize and read a pattern. "checker 8" sets square to 8, while
  // "checker 0" is not taken as a checker and ends up as an unknown pattern. A solid colour needs
  // its four numbers.
  int square = 0, solid[4] = {0, 0, 0, 255};
  bool checker = std::sscanf(pattern.c_str(), "checker %d", &square) == 1 && square > 0;
  bool isSolid = std::sscanf(pattern.c_str(), "solid %d %d %d %d", &solid[0], &solid[1], &solid[2], &solid[3]) == 4;
  bool banner = pattern == "banner";
  // A dark soft disc inside a white border, for projectors that multiply it in.
  bool blob = pattern == "blob";
  // Four lens flare images in a 2 x 2 layout: a soft glow, a thin ring, a disc, a streak.
  bool flareImages = pattern == "flare";
  // A soft white puff whose alpha falls off to the rim (particles); "puffsheet" holds
  // four of them in a 2 x 2 sheet, each rounder and fainter than the one before.
  bool puff = pattern == "puff", puffSheet = pattern == "puffsheet";
  // The banner's picture exists in one size, so the texture has to match it exactly.
  if (banner && (width != kBannerWidth || height != kBannerHeight))
    return problem = "the banner is " + std::to_string(kBannerWidth) + " x " + std::to_string(kBannerHeight), nullptr;
  if (!checker && !isSolid && !banner && !blob && !flareImages && !puff && !puffSheet && pattern != "gradient")
    return problem = "unknown pattern \"" + pattern + "\" (checker <n>, gradient, solid r g b a, banner, blob, flare, puff or puffsheet)", nullptr;
  Texture2D* texture = static_cast<Texture2D*>(made.Make(ClassID::Texture2D));
  texture->Reset();
  // One mip level and no more is filled below.
  if (!texture->InitTexture(width, height, kFormats.at(format->second), 0, 1))
    return problem = "the texture cannot be made", nullptr;
  texture->SetName(described.name.c_str());
  // Patterns are drawn in RGBA32 whatever format was asked for, so each is written once; the blit
  // at the end converts them to the texture's format.
  ImageBuffer rgba(width, height, kTexFormatRGBA32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
    {
      // The four bytes of this texel in the order red, green, blue, alpha.
      uint8_t* p = rgba.GetRowPtr(y) + x * 4;
      if (banner)
      {
        // The texture's first row is the picture's bottom one.
        BannerPixel(x, height - 1 - y, p);
        p[3] = 255;
      }
      else if (checker)
      {
        // Light where the column and row of the square add up to an odd number. With squares of 8,
        // texel (3, 3) is in square (0, 0) and dark, and texel (9, 3) is in square (1, 0) and
        // light.
        uint8_t v = ((x / square) + (y / square)) % 2 ? 230 : 40;
        p[0] = p[1] = p[2] = v;
        p[3] = 255;
      }
      else if (blob)
      {
        // Texel centre relative to the middle of the texture, from -1 to 1 on both axes, so the
        // disc follows the texture's proportions.
        const float dx = (x + 0.5f) / width * 2 - 1, dy = (y + 0.5f) / height * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        // 0 out to a radius of 0.45 and 1 from 0.85 on. Halfway, at 0.65, it is 0.5, which gives a
        // brightness of 173 between the core's 90 and the outer 255.
        const float shade = std::clamp((r - 0.45f) / 0.4f, 0.0f, 1.0f);
        // The outermost texels are forced to white. With the clamped wrap mode set below they are
        // what is sampled outside the picture, so a projector that multiplies leaves the
        // surroundings unchanged.
        const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        p[0] = p[1] = p[2] = edge ? 255 : uint8_t(90 + shade * 165 + 0.5f);
        p[3] = 255;
      }
      else if (puff || puffSheet)
      {
        // A single puff fills the texture as one cell; the sheet uses cells of half the size, kept
        // to at least 1 texel.
        const int cw = puffSheet ? std::max(width / 2, 1) : width, ch = puffSheet ? std::max(height / 2, 1) : height;
        // Tile 0 is the picture's top-left, whose rows are the texture's last.
        const int tile = puffSheet ? std::min(x / cw, 1) + 2 * (1 - std::min(y / ch, 1)) : 0;
        // Position within the tile from -1 to 1, measured at the texel's centre.
        const float dx = ((x % cw) + 0.5f) / cw * 2 - 1, dy = ((y % ch) + 0.5f) / ch * 2 - 1;
        // Horizontal distance counts more from tile to tile, by a factor of 1 for tile 0 up to
        // 1.45 under the root for tile 3, so the later puffs are narrower.
        const float d = std::sqrt(dx * dx * (1.0f + 0.15f * tile) + dy * dy);
        const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
        p[0] = p[1] = p[2] = 255;
        // Squaring makes the alpha fall off gently toward the rim. Its peak drops by 30 with each
        // tile, from 255 for tile 0 to 165 for tile 3, while the colour stays white.
        p[3] = uint8_t(a * a * (255 - tile * 30) + 0.5f);
      }
      else if (flareImages)
      {
        // The same value in the three colour channels, so that the flare's own colours can tint
        // it.
        p[0] = p[1] = p[2] = FlareImagePixel(x, y, width, height);
        p[3] = 255;
      }
      else if (isSolid)
        for (int c = 0; c < 4; ++c)
          p[c] = uint8_t(std::clamp(solid[c], 0, 255));
      else
      {
        // Red grows with the column and green with the row, reaching exactly 255 in the last one.
        // The max keeps a texture one texel wide or high from dividing by zero.
        p[0] = uint8_t(x * 255 / std::max(width - 1, 1));
        p[1] = uint8_t(y * 255 / std::max(height - 1, 1));
        p[2] = 128;
        p[3] = 255;
      }
    }
  // Asked back from the texture, so that the view below describes the memory as the texture really
  // holds it.
  int textureFormat = texture->GetTextureFormat();
  // A view onto the texture's own pixels and not a copy: blitting into it fills the texture and
  // converts from RGBA32 on the way.
  ImageView level0(width, height, GetTextureFormatRowBytes(width, textureFormat), textureFormat, texture->GetRawImageData());
  level0.BlitFrom(rgba);
  // With a repeating wrap these pictures would show again beyond their edges: the blob must give
  // way to its white border, and the flare images must not bleed in from the far side.
  if (blob || flareImages)
    texture->SetWrapMode(kTexWrapClamp);
  return texture;
}

// A Flare over a Texture2D described before it:
//   texture = <Texture2D asset>   layout = <0-5>   fog = 0|1
//   elements = <image> <position> <size> <r> <g> <b> [light] [rotate] [zoom] [fade], ...
Object* MakeDescribedFlare(const DescribedAsset& described, const std::map<std::string, Object*>& named, Made& made, std::string& problem)
{
  // Both a missing field and an unknown name end up as named.end(), so one check covers them. The
  // table holds the assets described so far, which is why the texture has to come first.
  auto textureName = described.fields.find("texture");
  auto texture = textureName != described.fields.end() ? named.find(textureName->second) : named.end();
  if (texture == named.end() || texture->second->GetClassID() != ClassID::Texture2D)
    return problem = "a flare needs \"texture = <Texture2D asset>\" described before it", nullptr;
  Flare* flare = static_cast<Flare*>(made.Make(ClassID::Flare));
  flare->SetName(described.name.c_str());
  flare->SetTexture(static_cast<Texture*>(texture->second));
  auto layout = described.fields.find("layout");
  // Layout 0 when the field is left out.
  const int layoutValue = layout != described.fields.end() ? std::atoi(layout->second.c_str()) : 0;
  if (layoutValue < 0 || layoutValue > 5)
    return problem = "a flare's layout is 0 to 5", nullptr;
  flare->SetTextureLayout(layoutValue);
  auto fog = described.fields.find("fog");
  // Fog is on unless the field says "0".
  flare->SetUseFog(fog == described.fields.end() || fog->second != "0");
  auto elements = described.fields.find("elements");
  // Without the field the flare is returned with the elements it was created with.
  if (elements == described.fields.end())
    return flare;
  // Starts from an empty list, so that the described elements are the only ones.
  flare->GetElements().clear();
  for (const std::string& text : SplitList(elements->second))
  {
    // For example "0 1 0.3 1 1 1 fade": image 0 at position 1 with size 0.3, white, fading.
    // Elements are separated by commas and their words by blanks.
    std::istringstream words(text);
    FlareElement element;
    float rgb[3];
    // Negative until read. A negative number is refused, since the index is stored unsigned and
    // would turn into a huge one.
    int image = -1;
    words >> image >> element.m_Position >> element.m_Size >> rgb[0] >> rgb[1] >> rgb[2];
    if (words.fail() || image < 0)
      return problem = "a flare element is <image> <position> <size> <r> <g> <b> [light] [rotate] [zoom] [fade]", nullptr;
    element.m_ImageIndex = UInt32(image);
    element.m_Color = ColorRGBAf(rgb[0], rgb[1], rgb[2], 1);
    // Flags start out off, so an element has just those its line names.
    element.m_UseLightColor = element.m_Rotate = element.m_Zoom = element.m_Fade = false;
    std::string flag;
    while (words >> flag)
    {
      // Flags may come in any order, and naming one twice does no harm.
      if (flag == "light") element.m_UseLightColor = true;
      else if (flag == "rotate") element.m_Rotate = true;
      else if (flag == "zoom") element.m_Zoom = true;
      else if (flag == "fade") element.m_Fade = true;
      else
        return problem = "a flare element's flags are light, rotate, zoom and fade, not \"" + flag + "\"", nullptr;
    }
    flare->GetElements().push_back(element);
  }
  return flare;
}

// A Shader whose text is a file of the shader folder; parsed by the player on load.
Object* MakeDescribedShader(const DescribedAsset& described, const std::string& shaderFolder, Made& made, std::string& problem)
{
  // The text itself is not in the description; the field names a file in the folder given with the
  // game description.
  auto file = described.fields.find("file");
  if (file == described.fields.end())
    return problem = "a shader needs \"file = <name>.shader\" (in the shader folder)", nullptr;
  // Opened as binary, so the text reaches the shader with its line ends as they are in the file.
  std::ifstream in(shaderFolder + "/" + file->second, std::ios::binary);
  if (shaderFolder.empty() || !in)
    return problem = "shader text \"" + file->second + "\" cannot be read from the shader folder", nullptr;
  std::stringstream text;
  text << in.rdbuf();
  Shader* shader = static_cast<Shader*>(made.Make(ClassID::Shader));
  shader->SetName(described.name.c_str());
  shader->AssignScriptText(EngineString(text.str().c_str()));
  return shader;
}

// A Material naming a Shader asset described before it (or "none": drawn with the
// default shader), with saved values "_Name = float v" or "_Name = color r g b a".
Object* MakeDescribedMaterial(const DescribedAsset& described, const std::map<std::string, Object*>& named, Made& made, std::string& problem)
{
  // Required even for a material without a shader of its own, which has to say "none".
  auto shaderName = described.fields.find("shader");
  if (shaderName == described.fields.end())
    return problem = "a material needs \"shader = <Shader asset>\" or \"shader = none\"", nullptr;
  // Stays null for "none".
  Shader* shader = nullptr;
  if (shaderName->second != "none")
  {
    auto found = named.find(shaderName->second);
    if (found == named.end() || found->second->GetClassID() != ClassID::Shader)
      return problem = "\"" + shaderName->second + "\" is no Shader asset described before the material", nullptr;
    shader = static_cast<Shader*>(found->second);
  }
  // Not reset, which would save the default shader's values: the player's sheet starts
  // from the material's own shader's defaults.
  Material* material = static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
  // Entered by hand, because the object did not come from Made::Make and would not be deleted
  // otherwise.
  made.objects.push_back(material);
  material->SetName(described.name.c_str());
  material->SetShaderReference(shader);
  ZentuPropertySheet& saved = material->GetSavedProperties();
  // Apart from "shader" and "resource", which WriteAssets handles, every field has to be a saved
  // value. A mistyped one is an error and is not passed over.
  for (const auto& field : described.fields)
  {
    if (field.first == "shader" || field.first == "resource")
      continue;
    float v[4];
    // Catches anything after the last number: "float 1 x" makes sscanf return 2 in place of 1 and
    // is refused. For a colour the count has to be 4 for the same reason.
    char tail = 0;
    if (field.first[0] == '_' && std::sscanf(field.second.c_str(), "float %f %c", &v[0], &tail) == 1)
      saved.m_Floats[FastPropertyName(field.first.c_str())] = v[0];
    else if (field.first[0] == '_' && std::sscanf(field.second.c_str(), "color %f %f %f %f %c", &v[0], &v[1], &v[2], &v[3], &tail) == 4)
      saved.m_Colors[FastPropertyName(field.first.c_str())] = ColorRGBAf(v[0], v[1], v[2], v[3]);
    else if (field.first[0] == '_' && field.second.compare(0, 8, "texture ") == 0)
    {
      // Skips the 8 characters of "texture "; the rest is the asset's name, which may contain
      // blanks.
      auto texture = named.find(field.second.substr(8));
      if (texture == named.end() || texture->second->GetClassID() != ClassID::Texture2D)
        return problem = "\"" + field.second.substr(8) + "\" is no Texture2D asset described before the material", nullptr;
      saved.m_TexEnvs[FastPropertyName(field.first.c_str())].m_Texture = static_cast<Texture2D*>(texture->second);
    }
    else
      return problem = "material values are \"_Name = float v\", \"_Name = color r g b a\" or \"_Name = texture <asset>\", not \"" + field.first + " = " + field.second + "\"",
             nullptr;
  }
  return material;
}

// A procedural material of our package format: a colour input "Color" tinting value
// noise seeded by "$randomseed", at 2^size texels a side, shown by one raw texture that
// the material's saved "_MainTex" names. "color = r g b a", "seed = n", "size = n".
Object* MakeDescribedProceduralMaterial(const DescribedAsset& described, Made& made, std::string& problem)
{
  // Defaults for fields left out: white, seed 1 and size 6, which is 64 texels a side.
  float color[4] = {1, 1, 1, 1};
  int seed = 1, size = 6;
  for (const auto& field : described.fields)
  {
    // Takes a character left over after the last number, so that a value with something behind it
    // does not match.
    char tail = 0;
    if (field.first == "resource")
      continue;
    if (field.first == "color" && std::sscanf(field.second.c_str(), "%f %f %f %f %c", &color[0], &color[1], &color[2], &color[3], &tail) == 4)
      continue;
    if (field.first == "seed" && std::sscanf(field.second.c_str(), "%d %c", &seed, &tail) == 1)
      continue;
    // The size is a power of two: 0 is 1 texel a side and 11 is 2048. A number outside the range
    // goes on to the error below.
    if (field.first == "size" && std::sscanf(field.second.c_str(), "%d %c", &size, &tail) == 1 && size >= 0 && size <= 11)
      continue;
    return problem = "procedural materials take color r g b a, seed n and size 0-11, not \"" + field.first + " = " + field.second + "\"", nullptr;
  }
  // The IDs that tie the parts together. The package's inputs and output, the texture's UID and
  // the material's input list below have to use the same ones.
  enum : uint32_t { kColorUID = 1, kSeedUID = 2, kSizeUID = 3, kNoiseUID = 10 };
  // The package's own values. The material repeats them further down, so a change to an input's
  // name, type or value belongs in both places.
  const SubstancePackageInput inputs[] = {
    {kColorUID, kSubstanceFloat4, "Color", {color[0], color[1], color[2], color[3]}},
    {kSeedUID, kSubstanceInt1, "$randomseed", {float(seed), 0, 0, 0}},
    {kSizeUID, kSubstanceInt2, "$outputsize", {float(size), float(size), 0, 0}}};
  // One output of 2^size by 2^size texels, which names the colour input by its ID as its tint.
  const SubstancePackageOutput outputs[] = {{kNoiseUID, kSubstanceNoise, uint32_t(size), uint32_t(size), kColorUID, 0, {1, 1, 1, 1}}};
  // The first call has no buffer and is there for its result, the size of the package; the vector
  // is sized by it and the second call fills it with the same inputs.
  std::vector<uint8_t> package(substanceWritePackage(inputs, 3, outputs, 1, nullptr));
  substanceWritePackage(inputs, 3, outputs, 1, package.data());

  SubstanceArchive* archive = static_cast<SubstanceArchive*>(CreateObjectOfClass(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  // Entered twice: in objects so that it is deleted, and in companions so that WriteAssets gives
  // it a local ID and stores it in the level's file.
  made.objects.push_back(archive);
  made.companions.push_back(archive);
  archive->SetName((described.name + " package").c_str());
  archive->SetPackageData(package.data(), package.size());
  ProceduralTexture* texture = static_cast<ProceduralTexture*>(CreateObjectOfClass(ProceduralTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  made.objects.push_back(texture);
  made.companions.push_back(texture);
  texture->SetName((described.name + "_Noise").c_str());
  texture->SetFormat(1);
  // The output's ID goes into the upper 32 bits of the 64-bit UID; the lower half stays zero.
  texture->SetSubstanceTextureUID(UInt64(kNoiseUID) << 32);
  ProceduralMaterial* material = static_cast<ProceduralMaterial*>(CreateObjectOfClass(ProceduralMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  made.objects.push_back(material);
  material->SetName(described.name.c_str());
  // No shader of its own: such a material is drawn with the default one.
  material->SetShaderReference(nullptr);
  material->SetSubstancePackage(archive);
  material->SetSize(size, size);
  // The link goes both ways: the material lists the texture, and the texture names the material
  // that generates it.
  material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(texture));
  texture->SetSubstanceMaterial(material);
  material->GetSavedProperties().GetOrAddTexEnv(FastPropertyName("_MainTex")).m_Texture = PPtr<Texture>(texture);
  // Builds the material's entry for one package input. The identifier is the input's ID from the
  // package, and the one output is listed as the texture that changes with it.
  auto input = [](const char* name, int type, int internalType, unsigned uid, const float value[4]) {
    SubstanceInput in;
    in.name = name;
    in.type = type;
    in.internalType = internalType;
    in.internalIdentifier = uid;
    // Copies four floats for any type; inputs with fewer components are padded with zeros by the
    // arrays below.
    std::copy(value, value + 4, in.value.scalar);
    in.alteredTexturesUID = {kNoiseUID};
    return in;
  };
  // The same numbers as in the package, padded to four floats because the lambda copies that many.
  const float seedValue[4] = {float(seed), 0, 0, 0}, sizeValue[4] = {float(size), float(size), 0, 0};
  material->GetInputs() = {input("Color", 5, kSubstanceFloat4, kColorUID, color), input("$randomseed", 1, kSubstanceInt1, kSeedUID, seedValue),
                           input("$outputsize", 1, kSubstanceInt2, kSizeUID, sizeValue)};
  return material;
}

// Picks the maker by class name. A null result comes with its reason in problem. The named assets
// are those described earlier, so an asset can refer to what stands above it and not to what
// follows.
Object* MakeDescribedAsset(const DescribedAsset& described, const std::string& shaderFolder, const std::map<std::string, Object*>& named, Made& made,
                           const std::function<int(const std::string&)>& scriptNamed, std::string& problem)
{
  if (described.className == "Texture2D")
    return MakeDescribedTexture(described, made, problem);
  if (described.className == "Shader")
    return MakeDescribedShader(described, shaderFolder, made, problem);
  if (described.className == "Material")
    return MakeDescribedMaterial(described, named, made, problem);
  if (described.className == "ProceduralMaterial")
    return MakeDescribedProceduralMaterial(described, made, problem);
  if (described.className == "Flare")
    return MakeDescribedFlare(described, named, made, problem);
  if (described.className == "AnimationClip")
  {
    // The clip belongs to Made from here on, so returning null after a failed fill does not leak
    // it.
    AnimationClip* clip = static_cast<AnimationClip*>(made.Make(AnimationClip::kClassID));
    clip->SetName(described.name.c_str());
    return FillDescribedAnimationClip(*clip, described.fields, scriptNamed, problem) ? clip : nullptr;
  }
  // The callback makes objects through Made, so what the physics code creates is owned and deleted
  // with the rest.
  if (described.className == "PhysicMaterial")
    return MakeDescribedPhysicMaterial(described, [&made](int classID) { return made.Make(classID); }, problem);
  // Terrain data can bring objects of its own; they go into companions, which WriteAssets numbers
  // ahead of the asset.
  if (described.className == "TerrainData")
    return MakeDescribedTerrainData(described, named, [&made](int classID) { return made.Make(classID); }, made.companions, problem);
  problem = "\"" + described.className + "\" is no asset class the description knows (Texture2D, Shader, Material, ProceduralMaterial, Flare, AnimationClip, PhysicMaterial, TerrainData)";
  return nullptr;
}

// Script fields as the scripting runtime stores them (the same native types, names
// and flags), so a behaviour reads its typed values from the scene file.
const TransferMetaFlags kScriptFieldFlags = 0x0800;
// Bools are stored as single bytes and carry one flag bit more than the other fields.
const TransferMetaFlags kScriptByteFieldFlags = 0x0900;

// Declared ahead because the two types contain each other: a value holds a vector of fields, which
// may be of an incomplete type, and a field holds a value.
struct ScriptField;

// One parsed script value. The kind decides which of the containers below is in use; the others
// stay empty.
struct ScriptFieldValue
{
  enum Kind { kString, kInt, kFloat, kBool, kVector3, kColor, kReference, kNested, kCurve };
  Kind kind = kString;
  // When false, the container in use holds exactly one item, which TransferOneOrMany relies on
  // when it reads values[0].
  bool isArray = false;
  std::vector<std::string> strings;
  std::vector<int> ints;             // int, enum, bool
  std::vector<float> floats;         // float; Vector3 and Color flattened
  std::vector<std::string> targets;  // references: "Object" or "Object Component"
  std::vector<int> instanceIDs;      // references, once resolved
  std::string typeName;              // references: "PPtr<$Class>"; nested: the class name
  std::vector<ScriptField> children;   // nested, in order
  AnimationCurve curve;              // curve
};

// A named field; a pair of a string and the value would need the value's type complete.
struct ScriptField
{
  // The field's name in the script, without the class or the path in front of it.
  std::string first;
  ScriptFieldValue second;
};

// The objects references may name: by object name, and its components by class.
struct LevelObjects
{
  // Filled by WriteObject as objects are made and read once they all exist, so a reference may
  // point forward.
  std::map<std::string, GameObject*> gameObjects;
  // Object name first, then class name. Entries are mostly added with insert, which keeps the
  // first component when an object has two of one class.
  std::map<std::string, std::map<std::string, Object*> > components;
};

// Takes a type word apart into element kind and array flag. "float[]" loses its last two
// characters and leaves "float"; "List<int>" is 9 characters long, so the 3 from position 5 are
// kept and leave "int".
bool ParseTypeWord(const std::string& word, ScriptFieldValue& value)
{
  std::string base = word;
  if (base.size() > 2 && base.compare(base.size() - 2, 2, "[]") == 0)
  {
    value.isArray = true;
    base.resize(base.size() - 2);
  }
  else if (base.size() > 6 && base.compare(0, 5, "List<") == 0 && base.back() == '>')
  {
    value.isArray = true;   // a list is stored as an array is
    base = base.substr(5, base.size() - 6);
  }
  // An enum is stored like an int, so the two share a kind.
  static const std::pair<const char*, ScriptFieldValue::Kind> kWords[] = {
    {"string", ScriptFieldValue::kString}, {"int", ScriptFieldValue::kInt}, {"enum", ScriptFieldValue::kInt},
    {"float", ScriptFieldValue::kFloat}, {"bool", ScriptFieldValue::kBool}, {"Vector3", ScriptFieldValue::kVector3},
    {"Color", ScriptFieldValue::kColor}, {"ref", ScriptFieldValue::kReference}};
  for (const auto& known : kWords)
    if (base == known.first)
    {
      value.kind = known.second;
      return true;
    }
  return false;
}

// "int 5", "float[] 1, 2", "Vector3 1 2 3", "ref Orbiter Transform", "class Settings",
// or a plain text (a string field, as before typed values existed).
bool ParseScriptFieldValue(const std::string& text, ScriptFieldValue& value, std::string& problem)
{
  // Starts from a fresh value, so nothing of an earlier parse remains.
  value = ScriptFieldValue();
  // Without a blank this is npos, and the whole text becomes the word while rest stays empty.
  std::size_t blank = text.find_first_of(" \t");
  std::string word = text.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string() : Trim(text.substr(blank));
  // Handled ahead of the type words because what follows is a notation of its own and no list of
  // items.
  if (word == "curve")
  {
    value.kind = ScriptFieldValue::kCurve;
    return ParseDescribedCurve(rest, value.curve, problem);
  }
  if (word == "class")
  {
    if (rest.empty())
      return problem = "class needs the nested class's name", false;
    value.kind = ScriptFieldValue::kNested;
    // The fields of the nested class are not given here: AddScriptField puts them into children
    // from the lines "a.b = ..." that follow.
    value.typeName = rest;
    return true;
  }
  // No type word, so the whole text, first word included, is a string: "hello world" stays as it
  // is. A text that begins with a type word needs one in front: "string int 5" gives "int 5".
  if (!ParseTypeWord(word, value))
  {
    value.strings.push_back(text);
    return true;
  }
  // A single value is not split, so "string a, b" is one text with its comma while "string[] a, b"
  // is two. An array may end up empty.
  std::vector<std::string> items;
  if (value.isArray)
    items = SplitList(rest);
  else
    items.push_back(rest);
  for (const std::string& item : items)
  {
    switch (value.kind)
    {
      case ScriptFieldValue::kString: value.strings.push_back(item); break;
      case ScriptFieldValue::kInt:
      {
        char* end = nullptr;
        // The whole item has to be a decimal number: "5x" and "0x10" stop before the end and are
        // refused. Empty text is tested apart, because strtol would give 0 with nothing left over,
        // and the range is tested because long can be wider than 32 bits.
        long number = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || number < INT32_MIN || number > INT32_MAX)
          return problem = "\"" + item + "\" is no whole number", false;
        value.ints.push_back(int(number));
        break;
      }
      case ScriptFieldValue::kBool:
      {
        bool flag = false;
        if (!ParseBool(item, flag))
          return problem = "\"" + item + "\" is no bool (0, 1, true, false)", false;
        // Bools share the integer list and become bytes when they are written.
        value.ints.push_back(flag ? 1 : 0);
        break;
      }
      case ScriptFieldValue::kFloat:
      case ScriptFieldValue::kVector3:
      case ScriptFieldValue::kColor:
      {
        // Numbers per item. They are appended flat, so "Vector3[] 1 2 3, 4 5 6" gives six floats,
        // which the transfer groups in threes again.
        int count = value.kind == ScriptFieldValue::kFloat ? 1 : value.kind == ScriptFieldValue::kVector3 ? 3 : 4;
        float numbers[4] = {0, 0, 0, 0};
        if (!ParseFloats(item, numbers, count))
          return problem = "\"" + item + "\" is not " + std::to_string(count) + (count == 1 ? " number" : " numbers"), false;
        value.floats.insert(value.floats.end(), numbers, numbers + count);
        break;
      }
      case ScriptFieldValue::kReference:
        // Can happen for a single "ref" without a name; in an array, blank items have already been
        // dropped.
        if (item.empty())
          return problem = "ref needs an object's name", false;
        // Kept as text, since the object may be described further down and not exist yet.
        value.targets.push_back(item);
        break;
      // Nested values and curves have returned above and do not get here.
      default: break;
    }
  }
  return true;
}

// Resolves the references of value (and of nested values) to instance IDs.
bool ResolveReferences(ScriptFieldValue& value, const LevelObjects& objects, std::string& problem)
{
  // Goes down into nested classes first. A value of another kind has no references of its own, so
  // after its children there is nothing left to do.
  for (auto& child : value.children)
    if (!ResolveReferences(child.second, objects, problem))
      return false;
  if (value.kind != ScriptFieldValue::kReference)
    return true;
  // The class of the first target; it becomes the type of the whole field, also for an array.
  std::string className;
  for (const std::string& target : value.targets)
  {
    // "Orbiter" names the GameObject and "Orbiter Transform" its component of that class. Since
    // words are cut at blanks, an object whose name contains one cannot be referred to: "Main
    // Camera" reads as a Camera on an object "Main".
    std::istringstream in(target);
    std::string name, component, extra;
    in >> name >> component >> extra;
    if (!extra.empty())
      return problem = "ref takes an object's name and maybe one of its components: \"" + target + "\"", false;
    auto gameObject = objects.gameObjects.find(name);
    if (gameObject == objects.gameObjects.end())
      return problem = "ref names no object of the level: \"" + name + "\"", false;
    // The GameObject itself, unless a component is asked for below.
    Object* found = gameObject->second;
    std::string foundClass = "GameObject";
    if (!component.empty())
    {
      // When the object has no components listed, match is an empty placeholder. The check that
      // follows tests that case first, so the placeholder is not compared with anything.
      auto components = objects.components.find(name);
      auto match = components != objects.components.end() ? components->second.find(component) : std::map<std::string, Object*>::const_iterator();
      if (components == objects.components.end() || match == components->second.end())
        return problem = "\"" + name + "\" has no component \"" + component + "\"", false;
      found = match->second;
      foundClass = component;
    }
    if (className.empty())
      className = foundClass;
    // Appends, so a value must be resolved just once; WriteFile makes that one pass.
    value.instanceIDs.push_back(found->GetInstanceID());
  }
  // "ref Orbiter Transform" gives "PPtr<$Transform>"; an array without items has no target to take
  // a class from and gives "PPtr<$>".
  value.typeName = "PPtr<$" + (className.empty() ? std::string() : className) + ">";
  return true;
}

// Declared ahead because a nested value calls it for its children, while it calls the single-value
// function in turn.
template<class T>
void TransferScriptFieldValues(std::vector<ScriptField>& fields, T& transfer);

// Writes the list as an array or its one item as a plain field. The second case needs at least one
// item, which ParseScriptFieldValue puts there for every single value.
template<class V, class T>
void TransferOneOrMany(std::vector<V>& values, bool isArray, const char* name, T& transfer)
{
  if (isArray)
    transfer.Transfer(values, name, kScriptFieldFlags);
  else
    transfer.Transfer(values[0], name, kScriptFieldFlags);
}

// Runs once with the type tree generator and once with the binary writer. Both have to meet the
// same fields in the same order, or the stored type would not describe the stored bytes, so a
// change here has to hold for both.
template<class T>
void TransferScriptFieldValue(const std::string& fieldName, ScriptFieldValue& value, T& transfer)
{
  const char* name = fieldName.c_str();
  switch (value.kind)
  {
    case ScriptFieldValue::kString:
    {
      // Rebuilt with the engine's string type, since the transferred type decides how the field is
      // stored.
      std::vector<EngineString> texts;
      for (const std::string& text : value.strings)
        texts.push_back(EngineString(text.c_str(), text.size()));
      TransferOneOrMany(texts, value.isArray, name, transfer);
      break;
    }
    case ScriptFieldValue::kInt:
    {
      // Copied into 32-bit integers, the width the file uses for ints and enums.
      std::vector<SInt32> numbers(value.ints.begin(), value.ints.end());
      TransferOneOrMany(numbers, value.isArray, name, transfer);
      break;
    }
    case ScriptFieldValue::kBool:
    {
      // One byte per bool; the integers are 0 or 1 from parsing, so nothing is lost.
      std::vector<UInt8> flags(value.ints.begin(), value.ints.end());
      if (value.isArray)
        transfer.Transfer(flags, name, kScriptByteFieldFlags);
      else
      {
        transfer.Transfer(flags[0], name, kScriptByteFieldFlags);
        // A lone bool takes one byte, so the stream is brought to the next multiple of 4 before
        // the field that follows.
        transfer.AlignTo4();
      }
      break;
    }
    case ScriptFieldValue::kFloat:
      TransferOneOrMany(value.floats, value.isArray, name, transfer);
      break;
    case ScriptFieldValue::kVector3:
    {
      // Groups the flat numbers again: floats 0 to 2 are the first vector, 3 to 5 the second.
      std::vector<Vector3f> vectors;
      for (std::size_t i = 0; i + 2 < value.floats.size(); i += 3)
        vectors.push_back(Vector3f(value.floats[i], value.floats[i + 1], value.floats[i + 2]));
      TransferOneOrMany(vectors, value.isArray, name, transfer);
      break;
    }
    case ScriptFieldValue::kColor:
    {
      // The same grouping by four: red, green, blue, alpha.
      std::vector<ColorRGBAf> colors;
      for (std::size_t i = 0; i + 3 < value.floats.size(); i += 4)
        colors.push_back(ColorRGBAf(value.floats[i], value.floats[i + 1], value.floats[i + 2], value.floats[i + 3]));
      TransferOneOrMany(colors, value.isArray, name, transfer);
      break;
    }
    case ScriptFieldValue::kReference:
    {
      // Elements of an array carry no type name and so appear as "PPtr<$>". A single reference is
      // transferred with its full type string, which points into value and stays valid during the
      // call.
      std::vector<DescribedReference> references;
      for (int id : value.instanceIDs)
        references.push_back(DescribedReference{id, value.isArray ? nullptr : value.typeName.c_str()});
      if (value.isArray)
        transfer.Transfer(references, name, kScriptFieldFlags);
      else
        transfer.TransferWithTypeString(references[0], name, value.typeName.c_str(), kScriptFieldFlags);
      break;
    }
    case ScriptFieldValue::kCurve:
      transfer.Transfer(value.curve, name, kScriptFieldFlags);
      break;
    case ScriptFieldValue::kNested:
      // Nesting exists in the type description alone. The binary data has no bytes for the class
      // itself, so there its fields simply follow one another.
      if constexpr (T::kIsTypeTreeGenerator)
      {
        // Opens a node typed with the nested class's name; the LeaveField after the children has
        // to close it, or later fields would count as part of the class.
        transfer.EnterField(name, value.typeName.c_str(), nullptr, kScriptFieldFlags);
        TransferScriptFieldValues(value.children, transfer);
        transfer.LeaveField();
      }
      else
        TransferScriptFieldValues(value.children, transfer);
      break;
  }
}

// Goes through the fields in the order they were added, which is thereby their order in the file.
template<class T>
void TransferScriptFieldValues(std::vector<ScriptField>& fields, T& transfer)
{
  for (auto& field : fields)
    TransferScriptFieldValue(field.first, field.second, transfer);
}

// Hands a behaviour's described fields to the file writer, which asks for their type and for their
// bytes through the two overloads. Both lead to the same template, so the two agree.
class DescribedScriptFields : public SerializedFileWriter::ExtraFields
{
public:
  std::vector<ScriptField> fields;
  void Transfer(TypeTreeGenerator& transfer) override { TransferScriptFieldValues(fields, transfer); }
  void Transfer(DirectBinaryWrite& transfer) override { TransferScriptFieldValues(fields, transfer); }
};

// Enters "a.b.c = value" into fields: "a" and "b" must have been given as classes.
bool AddScriptField(std::vector<ScriptField>& fields, const std::string& path,
                    const std::string& text, std::string& problem)
{
  // Splits off the first name: "settings.speed" gives the head "settings" and leaves "speed" for
  // the next step down. Without a dot the head is the whole path.
  std::size_t dot = path.find('.');
  std::string head = path.substr(0, dot);
  // Catches a path with nothing before a dot, such as "a..b" in its second step.
  if (head.empty())
    return problem = "an empty field name in \"" + path + "\"", false;
  // A plain search over the vector, which is kept in place of a map because the order of the
  // fields is the order in which they are stored.
  auto existing = std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return field.first == head; });
  if (dot == std::string::npos)
  {
    // A name is taken once per class level; the same name inside another nested class is a
    // different field.
    if (existing != fields.end())
      return problem = "field \"" + path + "\" given twice", false;
    ScriptFieldValue value;
    if (!ParseScriptFieldValue(text, value, problem))
      return false;
    fields.push_back(ScriptField{head, std::move(value)});
    return true;
  }
  // The head has to be there already as a nested class. The caller passes fields in sorted order,
  // and "a" sorts before "a.b", so a class line comes ahead of its fields.
  if (existing == fields.end() || existing->second.kind != ScriptFieldValue::kNested)
    return problem = "\"" + head + "\" must be given as \"class <Name>\" before its fields", false;
  return AddScriptField(existing->second.children, path.substr(dot + 1), text, problem);
}

// What the writers of one level share while its file is made: the objects made so far by
// local ID, the named assets, clips, scripts and objects that later ones refer to.
struct LevelWriting
{
  LevelWriting(const DescribedLevel& level, const std::string& scriptAssembly, const std::vector<ScriptClassName>& scriptClasses,
               const std::string& shaderFolder, std::string& error)
    : level(level), scriptAssembly(scriptAssembly), scriptClasses(scriptClasses), shaderFolder(shaderFolder), error(error)
  {
    // The file has to carry the engine's version text, and it is set before any object is added.
    writer.SetEngineVersion(kEngineVersionText);
  }

  // The project-wide managers; those that name the level's objects are kept for WriteSceneLinks.
  bool WriteManagers();
  bool WriteSounds();
  // The level's script object of a class, made on first use.
  MonoScript* ScriptNamed(const std::string& className);
  // The described assets and the navigation mesh over them.
  bool WriteAssets();
  bool WriteScriptObjects();
  bool WriteObjects();
  // One object: its GameObject and Transform and the fields given on them.
  bool WriteObject(const DescribedObject& described);
  // The object's components after its fields: drawing, animation, physics, terrain, audio, particles, scripts.
  bool WriteObjectComponents(const DescribedObject& described, GameObject* gameObject, Transform* transform,
                             const std::vector<MonoBehaviour*>& behaviours, std::vector<Component*>& engineComponents,
                             const std::map<std::string, std::vector<std::pair<std::string, std::string> > >& scriptFields);
  // The managers that name the level's objects: the visibility data and the network prefabs.
  bool WriteSceneLinks();
  bool WriteFile(const std::string& path);

  // These references are borrowed from the caller of WriteLevel, which has to keep the arguments
  // alive as long as this object.
  const DescribedLevel& level;
  const std::string& scriptAssembly;
  const std::vector<ScriptClassName>& scriptClasses;
  const std::string& shaderFolder;
  // The caller's error text; the steps write their reason straight into it and return false.
  std::string& error;
  // Owns the objects that the maps below point to. Declared ahead of the writer, so it is
  // destroyed after it and the objects outlive the writer.
  Made made;
  SerializedFileWriter writer;
  // What ends up in the file, by local ID. An object that is made but not entered here is not
  // stored. The map is sorted, so the managers with their low IDs are written first.
  std::map<std::int64_t, Object*> byLocalID;
  // The next free ID. It is counted up with each object entered, so the order of making decides
  // the numbering.
  std::int64_t nextLocalID = kFirstObjectLocalID;
  // This and the next two point at descriptions inside level.managers and stay null when the level
  // has no such manager. The manager exists from WriteManagers on; its contents wait until the
  // things they name are made.
  const DescribedManager* cullingScene = nullptr;
  const DescribedManager* networkPrefabs = nullptr;
  const DescribedManager* navigation = nullptr;
  // Sounds by name, for the "source" field of objects.
  std::map<std::string, AudioClip*> clips;
  // The level's script objects by class name, made on first use (a clip's curve of a
  // script field names one too).
  std::map<std::string, MonoScript*> scripts;
  // Assets by name, entered one after another, so an asset sees those above it.
  std::map<std::string, Object*> namedAssets;
  // Objects that are finished so far, by name. It serves to find parents and to refuse a name used
  // twice.
  std::map<std::string, Transform*> transforms;
  // The typed fields of a behaviour under the local ID it is stored with. A map keeps its entries
  // in place when it grows, so the pointers in toResolve stay valid.
  std::map<std::int64_t, DescribedScriptFields> scriptFieldsByLocalID;
  std::vector<std::pair<DescribedScriptFields*, int> > toResolve;   // with the description line
  // Names that "ref" values are resolved against in WriteFile.
  LevelObjects levelObjects;
};

// Makes the level's managers under fixed local IDs. It goes first because assets and objects enter
// themselves into some of them, and it puts off the fields that name things not made yet.
bool LevelWriting::WriteManagers()
{
  for (const DescribedManager& described : level.managers)
  {
    int slot = ManagerSlotOfClass(described.className);
    if (slot < 0)
      return error = AtLine(described.line, "\"" + described.className + "\" is no project-wide manager"), false;
    // The ID follows from the slot, so a second manager of the same class would replace the first
    // one.
    if (byLocalID.count(slot + 1))
      return error = AtLine(described.line, described.className + " is described twice"), false;
    Object* manager = made.Make(GetClassIDByName(described.className.c_str()));
    if (manager == nullptr)
      return error = AtLine(described.line, described.className + " cannot be made"), false;
    // Entered before the fields are read, since the branches below leave the loop early with
    // continue.
    byLocalID[slot + 1] = manager;
    if (described.className == "ResourceManager")
    {
      // Each field is a resource by its path (looked up lower-cased): a text, or with
      // "asset Mesh <shape>" a primitive mesh.
      ResourceManager& resources = static_cast<ResourceManager&>(*manager);
      static const std::string kMeshAsset = "asset Mesh ";
      for (const auto& field : described.fields)
      {
        // The asset is named after the last part of its path: "texts/intro" gives "intro". Without
        // a slash find_last_of gives npos, and adding 1 wraps round to 0, which keeps the whole
        // path.
        std::string leaf = field.first.substr(field.first.find_last_of('/') + 1);
        Object* asset;
        // A text that happens to start with these words is taken for a mesh; everything else is
        // stored as a TextAsset word for word.
        if (field.second.compare(0, kMeshAsset.size(), kMeshAsset) == 0)
        {
          Mesh* mesh = static_cast<Mesh*>(made.Make(Mesh::kClassID));
          const std::string shape = field.second.substr(kMeshAsset.size());
          if (mesh == nullptr || !MakePrimitiveMesh(*mesh, shape))
            return error = AtLine(described.line, "\"" + shape + "\" is no primitive mesh (cube, plane)"), false;
          asset = mesh;
        }
        else
        {
          TextAsset* text = static_cast<TextAsset*>(made.Make(ClassID::TextAsset));
          text->AssignScriptText(EngineString(field.second.c_str()));
          asset = text;
        }
        asset->SetName(leaf.c_str());
        resources.GetContainer().insert({ToLowerASCIICopy(EngineString(field.first.c_str())), PPtr<Object>(asset)});
        // The asset needs a local ID of its own, as the container holds just a reference to it.
        byLocalID[nextLocalID++] = asset;
      }
      continue;
    }
    if (described.className == "Scene")
    {
      // Its visibility data names the level's objects: made once they are.
      for (const auto& field : described.fields)
        if (field.first != "occlusion")
          return error = AtLine(described.line, "a Scene takes \"occlusion\", not \"" + field.first + "\""), false;
      // The description is remembered and read again in WriteSceneLinks. Checking the field names
      // here reports a mistake before the assets and objects are made.
      cullingScene = &described;
      continue;
    }
    if (described.className == "NetworkManager")
    {
      // Its prefabs are objects of the level: named once they are made.
      networkPrefabs = &described;
      continue;
    }
    if (described.className == "NavMeshSettings")
    {
      // Its NavMesh lists the level's terrain: made once the assets are.
      for (const auto& field : described.fields)
        if (field.first != "navmesh")
          return error = AtLine(described.line, "a NavMeshSettings takes \"navmesh\", not \"" + field.first + "\""), false;
      // Picked up at the end of WriteAssets, when the terrain can be found by name.
      navigation = &described;
      continue;
    }
    for (const auto& field : described.fields)
    {
      // ApplyManagerField knows no line numbers; the manager's own line is put in front here.
      std::string problem;
      if (!ApplyManagerField(*manager, described.className, field.first, field.second, problem))
        return error = AtLine(described.line, problem), false;
    }
  }
  return true;
}

bool LevelWriting::WriteSounds()
{
  for (const DescribedObject& described : level.sounds)
  {
    // Made and entered by name before its fields are checked. That does no harm, because a failure
    // here ends the whole level.
    AudioClip* clip = static_cast<AudioClip*>(made.Make(AudioClip::kClassID));
    clips[described.name] = clip;
    clip->SetName(described.name.c_str());
    std::vector<std::uint8_t> file;
    int type = 0, format = 0;
    // The kind is required: it selects the generated sound, whose bytes, type and format are
    // filled in together.
    auto kind = described.fields.find("kind");
    if (kind == described.fields.end() || !MakeSampleSound(kind->second, file, type, format))
      return error = AtLine(described.line, "a sound needs kind = chime, ambience or tune"), false;
    clip->m_Type = type;
    clip->m_Format = format;
    // Copies the bytes, since the buffer ends with this round of the loop.
    clip->m_AudioData.assign(file.data(), file.data() + file.size());
    for (const auto& field : described.fields)
    {
      // Used for "3d". A value that does not parse falls through to the last branch, so a bad
      // value gives the same message as an unknown field.
      bool flag = false;
      if (field.first == "kind")
        continue;
      if (field.first == "3d" && ParseBool(field.second, flag))
        clip->m_3D = flag;
      else if (field.first == "load" && (field.second == "0" || field.second == "1"))
        clip->m_Stream = std::atoi(field.second.c_str());
      else
        return error = AtLine(described.line, "sounds take kind, load (0 or 1) and 3d (0 or 1), not \"" + field.first + "\""), false;
    }
    byLocalID[nextLocalID++] = clip;
  }
  return true;
}

MonoScript* LevelWriting::ScriptNamed(const std::string& className)
{
  // A reference to the map's entry, which is created as null by a first lookup; assigning to
  // script below therefore fills the map.
  MonoScript*& script = scripts[className];
  // Without a script assembly there is nothing a script object could name, so none is made and the
  // result stays null.
  if (script == nullptr && !scriptAssembly.empty())
  {
    script = static_cast<MonoScript*>(made.Make(ClassID::MonoScript));
    script->SetName(className.c_str());
    script->SetNames(EngineString(className.c_str()), EngineString(), EngineString(scriptAssembly.c_str()));
    // Numbered at first use, which may be in the middle of the assets when an animation clip names
    // the class.
    byLocalID[nextLocalID++] = script;
  }
  return script;
}

bool LevelWriting::WriteAssets()
{
  for (const DescribedAsset& described : level.assets)
  {
    std::string problem;
    // Names are shared by assets of different classes: a Shader and a Material cannot both be
    // called "Water".
    if (namedAssets.count(described.name))
      return error = AtLine(described.line, "a second asset named \"" + described.name + "\""), false;
    Object* asset = MakeDescribedAsset(described, shaderFolder, namedAssets, made,
                                       [&](const std::string& className) { MonoScript* script = ScriptNamed(className); return script != nullptr ? script->GetInstanceID() : 0; },
                                       problem);
    // A null asset is the sign of failure; the reason is in problem.
    if (asset == nullptr)
      return error = AtLine(described.line, problem), false;
    // Entered after the asset is made, so an asset cannot refer to itself.
    namedAssets[described.name] = asset;
    // Companions are numbered ahead of the asset they belong to.
    for (Object* companion : made.companions)
      byLocalID[nextLocalID++] = companion;
    // Has to be emptied here, or the next asset would enter the same companions again under a
    // second ID.
    made.companions.clear();
    byLocalID[nextLocalID++] = asset;
    // "find = 1": Shader.Find answers the shader by its asset name.
    if (described.fields.count("find") && described.fields.at("find") == "1" && asset->GetClassID() == ClassID::Shader)
    {
      // Looked up among the objects stored so far, which include the managers from WriteManagers.
      ScriptMapper* mapper = nullptr;
      for (const auto& entry : byLocalID)
        if (entry.second->GetClassID() == ClassID::ScriptMapper)
          mapper = static_cast<ScriptMapper*>(entry.second);
      if (mapper == nullptr)
        return error = AtLine(described.line, "a shader found by name needs a ScriptMapper described before it"), false;
      mapper->AddShader(asset->GetInstanceID(), EngineString(described.name.c_str()));
    }
    if (described.fields.count("resource"))
    {
      // Found by class like the ScriptMapper above. The material maker lets the "resource" field
      // pass for this use.
      ResourceManager* resources = nullptr;
      for (const auto& entry : byLocalID)
        if (entry.second->GetClassID() == ClassID::ResourceManager)
          resources = static_cast<ResourceManager*>(entry.second);
      if (resources == nullptr)
        return error = AtLine(described.line, "a resource asset needs a ResourceManager described before it"), false;
      // Resource paths are kept in lower case, so "Effects/Smoke" is entered as "effects/smoke".
      resources->GetContainer().insert({ToLowerASCIICopy(EngineString(described.fields.at("resource").c_str())), PPtr<Object>(asset)});
    }
  }
  // Comes after the last asset, because the mesh is configured from the assets by name. Without
  // the field the settings are stored as they are.
  if (navigation != nullptr && navigation->fields.count("navmesh"))
  {
    NavMesh* navMesh = static_cast<NavMesh*>(made.Make(ClassID::NavMesh));
    std::string problem;
    // The entry is sure to exist: WriteManagers stored the manager under this ID before it set
    // navigation.
    NavMeshSettings& settings = static_cast<NavMeshSettings&>(*byLocalID[ManagerSlotOfClass("NavMeshSettings") + 1]);
    if (navMesh == nullptr || !ConfigureSampleNavigation(settings, *navMesh, navigation->fields.at("navmesh"), namedAssets, problem))
      return error = AtLine(navigation->line, problem), false;
    byLocalID[nextLocalID++] = navMesh;
  }
  return true;
}

bool LevelWriting::WriteScriptObjects()
{
  // The first level's file holds a script object for every script class of the game
  // assembly, listed by the MonoManager; its scene uses them too.
  if (level.index == 0 && !scriptClasses.empty())
  {
    // Stays null when level 0 describes no MonoManager; the loop below then runs over an empty
    // list and makes nothing.
    MonoManager* monoManager = nullptr;
    for (const auto& entry : byLocalID)
      if (entry.second->GetClassID() == ClassID::MonoManager)
        monoManager = static_cast<MonoManager*>(entry.second);
    for (const ScriptClassName& scriptClass : monoManager != nullptr ? scriptClasses : std::vector<ScriptClassName>())
    {
      // The key is the full name: a class Door in the namespace Game is "Game.Door", and without a
      // namespace just "Door".
      MonoScript*& script = scripts[scriptClass.nameSpace.empty() ? scriptClass.name : scriptClass.nameSpace + "." + scriptClass.name];
      // An animation clip may have had the script made already under the same key. That object is
      // used again, so a class has one script object in the level.
      if (script == nullptr)
      {
        script = static_cast<MonoScript*>(made.Make(ClassID::MonoScript));
        byLocalID[nextLocalID++] = script;
      }
      // Names are set for a script found in the map too, as it was made without a namespace.
      script->SetName(scriptClass.name.c_str());
      script->SetNames(EngineString(scriptClass.name.c_str()), EngineString(scriptClass.nameSpace.c_str()), EngineString(scriptAssembly.c_str()));
      // The manager lists the scripts in the order in which the classes were read from the
      // assembly.
      monoManager->AddScript(script);
    }
  }
  return true;
}

// Follows the order of the description, which is why a parent has to stand before its children.
// The first object that fails ends the level.
bool LevelWriting::WriteObjects()
{
  for (const DescribedObject& described : level.objects)
    if (!WriteObject(described))
      return false;
  return true;
}

// Reads the object's fields in two parts. Simple ones are applied here, while those that need
// several components to exist are passed over and handled in WriteObjectComponents.
bool LevelWriting::WriteObject(const DescribedObject& described)
{
  // An object enters transforms when its drawing, physics and terrain parts are done, so a name
  // found here belongs to an earlier object.
  if (transforms.count(described.name))
    return error = AtLine(described.line, "a second object named \"" + described.name + "\""), false;
  GameObject* gameObject = static_cast<GameObject*>(made.Make(ClassID::GameObject));
  Transform* transform = static_cast<Transform*>(made.Make(ClassID::Transform));
  gameObject->SetName(described.name.c_str());
  // Scene objects are stored active, as a saved scene holds them.
  gameObject->SetActiveFlagInternal(true);
  gameObject->AddComponentInternal(transform);
  // An object without these fields sits at the origin, unrotated and at scale 1; the rotation is a
  // quaternion with its w part last.
  float position[3] = {0, 0, 0}, rotation[4] = {0, 0, 0, 1}, scale[3] = {1, 1, 1};
  // Kept apart from the engine components, because scripts are numbered after everything else on
  // the object.
  std::vector<MonoBehaviour*> behaviours;
  std::vector<Component*> engineComponents;
  // Script fields by class name, each with its path and text: "Mover.target.x" goes to "Mover" as
  // "target.x". They are collected first, since fields arrive sorted by key and may come before
  // the "scripts" field that makes the behaviour.
  std::map<std::string, std::vector<std::pair<std::string, std::string> > > scriptFields;
  // Registered at once, so that a component made below is filed under an object that can be found.
  levelObjects.gameObjects[described.name] = gameObject;
  levelObjects.components[described.name]["Transform"] = transform;
  for (const auto& field : described.fields)
  {
    // Known keys set ok to false on a bad value and share the message after the chain; those with
    // a reason of their own return directly.
    const std::string& key = field.first;
    bool ok = true;
    if (key == "position")
      ok = ParseFloats(field.second, position, 3);
    else if (key == "rotation")
      ok = ParseFloats(field.second, rotation, 4);
    else if (key == "scale")
      ok = ParseFloats(field.second, scale, 3);
    else if (key == "active")
      gameObject->SetActiveFlagInternal(field.second != "0");
    else if (key == "layer")
    {
      int layer = std::atoi(field.second.c_str());
      // Layers run from 0 to 31. The number is set on the object even when it is out of range, but
      // the error below then ends the level before a file is written.
      ok = layer >= 0 && layer < 32;
      gameObject->SetLayer(layer);
    }
    else if (key == "tag")
    {
      if (!SetBuiltinTag(*gameObject, field.second))
        return error = AtLine(described.line, "\"" + field.second + "\" is no built-in tag (Untagged, Respawn, Finish, EditorOnly, MainCamera, Player, GameController)"), false;
    }
    else if (key == "parent")
    {
      // An object is not yet in transforms while its own fields are read, so it cannot be its own
      // parent.
      auto parent = transforms.find(field.second);
      if (parent == transforms.end())
        return error = AtLine(described.line, "parent \"" + field.second + "\" is not an object described before it"), false;
      // Position, rotation and scale are set after the loop, in the parent's space, so it makes no
      // difference that "parent" sorts before "position".
      transform->SetParent(parent->second, 0);
    }
    else if (key == "components")
    {
      // Engine components by class name: a table class without code of its own is
      // made as its nearest built ancestor.
      std::vector<std::string> classNames = SplitList(field.second);
      // A list of nothing but commas names no class and is refused.
      ok = !classNames.empty();
      for (const std::string& className : classNames)
      {
        // IDs of zero or below mean an unknown class. A Transform is refused because the object
        // has one already, and a MonoBehaviour because it needs a script, which the "scripts"
        // field provides.
        int classID = GetClassRegistry().GetClassIDByName(className);
        if (classID <= 0 || !ClassDerivesFrom(classID, ClassID::Component) || ClassDerivesFrom(classID, ClassID::Transform) ||
            ClassDerivesFrom(classID, ClassID::MonoBehaviour))
          return error = AtLine(described.line, "\"" + className + "\" is not an engine component class"), false;
        Component* component = static_cast<Component*>(made.Make(classID));
        if (component == nullptr)
          return error = AtLine(described.line, "\"" + className + "\" can not be made"), false;
        // Attached before the set-up that follows, because a network view looks for its Transform
        // on the object it belongs to.
        gameObject->AddComponentInternal(component);
        // A network view observes its Transform, as a new one in a scene does.
        if (NetworkView* view = dynamic_pptr_cast<NetworkView>(component))
          view->Reset();
        // Local IDs come later, once the drawing, animation, physics and terrain parts have added
        // theirs to the list.
        engineComponents.push_back(component);
        // insert leaves an existing entry alone, so with two components of one class a reference
        // finds the first.
        levelObjects.components[described.name].insert({className, component});
      }
    }
    else if (key == "scripts")
    {
      // The name comes from level 0 for all levels, so scripts in level 3 need that manager too.
      if (scriptAssembly.empty())
        return error = AtLine(described.line, "scripts need a MonoManager in level 0 listing their assembly"), false;
      std::vector<std::string> classNames = SplitList(field.second);
      ok = !classNames.empty();
      for (const std::string& className : classNames)
      {
        // Behaviours of one class share the level's script object. It cannot be null here, since
        // the assembly's name was checked above.
        MonoScript* script = ScriptNamed(className);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(made.Make(ClassID::MonoBehaviour));
        behaviour->SetScript(PPtr<MonoScript>(script));
        gameObject->AddComponentInternal(behaviour);
        behaviours.push_back(behaviour);
        // Lets "ref Player Mover" name the script by its class, just like an engine component.
        levelObjects.components[described.name].insert({className, behaviour});
      }
    }
    else if (key == "source" || key == "lowpass" || key == "listener" || key == "reverbzone" || key == "particles")
      continue;   // added after the scripts, in that order
    else if (key == "mesh" || key == "material" || key == "light" || key == "shadows" || key == "projector" || key == "flare")
      continue;   // made after the engine components, below
    else if (key == "animation" || key == "animationplay" || IsPhysicsObjectField(key) || IsTerrainObjectField(key))
      continue;   // made after the drawing components, below
    else if (key.find('.') != std::string::npos && key.find('.') != 0 && key.find('.') + 1 < key.size())
      scriptFields[key.substr(0, key.find('.'))].push_back(std::make_pair(key.substr(key.find('.') + 1), field.second));
    else
      return error = AtLine(described.line, "objects have no field \"" + key + "\""), false;
    // The shared message for values that were recognized by key but could not be read.
    if (!ok)
      return error = AtLine(described.line, "bad value for " + key + ": \"" + field.second + "\""), false;
  }
  // Applied in one step after the loop, when the values given and the defaults for the rest are
  // known.
  transform->SetLocalTRS(Vector3f(position[0], position[1], position[2]),
                         Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]),
                         Vector3f(scale[0], scale[1], scale[2]));
  return WriteObjectComponents(described, gameObject, transform, behaviours, engineComponents, scriptFields);
}

bool LevelWriting::WriteObjectComponents(const DescribedObject& described, GameObject* gameObject, Transform* transform,
                                         const std::vector<MonoBehaviour*>& behaviours, std::vector<Component*>& engineComponents,
                                         const std::map<std::string, std::vector<std::pair<std::string, std::string> > >& scriptFields)
{
  // Catches a mistyped class name in "Class.field". Without the check the fields would be dropped
  // in silence, as the loop over the behaviours looks up just the classes it has.
  for (const auto& fields : scriptFields)
  {
    bool found = false;
    for (MonoBehaviour* behaviour : behaviours)
      if (behaviour->GetScript()->GetScriptClassName() == fields.first.c_str())
        found = true;
    if (!found)
      return error = AtLine(described.line, "\"" + fields.first + "\" is not one of the object's scripts"), false;
  }
  std::string drawProblem;
  // Comes first, since it looks for renderers among the components named in "components". It may
  // also use up local IDs itself, for meshes.
  if (!MakeDrawingComponents(described, namedAssets, made, *gameObject, engineComponents, byLocalID, nextLocalID, drawProblem))
    return error = AtLine(described.line, drawProblem), false;
  if (described.fields.count("animation"))
  {
    Animation* animation = static_cast<Animation*>(made.Make(Animation::kClassID));
    // Optional: without it the value handed on is "1".
    auto play = described.fields.find("animationplay");
    std::string animationProblem;
    if (animation == nullptr ||
        !SetupDescribedAnimation(*animation, described.fields.at("animation"), play != described.fields.end() ? play->second : "1", namedAssets, animationProblem))
      return error = AtLine(described.line, animationProblem), false;
    gameObject->AddComponentInternal(animation);
    engineComponents.push_back(animation);
    // These components are made outside the "components" field, so they have to be entered by hand
    // before references can name them.
    levelObjects.components[described.name].insert({"Animation", animation});
  }
  // Physics and terrain parts go into the same list as the other engine components and are
  // numbered with them below.
  if (!MakePhysicsComponents(described, namedAssets, [this](int classID) { return made.Make(classID); }, *gameObject, engineComponents, drawProblem))
    return error = AtLine(described.line, drawProblem), false;
  if (!MakeTerrainComponents(described, namedAssets, [this](int classID) { return made.Make(classID); }, *gameObject, engineComponents, drawProblem))
    return error = AtLine(described.line, drawProblem), false;
  // From here on later objects can name this one as their parent.
  transforms[described.name] = transform;
  // Within one object the IDs run from the GameObject and the Transform to the engine components,
  // then sound, particles and scripts. Files list objects by ID, so this is their order there as
  // well.
  byLocalID[nextLocalID++] = gameObject;
  byLocalID[nextLocalID++] = transform;
  for (Component* component : engineComponents)
    byLocalID[nextLocalID++] = component;
  // A list of its own: the sound components come back unattached and are added to the object and
  // numbered together.
  std::vector<Component*> audio;
  std::string problem;
  if (!MakeAudioComponents(described, clips, made, audio, problem))
    return error = AtLine(described.line, problem), false;
  for (Component* component : audio)
  {
    gameObject->AddComponentInternal(component);
    byLocalID[nextLocalID++] = component;
  }
  auto particles = described.fields.find("particles");
  if (particles != described.fields.end())
  {
    // The system and its renderer are two components made as a pair and configured together,
    // before either is attached.
    ParticleDescription description;
    Component* system = static_cast<Component*>(made.Make(ClassID::ParticleSystem));
    Component* renderer = static_cast<Component*>(made.Make(ClassID::ParticleSystemRenderer));
    if (!ParseParticleDescription(particles->second, description, problem) ||
        !ConfigureSampleParticles(description, namedAssets, levelObjects.components, *system, *renderer, problem))
      return error = AtLine(described.line, problem), false;
    for (Component* component : {system, renderer})
    {
      gameObject->AddComponentInternal(component);
      byLocalID[nextLocalID++] = component;
    }
    // Entered after the set-up, so while it is configured the system finds the components known up
    // to then and not itself.
    levelObjects.components[described.name]["ParticleSystem"] = system;
  }
  for (MonoBehaviour* behaviour : behaviours)
  {
    // Found by class name, so two behaviours of the same class on one object both get the
    // described fields.
    auto fields = scriptFields.find(behaviour->GetScript()->GetScriptClassName().c_str());
    if (fields != scriptFields.end())
    {
      // nextLocalID is the ID this behaviour gets at the end of the round. Nothing may take an ID
      // in between, or the fields would be filed under another object.
      DescribedScriptFields& typed = scriptFieldsByLocalID[nextLocalID];
      // Classes before their fields: "a.b" sorts after "a" in the description's map.
      for (const auto& field : fields->second)
      {
        // The message is extended with class and path, as the line number alone points at the
        // object and not at the field.
        std::string problem;
        if (!AddScriptField(typed.fields, field.first, field.second, problem))
          return error = AtLine(described.line, fields->first + "." + field.first + ": " + problem), false;
      }
      // References wait until WriteFile, because the objects they name may still follow. The line
      // is kept for the message.
      toResolve.push_back({&typed, described.line});
    }
    // A behaviour without described fields is entered all the same and written as a plain object.
    byLocalID[nextLocalID++] = behaviour;
  }
  return true;
}

// Fills in the managers that WriteManagers left open, now that the level's objects exist.
bool LevelWriting::WriteSceneLinks()
{
  if (cullingScene != nullptr && cullingScene->fields.count("occlusion"))
  {
    // The raw descriptions go along with the components made from them, because the occlusion code
    // gets the objects' fields as text.
    std::vector<SampleOcclusionObject> objects;
    for (const DescribedObject& described : level.objects)
      objects.push_back(SampleOcclusionObject{described.name, described.fields});
    std::string problem;
    // Stored under this ID by WriteManagers before cullingScene was set, so the lookup finds the
    // manager and does not add an empty entry.
    Scene& scene = static_cast<Scene&>(*byLocalID[ManagerSlotOfClass("Scene") + 1]);
    if (!ConfigureSampleOcclusion(scene, cullingScene->fields.at("occlusion"), objects, levelObjects.components, problem))
      return error = AtLine(cullingScene->line, problem), false;
  }
  if (networkPrefabs != nullptr)
  {
    // "prefab/<object> = <four GUID words>": Network.Instantiate names it by that GUID.
    NetworkManager& network = static_cast<NetworkManager&>(*byLocalID[ManagerSlotOfClass("NetworkManager") + 1]);
    for (const auto& field : networkPrefabs->fields)
    {
      static const std::string kPrefab = "prefab/";
      // A key without the prefix is looked up as an empty name. The parser gives no object such a
      // name, so it ends in the error below.
      auto object = levelObjects.gameObjects.find(field.first.compare(0, kPrefab.size(), kPrefab) == 0 ? field.first.substr(kPrefab.size()) : std::string());
      std::istringstream words(field.second);
      // Four whole numbers separated by blanks, read as decimal. A GUID that does not count as
      // valid is refused, as is an object the level does not have.
      GUID guid;
      if (object == levelObjects.gameObjects.end() || !(words >> guid.data[0] >> guid.data[1] >> guid.data[2] >> guid.data[3]) || !guid.IsValid())
        return error = AtLine(networkPrefabs->line, "a NetworkManager takes \"prefab/<object> = <four GUID words>\", not \"" + field.first + "\""), false;
      network.AddPrefab(guid, object->second);
      // Scripts reach it as a resource: the level's own copy of the object is not the
      // stored one the manager names (a level's objects leave their file once read).
      auto resources = byLocalID.find(ManagerSlotOfClass("ResourceManager") + 1);
      // The resource path is optional: without a ResourceManager in the level the prefab is known
      // to the NetworkManager alone. An object "Ball" is entered as "prefabs/ball".
      if (resources != byLocalID.end())
        static_cast<ResourceManager&>(*resources->second).GetContainer().insert(
          {ToLowerASCIICopy(EngineString(("prefabs/" + object->first).c_str())), PPtr<Object>(object->second)});
    }
  }
  return true;
}

// Resolves what is still open, maps the objects to their IDs and writes them. Nothing reaches the
// disk before this step, so a failure in an earlier one leaves no file for the level.
bool LevelWriting::WriteFile(const std::string& path)
{
  // References may name objects described after the one holding them.
  for (const auto& entry : toResolve)
    for (auto& field : entry.first->fields)
    {
      // The field's name goes into the message, since the line recorded is that of the whole
      // object.
      std::string problem;
      if (!ResolveReferences(field.second, levelObjects, problem))
        return error = AtLine(entry.second, field.first + ": " + problem), false;
    }

  // Shader.Find reaches the built-in shaders too; the game's own keep their names.
  auto mapper = byLocalID.find(ManagerSlotOfClass("ScriptMapper") + 1);
  // Levels without a ScriptMapper skip this. The texts it makes go through Made like other
  // objects, and it is handed the writer to work with.
  if (mapper != byLocalID.end() && mapper->second->GetClassID() == ClassID::ScriptMapper)
    AddBuiltinShadersToScriptMapper(static_cast<ScriptMapper&>(*mapper->second), shaderFolder, writer,
                                    [this] { return made.Make(ClassID::TextAsset); });
  // A full pass of its own before any object is added: an object may refer to one with a higher
  // ID, so the IDs have to be known up front.
  for (const auto& entry : byLocalID)
    writer.MapInstanceID(entry.second->GetInstanceID(), 0, entry.first);
  // A behaviour with fields of its own has a stored type of its own.
  int scriptTypeID = -1;
  // Type IDs for behaviours with fields count down from -1, so the first has -1 and the next -2.
  // Two behaviours of one class do not share one, as their described fields may differ.
  for (const auto& entry : byLocalID)
  {
    auto fields = scriptFieldsByLocalID.find(entry.first);
    if (fields != scriptFieldsByLocalID.end())
      writer.AddObjectWithFields(entry.first, *entry.second, scriptTypeID--, fields->second);
    else
      writer.AddObject(entry.first, *entry.second);
  }
  // The one failure here that has no line in the description, so the path takes its place.
  if (!writer.WriteToFile(path))
    return error = "cannot write " + path, false;
  return true;
}

bool WriteLevel(const DescribedLevel& level, const std::string& scriptAssembly, const std::vector<ScriptClassName>& scriptClasses,
                const std::string& shaderFolder, const std::string& path, std::string& error)
{
  // Holds everything made for this level and deletes it on return, whether the write worked or
  // not, so one level's objects do not stay around for the next.
  LevelWriting writing(level, scriptAssembly, scriptClasses, shaderFolder, error);
  // The && chain stops at the first step that fails, with its reason in error. The order matters:
  // assets enter themselves into managers, objects use sounds and assets, and the links need the
  // finished objects.
  return writing.WriteManagers() && writing.WriteSounds() && writing.WriteAssets() && writing.WriteScriptObjects() && writing.WriteObjects() &&
         writing.WriteSceneLinks() && writing.WriteFile(path);
}
}

// Checks the layout of the text and little else: field names and values are stored as they stand
// and judged when the level is written. On failure out holds what was read up to that line.
bool ParseGameDescription(const std::string& text, GameDescription& out, std::string& error)
{
  // The one part of out that is an input; it is saved across the reset that clears the rest.
  const std::string shaderFolder = out.shaderFolder;
  out = GameDescription();
  out.shaderFolder = shaderFolder;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  // The fields of the entry read last, where indented lines go. It points into a vector that may
  // move when it grows, so it is set anew after each entry is added.
  std::map<std::string, std::string>* fields = nullptr;
  while (std::getline(in, raw))
  {
    // Counted for blank and comment lines too, so the numbers match those in an editor.
    ++line;
    // A "#" starts a comment wherever it stands, so a value cannot contain one.
    std::size_t hash = raw.find('#');
    std::string content = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
    if (content.empty())
      continue;
    // Taken from the raw line, since content has lost its indentation. The line is not empty here,
    // so its first character exists.
    bool indented = raw[0] == ' ' || raw[0] == '\t';
    if (indented)
    {
      // The first "=" separates name and value, so further ones belong to the value: "a = b = c"
      // gives "b = c".
      std::size_t equals = content.find('=');
      if (fields == nullptr || equals == std::string::npos)
        return error = AtLine(line, "a field \"name = value\" belongs under a manager, an asset or an object"), false;
      std::string key = Trim(content.substr(0, equals));
      // A repeated name is refused, because the map would keep just one of the two values.
      if (key.empty() || fields->count(key))
        return error = AtLine(line, key.empty() ? "a field without a name" : "field \"" + key + "\" given twice"), false;
      (*fields)[key] = Trim(content.substr(equals + 1));
      continue;
    }
    // Lines without indentation are a word and its name: "object Red Box" gives "object" and "Red
    // Box", blanks included.
    std::size_t blank = content.find_first_of(" \t");
    std::string word = content.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : Trim(content.substr(blank));
    if (word == "level")
    {
      char* end = nullptr;
      // The whole rest has to be a number; the test for empty text is needed because strtol would
      // read it as 0.
      long index = std::strtol(rest.c_str(), &end, 10);
      if (rest.empty() || *end != '\0' || index < 0 || index > 999)
        return error = AtLine(line, "level takes a number from 0 to 999"), false;
      for (const DescribedLevel& level : out.levels)
        if (level.index == index)
          return error = AtLine(line, "level " + rest + " is described twice"), false;
      out.levels.push_back(DescribedLevel());
      out.levels.back().index = int(index);
      // A level has no fields of its own, so an indented line right below it is an error and does
      // not land in the entry before.
      fields = nullptr;
      continue;
    }
    // Entries belong to the level opened last, so there has to be one.
    if (out.levels.empty())
      return error = AtLine(line, "\"" + word + "\" before the first \"level\""), false;
    DescribedLevel& level = out.levels.back();
    if (rest.empty())
      return error = AtLine(line, word + " needs a name"), false;
    if (word == "manager")
    {
      // Per-level managers (the culling scene and those after it) go with their level.
      const int slot = ManagerSlotOfClass(rest);
      // A name that is no manager at all has slot -1 and passes here; WriteManagers refuses it
      // with a message of its own.
      if (level.index != 0 && slot >= 0 && slot < kGlobalManagerCount)
        return error = AtLine(line, "project-wide managers belong to level 0"), false;
      // The line is kept with the entry, so that errors found during writing can still point to
      // it.
      level.managers.push_back(DescribedManager{rest, {}, line});
      fields = &level.managers.back().fields;
    }
    else if (word == "object")
    {
      level.objects.push_back(DescribedObject{rest, {}, line});
      fields = &level.objects.back().fields;
    }
    else if (word == "sound")
    {
      level.sounds.push_back(DescribedObject{rest, {}, line});
      fields = &level.sounds.back().fields;
    }
    else if (word == "asset")
    {
      // "asset Texture2D Red Brick" splits at the first blank into the class "Texture2D" and the
      // name "Red Brick".
      std::size_t gap = rest.find_first_of(" \t");
      if (gap == std::string::npos)
        return error = AtLine(line, "asset needs a class and a name"), false;
      level.assets.push_back(DescribedAsset{rest.substr(0, gap), Trim(rest.substr(gap)), {}, line});
      fields = &level.assets.back().fields;
    }
    else
      return error = AtLine(line, "unknown word \"" + word + "\""), false;
  }
  // An empty text, or one of comments alone, is an error and not a game without levels.
  if (out.levels.empty())
    return error = "no level described", false;
  return true;
}

// Sets up the engine's class tables that making objects by class depends on. Later calls do
// nothing, so WriteGameData can call it each time.
void PrepareClassesForGameData()
{
  static bool prepared = false;
  if (prepared)
    return;
  prepared = true;
  // A process that has its classes registered already keeps them; registering is done just for an
  // empty registry.
  if (!GetClassRegistry().IsInitialized())
  {
    RegisterAllClasses();
    InitializeClassRegistry();
  }
  InitializeManagerSlotClassIDs();
}

bool WriteGameData(const GameDescription& game, const std::string& dataFolder, std::string& error)
{
  // Has to come before any level is written, since managers are looked up by slot name and objects
  // are created by class ID.
  PrepareClassesForGameData();
  // Script components name their classes in the first game assembly the MonoManager lists.
  std::string scriptAssembly;
  for (const DescribedLevel& level : game.levels)
    for (const DescribedManager& manager : level.managers)
      if (level.index == 0 && manager.className == "MonoManager" && manager.fields.count("assemblies"))
      {
        // With "assemblies = Game.dll, Extra.dll" in level 0, scripts are looked for in Game.dll.
        // Without such a field the name stays empty and objects with scripts are refused.
        std::vector<std::string> names = SplitList(manager.fields.at("assemblies"));
        if (!names.empty())
          scriptAssembly = names.front();
      }
  // The assembly as staged in the data folder, when it is there already.
  std::vector<ScriptClassName> scriptClasses;
  // Where the staged assembly is expected. When no file is there the class list stays empty, and
  // script objects are made just for the classes the description uses.
  const std::string assemblyPath = dataFolder + "/Managed/" + scriptAssembly;
  // The name is tested first, as the path would otherwise be that of the folder. A file that is
  // there but cannot be read is an error.
  if (!scriptAssembly.empty() && std::filesystem::exists(assemblyPath) && !ListScriptClassesInFile(assemblyPath, scriptClasses, error))
    return false;
  for (const DescribedLevel& level : game.levels)
  {
    // The player finds level n (n > 0) in the file "level<n-1>".
    std::string name = level.index == 0 ? "mainData" : "level" + std::to_string(level.index - 1);
    // A failure ends the run, while files of the levels before it stay in the data folder.
    if (!WriteLevel(level, scriptAssembly, scriptClasses, game.shaderFolder, dataFolder + "/" + name, error))
    {
      // The message then reads like "level2: 14: reason", with the file's name ahead of the line
      // in the description.
      error = name + ": " + error;
      return false;
    }
  }
  return true;
}
