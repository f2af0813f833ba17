#pragma once
// The Animation component (class 111): one AnimationState per clip of its list, played,
// cross-faded, blended, queued, stopped and rewound by name; each update (per frame, or
// per fixed step when it animates physics) advances the states, starts queued clips and
// blends the clips' curves by layer and weight into the transforms, fields and materials
// of its hierarchy through bindings made once by name. Culling: 0 always animate, 1 while
// a renderer of the hierarchy is visible, 2 and 3 while cameras see the clips' bounds or
// the user's box. Main thread only.

#include "Runtime/Camera/Culling/BoundsCulledNode.h"
#include "Runtime/Camera/Culling/CullingRendererOwner.h"
#include <cstdint>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

enum AnimationPlayMode { kPlayStopSameLayer = 0, kPlayQueue = 1, kPlayStopAll = 4 };
enum AnimationCullingType { kCullAlwaysAnimate = 0, kCullBasedOnRenderers = 1, kCullBasedOnClipBounds = 2, kCullBasedOnUserBounds = 3 };

enum AnimationBindingType
{
  kBindNone = 0,
  kBindFloat = 1,
  kBindRotation = 2,
  kBindPosition = 3,
  kBindScale = 4,
  kBindByte = 5,
  kBindMaterialFloat = 6,
  kBindMaterialColor = 7,
  kBindMaterialTextureRotation = 8,
  kBindMaterialScaleOffset = 9,
};

// One binding: where a value goes, how, which active states animate it, who owns it.
struct BoundCurve
{
  void* target = nullptr;   // material types: the index of a MaterialBinding
  UInt32 type = 0;          // AnimationBindingType in bits 0-3; material: the component in bits 28-31
  UInt32 mask = 0;
  int propertyID = -1;      // material types: the shader property (built-in ids need all 32 bits)
  Object* component = nullptr;
};

struct MaterialBinding
{
  int materialIndex = 0;
  Renderer* renderer = nullptr;
  bool operator==(const MaterialBinding& o) const { return materialIndex == o.materialIndex && renderer == o.renderer; }
};

class Animation : public Behaviour, public BoundsCulledNode, public CullingRendererOwner
{
  DECLARE_ENGINE_CLASS(Animation, Behaviour, 111)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<AnimationState*> States;
  enum DirtyBits { kRebind = 1, kResort = 2 };
  static constexpr int kMaxActiveStates = 32;

  Animation(MemoryLabel label, CreationKind kind);
  ~Animation() override;
  static void InitializeClass();

  void Awake(AwakeReason reason) override;
  void Deactivate(DeactivationKind kind) override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;

  // Settings.
  AnimationClip* GetClip() const;
  int GetClipInstanceID() const { return m_Animation.GetInstanceID(); }
  void SetClip(int clipInstanceID) { m_Animation.SetInstanceID(clipInstanceID); }
  bool GetPlayAutomatically() const { return m_PlayAutomatically; }
  void SetPlayAutomatically(bool b) { m_PlayAutomatically = b; }
  int GetWrapMode() const { return m_WrapMode; }
  void SetWrapMode(int mode);
  bool GetAnimatePhysics() const { return m_AnimatePhysics; }
  void SetAnimatePhysics(bool b);
  int GetCullingType() const { return m_CullingType; }
  void SetCullingType(int type);
  AABB GetLocalBounds() const;
  void SetLocalBounds(const AABB& box);
  std::vector<PPtr<AnimationClip> >& GetClipList() { return m_Animations; }

  // Playing by name (errors logged for unknown names).
  bool Play(const EngineString& name, int mode);
  bool PlayDefaultAnimation(int mode);
  void CrossFade(const EngineString& name, float fadeLength, int mode);
  void Blend(const EngineString& name, float targetWeight, float fadeLength);
  AnimationState* CrossFadeQueued(const EngineString& name, float fadeLength, int queueMode, int mode);
  void Stop();
  void StopByName(const EngineString& name);
  void Rewind();
  void RewindByName(const EngineString& name);
  void Sample();
  bool GetIsPlaying() const;
  bool IsPlaying(const EngineString& name);
  void AddClip(AnimationClip& clip, const EngineString& newName, int firstFrame, int lastFrame, bool addLoopFrame);
  void RemoveClip(AnimationClip& clip);
  void RemoveClipByName(const EngineString& name);
  int GetClipCount() const { return int(m_Animations.size()); }
  AnimationState* GetState(const EngineString& name);
  AnimationState* GetStateAtIndex(int index);
  int GetStateCount();
  // Null when no state of this component has the serial (AnimationState::GetSerial).
  AnimationState* FindStateBySerial(std::uint32_t serial) const;
  void SyncLayer(int layer);

  void CrossFadeState(AnimationState& state, float fadeLength, int mode, bool clearQueuedAnimations);
  void BlendState(AnimationState& state, float targetWeight, float fadeLength);
  AnimationState* CrossFadeQueuedState(AnimationState& state, float fadeLength, int queueMode, int mode);
  AnimationState* CloneStateForQueue(AnimationState& state);
  void BuildAnimationStates();
  void ReleaseAnimationStates();

  // The update: sync, advance, queue, sample.
  void UpdateAnimation(double globalTime);
  void SampleInternal();
  void ApplyLayerSync(int layer);
  bool BuildActiveStates();
  // False when a script they woke destroyed this component or its bindings.
  bool BlendMasked();
  bool BlendGeneric();
  void BlendAdditive();
  void SendTransformChanged();
  const std::vector<MaterialBinding>& GetMaterialBindings() const { return m_MaterialBindings; }
  void WriteMaterialValue(const BoundCurve& binding, float value);

  // Bindings.
  void RebuildBindings();
  void ClearBindings();
  const std::vector<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
  const std::vector<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
  int GetTransformChangeMask() const { return m_TransformChangeMask; }

  // Visibility and culling.
  bool IsVisible() const { return m_Visible; }
  void SetVisible(bool visible);
  void UpdateVisibleFromRenderers();
  void RecomputeCullingRenderers();
  void ClearCullingRenderers();
  void RemoveCullingRenderer(Renderer* renderer);
  AABB GetWorldAABB();
  // As the culling scene sees a bounds-culled component.
  AABB GetCullingWorldAABB() override { return GetWorldAABB(); }
  int GetCullingLayer() const override;
  int GetCullingInstanceID() const override { return GetInstanceID(); }
  void SetSeenByCameras(bool seen) override;
  // As its culling renderers tell it.
  void CullingRendererBecameVisible() override { SetVisible(true); }
  void CullingRendererBecameInvisible() override { UpdateVisibleFromRenderers(); }
  void CullingRendererDestroyed(Renderer& renderer) override { RemoveCullingRenderer(&renderer); }
  AABB ComputeClipsBounds();
  void RecomputeClipBounds() { m_ClipBounds = ComputeClipsBounds(); }
  const std::vector<int>& GetCullingRenderers() const { return m_CullingRenderers; }

  States& GetStates() { return m_States; }
  IntrusiveListNode& GetManagerNode() { return m_ManagerNode; }
  bool IsInManagerList() const { return m_ManagerNode.IsInList(); }

private:
  struct QueuedAnimation
  {
    int mode;
    float fadeLength;
    AnimationState* state;
  };

  bool HasState(const AnimationState* state) const;
  void ProcessQueue(bool& changed);
  void AddCullingRenderers(Transform& transform);
  void DestroyStateAt(size_t index);
  void ReportNotAttached(const AnimationState& state, int line);
  void ReportNotFound(const EngineString& name, int line);
  static void OnDestroyedComponent(Object* component, void* animation);

  PPtr<AnimationClip> m_Animation;
  std::vector<PPtr<AnimationClip> > m_Animations;
  int m_WrapMode;
  bool m_PlayAutomatically;
  bool m_AnimatePhysics;
  int m_CullingType;
  AABB m_UserAABB;

  bool m_Visible;
  std::vector<Transform*> m_AffectedTransforms;
  int m_TransformChangeMask;
  std::vector<int> m_CullingRenderers;   // instance IDs: a destroyed renderer resolves to nothing
  std::vector<BoundCurve> m_BoundCurves;
  std::vector<MaterialBinding> m_MaterialBindings;
  States m_States;
  AnimationState* m_ActiveStates[kMaxActiveStates];
  int m_ActiveStateCount;
  int m_DirtyMask;
  IntrusiveListNode m_ManagerNode;
  std::vector<int> m_SyncedLayers;
  std::vector<QueuedAnimation> m_Queue;
  AABB m_ClipBounds;
  IntrusiveListNode m_SceneNode;   // in the culling scene's list of bounds-culled components
  bool m_HasObserver;
};
