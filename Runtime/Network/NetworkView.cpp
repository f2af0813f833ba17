/*
 * Synchronises one observed component over the network and sends RPCs for scripts. SendState sorts
 * the players into those due an update and those due an initial state, packs each kind once, and
 * passes the stream to the manager for each recipient. ReceiveState runs the same serializers in
 * reading mode, so both ends handle the fields in one order. In reliable delta mode the bytes last
 * sent and last received are the base for the next message. Scope and initial-state flags are
 * indexed by a player's init index, not by its player number.
 */
#include "Runtime/Network/NetworkView.h"
#include <cmath>
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/ServiceMessages.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptRPCNameHook.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/PackMonoRPC.h"
#include "Runtime/Network/ScriptRPCNames.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MainThreadID.h"

IMPLEMENT_ENGINE_CLASS(NetworkView, &NetworkView::InitializeClass, &NetworkView::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

namespace
{
  constexpr std::uint8_t kMsgStateUpdate = 127;
  constexpr std::uint8_t kMsgStateInitial = 128;
  constexpr float kPositionDelta = 0.00001f;
  constexpr float kRotationDelta = 0.0001f;
  constexpr float kAnimationDelta = 0.01f;

  int DebugLevel()
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
  }

  // One NaN or infinite component rejects the whole value, which in turn keeps the callers from
  // applying any of the message.
  bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
  bool Finite(const Quaternionf& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
  Quaternionf NormalizeSafe(const Quaternionf& q)
  {
    Quaternionf out;
    NormalizeQuaternionOrIdentity(out, q);
    return out;
  }

  // Serves both directions: the current values are loaded first, then written by the packer or
  // replaced by what it reads. Position, rotation, scale is the order on the wire, so changing it
  // here changes the message format.
  void SerializeTransformState(Transform& transform, StatePacker& packer)
  {
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(scale, kPositionDelta);
    // A short or poisoned message moves nothing.
    if (packer.IsReading() && packer.IsOk() && Finite(position) && Finite(rotation) && Finite(scale))
      transform.SetLocalTRS(position, NormalizeSafe(rotation), scale);
  }

  void SerializeRigidbodyState(Rigidbody& body, StatePacker& packer)
  {
    Vector3f position, velocity, angular;
    Quaternionf rotation(0, 0, 0, 0);
    // The body is queried only for writing; a read starts from zeros and takes its values from the
    // packer.
    if (packer.IsWriting())
    {
      position = body.GetPosition();
      rotation = body.GetRotation();
      velocity = body.GetVelocity();
      angular = body.GetAngularVelocity();
    }
    else
      position = velocity = angular = Vector3f(0, 0, 0);
    packer.Serialize(position, kPositionDelta);
    packer.Serialize(rotation, kRotationDelta);
    packer.Serialize(velocity, kPositionDelta);
    packer.Serialize(angular, kPositionDelta);
    // All four values are checked before the first setter runs, so a bad velocity also keeps the
    // position from moving.
    if (packer.IsReading() && packer.IsOk() && Finite(position) && Finite(rotation) && Finite(velocity) && Finite(angular))
    {
      body.SetPosition(position);
      body.SetRotation(NormalizeSafe(rotation));
      body.SetVelocity(velocity);
      body.SetAngularVelocity(angular);
    }
  }

  // States are matched by their place in the list: neither a name nor a count is written. Both
  // ends therefore need the same states in the same order, or values land on the wrong state.
  void SerializeAnimationState(Animation& animation, StatePacker& packer)
  {
    animation.BuildAnimationStates();
    struct Values { bool enabled; float weight; float time; };
    // Values are gathered here and applied in a second pass, once the whole message is known to be
    // complete and finite.
    std::vector<Values> read;
    for (AnimationState* state : animation.GetStates())
    {
      Values values{state->GetEnabled(), state->GetWeight(), state->GetTime()};
      packer.Serialize(values.enabled);
      packer.Serialize(values.weight, kAnimationDelta);
      packer.Serialize(values.time, kAnimationDelta);
      read.push_back(values);
    }
    if (!packer.IsReading() || !packer.IsOk())
      return;
    for (const Values& values : read)
      if (!std::isfinite(values.weight) || !std::isfinite(values.time))
        return;
    // The size of the live list is tested on each pass, so the index stays inside it even if it
    // differs from the number of values read.
    for (std::size_t i = 0; i < read.size() && i < animation.GetStates().size(); ++i)
    {
      AnimationState* state = animation.GetStates()[i];
      state->SetEnabled(read[i].enabled);
      state->SetWeight(read[i].weight);
      state->SetTime(read[i].time);
    }
  }
}

// The hook that InitializeClass installs. The name goes into the shared table on whichever thread
// calls; the manager is told about it only on the main thread.
void RegisterScriptRPCName(const char* name)
{
  ScriptRPCNames* names = GetScriptRPCNames();
  if (names == nullptr)
    return;
  if (!names->Add(name))
  {
    ErrorString(FormatToString("The RPC method '%s' is not registered: its name is one of the engine's own calls or too long.", name != nullptr ? name : ""));
    return;
  }
  // Off the main thread the name waits in the table, and the manager is not touched.
  if (!CurrentThreadIsMainThread())
    return;
  if (NetworkManager* manager = GetNetworkManagerPtr())
    manager->RegisterScriptRPCNames();
}

void NetworkView::InitializeClass()
{
  // The table is created before the hook is set because the hook adds names to it; CleanupClass
  // undoes the two in reverse order.
  CreateScriptRPCNames();
  SetScriptRPCNameHook(&RegisterScriptRPCName);
}

void NetworkView::CleanupClass()
{
  // Only this class's own hook is cleared; one installed by other code since then stays in place.
  if (GetScriptRPCNameHook() == &RegisterScriptRPCName)
    SetScriptRPCNameHook(nullptr);
  DestroyScriptRPCNames();
}

NetworkView::NetworkView(MemoryLabel label, CreationKind kind) : Behaviour(label, kind)
{
  // Each node points back to its view, so code walking a manager list can get from the node to the
  // view.
  m_ManagerNode.SetData(this);
  m_AllViewsNode.SetData(this);
  m_OwnerAddress.address = 0;
}

NetworkView::~NetworkView()
{
  // The lists hold nodes that live inside this object; left linked, they would point into freed
  // memory.
  m_ManagerNode.RemoveFromList();
  m_AllViewsNode.RemoveFromList();
}

void NetworkView::Awake(AwakeReason reason)
{
  // A stored mode outside the three is read as the nearest one.
  SetStateSynchronization(m_StateSynchronization);
  Super::Awake(reason);
  NetworkManager* manager = GetNetworkManagerPtr();
  // This list has its own node, so RemoveFromUpdateLists does not take the view out of it.
  if (manager != nullptr)
    manager->AddToAllViews(m_AllViewsNode);
  // The prefix goes only to scene IDs, and only when the view was loaded; an Awake for another
  // reason leaves the ID alone.
  if ((reason & kAwakeDidLoad) != 0 && m_ViewID.IsSceneID() && manager != nullptr)
    m_ViewID.SetLevelPrefix(std::uint32_t(manager->GetLevelPrefix()));
}

void NetworkView::Reset()
{
  Super::Reset();
  // An observed component that is already set is kept; otherwise the Transform of the same
  // GameObject becomes the default.
  if (m_Observed.Get() != nullptr)
    return;
  GameObject* go = GetGameObjectPtr();
  Transform* transform = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  m_Observed = PPtr<Component>(transform);
}

// The list is chosen from the mode at the time of this call. SetStateSynchronization only stores
// the mode and does not move the node.
void NetworkView::AddToUpdateLists()
{
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr)
    return;
  if (m_StateSynchronization != kStateSyncOff)
    manager->AddToSynchronisedViews(m_ManagerNode);
  else
    manager->AddToUnsynchronisedViews(m_ManagerNode);
}

void NetworkView::RemoveFromUpdateLists()
{
  // Both update lists use this one node, so a single removal covers either of them.
  m_ManagerNode.RemoveFromList();
}

// Assigns the ID and, with a manager present, derives the owner and sizes the scope flags. The
// duplicate check comes before any write, so a refused ID leaves the old ID, owner and scope as
// they were. The unassigned ID is exempt, since many views may hold it at once.
bool NetworkView::SetViewID(const NetworkViewID& id)
{
  NetworkManager* manager = GetNetworkManagerPtr();
  if (DebugLevel() >= 2)
    LogString(FormatToString("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(), id.ToString().c_str()));
  // With no manager there is nothing to check against: the ID is taken as it is and the owner is
  // not updated.
  if (manager == nullptr)
  {
    m_ViewID = id;
    return true;
  }
  // Two views under one name would take each other's state and calls.
  if (id != NetworkViewID::Unassigned() && manager->FindAnyViewWithID(id, this) != nullptr)
  {
    ErrorStringObject(FormatToString("View ID %s is already in use by another network view; the id is not assigned.", id.ToString().c_str()), this);
    return false;
  }
  // An ID allocated here is owned by this machine. The server looks up the player behind other
  // IDs, while a client records zero for them.
  if (manager->WasViewIDAllocatedByMe(id))
    m_OwnerAddress = manager->GetOwnAddress();
  else if (manager->IsServer())
    m_OwnerAddress = manager->GetPlayerTransportAddress(manager->FindViewIDOwner(id));
  else
    m_OwnerAddress.address = 0;
  // Added slots start in scope and existing flags keep their values: growing from 3 to 5 slots
  // sets 3 and 4 to true and leaves 0 to 2 alone.
  m_Scope.resize(manager->GetUsedInitIndices().size(), true);
  m_ViewID = id;
  return true;
}

void NetworkView::SetGroup(int group)
{
  // As unsigned, -1 becomes 4294967295, so one comparison rejects both ends. The limit is 31
  // because SendState shifts 1u by the group to test a 32-bit mask.
  if (unsigned(group) > 31u)
  {
    ErrorString("Groups must be between 0 and 31.");
    return;
  }
  m_Group = group;
}

void NetworkView::SetStateSynchronization(int mode)
{
  m_StateSynchronization = mode < kStateSyncOff ? kStateSyncOff : (mode > kStateSyncUnreliable ? kStateSyncUnreliable : mode);
}

Component* NetworkView::GetObserved() const
{
  return m_Observed.Get();
}

void NetworkView::SetObserved(Component* component)
{
  m_Observed = PPtr<Component>(component);
}

void NetworkView::SetScope(unsigned index, bool relevant)
{
  const bool known = index < m_Scope.size();
  // Slots skipped by the growth start out of scope: with 2 slots and index 5, slots 2 to 4 become
  // false and only slot 5 takes the given value.
  if (!known)
    m_Scope.resize(std::size_t(index) + 1, false);
  m_Scope[index] = relevant;
  if (DebugLevel() >= 1)
    LogString(FormatToString(known ? "Scope index %d is now %s scope for %s" : "New scope index %d is now %s scope for %s", int(index), relevant ? "in" : "out of",
                             m_ViewID.ToString().c_str()));
}

bool NetworkView::SetScopeForPlayer(int player, bool relevant)
{
  NetworkManager* manager = GetNetworkManagerPtr();
  // Scope is kept by init index, so the player number is translated first. A missing manager gives
  // -1 and ends in the same error as an unknown player.
  const int index = manager != nullptr ? manager->FindInitIndex(player) : -1;
  if (index < 0)
  {
    ErrorString(FormatToString("Player index %d not found when setting scope in network view %s", player, m_ViewID.ToString().c_str()));
    return false;
  }
  SetScope(unsigned(index), relevant);
  return true;
}

void NetworkView::SetInitialStateSent(unsigned index, bool sent)
{
  if (index < m_InitialStateSent.size())
  {
    m_InitialStateSent[index] = sent;
    if (DebugLevel() >= 1)
      LogString(FormatToString("Initial state being sent to index %d", int(index)));
    return;
  }
  // Clearing a flag that has no slot needs no growth; only a true value extends the list.
  if (!sent)
    return;
  m_InitialStateSent.resize(std::size_t(index) + 1, false);
  m_InitialStateSent[index] = true;
}

// Once the flags are gone, the next SendState treats each player it serves as new and sends an
// initial state.
void NetworkView::ClearInitialStateAndOwner()
{
  m_InitialStateSent.clear();
  m_OwnerAddress.address = 0;
}

// Picks the serializer by the type of the observed component. The return value says whether that
// type is supported, and changed says whether the packer saw a difference; an unchanged Transform
// gives true with changed false.
bool NetworkView::SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info, bool& changed)
{
  changed = false;
  Component* observed = GetObserved();
  if (observed == nullptr)
    return false;
  if (Rigidbody* body = dynamic_pptr_cast<Rigidbody>(observed))
    SerializeRigidbodyState(*body, packer);
  else if (Transform* transform = dynamic_pptr_cast<Transform>(observed))
    SerializeTransformState(*transform, packer);
  else if (Animation* animation = dynamic_pptr_cast<Animation>(observed))
    SerializeAnimationState(*animation, packer);
  else if (MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(observed))
    SerializeScriptState(*behaviour, packer, info);
  else
    return false;
  changed = packer.HasChanged();
  return true;
}

// Takes the time and the proxy marker from the manager; without one they are 0 and false.
bool NetworkView::PackState(BitStream& stream, std::vector<std::uint8_t>* newState, const std::uint8_t* previous, int previousSize, std::uint8_t messageID)
{
  NetworkManager* manager = GetNetworkManagerPtr();
  return PackStateAt(stream, newState, previous, previousSize, messageID, manager != nullptr ? manager->GetTimeMilliseconds() : 0,
                     manager != nullptr && manager->IsProxiedClient());
}

// Writes the optional proxy marker, the timestamp tag, the 64-bit time, the message ID, the view
// ID and then the state. The result is true only when something changed and the packer is still in
// order, so false can also mean an unsupported component or a destroyed view. Callers that go on
// using the view must look it up again.
bool NetworkView::PackStateAt(BitStream& stream, std::vector<std::uint8_t>* newState, const std::uint8_t* previous, int previousSize, std::uint8_t messageID,
                              std::uint64_t timestamp, bool proxyMarker)
{
  Component* observed = GetObserved();
  if (observed == nullptr)
    return false;
  stream.Reset();
  if (proxyMarker)
    stream.Write<std::uint8_t>(kMsgProxyToServer);
  stream.Write<std::uint8_t>(kMsgTimestamp);
  stream.Write<std::uint64_t>(timestamp);
  stream.Write<std::uint8_t>(messageID);
  WriteNetworkViewID(m_ViewID, stream);
  StatePacker packer(stream, newState, previous, previousSize, false);
  NetworkMessageInfo info;
  info.viewID = m_ViewID;
  bool changed = false;
  // Taken before the serializer runs, because afterwards this object may no longer exist to be
  // asked.
  const int self = GetInstanceID();
  if (!SerializeObserved(packer, info, changed))
  {
    ErrorStringObject("Synchronizing this kind of component is not supported; pack its state by hand in a script's OnSerializeNetworkView.", this);
    return false;
  }
  // The script's serializer may have destroyed this view.
  if (FindObjectByInstanceID(self) == nullptr)
    return false;
  return changed && packer.IsOk();
}

void NetworkView::SendState(const TransportAddress& address, bool broadcast)
{
  if (NetworkManager* manager = GetNetworkManagerPtr())
    SendState(*manager, address, broadcast);
}

// With broadcast, address is the one player left out; without it, address is the one player
// served. Recipients are sorted first and packed for afterwards, so the cost of packing does not
// grow with the number of players.
void NetworkView::SendState(NetworkManager& manager, const TransportAddress& address, bool broadcast)
{
  const int debug = manager.GetDebugLevel();
  // The manager's scratch: a state step packs each view once for all its players and
  // makes nothing per view once the buffers have grown.
  NetworkManager::StateScratch& scratch = manager.GetStateScratch();
  scratch.updates.clear();
  scratch.initials.clear();
  const bool client = manager.IsClient();
  for (const ConnectedPlayer& record : manager.GetPlayers())
  {
    const bool selected = broadcast ? record.address != address : record.address == address;
    if (!selected)
      continue;
    const unsigned index = unsigned(record.initIndex);
    // Group 3 tests bit 8 of the player's mask. A client does not consult the mask at all.
    const bool groupOpen = client || (record.sendGroups & (1u << m_Group)) != 0;
    // A player beyond the known slots is put in scope the first time it is met.
    if (index >= m_Scope.size())
      SetScope(index, true);
    if (!groupOpen || !m_Scope[index])
    {
      // A player that misses updates would decode later ones against a stale base:
      // it starts again from an initial state when it is served again.
      if (WasInitialStateSent(index))
        m_InitialStateSent[index] = false;
      continue;
    }
    const NetworkManager::StateRecipient recipient{record.address, record.relayed};
    if (WasInitialStateSent(index))
      scratch.updates.push_back(recipient);
    else
    {
      scratch.initials.push_back(recipient);
      // Set as soon as the player is listed, so the next call puts it among the updates.
      SetInitialStateSent(index, true);
    }
  }
  if (scratch.updates.empty() && scratch.initials.empty())
    return;

  BitStream& stream = scratch.stream;
  const std::uint64_t now = manager.GetTimeMilliseconds();
  const bool marker = manager.IsProxiedClient();
  const bool delta = m_StateSynchronization == kStateSyncReliableDelta;
  // A script's serializer may destroy this view: the packer works on buffers taken
  // out of it (moved, nothing is made), and nothing of the view is touched after a
  // pack that finds it gone.
  const int self = GetInstanceID();
  std::vector<std::uint8_t> state = std::move(m_PackedState);
  std::vector<std::uint8_t> last = std::move(m_LastSentState);
  // Reserving the size of the last state spares the packer from growing the buffer step by step
  // when the new state is about as large.
  if (state.capacity() < last.size())
    state.reserve(last.size());
  if (!scratch.updates.empty())
  {
    state.clear();
    // Outside delta mode the packer gets neither a base nor a buffer for the new state, so each
    // update stands alone.
    const bool changed = PackStateAt(stream, delta ? &state : nullptr, delta ? last.data() : nullptr, delta ? int(last.size()) : 0, kMsgStateUpdate, now, marker);
    if (FindObjectByInstanceID(self) == nullptr)
      return;
    // An unchanged state is not sent and last is not replaced, so the sender's base stays equal to
    // what the receivers hold.
    if (changed)
    {
      // A delta can only be decoded after the message before it, hence reliable and ordered. A
      // full state may be lost, since the next one replaces it.
      SendPackedState(manager, delta ? kReliableOrdered : kUnreliableSequenced, false);
      if (debug >= 2)
        LogString(FormatToString("Sending generic state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off", m_ViewID.ToString().c_str()));
      // The sent state becomes the new base, and the swap keeps both allocations for the next
      // call.
      last.swap(state);
    }
  }
  if (!scratch.initials.empty())
  {
    state.clear();
    // Packed with no base, to match the receiver, which clears its own on this message ID. The
    // result is not consulted: a new player needs the state even when nothing has changed.
    PackStateAt(stream, delta ? &state : nullptr, nullptr, 0, kMsgStateInitial, now, marker);
    if (FindObjectByInstanceID(self) == nullptr)
      return;
    SendPackedState(manager, kReliableOrdered, true);
    if (debug >= 2)
      LogString(FormatToString("Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off", m_ViewID.ToString().c_str()));
    last.swap(state);
    // The players that had updates keep the base they decoded against; an initial
    // state rebuilt from zero carries the same values, so both bases agree again.
  }
  // The buffers go back only on this path; the early returns above leave the members alone because
  // the view is gone.
  m_LastSentState = std::move(last);
  m_PackedState = std::move(state);
}

// Sends the one packed stream to each recipient in the chosen list. A failed send is reported and
// the loop goes on, so one player cannot hold up the rest.
void NetworkView::SendPackedState(NetworkManager& manager, TransportReliability reliability, bool initial)
{
  NetworkManager::StateScratch& scratch = manager.GetStateScratch();
  for (const NetworkManager::StateRecipient& recipient : initial ? scratch.initials : scratch.updates)
  {
    if (!manager.SendStateMessage(scratch.stream, recipient, reliability, scratch.relay))
      ErrorStringObject(recipient.relayed ? (initial ? "Failed to send relayed initial update" : "Failed to send relayed state update")
                                          : (initial ? "Failed to send initial update" : "Failed to send state update"),
                        this);
    else if (recipient.relayed && manager.GetDebugLevel() >= 2)
      LogString(FormatToString(initial ? "Sending initial state relay message through proxy, destination is %s"
                                       : "Sending state update relay message through proxy, destination is %s",
                               recipient.address.ToString().c_str()));
  }
}

// Decodes one state message into the observed component. An initial state drops the old base and
// opens the way for deltas; in delta mode an update that arrives before it is ignored, since there
// is nothing to decode it against.
void NetworkView::ReceiveState(BitStream& stream, const NetworkMessageInfo& info, std::uint8_t messageID)
{
  const bool delta = m_StateSynchronization == kStateSyncReliableDelta;
  if (messageID == kMsgStateInitial)
  {
    m_HasReceivedInitialState = true;
    m_LastReceivedState.clear();
  }
  else if (delta && !m_HasReceivedInitialState)
  {
    ErrorString(FormatToString("Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n", m_ViewID.ToString().c_str()));
    return;
  }
  // The base is taken out of the view (moved): a script's serializer may destroy it.
  std::vector<std::uint8_t> previous = std::move(m_LastReceivedState);
  // The new base starts as zeros at the size of the old one; after an initial state both are
  // empty. Outside delta mode the packer is given neither.
  std::vector<std::uint8_t> state(delta ? previous.size() : 0, 0);
  StatePacker packer(stream, delta ? &state : nullptr, delta ? previous.data() : nullptr, delta ? int(previous.size()) : 0, true);
  Component* observed = GetObserved();
  bool changed = false;
  const int self = GetInstanceID();
  // Copied now because the log line below runs after the serializer, when m_ViewID may be gone.
  const EngineString name = m_ViewID.ToString();
  if (observed == nullptr)
    LogString("Receiving state for an object whose network view exists but the observed object no longer exists");
  else if (!SerializeObserved(packer, info, changed))
    ErrorStringObject("Network View synchronization error. Received packet but the observed class is not supported as a synchronization type", this);
  if (DebugLevel() >= 2)
    LogString(FormatToString("Received state update for view ID %s\n", name.c_str()));
  // Must come before the base is stored: writing a member of a destroyed view would corrupt
  // memory.
  if (FindObjectByInstanceID(self) == nullptr)
    return;
  // A message that ran short leaves the base as it was.
  m_LastReceivedState = packer.IsOk() ? std::move(state) : std::move(previous);
}

// Returns the manager when a call may go out and null otherwise. A missing connection is an error,
// while a disabled group drops the call quietly and is logged only from debug level 1.
NetworkManager* NetworkView::ManagerForRPC(const char* name) const
{
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr || manager->GetPeerType() == kPeerDisconnected)
  {
    ErrorString("Can't send RPC function since no connection was started.");
    return nullptr;
  }
  if (!manager->IsSendingGroupEnabled(m_Group))
  {
    if (manager->GetDebugLevel() >= 1)
      LogString(FormatToString("RPC %s is ignored since the group of its network view is disabled.", name));
    return nullptr;
  }
  return manager;
}

// The stream holds the view ID, three mode bits and the packed arguments. Arguments are packed
// before anything is invoked or sent, so a packing failure has no effect on either side.
void NetworkView::RPC(const char* name, int mode, MonoArray* arguments)
{
  NetworkManager* manager = ManagerForRPC(name);
  if (manager == nullptr)
    return;
  BitStream stream;
  WriteNetworkViewID(m_ViewID, stream);
  const std::uint8_t bits = std::uint8_t(mode & 7);
  stream.WriteBits(&bits, 3);
  // Marks the bit where the arguments begin, so the local call can skip the view ID and the mode.
  const std::size_t header = stream.GetNumberOfBitsUsed();
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr || !PackRPC(*go, name, stream, arguments, this))
    return;
  const NetworkViewID id = m_ViewID;
  const int group = m_Group;
  // The low two bits choose the local call and the third is ignored here: mode 6 (binary 110)
  // gives 2 and runs locally, mode 5 (101) gives 1 and does not.
  if ((mode & 3) == 2)
  {
    stream.SetReadOffset(header);
    // The local call may destroy this view: what the send needs is copied first.
    InvokeRPC(*go, name, stream, manager->GetOwnAddress(), id, manager->GetTimeMilliseconds(), this);
  }
  // Works from the copied id and group, not the members, so it holds even when the local call
  // destroyed the view.
  manager->SendRPC(name, mode & 7, stream, id, group);
}

void NetworkView::RPCToPlayer(const char* name, int player, MonoArray* arguments)
{
  NetworkManager* manager = ManagerForRPC(name);
  if (manager == nullptr)
    return;
  BitStream stream;
  WriteNetworkViewID(m_ViewID, stream);
  // Fills the same three-bit field that RPC writes. One more bit follows: 0 for a player reached
  // directly, or 1 and a 32-bit player number when a client sends through player 0.
  const std::uint8_t bits = 3;
  stream.WriteBits(&bits, 3);
  const ConnectedPlayer* recipient = manager->GetPlayerAddress(player);
  if (recipient != nullptr)
    stream.Write0();
  else if (manager->IsClient() && manager->GetPlayerAddress(0) != nullptr)
  {
    stream.Write1();
    stream.Write<std::int32_t>(player);
    recipient = manager->GetPlayerAddress(0);
  }
  else
  {
    ErrorStringObject("Can't send RPC function because the target is not connected to the server.", this);
    return;
  }
  // A copy of the record, so the send does not depend on the manager's entry staying in place
  // while the arguments are packed.
  const ConnectedPlayer target = *recipient;
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr || !PackRPC(*go, name, stream, arguments, this))
    return;
  manager->SendRPCToPlayer(name, target, stream, m_Group);
}
