/*
 * Ties a component's levels of detail to the LODGroupManager and to the scene nodes of the
 * renderers it names. Register obtains a record index and then stamps it, with the level bits, on
 * the nodes; LeaveLODSystem undoes both. A change that alters the level distances goes through the
 * manager again, while a plain move only updates the reference point. Renderers and groups point
 * at one another with raw pointers, so whichever is destroyed first has to unhook itself from the
 * other.
 */
#include "Runtime/Camera/Culling/LODGroup.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/FormatToString.h"

IMPLEMENT_ENGINE_CLASS(LODGroup, &LODGroup::InitializeClass, &LODGroup::CleanupClass)

namespace
{
  void OnTransformChangedHandler(Object* receiver, int, MessageArgument& argument)
  {
    static_cast<LODGroup*>(receiver)->OnTransformChanged(argument.GetInt());
  }

  // Null for a renderer that is not in the scene. Such a renderer loses nothing, because
  // Renderer::RefreshLODMembership asks the group for the same data when its node is next
  // refreshed.
  SceneNode* NodeOf(const Renderer& renderer)
  {
    Scene* scene = GetScenePtr();
    SceneHandle h = renderer.GetSceneHandle();
    if (scene == nullptr || h < 0 || h >= scene->GetNodeCount())
      return nullptr;
    return &scene->GetNode(h);
  }

  void SetQualityLODBias(float bias) { GetLODGroupManager().SetLODBias(bias); }
  void SetQualityMaximumLODLevel(int level) { GetLODGroupManager().SetMaximumLODLevel(level); }

  // The device reads vSyncCount and antiAliasing again when the screen applies the
  // request in the next frame.
  void ReapplyCurrentResolution()
  {
    if (ScreenManager* screen = GetScreenManagerPtr())
      screen->RequestResolution(screen->GetWidth(), screen->GetHeight(), screen->IsFullScreen(),
                                screen->GetCurrentResolution().refreshRate);
  }

  // Installed with the LOD group manager: the quality levels reach the texture system,
  // that manager and the screen.
  constexpr QualitySettingsTargets kQualityTargets = {&Texture::SetAnisotropicFilteringMode, &Texture::SetMasterTextureLimit,
                                                      &SetQualityLODBias, &SetQualityMaximumLODLevel, &ReapplyCurrentResolution};
}

LODGroup::LODGroup(MemoryLabel label, CreationKind kind)
  : Component(label, kind), m_LocalReferencePoint(0, 0, 0), m_Size(1.0f), m_ScreenRelativeTransitionHeight(0.0f), m_Enabled(true),
    m_LODGroupIndex(-1)
{
}

LODGroup::~LODGroup()
{
  // An index of -1 also means m_Renderers is empty, as only Register fills it. Any other value, 0
  // included, means renderers still hold a pointer to this group.
  if (m_LODGroupIndex != -1)
    LeaveLODSystem();
}

void LODGroup::InitializeClass()
{
  CreateLODGroupManager();
  SetQualitySettingsTargets(&kQualityTargets);
  RegisterMessageHandler(ClassID::LODGroup, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
}

void LODGroup::CleanupClass()
{
  // The targets go first: the LOD setters call GetLODGroupManager, which would make a new manager
  // if a quality change arrived after the old one was destroyed.
  SetQualitySettingsTargets(nullptr);
  DestroyLODGroupManager();
}

void LODGroup::Reset()
{
  Super::Reset();
  m_LocalReferencePoint = Vector3f(0, 0, 0);
  m_Size = 1.0f;
  m_ScreenRelativeTransitionHeight = 0.0f;
  m_LODs.clear();
}

void LODGroup::ResetFromContext()
{
  // Appends to whatever m_LODs holds, so the list is three levels long only when it starts empty,
  // as Reset leaves it. With a world size of 3 these heights give level distances of about 5, 10
  // and 30.
  for (float h : {0.6f, 0.3f, 0.1f})
  {
    LOD lod;
    lod.screenRelativeHeight = h;
    m_LODs.push_back(lod);
  }
}

void LODGroup::CheckConsistency()
{
  Super::CheckConsistency();
  // A level mask has one bit per level in eight bits, so further levels could not be selected.
  if (m_LODs.size() > size_t(kMaximumLODLevels))
    m_LODs.resize(size_t(kMaximumLODLevels));
}

void LODGroup::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // Leaving first makes a repeated Awake pick up changed levels, size and enabled state, and keeps
  // the group from owning two records. On an inactive object it then stays at -1.
  if (m_LODGroupIndex != -1)
    LeaveLODSystem();
  GameObject* go = GetGameObjectPtr();
  if (go != nullptr && go->IsActive())
    Register();
}

void LODGroup::Deactivate(DeactivationKind)
{
  if (m_LODGroupIndex != -1)
    LeaveLODSystem();
}

float LODGroup::GetWorldSpaceScale() const
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (t == nullptr)
    return 1.0f;
  Vector3f s = t->GetLossyScale();
  // Takes the largest axis without its sign, so a mirrored object keeps a positive size: scale
  // (-3, 1, 2) gives 3.
  return std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  return t != nullptr ? t->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

void LODGroup::Register()
{
  // Expects an index of -1, because AddGroup appends a new record without looking for an old one.
  // The index must be settled before RegisterRenderers copies it into the nodes. A disabled group
  // takes 0, the "no group" index, yet still claims its renderers.
  if (m_Enabled)
    GetLODGroupManager().AddGroup(*this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
  else
    m_LODGroupIndex = 0;
  RegisterRenderers();
}

void LODGroup::LeaveLODSystem()
{
  // The nodes are cleared while the index is still ours. RemoveGroup moves the last record into
  // the freed slot, so a node left with the old index would follow another group's selection.
  ClearRenderers();
  if (m_LODGroupIndex == 0)
    m_LODGroupIndex = -1;
  else if (m_LODGroupIndex > 0)
    GetLODGroupManager().RemoveGroup(*this);
}

void LODGroup::RegisterRenderers()
{
  for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaximumLODLevels); ++i)
  {
    for (const LODRenderer& entry : m_LODs[i].renderers)
    {
      // An ID of 0 is an empty slot in the list; a nonzero ID can still resolve to null, which is
      // skipped as well.
      if (entry.renderer.GetInstanceID() == 0)
        continue;
      Renderer* renderer = entry.renderer.Get();
      if (renderer == nullptr)
        continue;
      LODGroup* other = renderer->GetLODGroup();
      // The first mention claims the renderer and starts its mask; later mentions in this group
      // only add bits. A renderer listed in levels 0 and 1 ends with mask 3 and appears once in
      // m_Renderers.
      if (other == nullptr)
      {
        renderer->SetLODGroup(this);
        if (SceneNode* node = NodeOf(*renderer))
        {
          node->lodGroupIndex = m_LODGroupIndex;
          node->lodMask = 1 << i;
        }
        m_Renderers.push_back(renderer);
      }
      else if (other == this)
      {
        if (SceneNode* node = NodeOf(*renderer))
          node->lodMask |= 1 << i;
      }
      else
      {
        // The group that claimed the renderer first keeps it, and this group leaves its node
        // untouched.
        EngineString message = FormatToString("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                              renderer->GetName(), GetName(), other->GetName());
        WarningStringObject(message.c_str(), renderer);
      }
    }
  }
}

void LODGroup::ClearRenderers()
{
  for (Renderer* renderer : m_Renderers)
  {
    renderer->SetLODGroup(nullptr);
    if (SceneNode* node = NodeOf(*renderer))
      node->lodGroupIndex = node->lodMask = 0;
  }
  m_Renderers.clear();
}

// Works the mask out from the stored levels by instance ID rather than from a node, so it also
// serves a renderer whose node was just made. Listed in levels 1 and 2 it yields 6.
void LODGroup::GetLODInfo(const Renderer* renderer, int& recordIndex, int& lodMask) const
{
  lodMask = 0;
  recordIndex = m_LODGroupIndex;
  if (renderer == nullptr)
    return;
  int id = renderer->GetInstanceID();
  for (size_t i = 0; i < m_LODs.size() && i < size_t(kMaximumLODLevels); ++i)
    for (const LODRenderer& entry : m_LODs[i].renderers)
      if (entry.renderer.GetInstanceID() == id)
        lodMask |= 1 << i;
}

// The manager calls this when it moves the group's record to another slot, so the nodes must
// follow along with the field.
void LODGroup::SetLODGroupIndex(int index)
{
  m_LODGroupIndex = index;
  for (Renderer* renderer : m_Renderers)
    if (SceneNode* node = NodeOf(*renderer))
      node->lodGroupIndex = index;
}

// Called from the renderer's destructor so that no dead pointer stays here. The last entry fills
// the gap, so the order of m_Renderers is not kept.
void LODGroup::RemoveRenderer(Renderer* renderer)
{
  auto it = std::find(m_Renderers.begin(), m_Renderers.end(), renderer);
  if (it == m_Renderers.end())
    return;
  *it = m_Renderers.back();
  m_Renderers.pop_back();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
  m_LocalReferencePoint = point;
  if (m_LODGroupIndex != -1)
  {
    LeaveLODSystem();
    Register();
  }
}

void LODGroup::SetSize(float size)
{
  m_Size = size;
  // The distances in the record are multiples of the size, so a registered group is entered
  // afresh; an unregistered one just stores the value for its next Register.
  if (m_LODGroupIndex != -1)
  {
    LeaveLODSystem();
    Register();
  }
}

void LODGroup::OnTransformChanged(int changeMask)
{
  // At 0 or -1 the group has no record to update.
  if (m_LODGroupIndex <= 0)
    return;
  // Scale enters the level distances, so they are all recomputed; other changes can only shift the
  // reference point.
  if ((changeMask & kScaleChanged) != 0)
    GetLODGroupManager().UpdateGroup(m_LODGroupIndex, *this, GetWorldReferencePoint(), GetWorldSpaceScale() * m_Size);
  else
    GetLODGroupManager().SetWorldReferencePoint(m_LODGroupIndex, GetWorldReferencePoint());
}

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // A visitor of references is given only m_LODs, the one field here that holds any.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
  }
  transfer.Transfer(m_LODs, "m_LODs");
  if constexpr (!TransferFunction::kIsPPtrVisitor)
    transfer.Transfer(m_Enabled, "m_Enabled");
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)
