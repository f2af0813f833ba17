// The per-update work of an Animation: layer sync, advancing the states, the queue, and
// blending the playing states' curves by layer and weight into the bindings.
#include <algorithm>
#include <cmath>
#include <span>
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationScratch.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
  // Higher layers first, then names in descending byte order; equal states keep their order.
  bool ComesBefore(const AnimationState* a, const AnimationState* b)
  {
    // ComputeLayerWeights walks the states in this order and hands weight downwards, so the
    // highest layer has to come first.
    if (a->GetLayer() != b->GetLayer())
      return a->GetLayer() > b->GetLayer();
    return a->GetName().compare(b->GetName()) > 0;
  }

  // Final weights per state of the sequence: each layer group takes what the layers
  // above left, then everything is normalised.
  template<class Contributes>
  void ComputeLayerWeights(AnimationState* const* states, int count, Contributes&& contributes, float* weights)
  {
    // Scratch per state: its group (-1: it does not contribute); per group: sum and factor.
    AnimationScratch<int> group{size_t(count)};
    // The group index starts at 0 and can grow by one at most from the second state on, so count
    // entries are enough for the groups too.
    AnimationScratch<float> sums{size_t(count)};
    int groups = 0;
    int g = 0;
    int previousLayer = count > 0 ? states[0]->GetLayer() : 0;
    for (int i = 0; i < count; ++i)
    {
      group[size_t(i)] = -1;
      const bool c = contributes(i);
      if (c && states[i]->GetLayer() != previousLayer)
        ++g;
      if (c)
      {
        // Sums are zeroed when a group is first reached. If the leading states do not contribute,
        // group 0 may be passed over; its sum of 0 then leaves the remaining share untouched.
        for (; groups <= g; ++groups)
          sums[size_t(groups)] = 0.0f;
        sums[size_t(g)] += states[i]->GetWeight();
        group[size_t(i)] = g;
      }
      previousLayer = states[i]->GetLayer();
    }
    float remaining = 1;
    for (int k = 0; k < groups; ++k)
    {
      const float sum = sums[size_t(k)];
      // A group whose weights sum to less than 1 takes only that much and leaves the rest to the
      // groups below; a larger sum is scaled down to the share available. With 0.25 above and two
      // states of weight 1 below, the factors are 1 and 0.75 / 2 = 0.375, giving 0.25, 0.375 and
      // 0.375.
      const float m = std::max(sum, 1.0f);
      sums[size_t(k)] = m > 0.0001f ? remaining / m : 0;   // the group's factor from now on
      remaining = remaining * (1 - sum);
      if (!(remaining > 0))
        remaining = 0;
    }
    float total = 0;
    for (int i = 0; i < count; ++i)
    {
      weights[i] = group[size_t(i)] >= 0 ? states[i]->GetWeight() * sums[size_t(group[size_t(i)])] : 0;
      total += weights[i];
    }
    // Makes up for weight that no group claimed: a single state of weight 0.3 ends up at 1 and
    // shows its full pose instead of one scaled towards zero.
    for (int i = 0; i < count; ++i)
      weights[i] = total > 0.0001f ? weights[i] / total : 0;
  }

  Quaternionf NormalizedOrIdentity(const Quaternionf& q)
  {
    Quaternionf out;
    NormalizeQuaternionOrIdentity(out, q);
    return out;
  }

  // Normalised linear interpolation (the second flipped into the first's hemisphere).
  Quaternionf Nlerp(const Quaternionf& from, Quaternionf to, float t)
  {
    // q and -q are the same rotation, but interpolating between opposite signs would take the long
    // way round.
    if (from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w < 0)
      to = -to;
    return NormalizedOrIdentity(from + (to - from) * t);
  }

  // Running sum for one binding. The quaternion starts at all zeros, not at identity, so that the
  // samples alone decide the result; it has no unit length until WriteBlended normalises it.
  struct Accumulator
  {
    Quaternionf q{0, 0, 0, 0};
    Vector3f v{0, 0, 0};
    float f = 0;
    bool any = false;
  };

  // Adds one state's weighted sample. The low four bits of the type select the kind of curve
  // behind the untyped pointer, so they must agree with what was bound; everything that is not
  // rotation, position or scale is read as a float curve.
  void AccumulateSample(const BoundCurve& binding, const void* curve, float time, float weight, Accumulator& acc)
  {
    acc.any = true;
    switch (binding.type & 15)
    {
      case kBindRotation:
      {
        Quaternionf q = static_cast<const AnimationCurveQuat*>(curve)->EvaluateClamp(time);
        float dot = acc.q.x * q.x + acc.q.y * q.y + acc.q.z * q.z + acc.q.w * q.w;
        // A sample on the far hemisphere is negated, or two nearly equal rotations of opposite
        // sign would cancel out. The first sample meets a zero sum, so its dot product is 0 and it
        // keeps its sign.
        acc.q = acc.q + q * ((dot < 0 ? -1.0f : 1.0f) * weight);
        break;
      }
      case kBindPosition:
      case kBindScale:
        acc.v = acc.v + static_cast<const AnimationCurveVec3*>(curve)->EvaluateClamp(time) * weight;
        break;
      default:
        acc.f += static_cast<const AnimationCurve*>(curve)->EvaluateClamp(time) * weight;
        break;
    }
  }
}

void Animation::ApplyLayerSync(int layer)
{
  float W = 0, S = 0, T = 0;
  for (AnimationState* s : m_States)
  {
    if (!s->GetEnabled() || s->GetLayer() != layer)
      continue;
    const float length = s->GetLength();
    if (length == 0)
      continue;   // a clip of length 0 has no normalised time
    const float w = std::max(s->GetWeight(), 0.0f);
    W += w;
    S += (s->GetSpeed() / length) * w;
    T += float(s->GetTimeDouble() / double(length)) * w;
  }
  // Without any weight there is no average to follow, so speeds and times stay as they are.
  if (!(W > 0.0001f))
    return;
  for (AnimationState* s : m_States)
    if (s->GetEnabled() && s->GetLayer() == layer && s->GetLength() != 0)
    {
      s->SetSyncedSpeed(s->GetLength() * (S / W));
      s->SetTime(s->GetLength() * (T / W));
    }
}

// Layer sync comes first so that the states advance with the synced speed. Then each state
// advances, which may fire events, the queue may start more states, and the pose is sampled at
// most once at the end.
void Animation::UpdateAnimation(double globalTime)
{
  for (int layer : m_SyncedLayers)
    ApplyLayerSync(layer);
  const int selfID = GetInstanceID();
  bool needsSampling = false;
  // States are held by serial: an event's function may destroy them, or this component.
  const size_t stoppedCapacity = m_States.size();
  AnimationScratch<std::uint32_t> stopped(stoppedCapacity);
  size_t stoppedCount = 0;
  for (size_t i = 0; i < m_States.size();)
  {
    AnimationState* state = m_States[i];
    if (state->GetEnabled())
    {
      const std::uint32_t serial = state->GetSerial();
      const bool didStop = state->UpdateAnimation(globalTime, *this);
      // An event's function may have destroyed this component, so no member may be touched before
      // this check.
      if (!IsStillAlive(selfID, this))
        return;
      if (i >= m_States.size() || m_States[i] != state || state->GetSerial() != serial)
      {
        // The list changed: go on from where the state is now, or from this index
        // (which holds the next one) when it is gone.
        state = FindStateBySerial(serial);
        if (state == nullptr)
          continue;
        i = size_t(std::find(m_States.begin(), m_States.end(), state) - m_States.begin());
      }
      // The array was sized before the loop, and event functions may add states, hence the bound.
      // A state about to be deleted is left out because it is destroyed a few steps below.
      if (didStop && !state->IsToBeDeleted() && stoppedCount < stoppedCapacity)
        stopped[stoppedCount++] = serial;
    }
    if (state->ShouldUse())
      needsSampling = true;
    // The changes are collected in the component even when nothing is sampled now; they wait there
    // for the next SampleInternal.
    m_DirtyMask |= state->GetDirtyMask();
    state->ClearDirtyMask();
    if (state->IsToBeDeleted())
    {
      DestroyStateAt(i);
      // The resort also makes SampleInternal drop its cached list of active states, which may
      // still point at the destroyed one.
      m_DirtyMask |= kResort;
      continue;
    }
    ++i;
  }
  bool started = false;
  ProcessQueue(started);
  needsSampling = needsSampling || started;
  // The stopped states still here show their last pose once more.
  size_t finalCount = 0;
  // Looked up by serial again, since later events or the queue may have removed some. The
  // survivors are packed to the front of the same array; finalCount never passes k, so no unread
  // entry is overwritten.
  for (size_t k = 0; k < stoppedCount; ++k)
    if (AnimationState* state = FindStateBySerial(stopped[k]))
    {
      stopped[finalCount++] = stopped[k];
      state->BeginFinalSample();
    }
  if (finalCount != 0)
  {
    SampleInternal();
    if (!IsStillAlive(selfID, this))
      return;
    // Another lookup, because sampling can wake scripts that destroy states.
    for (size_t k = 0; k < finalCount; ++k)
      if (AnimationState* state = FindStateBySerial(stopped[k]))
        state->EndFinalSample();
  }
  else if (needsSampling)
    SampleInternal();
}

// Shows the states' present times without advancing them, so neither the queue nor layer sync is
// run here.
void Animation::Sample()
{
  if (m_States.empty())
    return;
  bool any = false;
  for (AnimationState* state : m_States)
  {
    // The loop does not stop at the first usable state: the dirty masks of the rest have to be
    // gathered too.
    any = any || state->ShouldUse();
    m_DirtyMask |= state->GetDirtyMask();
    state->ClearDirtyMask();
  }
  if (any)
    SampleInternal();
}

void Animation::SampleInternal()
{
  // Bindings are renewed first because everything after this point finds a state's curve by its
  // binding index.
  if ((m_DirtyMask & kRebind) != 0)
    RebuildBindings();
  if ((m_DirtyMask & kResort) != 0)
  {
    std::stable_sort(m_States.begin(), m_States.end(), ComesBefore);
    m_DirtyMask &= ~kResort;
    // Forgetting the active states forces BuildActiveStates to compare against an empty list, so
    // the mask bits are assigned anew for the new order.
    m_ActiveStateCount = 0;
  }
  if (m_BoundCurves.empty())
    return;
  // A script the blend woke may have destroyed this component or its bindings.
  if (BuildActiveStates())
  {
    if (m_ActiveStateCount != 0 && !BlendMasked())
      return;
  }
  else if (!BlendGeneric())
    return;
  // Additive states build on the value each target holds, so they run after the ordinary blend has
  // written it.
  BlendAdditive();
  SendTransformChanged();
}

// Collects the usable non-additive states into a fixed array and notes per binding which of them
// have a curve. False sends the caller to BlendGeneric because the array filled up before the list
// ended.
bool Animation::BuildActiveStates()
{
  AnimationState* taken[kMaxActiveStates];
  int count = 0;
  size_t i = 0;
  for (; i < m_States.size() && count < kMaxActiveStates; ++i)
  {
    AnimationState* s = m_States[i];
    if (s->ShouldUse() && s->GetBlendMode() == 0)
      taken[count++] = s;
  }
  if (count == kMaxActiveStates && i < m_States.size())
    return false;   // the general path, whatever the states left are
  // The same states in the same order mean that the stored masks still hold, which spares the walk
  // over all bindings on most steady frames.
  if (count == m_ActiveStateCount && std::equal(taken, taken + count, m_ActiveStates))
    return true;
  m_ActiveStateCount = count;
  std::copy(taken, taken + count, m_ActiveStates);
  for (size_t b = 0; b < m_BoundCurves.size(); ++b)
  {
    // Bit j stands for active state j: if states 0 and 2 have a curve here, the mask is 5. With 32
    // bits to use, kMaxActiveStates must not exceed 32.
    UInt32 mask = 0;
    for (int j = 0; j < count; ++j)
      if (int(b) < taken[j]->GetCurveCount() && taken[j]->GetCurves()[b] != nullptr)
        mask |= 1u << j;
    m_BoundCurves[b].mask = mask;
  }
  return true;
}

namespace
{
  // The component whose fields were written last, awoken once its run of bindings ends.
  // Its Awake may run a script (OnValidate) that destroys this Animation or a bound
  // component (which clears the bindings): the blend stops then.
  struct PendingAwake
  {
    explicit PendingAwake(Animation& animation)
        : animation(animation), animationID(animation.GetInstanceID()), bindingCount(animation.GetBoundCurves().size())
    {
    }
    ~PendingAwake() { Flush(); }
    // For bindings A.x, A.y, B.z the first two share one pending entry; A is awoken when B.z
    // arrives and B by the final Flush. Bindings of one component should therefore lie next to
    // each other, or it is awoken once per run.
    void Switch(Object* next)
    {
      if (next == component || broken)
        return;
      Flush();
      component = next;
    }
    // False once the blend must stop.
    bool Flush()
    {
      Object* awoken = component;
      // Cleared before Awake, so the Flush in the destructor finds nothing left to do after an
      // explicit one.
      component = nullptr;
      if (awoken != nullptr && !broken)
      {
        awoken->Awake(kAwakeNoReason);
        broken = !IsStillAlive(animationID, &animation) || animation.GetBoundCurves().size() != bindingCount;
      }
      return !broken;
    }

    Animation& animation;
    const int animationID;
    const size_t bindingCount;
    Object* component = nullptr;
    bool broken = false;
  };
}

// Writes an accumulated value through its binding.
static void WriteBlended(Animation& animation, const BoundCurve& binding, const Accumulator& acc, PendingAwake& pending);

bool Animation::BlendMasked()
{
  float weights[kMaxActiveStates];
  UInt32 previousMask = 0;
  bool first = true;
  PendingAwake pending(*this);
  for (size_t index = 0; index < m_BoundCurves.size() && !pending.broken; ++index)
  {
    const BoundCurve& binding = m_BoundCurves[index];
    // Weights depend on which states take part, so a run of bindings with the same mask shares one
    // computation.
    if (first || binding.mask != previousMask)
    {
      const UInt32 mask = binding.mask;
      ComputeLayerWeights(m_ActiveStates, m_ActiveStateCount, [mask](int j) { return (mask & (1u << j)) != 0; }, weights);
      previousMask = mask;
      first = false;
    }
    // No state has a curve for this binding, so its target keeps the value it has.
    if (binding.mask == 0)
      continue;
    Accumulator acc;
    for (int j = 0; j < m_ActiveStateCount; ++j)
      if ((binding.mask & (1u << j)) != 0)
        AccumulateSample(binding, m_ActiveStates[j]->GetCurves()[index], m_ActiveStates[j]->GetWrappedTime(), weights[j], acc);
    WriteBlended(*this, binding, acc, pending);
  }
  return pending.Flush();
}

// The path for more states than the fixed array holds. It asks every state about every binding and
// works out the weights per binding, with no masks to reuse.
bool Animation::BlendGeneric()
{
  const int count = int(m_States.size());
  AnimationScratch<float> weights(static_cast<size_t>(count));
  PendingAwake pending(*this);
  for (size_t b = 0; b < m_BoundCurves.size() && !pending.broken; ++b)
  {
    auto has = [&](int i) {
      AnimationState* s = m_States[size_t(i)];
      return s->ShouldUse() && s->GetBlendMode() == 0 && int(b) < s->GetCurveCount() && s->GetCurves()[b] != nullptr;
    };
    ComputeLayerWeights(m_States.data(), count, has, weights.data());
    Accumulator acc;
    for (int i = 0; i < count; ++i)
      if (has(i) && weights[size_t(i)] > 0.0001f)
        AccumulateSample(m_BoundCurves[b], m_States[size_t(i)]->GetCurves()[b], m_States[size_t(i)]->GetWrappedTime(), weights[size_t(i)], acc);
    if (acc.any)
      WriteBlended(*this, m_BoundCurves[b], acc, pending);
  }
  return pending.Flush();
}

static void WriteBlended(Animation& animation, const BoundCurve& binding, const Accumulator& acc, PendingAwake& pending)
{
  switch (binding.type & 15)
  {
    case kBindRotation:
      *static_cast<Quaternionf*>(binding.target) = NormalizedOrIdentity(acc.q);
      break;
    case kBindPosition:
      *static_cast<Vector3f*>(binding.target) = acc.v;
      break;
    case kBindScale:
      *static_cast<Vector3f*>(binding.target) = acc.v;
      // The scale was written straight into the transform's memory, so its classification has to
      // be brought up to date here.
      static_cast<Transform*>(binding.component)->ClassifyLocalScaleInPlace();
      break;
    case kBindFloat:
      *static_cast<float*>(binding.target) = acc.f;
      pending.Switch(binding.component);
      break;
    // A blended flag is on as soon as it differs noticeably from zero: 0.5 and -0.5 both give 1,
    // 0.0005 gives 0.
    case kBindByte:
      *static_cast<UInt8*>(binding.target) = (acc.f > 0.001f || acc.f < -0.001f) ? 1 : 0;
      pending.Switch(binding.component);
      break;
    default:
      animation.WriteMaterialValue(binding, acc.f);
      break;
  }
}

// Adds, for each additive state, how far its curve has moved from its first key. The weight is
// clamped to 0..1 and used as it is, without the layer shares of the ordinary blend.
void Animation::BlendAdditive()
{
  AnimationScratch<AnimationState*> additiveStates(m_States.size());
  size_t additiveCount = 0;
  for (AnimationState* s : m_States)
    if (s->GetBlendMode() == 1 && s->ShouldUse())
      additiveStates[additiveCount++] = s;
  if (additiveCount == 0)
    return;
  const std::span<AnimationState*> additive(additiveStates.data(), additiveCount);
  for (size_t b = 0; b < m_BoundCurves.size(); ++b)
  {
    const BoundCurve& binding = m_BoundCurves[b];
    const UInt32 type = binding.type & 15;
    if (type != kBindRotation && type != kBindPosition && type != kBindScale)
      continue;
    bool any = false;
    if (type == kBindRotation)
    {
      Quaternionf value = *static_cast<Quaternionf*>(binding.target);
      for (AnimationState* s : additive)
      {
        if (int(b) >= s->GetCurveCount() || s->GetCurves()[b] == nullptr)
          continue;
        const AnimationCurveQuat& curve = *static_cast<const AnimationCurveQuat*>(s->GetCurves()[b]);
        const float w = std::clamp(s->GetWeight(), 0.0f, 1.0f);
        // The conjugate undoes the first key's rotation, leaving the turn made since then; at the
        // first key the delta is identity and changes nothing. Scaling it by weight means
        // interpolating from identity.
        Quaternionf delta = Conjugate(curve.GetKey(0).value) * curve.EvaluateClamp(s->GetWrappedTime());
        value = value * Nlerp(Quaternionf(0, 0, 0, 1), delta, w);
        any = true;
      }
      if (any)
        *static_cast<Quaternionf*>(binding.target) = NormalizedOrIdentity(value);
      continue;
    }
    Vector3f value = *static_cast<Vector3f*>(binding.target);
    for (AnimationState* s : additive)
    {
      if (int(b) >= s->GetCurveCount() || s->GetCurves()[b] == nullptr)
        continue;
      const AnimationCurveVec3& curve = *static_cast<const AnimationCurveVec3*>(s->GetCurves()[b]);
      const float w = std::clamp(s->GetWeight(), 0.0f, 1.0f);
      // With a first key of 1, a sample of 3 and weight 0.5, this adds 1 to the target.
      value = value + (curve.EvaluateClamp(s->GetWrappedTime()) - curve.GetKey(0).value) * w;
      any = true;
    }
    if (any)
    {
      *static_cast<Vector3f*>(binding.target) = value;
      if (type == kBindScale)
        static_cast<Transform*>(binding.component)->ClassifyLocalScaleInPlace();
    }
  }
}

// Poses were written directly through the bindings, so the transforms are notified here, once each
// after all blending rather than once per curve.
void Animation::SendTransformChanged()
{
  const int mask = m_TransformChangeMask | (GetAnimatePhysics() ? 16 : 0);
  for (Transform* transform : m_AffectedTransforms)
    transform->SendTransformChanged(mask);
}
