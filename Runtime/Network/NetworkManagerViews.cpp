// The network manager's views, state sending, remote procedure call routing with
// the buffer, view id batches, Network.Instantiate and Network.Destroy.
#include <cmath>
#include <cstring>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Platform/Transport/ServiceMessages.h"
#include "Platform/Transport/TransportTable.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/PackMonoRPC.h"
#include "Runtime/Network/ScriptRPCNames.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  constexpr std::uint8_t kMsgRemoveRPCs = 130;
  constexpr const char* kInstantiateRPC = "__RPCNetworkInstantiate";
  constexpr const char* kDestroyRPC = "__RPCNetworkDestroy";
  constexpr const char* kRequestBatchRPC = "__RPCRequestViewIDBatch";
  constexpr const char* kReceiveBatchRPC = "__RPCReceiveViewIDBatch";
  // The component index travels as one byte, so 255 can stand for the GameObject itself and no
  // real component may carry it.
  constexpr int kWholeGameObject = 255;
  constexpr int kSmallestViewIDBits = 16;

  // The transport counts in bits and the stream in bytes, so the length is rounded up: 11 bits
  // give (11 + 7) / 8 = 2 bytes. A reader may therefore find up to 7 padding bits after the last
  // value sent.
  BitStream ParametersOf(const TransportRPCParameters& parameters)
  {
    return BitStream(parameters.input, (parameters.numberOfBitsOfData + 7) / 8);
  }

  // The transport takes plain function pointers, so each call enters through one of these and is
  // handed to a method of the manager that FromRPC gets from the call's parameters.
  void ScriptRPC(TransportRPCParameters& p) { NetworkManager::FromRPC(p)->ReceiveScriptRPC(p); }
  void InstantiateRPC(TransportRPCParameters& p) { NetworkManager::FromRPC(p)->HandleInstantiateRPC(p); }
  void DestroyRPC(TransportRPCParameters& p) { NetworkManager::FromRPC(p)->HandleDestroyRPC(p); }
  void RequestBatchRPC(TransportRPCParameters& p) { NetworkManager::FromRPC(p)->HandleRequestViewIDBatch(p); }
  void ReceiveBatchRPC(TransportRPCParameters& p) { NetworkManager::FromRPC(p)->HandleReceiveViewIDBatch(p); }

  // Views in hierarchy order: the GameObject's components in list order, then each
  // child of its Transform, depth first. count mode adds 1 per view; assign mode
  // hands out ids[next...] while counter lasts (below 1: -1 and the walk stops).
  void CountOrAssignViewIDs(Transform& transform, const std::vector<NetworkViewID>* ids, std::size_t& next, int& counter)
  {
    GameObject* go = transform.GetGameObjectPtr();
    if (go == nullptr)
      return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
      NetworkView* view = dynamic_pptr_cast<NetworkView>(go->GetComponentAtIndex(i));
      if (view == nullptr)
        continue;
      if (ids == nullptr)
      {
        ++counter;
        continue;
      }
      // With 2 ids and 3 views the first two views bring counter from 2 to 0, and the third finds
      // nothing left and sets -1. A count above 0 at the end means the opposite: more ids than
      // views.
      if (counter < 1)
      {
        counter = -1;
        return;
      }
      view->SetViewID((*ids)[next++]);
      --counter;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
      if (Transform* child = transform.GetChild(i))
      {
        // next and counter are references shared by the whole recursion, so a child goes on where
        // its sibling stopped, and a -1 set deep down ends the walk at every level above it.
        CountOrAssignViewIDs(*child, ids, next, counter);
        if (counter < 0)
          return;
      }
  }

  // Checked by the sender before anything is sent and again by whoever builds the object, since
  // the values in a received message come from another machine.
  bool FiniteValues(const Vector3f& p, const Quaternionf& q)
  {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
  }

  // The fields stand in the order they have on the wire: group, four guid words, component index,
  // position, rotation, id count, ids. Instantiate writes that order by hand, and
  // HandleInstantiateRPC relies on the group being first, so a change here has to be made in all
  // of them.
  struct InstantiateHeader
  {
    int group = 0;
    NetworkPrefabGUID guid;
    int componentIndex = kWholeGameObject;
    Vector3f position;
    Quaternionf rotation;
    std::vector<NetworkViewID> ids;
  };

  // Checked reading of the payload; the count is bounded by the bits left (each id
  // takes 16 bits at least), so a lying count allocates nothing.
  bool ReadInstantiateHeader(BitStream& stream, InstantiateHeader& out)
  {
    StatePacker packer(stream, true);
    packer.Serialize(out.group);
    for (int i = 0; i < 4; ++i)
    {
      int word = 0;
      packer.Serialize(word);
      out.guid.data[i] = std::uint32_t(word);
    }
    char index = 0;
    packer.Serialize(index);
    // Where char is signed, a sent 255 arrives as -1. Going through uint8_t turns it back into
    // 255, so the comparison with kWholeGameObject holds and the index is never negative.
    out.componentIndex = std::uint8_t(index);
    packer.Serialize(out.position, 0.0f);
    packer.Serialize(out.rotation, 0.0f);
    int count = 0;
    packer.Serialize(count);
    // The sign is tested before the cast, because -1 as a size_t would be a huge number. With 40
    // unread bits the limit is 40 / 16 = 2, so a count of 3 is refused before the resize.
    if (!packer.IsOk() || count < 0 || std::size_t(count) > stream.GetNumberOfUnreadBits() / kSmallestViewIDBits)
      return false;
    out.ids.resize(std::size_t(count));
    for (NetworkViewID& id : out.ids)
      packer.Serialize(id);
    // The count check only assumes the smallest size for an id. Larger ids can still run past the
    // end of the payload, which shows up here.
    return packer.IsOk();
  }
}

bool NetworkManager::IsInternalRPCName(const char* name)
{
  for (const char* internal : {kInstantiateRPC, kDestroyRPC, kRequestBatchRPC, kReceiveBatchRPC})
    if (std::strcmp(name, internal) == 0)
      return true;
  return false;
}

// Passing this along with the handler ties the registration to this manager, so the manager has to
// outlive the peer's use of the name. m_Peer must already be set.
void NetworkManager::RegisterRPCName(const char* name, TransportRPCHandler handler)
{
  m_Peer->RegisterRPC(name, handler, this);
}

void NetworkManager::RegisterInternalRPCs()
{
  RegisterRPCName(kInstantiateRPC, &InstantiateRPC);
  RegisterRPCName(kDestroyRPC, &DestroyRPC);
  RegisterRPCName(kRequestBatchRPC, &RequestBatchRPC);
  RegisterRPCName(kReceiveBatchRPC, &ReceiveBatchRPC);
  // A new peer knows none of the script names yet.
  m_ScriptRPCNamesRegistered = 0;
  // The counter has to be reset before this call. If 12 names were registered with the former peer
  // and 12 are still known, the counts would match, the method would return early and the new peer
  // would get none of them.
  RegisterScriptRPCNames();
}

// Can be called again at any time: only the names past the count already registered are fetched
// and added. This relies on the list growing at its end, as a name inserted earlier would shift
// the others and be missed.
void NetworkManager::RegisterScriptRPCNames()
{
  const ScriptRPCNames* names = GetScriptRPCNames();
  if (names == nullptr || names->Count() == m_ScriptRPCNamesRegistered)
    return;
  std::vector<std::string> added;
  names->CopyFrom(m_ScriptRPCNamesRegistered, added);
  for (const std::string& name : added)
    RegisterRPCName(name.c_str(), &ScriptRPC);
  m_ScriptRPCNamesRegistered += added.size();
}

void NetworkManager::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // The reverse map is derived data, keyed by instance ID, and is rebuilt from m_AssetToPrefab so
  // that nothing stale survives. If two guids lead to the same prefab, emplace keeps the first one
  // met.
  m_PrefabToAsset.clear();
  for (const auto& entry : m_AssetToPrefab)
    m_PrefabToAsset.emplace(entry.second.GetInstanceID(), entry.first);
}

void NetworkManager::AddPrefab(const GUID& guid, GameObject* prefab)
{
  if (prefab == nullptr)
    return;
  // emplace does not overwrite, so a guid that is already known keeps its first prefab. Both maps
  // are filled together because Instantiate looks up the guid by prefab and InstantiateFromStream
  // the prefab by guid.
  m_AssetToPrefab.emplace(NetworkPrefabGUID(guid), PPtr<GameObject>(prefab));
  m_PrefabToAsset.emplace(prefab->GetInstanceID(), NetworkPrefabGUID(guid));
}

// Searches only the two lists of synchronized and unsynchronized views, one node at a time, and
// treats a miss as an error worth logging. To test whether an id is free use FindAnyViewWithID,
// which is silent and walks m_AllViews.
NetworkView* NetworkManager::FindNetworkView(const NetworkViewID& id) const
{
  for (const IntrusiveList* list : {&m_SyncViews, &m_NonSyncViews})
    for (IntrusiveListNode* node = list->First(); node != list->End(); node = node->GetNext())
      if (node->GetData<NetworkView>()->GetViewID() == id)
        return node->GetData<NetworkView>();
  NetworkLogError(FormatToString("View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str()));
  return nullptr;
}

// except lets a caller look for a clash with a view that already carries the id itself, without
// finding that same view.
NetworkView* NetworkManager::FindAnyViewWithID(const NetworkViewID& id, const NetworkView* except) const
{
  for (IntrusiveListNode* node = m_AllViews.First(); node != m_AllViews.End(); node = node->GetNext())
  {
    NetworkView* view = node->GetData<NetworkView>();
    if (view != except && view->GetViewID() == id)
      return view;
  }
  return nullptr;
}

int NetworkManager::FindInitIndex(int player) const
{
  const ConnectedPlayer* record = GetPlayerAddress(player);
  return record != nullptr ? record->initIndex : -1;
}

// The owner comes from the id allone through the allocator, so the question can be answered even
// when no view with that id exists here.
int NetworkManager::FindViewOwner(const NetworkViewID& id) const
{
  return m_Allocator.FindOwner(id);
}

void NetworkManager::SendStateUpdates()
{
  const TransportAddress own = GetOwnAddress();
  // A view's serializer may destroy or disable any view: the walk holds ids and
  // looks each view up again.
  std::vector<int>& views = m_StateScratch.views;
  views.clear();
  for (IntrusiveListNode* node = m_SyncViews.First(); node != m_SyncViews.End(); node = node->GetNext())
    views.push_back(node->GetData<NetworkView>()->GetInstanceID());
  for (int id : views)
  {
    NetworkView* view = dynamic_instanceID_cast<NetworkView>(id);
    // An earlier view's serializer may have changed this one since the ids were collected: a
    // destroyed view gives null, and one that was taken out of its list fails IsInList. State
    // synchronization and group are read now for the same reason.
    if (view == nullptr || !view->m_ManagerNode.IsInList() || view->GetStateSynchronization() == kStateSyncOff || !IsSendingGroupEnabled(view->GetGroup()))
      continue;
    // The server sends every view that passed the checks, also those owned by clients, and hands
    // over the owner's address. A client sends only the views it owns, and only to the server. In
    // any other role nothing goes out.
    if (m_Role == kPeerServer)
      view->SendState(*this, view->GetOwnerAddress(), true);
    else if (m_Role == kPeerClient && view->GetOwnerAddress() == own)
      view->SendState(*this, m_ServerAddress, false);
  }
}

// A relayed recipient cannot be addressed directly, so the message is wrapped as one type byte,
// the recipient's address and the message bytes, and goes to the proxy. relay is the caller's
// scratch stream and loses its former contents. Whole bytes are copied, so a message of 13 bits
// travels as 2 bytes.
bool NetworkManager::SendStateMessage(const BitStream& message, const StateRecipient& recipient, TransportReliability reliability, BitStream& relay)
{
  if (!recipient.relayed)
    return m_Peer->Send(message, kPriorityHigh, reliability, 0, recipient.address, false);
  relay.Reset();
  relay.Write<std::uint8_t>(kMsgProxyToClient);
  WriteTransportAddress(recipient.address, relay);
  relay.WriteBytes(message.GetData(), message.GetNumberOfBytesUsed());
  return m_Peer->Send(relay, kPriorityHigh, reliability, 0, m_ProxyAddress, false);
}

// All named calls leave with the same priority, reliable and ordered. That keeps a
// Network.Instantiate ahead of later calls to the views it creates; sending some calls with
// another reliability would lose that order.
bool NetworkManager::CallRPC(const char* name, const BitStream* parameters, const TransportAddress& target, const std::uint64_t* timestamp)
{
  return m_Peer->CallRPC(name, parameters, kPriorityHigh, kReliableOrdered, 0, target, false, timestamp);
}

bool NetworkManager::CallRPCToPlayer(const char* name, const BitStream* parameters, const ConnectedPlayer& player, const std::uint64_t* timestamp)
{
  if (!player.relayed)
    return CallRPC(name, parameters, player.address, timestamp);
  return m_Peer->CallProxiedRPC(kMsgProxyToClient, &player.address, name, parameters, kPriorityHigh, kReliableOrdered, 0, m_ProxyAddress, timestamp);
}

bool NetworkManager::CallRPCToServer(const char* name, const BitStream* parameters, const std::uint64_t* timestamp)
{
  if (!IsProxiedClient())
    return CallRPC(name, parameters, m_ServerAddress, timestamp);
  // There is no target address to pass here, unlike in CallRPCToPlayer: the message type alone
  // says that the call is meant for the server.
  return m_Peer->CallProxiedRPC(kMsgProxyToServer, nullptr, name, parameters, kPriorityHigh, kReliableOrdered, 0, m_ProxyAddress, timestamp);
}

// Bit 4 of mode asks for buffering, and only the server keeps a buffer. A client therefore just
// sends the call, with the mode inside the payload for script calls, and the server buffers it in
// RelayRPC when it arrives.
void NetworkManager::SendRPC(const char* name, int mode, const BitStream& parameters, const NetworkViewID& viewID, int group)
{
  const std::uint64_t now = GetTimeMilliseconds();
  if (m_Role == kPeerClient)
  {
    const ConnectedPlayer* server = GetPlayerAddress(FindPlayerIndexByAddress(m_ServerAddress));
    if (IsProxiedClient() && server != nullptr && (server->sendGroups & (1u << (group & 31))) != 0)
    {
      NetworkLogFull(FormatToString("Performing proxied RPC '%s' to server %s", name, m_ServerAddress.ToString().c_str()));
      if (!CallRPCToServer(name, &parameters, &now))
        NetworkLogError(FormatToString("Couldn't send proxied RPC function '%s' to proxy server\n", name));
    }
    else if (!CallRPC(name, &parameters, m_ServerAddress, &now))
      NetworkLogError(FormatToString("Couldn't send RPC function '%s' to server\n", name));
  }
  else if (m_Role == kPeerServer)
  {
    BroadcastRPC(name, &parameters, kUnassignedTransportAddress, &now, group);
    NetworkLogInfo(FormatToString("Sent RPC call '%s' to all connected clients\n", name));
    if ((mode & 4) != 0)
      BufferRPC(name, m_OwnPlayer, viewID, group, parameters);
  }
}

void NetworkManager::BroadcastRPC(const char* name, const BitStream* parameters, const TransportAddress& excluded, const std::uint64_t* timestamp, int group)
{
  // The mask keeps the shift within 0 to 31, as shifting a 32 bit value further is undefined.
  // Group 33 thus tests the same bit as group 1.
  const std::uint32_t bit = 1u << (group & 31);
  // The loop runs over a copy of the player list, so a change to m_Players while calls are being
  // sent cannot invalidate the iteration.
  for (const ConnectedPlayer& record : std::vector<ConnectedPlayer>(m_Players))
  {
    // excluded is normally the player the call came from, who has already carried it out. Callers
    // that want to reach everyone pass kUnassignedTransportAddress.
    if (record.address == excluded || (record.sendGroups & bit) == 0 || record.leaving)
      continue;
    if (!CallRPCToPlayer(name, parameters, record, timestamp))
      NetworkLogError(FormatToString(record.relayed ? "Couldn't send RPC function '%s' through proxy\n" : "Couldn't send RPC function '%s'\n", name));
  }
}

// A player whose send group is off is skipped without a message. The record passed in may be older
// than the player list, so the number is looked up again before anything is sent.
void NetworkManager::SendRPCToPlayer(const char* name, const ConnectedPlayer& player, const BitStream& parameters, int group)
{
  if ((player.sendGroups & (1u << (group & 31))) == 0)
    return;
  if (GetPlayerAddress(player.playerNumber) == nullptr)
  {
    NetworkLogInfo(FormatToString("NetworkPlayer instance not found for address %s, probably not connected", player.address.ToString().c_str()));
    return;
  }
  const std::uint64_t now = GetTimeMilliseconds();
  bool sent = false;
  // A proxied client hands the call to the server whoever the target is. For script calls the
  // payload itself names the final player, and ReceiveScriptRPC on the server passes it on.
  if (IsProxiedClient())
  {
    NetworkLogFull(FormatToString("Client sending specific target RPC '%s' to %s", name, player.address.ToString().c_str()));
    sent = CallRPCToServer(name, &parameters, &now);
  }
  else
  {
    if (player.relayed)
      NetworkLogFull(FormatToString("Server sending specific target RPC '%s' to %s", name, player.address.ToString().c_str()));
    sent = CallRPCToPlayer(name, &parameters, player, &now);
  }
  if (!sent)
    NetworkLogError(FormatToString("Couldn't send RPC function '%s'\n", name));
}

void NetworkManager::RelayRPCToPlayer(const char* name, const BitStream& parameters, int player)
{
  const ConnectedPlayer* record = GetPlayerAddress(player);
  if (record == nullptr)
  {
    NetworkLogError(FormatToString("Couldn't relay RPC call '%s' because the player %d is not connected", name, player));
    return;
  }
  // The call leaves with the server's present time, whereas RelayRPC keeps the timestamp of the
  // original sender.
  const std::uint64_t now = GetTimeMilliseconds();
  if (record->relayed)
    NetworkLogFull(FormatToString("Server sending proxied relay specific target RPC '%s' to %s", name, record->address.ToString().c_str()));
  if (!CallRPCToPlayer(name, &parameters, *record, &now))
    NetworkLogError(FormatToString("Couldn't relay RPC call '%s'", name));
}

void NetworkManager::RelayRPC(const char* name, int mode, const NetworkViewID& viewID, int group, std::uint64_t timestamp, const TransportAddress& sender,
                              const BitStream& parameters)
{
  NetworkLogFull(FormatToString("Relay RPC - name: %s - mode %d - sender %s", name, mode & 3, sender.ToString().c_str()));
  if (m_Role != kPeerServer)
    return;
  // The low two bits choose the receivers and bit 4 the buffering. Mode 6 is 2 + 4: 6 & 3 = 2
  // sends it to everyone but the sender, and 6 & 4 stores it for later players. Values 0 and 3 are
  // not broadcast, because 3 names a single player and is dealt with in ReceiveScriptRPC.
  if ((mode & 3) == 1 || (mode & 3) == 2)
    BroadcastRPC(name, &parameters, sender, &timestamp, group);
  // The entry is filed under the original sender and not under the server, so it counts against
  // that player's limit and RemoveRPCs can find it by player.
  if ((mode & 4) != 0)
    BufferRPC(name, FindPlayerIndexByAddress(sender), viewID, group, parameters);
}

void NetworkManager::BufferRPC(const char* name, int senderPlayer, const NetworkViewID& viewID, int group, const BitStream& parameters)
{
  // One player cannot grow the server's buffer without bound.
  const std::size_t bytes = parameters.GetNumberOfBytesUsed();
  // The server's own calls are exempt from the limit, though they are still entered in the
  // accounts below.
  if (senderPlayer != m_OwnPlayer && !m_RPCBufferAccounts.Allows(senderPlayer, bytes))
  {
    // Said once a fill: a flooding client would otherwise flood the log as well.
    if (m_RPCBufferAccounts.FirstRefusal(senderPlayer))
      NetworkLogError(FormatToString("RPC '%s' of player %d was not buffered: the player's buffered calls would pass %d bytes or %d calls.", name,
                                     senderPlayer, int(kMaxBufferedBytesPerPlayer), int(kMaxBufferedEntriesPerPlayer)));
    return;
  }
  BufferedRPC entry;
  entry.name = name;
  entry.viewID = viewID;
  entry.sender = senderPlayer;
  entry.group = group;
  entry.parameters.assign(parameters.GetData(), parameters.GetData() + bytes);
  // The bytes alone do not tell the exact length: 13 bits and 16 bits both take 2 bytes. The bit
  // count is kept so that the call can be sent again with the length it had.
  entry.bitCount = parameters.GetNumberOfBitsUsed();
  // Serials only grow and are not reused when entries are removed. A position in the vector shifts
  // when RemoveRPCs compacts it, so an unfinished send to a player remembers a serial instead.
  entry.serial = m_NextRPCSerial++;
  // RemoveRPCs takes off the size of the stored parameters, so exactly that number of bytes must
  // be added here, or the player's account drifts away from what the buffer holds.
  m_RPCBufferAccounts.Add(senderPlayer, bytes);
  m_RPCBuffer.push_back(std::move(entry));
  NetworkLogInfo(FormatToString("Added RPC '%s' to buffer.", name));
}

void NetworkManager::SendBufferedRPCs(const ConnectedPlayer& player)
{
  if (m_RPCBuffer.empty())
    return;
  // A large buffer goes over several frames (SendPendingBufferedRPCs), in order.
  const std::uint64_t next = SendBufferedRange(player.address, 0, kBufferedSendsPerFrame);
  // The returned serial is where the next part starts. If the next serial to be given is 500 and
  // the first part stopped at 200, a pending send from 200 is queued; a result of 500 means that
  // all has been sent.
  if (next < m_NextRPCSerial)
    m_PendingBufferSends.push_back(PendingBufferSend{player.address, next});
}

// On a client this only sends a request, and the buffer is edited where the server handles it. An
// entry goes when all three filters match: its group is in the mask, its view is viewID or viewID
// is Unassigned, and its sender is player or player is -1.
void NetworkManager::RemoveRPCs(int player, const NetworkViewID& viewID, std::uint32_t groupMask)
{
  if (m_Role == kPeerClient)
  {
    // m_Stream is a member that received messages are read from as well, so whatever it held is
    // gone after this. The order type, player, view id, mask has to match the reads in
    // HandleRemoveRPCsMessage.
    m_Stream.Reset();
    m_Stream.Write<std::uint8_t>(kMsgRemoveRPCs);
    m_Stream.Write<std::int32_t>(player);
    WriteNetworkViewID(viewID, m_Stream);
    m_Stream.Write<std::uint32_t>(groupMask);
    // Behind the proxy the message reaches the server wrapped as this client's.
    if (m_Peer->Send(m_Stream, kPriorityHigh, kReliableOrdered, 0, IsProxiedClient() ? m_ProxyAddress : m_ServerAddress, false))
      NetworkLogInfo("Sent remove RPCs player command to server");
    else
      NetworkLogError("Failed to send remove RPCs command to network");
    return;
  }
  const bool anyView = viewID == NetworkViewID::Unassigned();
  int removed = 0;
  // One pass that keeps the order: erasing entry by entry costs the buffer's length each.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_RPCBuffer.size(); ++i)
  {
    BufferedRPC& entry = m_RPCBuffer[i];
    if ((groupMask & (1u << (entry.group & 31))) != 0 && (anyView || entry.viewID == viewID) && (player == -1 || entry.sender == player))
    {
      NetworkLogInfo(FormatToString("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", entry.name.c_str(), entry.viewID.ToString().c_str(),
                                    entry.sender, entry.group));
      // The size has to be taken while the entry is whole, before a later entry is moved over it.
      m_RPCBufferAccounts.Remove(entry.sender, entry.parameters.size());
      ++removed;
      continue;
    }
    // Kept entries close the gaps: with A B C D and B removed, A stays, C moves to index 1 and D
    // to index 2, leaving kept at 3. The test avoids moving an entry onto itself, which may leave
    // its string and vector without their contents.
    if (kept != i)
      m_RPCBuffer[kept] = std::move(entry);
    ++kept;
  }
  m_RPCBuffer.resize(kept);
  NetworkLogInfo(FormatToString("%d RPC function were removed with RemoveRPC", removed));
}

void NetworkManager::HandleRemoveRPCsMessage(const TransportAddress& from)
{
  if (m_Role != kPeerServer)
    return;
  std::int32_t player = 0;
  std::uint32_t mask = 0;
  NetworkViewID viewID;
  // The first byte is the message type. The player must be read even though its value is not used,
  // because the view id and the mask come after it.
  if (!m_Stream.IgnoreBytes(1) || !m_Stream.Read(player) || !ReadNetworkViewID(viewID, m_Stream) || !m_Stream.Read(mask))
  {
    NetworkLogError("Malformed remove RPCs command dropped.");
    return;
  }
  // A client removes its own calls only, whatever player it names.
  const int sender = FindPlayerIndexByAddress(from);
  // An unknown address gives a negative index. It must not reach RemoveRPCs, where -1 stands for
  // all players and would clear everyone's calls.
  if (sender < 0)
    return;
  RemoveRPCs(sender, viewID, mask);
}

// The payload is the view id, 3 mode bits and then the arguments. When the low two mode bits are
// 3, one more bit says whether the call still has to be passed on, and if it is set the target
// player's number follows. A call is either passed on to that one player or relayed by mode and
// invoked here.
void NetworkManager::ReceiveScriptRPC(TransportRPCParameters& parameters)
{
  const char* name = parameters.functionName != nullptr ? parameters.functionName : "";
  BitStream stream = ParametersOf(parameters);
  NetworkViewID viewID;
  std::uint8_t mode = 0;
  if (!ReadNetworkViewID(viewID, stream) || !stream.ReadBits(&mode, 3))
  {
    NetworkLogError(FormatToString("Malformed RPC '%s' dropped.", name));
    return;
  }
  NetworkLogFull(FormatToString("Received RPC '%s'- mode %d - sender %s", name, mode & 3, parameters.sender.ToString().c_str()));
  const ConnectedPlayer* sender = GetPlayerAddress(FindPlayerIndexByAddress(parameters.sender));
  if ((mode & 3) == 3)
  {
    bool relay = false;
    stream.ReadBit(relay);
    if (relay)
    {
      // Passed on as from the server: only a player's call goes on.
      if (sender == nullptr)
      {
        NetworkLogError(FormatToString("RPC '%s' to pass on dropped: its sender %s is not a player.", name, parameters.sender.ToString().c_str()));
        return;
      }
      std::int32_t target = 0;
      if (m_Role != kPeerServer || !stream.Read(target))
        return;
      // The message is built anew without the target number and with the pass-on bit cleared, so
      // the receiving player takes it as addressed to itself and invokes it.
      BitStream forwarded;
      WriteNetworkViewID(viewID, forwarded);
      forwarded.WriteBits(&mode, 3);
      forwarded.Write0();
      bool bit = false;
      // The arguments start right after the mode bits and need not lie on a byte boundary, so they
      // are copied bit by bit until the stream runs out.
      while (stream.ReadBit(bit))
        forwarded.WriteBit(bit);
      RelayRPCToPlayer(name, forwarded, target);
      return;
    }
  }
  NetworkView* view = FindNetworkView(viewID);
  if (view == nullptr)
  {
    NetworkLogError(FormatToString("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name, viewID.ToString().c_str()));
    return;
  }
  // Receive groups belong to the sender's record, so a group can be refused from one player and
  // accepted from another. A sender who is not in the player list is ignored in the same way.
  if (sender == nullptr || (sender->receiveGroups & (1u << view->GetGroup())) == 0)
  {
    NetworkLogInfo(FormatToString("RPC %s is ignored since the group of the network view is disabled.", name));
    return;
  }
  // The relay needs the whole payload with view id and mode, while InvokeRPC must start at the
  // first argument, so the read position is saved and put back. Relaying comes first, so that
  // calls made by the invoked method leave after this one, and because that method may destroy the
  // view whose group is read here.
  const std::size_t arguments = stream.GetReadOffset();
  stream.ResetReadPointer();
  RelayRPC(name, mode, viewID, view->GetGroup(), parameters.timestamp, parameters.sender, stream);
  stream.SetReadOffset(arguments);
  if (GameObject* go = view->GetGameObjectPtr())
    InvokeRPC(*go, name, stream, parameters.sender, viewID, parameters.timestamp, view);
}

// The server gives itself new batches at once. A client asks for them and does not wait: this id
// comes from what it already holds, and the answer arrives later in HandleReceiveViewIDBatch. When
// none is left, the error is logged and Unassigned is returned, so callers must be ready for it.
NetworkViewID NetworkManager::AllocateViewID()
{
  const int needed = m_Allocator.BatchesNeeded();
  if (needed > 0)
  {
    if (m_Role == kPeerServer)
      for (int i = 0; i < needed; ++i)
        m_Allocator.FeedAvailableBatchOnServer(m_Allocator.AllocateBatch(m_OwnPlayer));
    else if (m_Role == kPeerClient)
    {
      // Counts the batches still under way. HandleReceiveViewIDBatch takes one off for each batch
      // it accepts.
      m_Allocator.RequestedBatches() += needed;
      for (int i = 0; i < needed; ++i)
        if (!CallRPCToServer(kRequestBatchRPC, nullptr, nullptr))
          ErrorString("Failed to request view id batch");
    }
  }
  const NetworkViewID id = m_Allocator.AllocateViewID();
  if (id == NetworkViewID::Unassigned())
    ErrorString("Failed to allocate view id because no NetworkView's were available to allocate from. You should increase the minimum client NetworkViewID count.");
  NetworkLogInfo(FormatToString("Allocating view ID %s.\n", id.ToString().c_str()));
  return id;
}

void NetworkManager::HandleRequestViewIDBatch(TransportRPCParameters& parameters)
{
  const int player = FindPlayerIndexByAddress(parameters.sender);
  if (m_Role != kPeerServer || player == -1)
  {
    NetworkLogError("Failed to send RPC batch to because he is not in the player list!");
    return;
  }
  // A client cannot take the whole id space from the others.
  int& requested = m_BatchRequests[player];
  if (requested >= kMaxBatchRequestsPerPlayer)
  {
    NetworkLogError(FormatToString("View id batch request of player %d refused: it asked for %d batches already.", player, requested));
    return;
  }
  // Counted before the batch is allocated, so a request that fails afterwards uses up part of the
  // player's allowance too.
  ++requested;
  const int batch = m_Allocator.AllocateBatch(player);
  if (batch < 0)
  {
    NetworkLogError("Failed to send RPC batch to client!");
    return;
  }
  BitStream answer;
  answer.Write<std::int32_t>(batch);
  const ConnectedPlayer* record = GetPlayerAddress(player);
  if (record != nullptr && CallRPCToPlayer(kReceiveBatchRPC, &answer, *record, nullptr))
    NetworkLogFull(FormatToString("Sent batch %d of size %d to %d\n", batch, m_Allocator.GetBatchSize(), player));
  else
    NetworkLogError("Failed to send RPC batch to client!");
}

void NetworkManager::HandleReceiveViewIDBatch(TransportRPCParameters& parameters)
{
  BitStream stream = ParametersOf(parameters);
  std::int32_t batch = 0;
  if (!stream.Read(batch) || m_Role != kPeerClient || parameters.sender != m_ServerAddress)
  {
    NetworkLogError("Failed receiving RPC batch index");
    return;
  }
  // Only a batch the allocator accepts settles a request, and the test for more than 0 keeps the
  // count from going negative when a batch comes that was not asked for.
  if (m_Allocator.FeedAvailableBatch(batch) && m_Allocator.RequestedBatches() > 0)
    --m_Allocator.RequestedBatches();
}

bool NetworkManager::SenderOwnsIDs(const TransportAddress& sender, const std::vector<NetworkViewID>& ids) const
{
  const int player = FindPlayerIndexByAddress(sender);
  for (const NetworkViewID& id : ids)
    if (FindViewOwner(id) != player)
      return false;
  // An empty list passes the loop for anyone, which is right for a prefab without views, but the
  // sender must still be a known player.
  return player != -1;
}

// The prefab is checked, one id is allocated per view, and the header is written and sent. The
// local copy is then built from the same stream by InstantiateFromStream, so the sender goes
// through the same steps as the receivers.
Object* NetworkManager::Instantiate(Object* prefab, const Vector3f& position, const Quaternionf& rotation, int group)
{
  if (m_Role == kPeerDisconnected)
  {
    NetworkLogError("Failed Network.Instantiate because we are not connected.");
    return nullptr;
  }
  if (prefab == nullptr)
  {
    NetworkLogError("Network.Instantiate needs a prefab; it was given null.");
    return nullptr;
  }
  GameObject* go = dynamic_pptr_cast<GameObject>(prefab);
  Component* component = dynamic_pptr_cast<Component>(prefab);
  // A component may be given in place of its GameObject. The whole object is cloned either way,
  // and the component index sent along lets each side return or pick the matching component.
  if (go == nullptr && component != nullptr)
    go = component->GetGameObjectPtr();
  if (go == nullptr)
  {
    NetworkLogError(FormatToString("The prefab '%s' reference must be a component or game object.", prefab->GetName()));
    return nullptr;
  }
  auto found = m_PrefabToAsset.find(go->GetInstanceID());
  const NetworkPrefabGUID* asset = found != m_PrefabToAsset.end() ? &found->second : nullptr;
  if (asset == nullptr)
  {
    NetworkLogError(FormatToString("The object %s must be a prefab in the project view.", go->GetName()));
    return nullptr;
  }
  if (!FiniteValues(position, rotation))
  {
    NetworkLogError("Network.Instantiate was given a position or rotation that is infinity or nan.");
    return nullptr;
  }
  int componentIndex = kWholeGameObject;
  if (component != nullptr)
    for (int i = 0; i < go->GetComponentCount(); ++i)
      if (go->GetComponentAtIndex(i) == component)
        componentIndex = i;
  int count = 0;
  std::size_t next = 0;
  // Counting here and assigning on the clone use the same walk, so the first id goes to the first
  // view on every machine. With 3 views, three ids are allocated and the count of 3 is sent with
  // them.
  if (Transform* transform = go->QueryComponent<Transform>())
    CountOrAssignViewIDs(*transform, nullptr, next, count);
  std::vector<NetworkViewID> ids;
  for (int i = 0; i < count; ++i)
    ids.push_back(AllocateViewID());

  BitStream stream;
  StatePacker packer(stream, false);
  // Serialize takes its value by reference because the same call also reads, so the const
  // parameters are copied into locals first.
  int groupValue = group;
  packer.Serialize(groupValue);
  for (int i = 0; i < 4; ++i)
  {
    int word = int(asset->data[i]);
    packer.Serialize(word);
  }
  char index = char(componentIndex);
  packer.Serialize(index);
  Vector3f p = position;
  Quaternionf q = rotation;
  packer.Serialize(p, 0.0f);
  packer.Serialize(q, 0.0f);
  packer.Serialize(count);
  for (NetworkViewID& id : ids)
    packer.Serialize(id);
  // Mode 6 sends to all others and buffers the call for players who join later. On the server the
  // buffered entry is filed under the first view id, so removing that view's calls removes it too.
  // Sending comes before the local copy is built, so calls its scripts make on creation follow it.
  SendRPC(kInstantiateRPC, 6, stream, ids.empty() ? NetworkViewID::Unassigned() : ids[0], group);
  stream.ResetReadPointer();
  return InstantiateFromStream(stream, GetOwnAddress(), GetTimeMilliseconds());
}

Object* NetworkManager::InstantiateFromStream(BitStream& stream, const TransportAddress& sender, std::uint64_t timestamp)
{
  InstantiateHeader header;
  if (!ReadInstantiateHeader(stream, header))
  {
    NetworkLogError("Malformed Network.Instantiate dropped.");
    return nullptr;
  }
  if (!FiniteValues(header.position, header.rotation))
  {
    NetworkLogError("Network.Instantiate with a position or rotation that is infinity or nan was ignored.");
    return nullptr;
  }
  // Every check up to the clone runs before anything is created, so a refusal leaves nothing to
  // undo. Unassigned ids are let through, as several views may have that value when the sender ran
  // out of ids.
  for (const NetworkViewID& id : header.ids)
    if (id != NetworkViewID::Unassigned() && FindAnyViewWithID(id) != nullptr)
    {
      NetworkLogError(FormatToString("Network.Instantiate was ignored: view ID %s is already in use.", id.ToString().c_str()));
      return nullptr;
    }
  auto entry = m_AssetToPrefab.find(header.guid);
  if (entry == m_AssetToPrefab.end())
  {
    NetworkLogError("Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
    return nullptr;
  }
  GameObject* prefab = entry->second.Get();
  if (prefab == nullptr)
  {
    NetworkLogError("Network.Instantiate sent component but found asset is not a prefab.");
    return nullptr;
  }
  Object* source = prefab;
  if (header.componentIndex != kWholeGameObject)
  {
    // The index comes from the sender, whose prefab may have other components than the local one.
    if (header.componentIndex >= prefab->GetComponentCount())
    {
      NetworkLogError("Network.Instantiate component index is out of bounds.");
      return nullptr;
    }
    source = prefab->GetComponentAtIndex(header.componentIndex);
  }
  RemapTable table;
  // Cloned without waking it, so that the view ids are already in place when the components' Awake
  // code runs in AwakeClonedObjects below.
  Object* clone = InstantiateObjectWithoutAwake(*source, header.position, header.rotation, table);
  GameObject* cloneGO = clone != nullptr ? GetGameObjectOfObject(clone) : nullptr;
  if (cloneGO == nullptr)
    return nullptr;
  int counter = int(header.ids.size());
  std::size_t next = 0;
  if (Transform* transform = cloneGO->QueryComponent<Transform>())
    CountOrAssignViewIDs(*transform, &header.ids, next, counter);
  // 0 means that views and ids matched, a positive rest that ids were left over, and -1 that there
  // were too few. The object is kept in each case, with the surplus views holding no id from this
  // message.
  if (counter != 0)
    NetworkLogError("Network.Instantiate received non-matching number of view id's as contained in prefab");
  AwakeClonedObjects(table);
  // A prefab kept in a level as an inactive template gives live copies.
  if (!cloneGO->IsActive())
    cloneGO->Activate();
  // The scripts called below may destroy the clone. Keeping its instance ID lets the last line
  // look it up again instead of returning a dangling pointer.
  const int cloneID = clone->GetInstanceID();

  NetworkMessageInfo info;
  info.timestamp = double(timestamp) / 1000.0;
  info.sender = FindPlayerIndexByAddress(sender);
  // The scripts are collected as instance IDs before the first one is called, since one script may
  // destroy another; such an ID then fails the cast and is skipped.
  std::vector<int> behaviours;
  std::vector<Transform*> pending{cloneGO->QueryComponent<Transform>()};
  while (!pending.empty())
  {
    Transform* transform = pending.front();
    pending.erase(pending.begin());
    GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
      continue;
    for (int i = 0; i < go->GetComponentCount(); ++i)
      if (go->GetComponentClassIDAtIndex(i) == ClassID::MonoBehaviour)
        behaviours.push_back(go->GetComponentAtIndex(i)->GetInstanceID());
    // Children are put at the front in reverse, which gives depth-first order. For children A and
    // B, B goes in first and A before it, so A and everything below it is visited before B.
    for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
      pending.insert(pending.begin(), transform->GetChild(i));
  }
  for (int id : behaviours)
  {
    MonoBehaviour* behaviour = dynamic_instanceID_cast<MonoBehaviour>(id);
    if (behaviour == nullptr)
      continue;
    if (behaviour->GetInstance() == nullptr)
    {
      GameObject* go = behaviour->GetGameObjectPtr();
      ErrorStringObject(FormatToString("Network instantiated object, %s, has a missing script component attached", go != nullptr ? go->GetName() : ""), go);
      continue;
    }
    MonoMethod* method = behaviour->GetMethod(kNetworkInstantiate);
    if (method == nullptr)
      continue;
    BitStream empty;
    UnpackAndInvokeRPC(*behaviour, method, empty, sender, NetworkViewID::Unassigned(), timestamp, nullptr);
  }
  return FindObjectByInstanceID(cloneID);
}

void NetworkManager::HandleInstantiateRPC(TransportRPCParameters& parameters)
{
  BitStream stream = ParametersOf(parameters);
  InstantiateHeader header;
  std::int32_t group = 0;
  // Only the group is read at first, so that a call for a disabled group is dropped before the
  // rest is parsed. The stream is rewound before every later use, because each one expects the
  // payload from its start.
  if (!stream.Read(group))
    return;
  const ConnectedPlayer* sender = GetPlayerAddress(FindPlayerIndexByAddress(parameters.sender));
  if (sender == nullptr || (sender->receiveGroups & (1u << (group & 31))) == 0)
  {
    NetworkLogInfo("Network.Instantiate was ignored since the group of the network view is disabled.");
    return;
  }
  stream.ResetReadPointer();
  if (!ReadInstantiateHeader(stream, header))
  {
    NetworkLogError("Malformed Network.Instantiate dropped.");
    return;
  }
  // Objects come from the player that owns their ids, or to a client from its server.
  if (m_AuthorityChecks && ((m_Role == kPeerServer && !SenderOwnsIDs(parameters.sender, header.ids)) ||
                            (m_Role == kPeerClient && parameters.sender != m_ServerAddress)))
  {
    NetworkLogError(FormatToString("Network.Instantiate from %s was refused: the sender does not own its view ids.", parameters.sender.ToString().c_str()));
    return;
  }
  stream.ResetReadPointer();
  InstantiateFromStream(stream, parameters.sender, parameters.timestamp);
  stream.ResetReadPointer();
  // RelayRPC returns at once on a client, so only the server passes the object on to the others
  // and buffers it under the player who sent it.
  RelayRPC(kInstantiateRPC, 6, NetworkViewID::Unassigned(), group, parameters.timestamp, parameters.sender, stream);
}

// id is read again after the object has been destroyed, so it must not refer to the id stored
// inside the view; DestroyPlayerObjects passes its own copies.
void NetworkManager::DestroyViewID(const NetworkViewID& id)
{
  if (m_DebugLevel > 0)
    LogString(FormatToString("Destroying object with view ID '%s'", id.ToString().c_str()));
  NetworkView* view = FindNetworkView(id);
  if (view == nullptr)
  {
    ErrorString("Couldn't destroy object because the associate network view was not found");
    return;
  }
  // The server destroys a view only for the player that owns it: a client's copy of
  // another's object stays, or its world would differ from everyone else's.
  if (m_AuthorityChecks && m_Role == kPeerClient && FindViewOwner(id) != m_OwnPlayer)
  {
    NetworkLogError(FormatToString("Network.Destroy of view ID '%s' was refused: this client does not own it, so only its owner or the server can destroy it.",
                                   id.ToString().c_str()));
    return;
  }
  // The group is needed for sending, and the view dies with its GameObject, so it has to be read
  // first.
  const int group = view->GetGroup();
  if (GameObject* go = view->GetGameObjectPtr())
    DestroyObjectImmediate(go);
  BitStream stream;
  WriteNetworkViewID(id, stream);
  const ConnectedPlayer* server = GetPlayerAddress(0);
  // A client tells only the server, which passes the call on from HandleDestroyRPC. The server
  // itself tells all players directly.
  if (m_Role == kPeerClient && server != nullptr)
    SendRPCToPlayer(kDestroyRPC, ConnectedPlayer(*server), stream, group);
  else
    BroadcastRPC(kDestroyRPC, &stream, kUnassignedTransportAddress, nullptr, group);
}

void NetworkManager::HandleDestroyRPC(TransportRPCParameters& parameters)
{
  BitStream stream = ParametersOf(parameters);
  NetworkViewID id;
  if (!ReadNetworkViewID(id, stream))
    return;
  NetworkLogFull(FormatToString("Network destroying view ID '%s'", id.ToString().c_str()));
  if (m_AuthorityChecks && ((m_Role == kPeerServer && FindViewOwner(id) != FindPlayerIndexByAddress(parameters.sender)) ||
                            (m_Role == kPeerClient && parameters.sender != m_ServerAddress)))
  {
    NetworkLogError(FormatToString("Network.Destroy of view ID '%s' from %s was refused: the sender does not own it.", id.ToString().c_str(),
                                   parameters.sender.ToString().c_str()));
    return;
  }
  // If the view is missing here, the server still tells the others, using group 0.
  int group = 0;
  if (NetworkView* view = FindNetworkView(id))
  {
    group = view->GetGroup();
    if (GameObject* go = view->GetGameObjectPtr())
      DestroyObjectImmediate(go);
  }
  else
    NetworkLogError(FormatToString("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.", id.ToString().c_str()));
  if (m_Role == kPeerServer)
  {
    stream.ResetReadPointer();
    // The sender is left out because DestroyViewID removed its own copy before sending.
    BroadcastRPC(kDestroyRPC, &stream, parameters.sender, nullptr, group);
  }
}

void NetworkManager::DestroyPlayerObjects(int player)
{
  if (m_Role == kPeerClient && player != m_OwnPlayer)
  {
    NetworkLogError(FormatToString("A client can only destroy his own player objects, %d is a remote player", player));
    return;
  }
  NetworkLogInfo(FormatToString("Destroying objects belonging to player %d", player));
  // Destroying an object takes its views out of the lists being walked, so the ids are copied
  // first and the objects destroyed afterwards. An id whose view went away with an earlier object
  // is turned back by DestroyViewID, which finds no view for it.
  std::vector<NetworkViewID> doomed;
  for (const IntrusiveList* list : {&m_SyncViews, &m_NonSyncViews})
    for (IntrusiveListNode* node = list->First(); node != list->End(); node = node->GetNext())
    {
      const NetworkViewID& id = node->GetData<NetworkView>()->GetViewID();
      if (FindViewOwner(id) == player)
        doomed.push_back(id);
    }
  for (const NetworkViewID& id : doomed)
    DestroyViewID(id);
  if (doomed.empty())
    LogString(FormatToString("No objects for the given player ID were deleted %d", player));
}
