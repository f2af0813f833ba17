/*
 * Turns the curves of an Animation's clips into memory targets and writes values through them.
 * RebuildBindings collects one key per distinct path, class, attribute and script over the clips
 * of its states, resolves each through BindCurve and ResolveAttribute, and gives the states curve
 * pointers indexed like m_BoundCurves. The targets are raw addresses, so an observer on each bound
 * component calls ClearBindings when one is destroyed, which also requests a new rebuild.
 * SampleAnimation resolves names the same way for a single clip, but binds each curve on the spot
 * and keeps no bindings.
 */
#include "Runtime/Animation/AnimationBinding.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Shaders/Material.h"

namespace
{
  // Shifts each byte in by four bits and folds the top four bits back into the low ones, so the
  // result fits in 28 bits. "ab" gives 0x61, then 0x610 + 0x62 = 0x672; an empty string gives 0. A
  // byte of 0xE9 is added as -23.
  UInt32 ElfHash(const EngineString& s)
  {
    UInt32 h = 0;
    for (char ch : s)
    {
      // The byte as a signed 8-bit value whatever the platform's char is.
      h = (h << 4) + UInt32(std::int32_t(static_cast<std::int8_t>(ch)));
      UInt32 g = h & 0xF0000000u;
      h ^= g | (g >> 24);
    }
    return h;
  }

  // The key carries its own hash, so a lookup hashes no strings; operator== still compares them
  // when two hashes meet.
  struct KeyHash
  {
    size_t operator()(const AnimationBindingKey& key) const { return key.hash; }
  };

  // Keys in order of first insertion, each mapped to its binding index.
  struct KeySet
  {
    std::vector<AnimationBindingKey> keys;
    std::unordered_map<AnimationBindingKey, int, KeyHash> index;
    void Insert(const AnimationBindingKey& key)
    {
      // emplace leaves an existing entry alone, so a key shared by several clips keeps its first
      // index, and that index is also its position in keys.
      if (index.emplace(key, int(keys.size())).second)
        keys.push_back(key);
    }
    int Find(const AnimationBindingKey& key) const
    {
      auto at = index.find(key);
      return at == index.end() ? -1 : at->second;
    }
  };

  template<class Record>
  AnimationBindingKey MakeKey(Record& record, int classID, const char* attribute, int script)
  {
    AnimationBindingKey key;
    key.path = record.path;
    key.classID = classID;
    key.attribute = attribute;
    key.script = script;
    // The hash is cached in the clip's record, where 0 means not computed yet. ComputeBindingHash
    // returns at least 2, so a computed value can't be taken for that. Code that changes a
    // record's names must set the hash back to 0.
    if (record.hash == 0)
      record.hash = ComputeBindingHash(key.path, key.attribute, classID);
    key.hash = record.hash;
    return key;
  }

  // A float curve brings its own class, attribute and script. The script is not part of the hash;
  // operator== tells two scripts apart.
  AnimationBindingKey MakeFloatKey(FloatCurve& record)
  {
    AnimationBindingKey key;
    key.path = record.path;
    key.classID = record.classID;
    key.attribute = record.attribute;
    key.script = record.script.GetInstanceID();
    if (record.hash == 0)
      record.hash = ComputeBindingHash(key.path, key.attribute, key.classID);
    key.hash = record.hash;
    return key;
  }

  // Every curve of the clip, in binding order, with its key; f(key, curve pointer, keyCount).
  template<class F>
  void ForEachClipCurve(AnimationClip& clip, F&& f)
  {
    // The pointers handed to f point into the clip's own lists, so they hold only while those
    // lists stay unchanged.
    for (QuaternionCurve& c : clip.GetRotationCurves())
      f(MakeKey(c, Transform::kClassID, "m_LocalRotation", 0), static_cast<const void*>(&c.curve), c.curve.GetKeyCount());
    for (Vector3Curve& c : clip.GetPositionCurves())
      f(MakeKey(c, Transform::kClassID, "m_LocalPosition", 0), static_cast<const void*>(&c.curve), c.curve.GetKeyCount());
    for (Vector3Curve& c : clip.GetScaleCurves())
      f(MakeKey(c, Transform::kClassID, "m_LocalScale", 0), static_cast<const void*>(&c.curve), c.curve.GetKeyCount());
    for (FloatCurve& c : clip.GetFloatCurves())
      f(MakeFloatKey(c), static_cast<const void*>(&c.curve), c.curve.GetKeyCount());
  }

  // A script component matches by its script object, or by one of the same script class:
  // each level file keeps script objects of its own, and a clip may name another's.
  Component* FindComponentByClassOrScript(GameObject& go, int classID, int script)
  {
    if (classID == MonoBehaviour::kClassID)
    {
      MonoScript* wanted = nullptr;
      bool looked = false;
      for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentClassIDAtIndex(i) == MonoBehaviour::kClassID)
          if (MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(go.GetComponentAtIndex(i)))
          {
            const int own = behaviour->GetScript().GetInstanceID();
            if (own == script)
              return behaviour;
            // The wanted script is looked up at most once, and only after a component with a
            // different script object turns up; looked also remembers a lookup that found nothing.
            if (!looked)
            {
              wanted = dynamic_instanceID_cast<MonoScript>(script);
              looked = true;
            }
            MonoScript* ownScript = own != 0 ? dynamic_instanceID_cast<MonoScript>(own) : nullptr;
            // Two null classes must not count as a match, or unrelated scripts without a class
            // would pass for the same one.
            if (wanted != nullptr && ownScript != nullptr && wanted->GetClass() != nullptr && ownScript->GetClass() == wanted->GetClass())
              return behaviour;
          }
      return nullptr;
    }
    return go.FindComponentByClass(classID);
  }

  // A UInt8 binds only with bit 0x100 set in its meta flag. Other nodes, such as integers or whole
  // structures, give kBindNone, and their key binds nothing.
  int GetTypeTreeBindingType(const TypeTree& node)
  {
    if (node.m_Type == "float")
      return kBindFloat;
    if (node.m_Type == "bool")
      return kBindByte;
    if (node.m_Type == "UInt8" && (node.m_MetaFlag & 0x100) != 0)
      return kBindByte;
    return kBindNone;
  }

  // Splits an optional "[index]." prefix, a property name and an optional suffix. "[1]._Color.a"
  // yields material 1, property _Color and component 3, so type becomes 7 | 3 << 28 = 0x30000007.
  // A bare name is a float property of material 0.
  bool ResolveMaterialAttribute(const EngineString& attribute, BoundCurve& out)
  {
    int materialIndex = 0;
    EngineString rest = attribute;
    if (!attribute.empty() && attribute[0] == '[')
    {
      size_t dot = attribute.find('.');
      if (dot == EngineString::npos)
        return false;
      // strtol stops at the closing bracket; with no digits after the opening one the index is 0.
      materialIndex = int(std::strtol(attribute.c_str() + 1, nullptr, 10));
      rest = attribute.substr(dot + 1);
    }
    size_t dot = rest.find('.');
    FastPropertyName property(rest.substr(0, dot).c_str());
    UInt32 type = kBindMaterialFloat, component = 0;
    if (dot != EngineString::npos)
    {
      const char c = dot + 1 < rest.size() ? rest[dot + 1] : 0;
      // The last letter picks the axis of a scale or offset. Scale takes components 0 and 1,
      // offset 2 and 3, so "_MainTex.offset.y" gives 3.
      const char last = attribute.back();
      if (c == 'r')
      {
        // A lone r is the red component, as in "_Color.r"; with more text behind it, as in
        // "_MainTex.rotation", it selects the texture rotation.
        bool isLast = dot + 2 == rest.size();
        type = isLast ? kBindMaterialColor : kBindMaterialTextureRotation;
      }
      else if (c == 'x')
        type = kBindMaterialColor;
      else if (c == 'g' || c == 'y')
        type = kBindMaterialColor, component = 1;
      else if (c == 'b' || c == 'z')
        type = kBindMaterialColor, component = 2;
      else if (c == 'a' || c == 'w')
        type = kBindMaterialColor, component = 3;
      else if (c == 's')
        type = kBindMaterialScaleOffset, component = last == 'x' ? 0 : 1;
      else if (c == 'o')
        type = kBindMaterialScaleOffset, component = last == 'x' ? 2 : 3;
      else
        return false;
    }
    // The pointer carries a plain material index here. RebuildBindings swaps it for an index into
    // m_MaterialBindings, while SampleAnimation uses it as it is.
    out.target = reinterpret_cast<void*>(intptr_t(materialIndex));
    out.type = type | (component << 28);
    out.propertyID = property.index;
    return true;
  }
}

const TypeTree& GetAnimationBindingTypeTree(Object& component)
{
  // Lives as long as the process; its trees go with it at exit.
  static std::unordered_map<int, std::unique_ptr<TypeTree> > s_Trees;
  // The first request for a class creates an empty slot, which the null test then fills. One tree
  // serves other components of the class because ResolveAttribute adds a node's byte offset to the
  // component at hand.
  std::unique_ptr<TypeTree>& tree = s_Trees[component.GetClassID()];
  if (tree == nullptr)
  {
    tree = std::make_unique<TypeTree>();
    GenerateTypeTree(component, *tree);
  }
  return *tree;
}

// Equal path and attribute cancel out: with "a" for both and class 1 the XOR is 1, which becomes
// 2. This keeps 0 free as the mark of a hash not yet computed.
UInt32 ComputeBindingHash(const EngineString& path, const EngineString& attribute, int classID)
{
  UInt32 h = ElfHash(path) ^ ElfHash(attribute) ^ UInt32(classID);
  return h < 2 ? 2 : h;
}

// Position, scale and rotation take their address from the Transform itself, and material names
// are parsed; the rest, other Transform fields included, goes through a type tree. For the
// Material class, component is the Renderer that BindCurve found. out.component is set even when
// the result is false, so callers must go by the return value.
bool ResolveAttribute(int classID, Object& component, const EngineString& attribute, BoundCurve& out)
{
  out.component = &component;
  if (classID == Transform::kClassID)
  {
    Transform& transform = static_cast<Transform&>(component);
    if (attribute == "m_LocalPosition")
    {
      out.type = kBindPosition;
      out.target = transform.GetLocalPositionAddress();
      return true;
    }
    if (attribute == "m_LocalScale")
    {
      out.type = kBindScale;
      out.target = transform.GetLocalScaleAddress();
      return true;
    }
    if (attribute == "m_LocalRotation")
    {
      out.type = kBindRotation;
      out.target = transform.GetLocalRotationAddress();
      return true;
    }
  }
  else if (classID == Material::kClassID)
    return ResolveMaterialAttribute(attribute, out);

  const bool isScript = classID == MonoBehaviour::kClassID;
  MonoObject* instance = nullptr;
  size_t instanceSize = 0;
  if (isScript)
  {
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    instance = behaviour.GetInstance();
    if (instance == nullptr || behaviour.GetClass() == nullptr)
      return false;
    instanceSize = size_t(gMono.mono_class_instance_size(behaviour.GetClass()));
  }
  // A script's tree depends on its script and holds the addresses inside its instance:
  // made for this binding. An engine class's tree is made once, from its first component.
  TypeTree scriptTree;
  const TypeTree* tree = &scriptTree;
  if (isScript)
    GenerateTypeTree(component, scriptTree);
  else
    tree = &GetAnimationBindingTypeTree(component);
  const TypeTree* node = FindTypeTreeByPath(*tree, attribute.c_str());
  if (node == nullptr)
    return false;
  const int type = GetTypeTreeBindingType(*node);
  if (type == kBindNone)
    return false;
  if (isScript)
  {
    // A script field lies inside the managed instance.
    const char* address = static_cast<const char*>(node->m_DirectPtr);
    // A node without a byte offset is accepted only if its address lies inside the instance. With
    // base 0x1000 and size 0x40, 0x103F passes and 0x1040 is refused.
    const char* base = reinterpret_cast<const char*>(instance);
    // Compared at full pointer width: a 32-bit difference could wrap an outside address in.
    if (node->m_ByteOffset == -1 && (address == nullptr || address < base || std::uintptr_t(address - base) >= instanceSize))
      return false;
    out.target = node->m_ByteOffset != -1 ? reinterpret_cast<char*>(&component) + node->m_ByteOffset : node->m_DirectPtr;
  }
  else
  {
    // The tree is shared by the class, so a direct pointer in it could belong to another
    // component; only an offset can be applied to this one.
    if (node->m_ByteOffset == -1)
      return false;
    out.target = reinterpret_cast<char*>(&component) + node->m_ByteOffset;
  }
  out.type = UInt32(type);
  return true;
}

bool BindCurve(const AnimationBindingKey& key, Transform& root, BoundCurve& out)
{
  Transform* target = key.path.empty() ? &root : root.FindByPath(key.path.c_str());
  if (target == nullptr)
    return false;
  GameObject* go = target->GetGameObjectPtr();
  if (go == nullptr)
    return false;
  // A Material is not a component, so the search is for the Renderer holding it. ResolveAttribute
  // still gets the key's own class and therefore parses a material name.
  const int classID = key.classID == Material::kClassID ? Renderer::kClassID : key.classID;
  Component* component = FindComponentByClassOrScript(*go, classID, key.script);
  if (component == nullptr)
    return false;
  return ResolveAttribute(key.classID, *component, key.attribute, out);
}

// The order matters: old observers go first, then keys are collected and bound, and the states get
// their curves last, because binding indices are final only once failed keys have been squeezed
// out.
void Animation::RebuildBindings()
{
  KeySet set;
  set.index.reserve(1024);
  GameObject* go = GetGameObjectPtr();
  Transform* root = go != nullptr ? static_cast<Transform*>(go->FindComponentByExactClass(Transform::kClassID)) : nullptr;
  if (m_HasObserver)
  {
    if (NotificationManager* notifications = GetNotificationManagerPtr())
      notifications->RemoveObserver(kDestroyedComponent, this);
    m_HasObserver = false;
  }
  if (root != nullptr)
  {
    for (AnimationState* state : m_States)
      if (AnimationClip* clip = state->GetClip())
        ForEachClipCurve(*clip, [&](const AnimationBindingKey& key, const void*, int) { set.Insert(key); });

    // Bind every key; keys that bind nothing close up.
    m_BoundCurves.assign(set.keys.size(), BoundCurve());
    m_AffectedTransforms.clear();
    m_TransformChangeMask = 0;
    std::set<Transform*> marked;
    // Maps a key's position to its binding's, with -1 where nothing bound. If the second of three
    // keys fails, it ends as {0, -1, 1} and kept is 2.
    std::vector<int> newIndex(set.keys.size(), -1);
    int kept = 0;
    for (size_t i = 0; i < set.keys.size(); ++i)
    {
      BoundCurve bound;
      if (!BindCurve(set.keys[i], *root, bound))
        continue;
      if (set.keys[i].classID == Transform::kClassID)
      {
        marked.insert(static_cast<Transform*>(bound.component));
        const UInt32 type = bound.type & 15;
        // Another field of a Transform changes neither of the three.
        m_TransformChangeMask |= type == kBindRotation ? 2 : type == kBindPosition ? 1 : type == kBindScale ? 8 : 0;
      }
      if ((bound.type & 15) > kBindByte)
      {
        // Curves for r, g, b and a of one material slot share a single MaterialBinding. The target
        // becomes that entry's index, the form WriteMaterialValue expects.
        MaterialBinding binding{int(intptr_t(bound.target)), static_cast<Renderer*>(bound.component)};
        auto at = std::find(m_MaterialBindings.begin(), m_MaterialBindings.end(), binding);
        if (at == m_MaterialBindings.end())
          at = m_MaterialBindings.insert(m_MaterialBindings.end(), binding);
        bound.target = reinterpret_cast<void*>(intptr_t(at - m_MaterialBindings.begin()));
      }
      newIndex[i] = kept;
      m_BoundCurves[size_t(kept++)] = bound;
    }
    m_BoundCurves.resize(size_t(kept));
    // The topmost animated transforms: a change sent to them reaches the rest.
    Transform::WalkHierarchy(*root, [&](Transform& t) {
      // Returning false keeps the walk out of the children: with "Arm" and "Arm/Hand" both
      // animated, just "Arm" is listed.
      if (marked.count(&t) == 0)
        return true;
      m_AffectedTransforms.push_back(&t);
      return false;
    });

    // A component with several bindings needs one observer, since a single notice drops all
    // bindings.
    std::set<Object*> observed;
    if (NotificationManager* notifications = GetNotificationManagerPtr())
      for (const BoundCurve& bound : m_BoundCurves)
        if (bound.component != nullptr && observed.insert(bound.component).second)
        {
          notifications->AddObserver(kDestroyedComponent, &Animation::OnDestroyedComponent, this, bound.component);
          m_HasObserver = true;
        }

    for (AnimationState* state : m_States)
    {
      state->CleanupCurves();
      state->AllocateCurves(kept);
      AnimationClip* clip = state->GetClip();
      if (clip == nullptr)
        continue;
      ForEachClipCurve(*clip, [&](const AnimationBindingKey& key, const void* curve, int keyCount) {
        // The key of such a curve was still collected and may have bound, but this state's slot
        // for it is not set.
        if (keyCount < 2)
          return;
        int i = set.Find(key);
        if (i < 0 || newIndex[size_t(i)] < 0)
          return;
        // The mixing filter concerns rotation, position and scale alone. Those types come only
        // from Transform components, which makes the cast valid; fields and material values skip
        // the test.
        const BoundCurve& bound = m_BoundCurves[size_t(newIndex[size_t(i)])];
        const UInt32 type = bound.type & 15;
        if ((type == kBindRotation || type == kBindPosition || type == kBindScale) &&
            !state->ShouldMixTransform(*static_cast<Transform*>(bound.component)))
          return;
        state->SetCurve(newIndex[size_t(i)], curve);
      });
    }
  }
  m_DirtyMask &= ~kRebind;
  // The new bindings start with an empty mask, so the list of active states that the mask refers
  // to starts empty as well.
  m_ActiveStateCount = 0;
}

// Drops the addresses of components and the states' curves together, then asks for a rebuild
// through kRebind. With nothing bound or observed it returns early and leaves the dirty bits
// alone.
void Animation::ClearBindings()
{
  if (m_BoundCurves.empty() && !m_HasObserver)
    return;
  if (m_HasObserver)
    if (NotificationManager* notifications = GetNotificationManagerPtr())
      notifications->RemoveObserver(kDestroyedComponent, this);
  m_HasObserver = false;
  m_BoundCurves.clear();
  m_MaterialBindings.clear();
  m_AffectedTransforms.clear();
  for (AnimationState* state : m_States)
    state->CleanupCurves();
  m_DirtyMask |= kRebind;
  m_ActiveStateCount = 0;
}

// One destroyed component discards every binding, not just its own: the states' curves are indexed
// by position in m_BoundCurves, so removing single entries would shift them.
void Animation::OnDestroyedComponent(Object*, void* animation)
{
  static_cast<Animation*>(animation)->ClearBindings();
}

namespace
{
  // A material binding's value, through the setter of its type, on the renderer's own copy.
  void WriteMaterialProperty(Renderer& renderer, int materialIndex, const BoundCurve& binding, float value)
  {
    if (materialIndex >= renderer.GetMaterialCount())
      return;
    Material* shared = dynamic_instanceID_cast<Material>(renderer.GetMaterial(materialIndex).GetInstanceID());
    Material* material = Material::InstantiateForOwner(shared, &renderer);
    if (material == nullptr)
      return;
    // The copy goes into the renderer's slot, where the next write finds it; if the slot already
    // held the returned material, there is nothing to store.
    if (material != shared)
      renderer.SetMaterial(PPtr<Material>(material), materialIndex);
    const int component = int(binding.type >> 28);
    switch (binding.type & 15)
    {
      case kBindMaterialFloat: material->SetFloat(binding.propertyID, value); break;
      case kBindMaterialColor: material->SetColorIndexed(binding.propertyID, component, value); break;
      case kBindMaterialTextureRotation: material->SetTextureRotation(binding.propertyID, value); break;
      case kBindMaterialScaleOffset: material->SetTextureScaleOffsetComponent(binding.propertyID, component, value); break;
      default: break;
    }
  }
}

void Animation::WriteMaterialValue(const BoundCurve& binding, float value)
{
  // A negative index turns into a huge unsigned one, so the single comparison below rejects it
  // too.
  const size_t index = size_t(intptr_t(binding.target));
  if (index < m_MaterialBindings.size() && m_MaterialBindings[index].renderer != nullptr)
    WriteMaterialProperty(*m_MaterialBindings[index].renderer, m_MaterialBindings[index].materialIndex, binding, value);
}

// Writes straight into the components, with no states, weights or layers. Names are resolved again
// on each call, and curves that have fewer than two keys or bind nothing are skipped.
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
  const float t = WrapAnimationTime(time, clip.GetRange(), wrapMode);
  Transform* root = static_cast<Transform*>(gameObject.FindComponentByExactClass(Transform::kClassID));
  if (root == nullptr)
    return;
  for (QuaternionCurve& c : clip.GetRotationCurves())
  {
    BoundCurve bound;
    if (c.curve.GetKeyCount() < 2 || !BindCurve(MakeKey(c, Transform::kClassID, "m_LocalRotation", 0), *root, bound))
      continue;
    // An interpolated quaternion need not have unit length, so it is normalised as it is written.
    NormalizeQuaternionOrIdentity(*static_cast<Quaternionf*>(bound.target), c.curve.EvaluateClamp(t));
    // The value went directly into memory, past any setter; Awake gives the component a chance to
    // take it up.
    bound.component->Awake(kAwakeNoReason);
  }
  auto vectors = [&](AnimationClip::Vector3Curves& list, const char* attribute) {
    for (Vector3Curve& c : list)
    {
      BoundCurve bound;
      if (c.curve.GetKeyCount() < 2 || !BindCurve(MakeKey(c, Transform::kClassID, attribute, 0), *root, bound))
        continue;
      *static_cast<Vector3f*>(bound.target) = c.curve.EvaluateClamp(t);
      bound.component->Awake(kAwakeNoReason);
    }
  };
  vectors(clip.GetPositionCurves(), "m_LocalPosition");
  vectors(clip.GetScaleCurves(), "m_LocalScale");
  for (FloatCurve& c : clip.GetFloatCurves())
  {
    BoundCurve bound;
    if (c.curve.GetKeyCount() < 2 || !BindCurve(MakeFloatKey(c), *root, bound))
      continue;
    const float value = c.curve.EvaluateClamp(t);
    // A byte acts as a switch: values within 0.001 of zero write 0 and others 1, so both 0.5 and
    // -1 give 1.
    const UInt32 type = bound.type & 15;
    if (type == kBindFloat)
      *static_cast<float*>(bound.target) = value;
    else if (type == kBindByte)
      *static_cast<UInt8*>(bound.target) = (value > 0.001f || value < -0.001f) ? 1 : 0;
    else
    {
      // The target is still the slot index from the attribute, so m_MaterialBindings plays no
      // part. No field of the renderer was written directly, hence no Awake.
      WriteMaterialProperty(*static_cast<Renderer*>(bound.component), int(intptr_t(bound.target)), bound, value);
      continue;
    }
    bound.component->Awake(kAwakeNoReason);
  }
}
