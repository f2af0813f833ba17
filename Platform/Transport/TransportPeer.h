#pragma once
// A transport peer: the connection-level service the network manager speaks to,
// built over a `TransportHost` link. What the link lacks, the peer adds as its own
// first reliable exchange on the control channel: the server's challenge, the
// client's hello with its identifier and a digest of the password under the
// server's challenge (the password itself never travels), the server's acceptance
// or refusal (wrong password, no free incoming slot, already connected). It also
// keeps a 64-bit identifier per peer, a clock estimate per connection from
// periodic ping and pong (timestamps of prefix 27 are shifted into the local
// clock on receipt), unconnected pings answered with pongs on the same socket,
// ordering channels mapped onto the link's channels, and priorities as send order
// (immediate and high go at once, medium and low at the next flush).
//
// Packets handed up start with their message id (TransportTypes.h); the engine's
// own start at 127. No other program speaks this protocol. Main thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/TransportHost.h"
#include "Platform/Transport/TransportSecurity.h"

struct TransportPacket
{
  std::vector<std::uint8_t> data;
  TransportAddress sender;
  TransportGUID guid;
};

typedef std::uint64_t (*TransportClock)();   // milliseconds

class TransportPeer;

// Something attached to a peer that speaks a protocol of its own over it (NAT
// punch-through, NAT type detection): it sees every received packet first and may
// keep it, gets the datagrams sent with SendPluginDatagram, and runs at each Receive.
class TransportPlugin
{
public:
  virtual ~TransportPlugin() = default;
  // True when the packet was the plugin's own: it is not handed up.
  virtual bool OnReceive(TransportPeer&, const TransportPacket&) { return false; }
  virtual void OnDatagram(TransportPeer&, const TransportAddress&, const std::uint8_t*, std::size_t) {}
  virtual void Update(TransportPeer&) {}
};

// What a remote procedure's handler gets: its parameter bits, the sender and, when
// the call carried one, its timestamp in the local clock.
struct TransportRPCParameters
{
  const std::uint8_t* input = nullptr;
  std::size_t numberOfBitsOfData = 0;
  TransportAddress sender;
  TransportGUID guid;
  bool hasTimestamp = false;
  std::uint64_t timestamp = 0;
  TransportPeer* peer = nullptr;
  void* userData = nullptr;
  const char* functionName = nullptr;
};
typedef void (*TransportRPCHandler)(TransportRPCParameters& parameters);

class TransportPeer
{
public:
  // clock null: the steady clock. The link comes from CreateTransportHost.
  explicit TransportPeer(TransportClock clock = nullptr);
  ~TransportPeer();
  TransportPeer(const TransportPeer&) = delete;
  TransportPeer& operator=(const TransportPeer&) = delete;

  // Binds the port (0: any) for up to maxConnections links. False when it is taken.
  bool Startup(int maxConnections, std::uint16_t port);
  // Closes every connection with a notice, waiting up to blockMs of real time for
  // the notices to leave, then unbinds.
  void Shutdown(std::uint32_t blockMs);
  bool IsActive() const { return m_Host != nullptr; }

  // Starts a connection to host:port (dotted text or a name looked up through the
  // link's resolver); the outcome arrives as a packet (14, 15, 16, 18 or 23).
  // The attempt gives up after `attempts` tries of `intervalMs` each.
  bool Connect(const char* host, std::uint16_t port, const char* password, std::size_t passwordLength,
               int attempts = 12, std::uint32_t intervalMs = 500);
  void CloseConnection(const TransportAddress& address, bool sendNotification);
  bool IsConnected(const TransportAddress& address) const;
  int NumberOfConnections() const;
  // An unconnected ping; the answer is a packet 28 with the ping's send time.
  bool Ping(const char* host, std::uint16_t port);

  // Sends the stream's bytes. broadcast: to every connection but target (target
  // unassigned: to all). False when nothing could take it.
  bool Send(const BitStream& stream, TransportPriority priority, TransportReliability reliability, int orderingChannel,
            const TransportAddress& target, bool broadcast);
  bool Send(const std::uint8_t* data, std::size_t size, TransportPriority priority, TransportReliability reliability,
            int orderingChannel, const TransportAddress& target, bool broadcast);
  // Services the link and hands out the next packet, null when none waits.
  std::unique_ptr<TransportPacket> Receive();

  // Remote procedures by name. A call is a packet: [27, 8-byte time] when
  // timestamped, then 11, the name (string codec, at most kMaxRPCNameLength), a
  // 32-bit bit count and the parameter bits.
  static constexpr std::size_t kMaxRPCNameLength = 256;
  void RegisterRPC(const char* name, TransportRPCHandler handler, void* userData = nullptr);
  void UnregisterRPC(const char* name);
  bool CallRPC(const char* name, const BitStream* parameters, TransportPriority priority, TransportReliability reliability,
               int orderingChannel, const TransportAddress& target, bool broadcast, const std::uint64_t* timestamp);
  // Runs the handler of a received call; the error text, empty when it ran.
  std::string HandleRPCPacket(const TransportPacket& packet);
  // The same for a call that starts at data, made on behalf of sender (a relayed client).
  std::string HandleRPCData(const std::uint8_t* data, std::size_t size, const TransportAddress& sender, const TransportGUID& guid);
  // A call through a proxy: header (133, or 134 followed by relayTarget) in front of
  // the call as CallRPC writes it, the whole sent to the proxy.
  bool CallProxiedRPC(std::uint8_t header, const TransportAddress* relayTarget, const char* name, const BitStream* parameters,
                      TransportPriority priority, TransportReliability reliability, int orderingChannel, const TransportAddress& proxy,
                      const std::uint64_t* timestamp);

  // Plug-ins (not owned): attached until detached, across start-ups.
  void AttachPlugin(TransportPlugin* plugin);
  void DetachPlugin(TransportPlugin* plugin);
  bool HasPlugin(const TransportPlugin* plugin) const;
  // A connectionless datagram of a plug-in's protocol on this peer's socket.
  bool SendPluginDatagram(const TransportAddress& address, const std::uint8_t* data, std::size_t size);
  // Hands a packet up as if it had been received (a plug-in's outcome).
  void PushPacket(std::unique_ptr<TransportPacket> packet) { m_Incoming.push_back(std::move(packet)); }

  void SetMaximumIncomingConnections(int count) { m_MaxIncoming = count; }
  int GetMaximumIncomingConnections() const { return m_MaxIncoming; }
  void SetIncomingPassword(const char* password, std::size_t length);
  bool HasIncomingPassword() const { return !m_IncomingPassword.empty(); }
  std::string GetIncomingPassword() const { return m_IncomingPassword; }
  void SetOccasionalPing(bool on) { m_OccasionalPing = on; }
  // Security (only while the peer is not running; kept across start-ups): a new key
  // pair, and every connection this peer accepts makes a key exchange in its
  // handshake and seals every later message. A connecting peer needs nothing: it
  // follows the server it reaches. A message that fails to open is dropped and
  // reported as packet 26.
  bool InitializeSecurity();
  void DisableSecurity() { m_Security = false; }
  bool IsSecurityOn() const { return m_Security; }
  // Whether the connection to address seals its messages.
  bool IsConnectionSecured(const TransportAddress& address) const;

  int GetAveragePing(const TransportAddress& address) const;   // ms, -1 when not connected
  TransportGUID GetMyGUID() const { return m_GUID; }
  TransportGUID GetGuidFromAddress(const TransportAddress& address) const;
  // 127.0.0.1 and the bound port (the loopback is the only address this peer names itself by).
  TransportAddress GetInternalID() const;
  // How the remote side at target sees this peer (unassigned target: the first connection's view).
  TransportAddress GetExternalID(const TransportAddress& target) const;
  std::uint16_t GetBoundPort() const;
  // What Startup was given; 0 when not running.
  int GetMaximumConnections() const { return m_Host != nullptr ? m_Host->GetMaxConnections() : 0; }
  std::uint64_t GetTime() const { return m_Clock(); }

private:
  enum State { kLinking, kAwaitChallenge, kAwaitHello, kOpen, kClosing };
  struct Connection
  {
    std::uint32_t handle = 0;
    TransportAddress address;
    TransportGUID guid;
    State state = kLinking;
    bool outgoing = false;
    std::uint64_t nonce = 0;
    std::string password;
    TransportAddress externalID;
    std::int64_t clockOffset = 0;
    std::uint64_t lastPing = 0;
    int ping = 0;
    TransportKeyPair keys;   // a client's, for this connection
    TransportSession session;
  };

  void Pump();
  void HandleEvent(struct TransportHostEvent& event);
  void HandleControl(Connection& connection, BitStream& stream);
  void HandleDatagram(const TransportAddress& from, const std::vector<std::uint8_t>& data);
  void Deliver(std::vector<std::uint8_t>&& data, const Connection* connection, const TransportAddress& sender);
  void DeliverId(std::uint8_t id, const Connection* connection, const TransportAddress& sender);
  void SendControl(Connection& connection, const BitStream& stream);
  // The link send, sealed once the connection's session is established.
  bool SendOnLink(Connection& connection, std::uint8_t channel, const std::uint8_t* data, std::size_t size, bool reliable);
  void Refuse(Connection& connection, std::uint8_t reason);
  void FlushQueued();
  Connection* FindByAddress(const TransportAddress& address);
  const Connection* FindByAddress(const TransportAddress& address) const;
  bool SendTo(Connection& connection, const std::uint8_t* data, std::size_t size, TransportReliability reliability, int orderingChannel);

  TransportClock m_Clock;
  std::unique_ptr<TransportHost> m_Host;
  std::map<std::uint32_t, Connection> m_Connections;
  std::deque<std::unique_ptr<TransportPacket>> m_Incoming;
  struct Queued { std::vector<std::uint8_t> data; TransportReliability reliability; int channel; TransportAddress target; bool broadcast; };
  std::deque<Queued> m_Queued[kPriorityCount];
  struct RPCEntry { TransportRPCHandler handler; void* userData; };
  std::map<std::string, RPCEntry> m_RPCs;
  std::vector<TransportPlugin*> m_Plugins;
  bool BuildRPC(const char* name, const BitStream* parameters, const std::uint64_t* timestamp, BitStream& call) const;
  std::string m_IncomingPassword;
  TransportGUID m_GUID;
  int m_MaxIncoming = 0;
  bool m_OccasionalPing = false;
  bool m_Security = false;
  TransportKeyPair m_ServerKeys;
  std::vector<std::uint8_t> m_Sealed;
};

// The password digest the hello carries (32 bytes).
void ComputeTransportPasswordDigest(std::uint64_t challenge, const std::string& password, std::uint8_t digest[32]);
// Whether digest is the password's under that challenge.
bool TransportPasswordDigestMatches(std::uint64_t challenge, const std::string& password, const std::uint8_t digest[32]);
