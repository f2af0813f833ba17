// Animation: 100 characters of 60 bones, each bone with a rotation, a position and a scale
// curve in two clips blended at once, sampled and written to the Transforms per frame;
// beside it the per-curve evaluation against a plain cubic Hermite over the same keys.
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "bench/BenchClassSetup.h"

namespace
{
  constexpr int kCharacters = 100;
  constexpr int kBones = 60;
  // Keys 0 to 30 at k / 30 seconds put the last key at exactly 1 s, so the clip closes its loop
  // there.
  constexpr int kKeys = 31;   // a second at 30 frames

  template<class T> T* Make(int classID) { return static_cast<T*>(CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault)); }

  // The phase also picks the name: 0 gives "walk", anything else "run". The Blend calls in Crowd
  // look the clips up by these names.
  AnimationClip* MakeCharacterClip(float phase)
  {
    AnimationClip* clip = Make<AnimationClip>(ClassID::AnimationClip);
    clip->Reset();
    clip->SetName(phase == 0 ? "walk" : "run");
    clip->SetWrapMode(kWrapLoop);
    for (int b = 0; b < kBones; ++b)
    {
      const std::string path = "b" + std::to_string(b);
      QuaternionCurve rotation;
      Vector3Curve position, scale;
      // The path must equal the name Crowd gives the bone object, "b0" to "b59", or the curves
      // find no Transform to drive.
      rotation.path = position.path = scale.path = path.c_str();
      for (int k = 0; k < kKeys; ++k)
      {
        // One full sine turn a second makes the values at t = 0 and t = 1 agree. Adding b shifts
        // each bone's swing, and a stays within 0.4, so the quaternion below turns at most 0.8
        // radians about y.
        const float t = float(k) / 30, a = std::sin(t * 6.2831853f + phase + float(b)) * 0.4f;
        rotation.curve.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0, std::sin(a), 0, std::cos(a))));
        position.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(a, 1, 0)));
        scale.curve.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(1, 1 + a * 0.1f, 1)));
      }
      // Smoothing needs a second pass: the slope at key k depends on its neighbours, and key k + 1
      // does not exist while k is being added.
      for (int k = 0; k < kKeys; ++k)
      {
        rotation.curve.SmoothTangents(k, 0);
        position.curve.SmoothTangents(k, 0);
        scale.curve.SmoothTangents(k, 0);
      }
      clip->GetRotationCurves().push_back(rotation);
      clip->GetPositionCurves().push_back(position);
      clip->GetScaleCurves().push_back(scale);
    }
    clip->NotifyStates();
    return clip;
  }

  // Puts its own time and animation managers into the global slots for as long as it lives and
  // hands the old ones back afterwards, so two crowds alive at once would have to end in reverse
  // order.
  struct Crowd
  {
    TimeManager* time = nullptr;
    AnimationManager* manager = nullptr;
    Object* previousTime = nullptr;
    Object* previousManager = nullptr;
    std::vector<GameObject*> roots;
    // The two clips are shared by all 100 characters, so they are kept apart from the roots and
    // deleted once, after the last character.
    std::vector<Object*> owned;
    Crowd()
    {
      EnsureBenchMessageSystem();
      time = Make<TimeManager>(ClassID::TimeManager);
      manager = Make<AnimationManager>(ClassID::AnimationManager);
      // Read before the slots are overwritten below, since the destructor restores from these.
      previousTime = GetManagerBySlot(kTimeManager);
      previousManager = GetManagerBySlot(kAnimationManager);
      SetManagerInSlot(kTimeManager, time);
      SetManagerInSlot(kAnimationManager, manager);
      time->SetTime(0);
      AnimationClip* walk = MakeCharacterClip(0);
      AnimationClip* run = MakeCharacterClip(1.3f);
      for (int c = 0; c < kCharacters; ++c)
      {
        GameObject* root = CreateGameObject("character");
        for (int b = 0; b < kBones; ++b)
        {
          GameObject* bone = CreateGameObject(("b" + std::to_string(b)).c_str());
          // Bones hang directly under the root, so a curve path is just the bone's name. The
          // destructor relies on this too: it gathers only one level of children.
          static_cast<Transform*>(bone->FindComponentByExactClass(ClassID::Transform))
              ->SetParent(static_cast<Transform*>(root->FindComponentByExactClass(ClassID::Transform)), 0);
        }
        Animation* animation = Make<Animation>(ClassID::Animation);
        animation->Reset();
        // Set before Activate, so that only the two Blend calls below decide what plays.
        animation->SetPlayAutomatically(false);
        animation->GetClipList().push_back(PPtr<AnimationClip>(walk));
        animation->GetClipList().push_back(PPtr<AnimationClip>(run));
        root->AddComponentInternal(animation);
        root->Activate();
        // Half weight each with no fade: both states count in full from the first frame, and the
        // cost a frame stays even.
        animation->Blend(EngineString("walk"), 0.5f, 0);
        animation->Blend(EngineString("run"), 0.5f, 0);
        roots.push_back(root);
      }
      owned = {walk, run};
    }
    GameObject* CreateGameObject(const char* name)
    {
      GameObject* go = Make<GameObject>(ClassID::GameObject);
      go->Reset();
      go->SetName(name);
      Transform* t = Make<Transform>(ClassID::Transform);
      t->Reset();
      go->AddComponentInternal(t);
      return go;
    }
    // Characters go first, while the managers are still in their slots, then the clips. The slots
    // are restored before the managers are deleted, so no slot points at a deleted object.
    ~Crowd()
    {
      for (GameObject* root : roots)
      {
        Transform* t = static_cast<Transform*>(root->FindComponentByExactClass(ClassID::Transform));
        std::vector<GameObject*> all{root};
        for (int i = 0; i < t->GetChildrenCount(); ++i)
          all.push_back(t->GetChild(i)->GetGameObjectPtr());
        // The list is complete before anything is deleted, and walking it backwards removes the 60
        // bones before the root whose Transform they hang from.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
        {
          GameObject* go = *it;
          // Takes the last component each time, so the Transform, added first, goes last. Each one
          // is detached before it is deleted, leaving the object no stale pointer.
          while (go->GetComponentCount() > 0)
          {
            Component* component = go->GetComponentAtIndex(go->GetComponentCount() - 1);
            go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
            DeleteObject(component);
          }
          DeleteObject(go);
        }
      }
      for (Object* o : owned)
        DeleteObject(o);
      SetManagerInSlot(kTimeManager, previousTime);
      SetManagerInSlot(kAnimationManager, previousManager);
      DeleteObject(manager);
      DeleteObject(time);
    }
  };

  void BM_animation_Crowd100x60Bones2States(benchmark::State& state)
  {
    Crowd crowd;
    double t = 0;
    for (auto _ : state)
    {
      // Steps of 1/60 s against keys 1/30 s apart put every other frame midway between two keys,
      // and 60 frames play the loop once.
      t += 1.0 / 60;
      crowd.time->SetTime(t);
      crowd.manager->Update();
    }
    // 6000 bones; with three curves in each of two clips that is 36000 curves behind one frame's
    // time.
    state.counters["bones"] = double(kCharacters * kBones);
  }
  BENCHMARK(BM_animation_Crowd100x60Bones2States)->Unit(benchmark::kMillisecond);

  // The per-curve evaluation at advancing times: the engine's cached curve, and the same
  // keys through a plain Hermite (search of the segment and the cubic).
  AnimationCurve MakeFloatCurve()
  {
    AnimationCurve curve;
    // The argument is in radians, so neighbouring keys differ widely and the segments are properly
    // curved. Both benchmarks below take their keys from here.
    for (int k = 0; k < kKeys; ++k)
      curve.AddKey(Keyframe(float(k) / 30, std::sin(float(k))));
    for (int k = 0; k < kKeys; ++k)
      curve.SmoothTangents(k, 0);
    return curve;
  }

  void BM_animation_CurveEvaluateClamp(benchmark::State& state)
  {
    AnimationCurve curve = MakeFloatCurve();
    float t = 0, sum = 0;
    for (auto _ : state)
    {
      // A segment lasts 1/30 s, so about 47 evaluations in a row fall into the same one, which
      // favours a cached segment.
      t += 0.0007f;
      if (t >= 1)
        t = 0;
      sum += curve.EvaluateClamp(t);
    }
    benchmark::DoNotOptimize(sum);
  }
  BENCHMARK(BM_animation_CurveEvaluateClamp);

  void BM_animation_PlainHermitePeer(benchmark::State& state)
  {
    const AnimationCurve source = MakeFloatCurve();
    const std::vector<Keyframe> keys = source.GetKeys();
    float t = 0, sum = 0;
    size_t segment = 0;
    for (auto _ : state)
    {
      t += 0.0007f;
      if (t >= 1)
      {
        t = 0;
        // The search below only moves forward, so it has to start over when the time does.
        segment = 0;
      }
      // The bound keeps segment + 1 a valid index: with 31 keys the search stops at 29. For t =
      // 0.05 it passes key 1 (0.033) and stops before key 2 (0.067), giving segment 1.
      while (segment + 2 < keys.size() && keys[segment + 1].time <= t)
        ++segment;
      const Keyframe& a = keys[segment];
      const Keyframe& b = keys[segment + 1];
      const float dx = b.time - a.time, s = (t - a.time) / dx, s2 = s * s, s3 = s2 * s;
      // Slopes are per second while the cubic runs over s from 0 to 1, hence the factor dx. At s =
      // 0.5 the values weigh 0.5 each and the slopes 0.125 and -0.125.
      sum += (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dx * a.outSlope + (s3 - s2) * dx * b.inSlope + (3 * s2 - 2 * s3) * b.value;
    }
    benchmark::DoNotOptimize(sum);
  }
  BENCHMARK(BM_animation_PlainHermitePeer);
}
