#pragma once
// The component (class 148) that makes a GameObject take part in a networked game:
// its view id names it on every peer, it synchronises the state of one observed
// component (off, reliable delta compressed or unreliable full state), belongs to
// one of 32 groups, keeps per-player scope and initial-state bits, and carries
// remote procedure calls to the scripts of its GameObject. The network manager
// keeps it in its lists while it is enabled. Main thread only.

#include <cstdint>
#include <vector>
#include "Platform/Transport/TransportTypes.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class BitStream;

// The message record scripts see (the managed NetworkMessageInfo has this layout).
struct NetworkMessageInfo
{
  double timestamp = -1.0;
  std::int32_t sender = -1;
  NetworkViewID viewID;
};

enum StateSynchronizationMode { kStateSyncOff = 0, kStateSyncReliableDelta = 1, kStateSyncUnreliable = 2 };

class NetworkView : public Behaviour
{
  DECLARE_ENGINE_CLASS(NetworkView, Behaviour, 148)
  DECLARE_OBJECT_SERIALIZE()
public:
  NetworkView(MemoryLabel label, CreationKind kind);
  ~NetworkView() override;

  // The script RPC names' list and the scripting host's hook that fills it.
  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;
  void Reset() override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;

  const NetworkViewID& GetViewID() const { return m_ViewID; }
  // False (the id kept) when another live view already has that id.
  bool SetViewID(const NetworkViewID& id);
  int GetGroup() const { return m_Group; }
  void SetGroup(int group);
  int GetStateSynchronization() const { return m_StateSynchronization; }
  // Modes outside 0..2 are taken as the nearest one.
  void SetStateSynchronization(int mode);
  Component* GetObserved() const;
  void SetObserved(Component* component);
  const TransportAddress& GetOwnerAddress() const { return m_OwnerAddress; }

  void SetScope(unsigned index, bool relevant);
  bool SetScopeForPlayer(int player, bool relevant);
  bool IsInScope(unsigned index) const { return index < m_Scope.size() && m_Scope[index]; }
  void SetInitialStateSent(unsigned index, bool sent);
  bool WasInitialStateSent(unsigned index) const { return index < m_InitialStateSent.size() && m_InitialStateSent[index]; }
  void ClearInitialStateAndOwner();
  std::size_t GetScopeSize() const { return m_Scope.size(); }
  bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }

  // State synchronisation.
  bool PackState(BitStream& stream, std::vector<std::uint8_t>* newState, const std::uint8_t* previous, int previousSize, std::uint8_t messageID);
  // Through the network manager in its slot, or the one given (its state step).
  void SendState(const TransportAddress& address, bool broadcast);
  void SendState(class NetworkManager& manager, const TransportAddress& address, bool broadcast);
  void SendStateToAll() { SendState(m_OwnerAddress, true); }
  void ReceiveState(BitStream& stream, const NetworkMessageInfo& info, std::uint8_t messageID);

  // Remote procedure calls to the scripts of this view's GameObject.
  void RPC(const char* name, int mode, MonoArray* arguments);
  void RPCToPlayer(const char* name, int player, MonoArray* arguments);

  IntrusiveListNode m_ManagerNode;
  IntrusiveListNode m_AllViewsNode;

private:
  // The manager to send through, or null after logging why the call is not sent.
  class NetworkManager* ManagerForRPC(const char* name) const;
  // The observed component's state through the packer, one way or the other; false
  // for a kind that has no serializer (logged).
  bool SerializeObserved(class StatePacker& packer, const NetworkMessageInfo& info, bool& changed);
  // false too when the serializer destroyed this view (nothing of it may be used then).
  // The message packed in the manager's scratch to each of its initial-state or
  // update recipients, the relayed ones through the proxy.
  void SendPackedState(class NetworkManager& manager, TransportReliability reliability, bool initial);
  bool PackStateAt(BitStream& stream, std::vector<std::uint8_t>* newState, const std::uint8_t* previous, int previousSize, std::uint8_t messageID,
                   std::uint64_t timestamp, bool proxyMarker);

  NetworkViewID m_ViewID;
  PPtr<Component> m_Observed;
  TransportAddress m_OwnerAddress;
  int m_Group = 0;
  int m_StateSynchronization = kStateSyncReliableDelta;
  std::vector<std::uint8_t> m_LastSentState;
  // The state being packed; swapped with the last sent one, so neither is made again.
  std::vector<std::uint8_t> m_PackedState;
  std::vector<std::uint8_t> m_LastReceivedState;
  std::vector<bool> m_InitialStateSent;
  std::vector<bool> m_Scope;
  bool m_HasReceivedInitialState = false;
};

// The scripting host's RPC name hook: the name joins the list of script RPC names,
// and on the main thread the network manager's peer registers it at once (a name
// reported on the loading thread is registered before the next call is handled).
void RegisterScriptRPCName(const char* name);

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_StateSynchronization);
  TRANSFER(m_Observed);
  TRANSFER(m_ViewID);
}
