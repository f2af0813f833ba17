/*
 * Fills animation clips, Animation components and single curves from description text. The three
 * entry points share the helpers above them: text is trimmed, split at commas into keys of a fixed
 * number count, added to a curve and then smoothed. Clips have to be filled and named before an
 * Animation can list them. Failures return false with the reason in problem, and whatever was set
 * before the bad part stays set.
 */
#include "SampleGame/Builder/SampleAnimations.h"
#include <cstring>
#include <sstream>
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
  std::string Trimmed(const std::string& text)
  {
    // Both positions are inclusive, hence the + 1: "  a b " has a = 2 and b = 4, which gives the
    // three characters "a b". Text of blanks alone finds no position and gives an empty string.
    size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
  }

  // "a b c, d e f": one vector of numbers per comma-separated item, each of count numbers.
  bool ParseKeys(const std::string& text, size_t count, std::vector<std::vector<float> >& out)
  {
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ','))
    {
      std::istringstream in(item);
      std::vector<float> numbers;
      float v;
      while (in >> v)
        numbers.push_back(v);
      // Reading stops either at the end of the item or at a word that is no number; only the first
      // sets eof, so "0 1 x" is refused although two numbers were read. An empty item between two
      // commas fails on the count.
      if (numbers.size() != count || !in.eof())
        return false;
      out.push_back(numbers);
    }
    return out.size() >= 2;
  }

  // Call this after the last key is added, since a key's tangents depend on its neighbours.
  template<class Curve>
  void Smooth(Curve& curve)
  {
    for (int i = 0; i < curve.GetKeyCount(); ++i)
      curve.SmoothTangents(i, 0);
  }

  // Returns -1 for an unknown name, so callers can test for a negative mode.
  int WrapModeNamed(const std::string& name)
  {
    static const std::pair<const char*, int> kModes[] = {{"default", 0}, {"once", 1}, {"loop", 2}, {"pingpong", 4}, {"clamp", 8}};
    for (const auto& mode : kModes)
      if (name == mode.first)
        return mode.second;
    return -1;
  }

  // Field names are split at blanks, so an empty path could not be written as a word; "." stands
  // for it.
  std::string PathOf(const std::string& word) { return word == "." ? std::string() : word; }
}

// A field's name carries the target and its value the keys. The map hands the fields over sorted
// by name, so curves and events are added in that order and not in the order they were written.
bool FillDescribedAnimationClip(AnimationClip& clip, const std::map<std::string, std::string>& fields,
                                const std::function<int(const std::string&)>& scriptNamed, std::string& problem)
{
  for (const auto& field : fields)
  {
    std::istringstream key(field.first);
    std::string kind, path, className, attribute;
    // Words that are absent leave their strings empty, which the tests below rely on: "rotation
    // Arm" sets kind and path only, and "rotation" alone falls through to the unknown field
    // message.
    key >> kind >> path >> className >> attribute;
    const std::string& value = field.second;
    std::vector<std::vector<float> > keys;
    if (kind == "wrap")
    {
      int mode = WrapModeNamed(Trimmed(value));
      if (mode < 0)
        return problem = "wrap is default, once, loop, pingpong or clamp", false;
      clip.SetWrapMode(mode);
    }
    else if (kind == "compressed")
      clip.SetCompressed(Trimmed(value) == "1");
    else if (kind == "bounds")
    {
      std::istringstream in(value);
      float b[6];
      for (float& v : b)
        if (!(in >> v))
          return problem = "bounds takes a centre and an extent", false;
      clip.SetLocalBounds(AABB(Vector3f(b[0], b[1], b[2]), Vector3f(b[3], b[4], b[5])));
    }
    else if (kind == "rotation" && !path.empty())
    {
      // Five numbers make a key: the time, then the four quaternion components.
      if (!ParseKeys(value, 5, keys))
        return problem = "rotation keys are \"time x y z w\", two or more", false;
      QuaternionCurve record;
      record.path = PathOf(path).c_str();
      for (const auto& k : keys)
        record.curve.AddKey(KeyframeTpl<Quaternionf>(k[0], Quaternionf(k[1], k[2], k[3], k[4])));
      Smooth(record.curve);
      clip.GetRotationCurves().push_back(record);
    }
    else if ((kind == "position" || kind == "scale") && !path.empty())
    {
      if (!ParseKeys(value, 4, keys))
        return problem = kind + " keys are \"time x y z\", two or more", false;
      Vector3Curve record;
      record.path = PathOf(path).c_str();
      for (const auto& k : keys)
        record.curve.AddKey(KeyframeTpl<Vector3f>(k[0], Vector3f(k[1], k[2], k[3])));
      Smooth(record.curve);
      (kind == "position" ? clip.GetPositionCurves() : clip.GetScaleCurves()).push_back(record);
    }
    else if (kind == "float" && !attribute.empty())
    {
      if (!ParseKeys(value, 2, keys))
        return problem = "float keys are \"time value\", two or more", false;
      int classID = GetClassRegistry().GetClassIDByName(className);
      // Engine classes take precedence: scriptNamed is asked only when the registry has no
      // positive ID for the name, and only if a function was given. A script that is found is
      // bound as a MonoBehaviour together with its own ID.
      const int script = classID > 0 || !scriptNamed ? 0 : scriptNamed(className);
      if (script != 0)
        classID = MonoBehaviour::kClassID;
      if (classID <= 0)
        return problem = "\"" + className + "\" is no engine class", false;
      AnimationCurve curve;
      for (const auto& k : keys)
        curve.AddKey(Keyframe(k[0], k[1]));
      Smooth(curve);
      clip.SetCurve(EngineString(PathOf(path).c_str()), classID, script, EngineString(attribute.c_str()), &curve);
    }
    else if (kind == "event" && !path.empty())
    {
      std::istringstream in(value);
      AnimationEvent event;
      if (!(in >> event.time))
        return problem = "an event takes its time, then optionally its text", false;
      std::string data;
      // Takes the whole rest of the value, so the text may hold blanks and commas: "0.5 hello,
      // you" gives time 0.5 and data "hello, you". With no text the data is empty.
      std::getline(in, data);
      event.functionName = path.c_str();
      event.data = Trimmed(data).c_str();
      clip.AddEvent(event);
    }
    else
      return problem = "clips have no field \"" + field.first + "\"", false;
  }
  // Comes after the loop so that one notification covers all the changes to the clip.
  clip.NotifyStates();
  return true;
}

bool SetupDescribedAnimation(Animation& animation, const std::string& clips, const std::string& play, const std::map<std::string, Object*>& named,
                             std::string& problem)
{
  std::stringstream items(clips);
  std::string item;
  bool first = true;
  while (std::getline(items, item, ','))
  {
    const std::string name = Trimmed(item);
    auto found = named.find(name);
    // The class is checked before the cast, because named holds assets of every described kind.
    if (found == named.end() || found->second->GetClassID() != AnimationClip::kClassID)
      return problem = "\"" + name + "\" is no AnimationClip asset described before it", false;
    animation.GetClipList().push_back(PPtr<AnimationClip>(static_cast<AnimationClip*>(found->second)));
    // The first clip in the list also becomes the component's default clip.
    if (first)
      animation.SetClip(found->second->GetInstanceID());
    first = false;
  }
  // Still true only if the loop saw no item, which happens when clips is empty.
  if (first)
    return problem = "animation needs one clip or more", false;
  // Anything but exactly "0" turns automatic play on, an empty string included.
  animation.SetPlayAutomatically(play != "0");
  return true;
}

bool ParseDescribedCurve(const std::string& text, AnimationCurve& curve, std::string& problem)
{
  std::string rest = Trimmed(text);
  // 8 is the "clamp" mode of WrapModeNamed, used when the text names no mode.
  int wrap = 8;
  // An optional leading word picks the mode and is cut off before the keys are parsed: "loop 0 0,
  // 1 5" gives wrap 2 and leaves "0 0, 1 5".
  for (const char* word : {"loop", "pingpong"})
    if (rest.compare(0, std::strlen(word), word) == 0)
    {
      wrap = WrapModeNamed(word);
      rest = Trimmed(rest.substr(std::strlen(word)));
    }
  std::vector<std::vector<float> > keys;
  if (!ParseKeys(rest, 2, keys))
    return problem = "curve keys are \"time value\", two or more", false;
  // A negative index from AddKey means the key was not taken, as for "0 0, 0 1" with its two keys
  // at time 0.
  for (const auto& k : keys)
    if (curve.AddKey(Keyframe(k[0], k[1])) < 0)
      return problem = "two curve keys at one time", false;
  Smooth(curve);
  curve.SetPreWrapMode(wrap);
  curve.SetPostWrapMode(wrap);
  return true;
}
