#pragma once
// Turning a curve's names (relative path, class, attribute, script) into the address it
// writes: transform local rotation, position and scale; float, bool and flagged byte
// fields of components and scripts found through their type trees; material properties
// of renderers ("[1]._Color.a", "_MainTex.offset.y"). Made once per rebinding.

#include "Runtime/Animation/Animation.h"

class AnimationClip;
class GameObject;
class TypeTree;

struct AnimationBindingKey
{
  EngineString path;
  int classID = 0;
  EngineString attribute;
  int script = 0;   // the MonoScript's instance ID, 0 for none
  UInt32 hash = 0;
  bool operator==(const AnimationBindingKey& o) const
  {
    return hash == o.hash && classID == o.classID && script == o.script && path == o.path && attribute == o.attribute;
  }
};

// ELF(path) ^ ELF(attribute) ^ classID, 0 and 1 replaced by 2; bytes taken as signed 8-bit.
UInt32 ComputeBindingHash(const EngineString& path, const EngineString& attribute, int classID);

// Resolves one key below root: false when nothing binds (no transform at the path, no
// component, an attribute that names nothing bindable).
bool BindCurve(const AnimationBindingKey& key, Transform& root, BoundCurve& out);
bool ResolveAttribute(int classID, Object& component, const EngineString& attribute, BoundCurve& out);
// The binding cache: the type tree of the component's engine class, with byte offsets,
// made from the first component of the class that needed it and kept for the process.
// Not for script components (their trees depend on the script).
const TypeTree& GetAnimationBindingTypeTree(Object& component);

// Writes one clip's values at time into the game object's hierarchy (no component, no
// transform-changed messages): GameObject.SampleAnimation.
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
