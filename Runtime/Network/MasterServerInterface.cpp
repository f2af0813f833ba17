/*
 * Holds two conversations with the master server: the host's row goes through m_UpdateClient over
 * the network manager's peer, host list queries through m_QueryClient over m_Peer. Connecting is
 * asynchronous, so a call that finds no connection keeps its arguments, starts an attempt and sets
 * a pending flag, and ProcessPacket repeats the call once the connection is accepted. After
 * registration NetworkUpdate sends the row again when the interval has passed and a cell has
 * changed. RegisterHost and QueryHostList both write m_GameType, which the repeated calls, the row
 * updates and the received records read.
 */
#include "Runtime/Network/MasterServerInterface.h"
#include <cstring>
#include "Platform/Transport/ServiceMessages.h"
#include "Platform/Transport/TransportTable.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(MasterServerInterface, &MasterServerInterface::InitializeClass, &MasterServerInterface::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

namespace
{
  constexpr std::uint16_t kDefaultMasterServerPort = 23466;
  constexpr const char* kResolveError =
    "Cannot resolve master server address, you must be connected to the internet before using it or set the address to something accessible to you.";

  void MasterServerFrameStep()
  {
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
      master->NetworkUpdate();
  }

  int DebugLevel()
  {
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
  }
}

// The text is evaluated only when the level allows it, so a silent message costs no formatting.
// Without a network manager the level is 0: errors print, the other two stay quiet.
#define NetworkLogError(text) do { if (DebugLevel() >= 0) ErrorString(text); } while (0)
#define NetworkLogInfo(text) do { if (DebugLevel() >= 1) LogString(text); } while (0)
#define NetworkLogFull(text) do { if (DebugLevel() >= 2) LogString(text); } while (0)

MasterServerInterface* GetMasterServerInterfacePtr()
{
  return dynamic_pptr_cast<MasterServerInterface>(GetManagerBySlotIfPresent(kMasterServerInterface));
}

void MasterServerInterface::InitializeClass()
{
  SetPlayerLoopStep(kStepMasterServerUpdate, &MasterServerFrameStep);
}

// Clears the step only while it still holds this function, so a hook installed over it stays.
void MasterServerInterface::CleanupClass()
{
  if (GetPlayerLoopHooks().steps[kStepMasterServerUpdate] == &MasterServerFrameStep)
    SetPlayerLoopStep(kStepMasterServerUpdate, nullptr);
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind), m_Peer(std::make_unique<TransportPeer>()), m_UpdateClient(std::make_unique<DatabaseClient>())
{
  m_MasterServerAddress.address = 0;
  m_MasterServerAddress.port = kDefaultMasterServerPort;
  m_HostCells = MakeHostCells();
  // Now() reads m_WallClock, which is declared after m_LastQueryTime. In the initializer list it
  // would be read before it is set; here it is already null.
  m_LastQueryTime = Now();
}

MasterServerInterface::~MasterServerInterface()
{
  m_UpdateClient.reset();
  m_Peer.reset();
}

// Only the base class's data is transferred: the address, update rate and other settings are not
// serialized and start from their defaults.
template<class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
}

std::time_t MasterServerInterface::Now() const
{
  return m_WallClock != nullptr ? m_WallClock() : std::time(nullptr);
}

bool MasterServerInterface::SetMasterServerAddressText(const char* text)
{
  return ParseAddressText(text, m_MasterServerAddress);
}

void MasterServerInterface::ResolveMasterServer()
{
  ResolveAddress(m_MasterServerAddress, nullptr, nullptr, kResolveError);
}

// Only starts the attempt. A true from Connect does not mean connected: the answer comes later as
// a packet that ProcessPacket handles. Scripts see -2 from the startup test and -3 when Connect
// refuses.
void MasterServerInterface::ConnectQueryPeer()
{
  ResolveMasterServer();
  if (m_Peer->IsActive() || !m_Peer->Startup(1, 0))
    SendToAllGameObjects(kFailedToConnectToMasterServer, -2);
  m_QueryClient.Attach(m_Peer.get());
  if (!m_Peer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, nullptr, 0))
  {
    if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumConnections())
      ErrorString("Internal error while connecting to master server. Too many connected peers.");
    else
      ErrorString("Internal error while attempting to connect to master server.");
    SendToAllGameObjects(kFailedToConnectToMasterServer, -3);
  }
}

void MasterServerInterface::ConnectHostPeer()
{
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr || !manager->GetPeer().Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, nullptr, 0))
  {
    ErrorString("Internal error while attempting to connect to master server\n");
    SendToAllGameObjects(kFailedToConnectToMasterServer, -5);
  }
  NetworkLogInfo(FormatToString("Attempting to connect to master server at %s:%d", m_MasterServerAddress.ToString(false).c_str(), int(m_MasterServerAddress.port)));
  // While set, this holds back RegisterHost and the timed update in NetworkUpdate. The accept case
  // in ProcessPacket clears it and registers with the stored names.
  m_PendingRegistration = true;
}

// False means that an attempt was just made and nothing can be sent yet. Callers must return then;
// the accept case resumes the work.
bool MasterServerInterface::EnsureHostConnection()
{
  ResolveMasterServer();
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager != nullptr && manager->GetPeer().IsActive() && manager->GetPeer().IsConnected(m_MasterServerAddress))
    return true;
  ConnectHostPeer();
  return false;
}

// Compares the host's present state with m_HostCells, which holds the values of the last rebuild,
// and rewrites all eight cells when one differs. True means there is something new to send.
bool MasterServerInterface::UpdateHostCells(const EngineString& gameName, const EngineString& comment)
{
  NetworkManager* manager = GetNetworkManagerPtr();
  char addresses[10][16];
  const int count = m_LocalAddressQuery != nullptr ? m_LocalAddressQuery(addresses) : GetLocalIPAddresses(addresses);
  // The buffer has ten slots of 16 bytes, and the clamp keeps the copy below inside it: -1 becomes
  // 0, 3 gives 48 bytes, 12 becomes 10 and gives 160.
  const int addressCount = count < 0 ? 0 : count > kMaxHostAddresses ? kMaxHostAddresses : count;
  if (addressCount == 0)
    ErrorString("Could not retrieve internal IP address. Host registration failed.");
  const std::string addressBytes(&addresses[0][0], std::size_t(addressCount) * 16);
  // A host that is not dedicated plays too, so it is added to both count and limit: 3 connections
  // of at most 8 are listed as 4 of 9.
  const int dedicated = m_DedicatedServer ? 0 : 1;
  const double nat = manager != nullptr && manager->GetUseNat() ? 1.0 : 0.0;
  const double players = double((manager != nullptr ? manager->GetConnectionCount() : 0) + dedicated);
  const double limit = double((manager != nullptr ? manager->GetMaxConnections() : 0) + dedicated);
  const double password = manager != nullptr && manager->HasIncomingPassword() ? 1.0 : 0.0;
  const double port = double(manager != nullptr ? manager->GetLocalPort() : 0);
  const std::string name(gameName.c_str(), gameName.size());
  const std::string text(comment.c_str(), comment.size());
  auto number = [this](int index) { return int(m_HostCells[std::size_t(index)].cell.number); };
  auto& cells = m_HostCells;
  bool changed = number(kHostCellNat) != int(nat) || number(kHostCellConnectedPlayers) != int(players) ||
                 number(kHostCellPlayerLimit) != int(limit) || number(kHostCellPasswordProtected) != int(password) ||
                 number(kHostCellPort) != int(port);
  if (number(kHostCellGameName) == 0 || cells[kHostCellGameName].cell.data != name)
  {
    cells[kHostCellGameName].cell.SetString(name);
    changed = true;
  }
  if (number(kHostCellIPAddress) == 0 || number(kHostCellIPAddress) != int(addressBytes.size()) || cells[kHostCellIPAddress].cell.data != addressBytes)
    changed = true;
  if (number(kHostCellComment) == 0 || cells[kHostCellComment].cell.data != text)
    changed = true;
  if (!changed)
    return false;
  for (DatabaseCellUpdate& update : cells)
    update.cell.Clear();
  cells[kHostCellNat].cell.SetNumber(nat);
  cells[kHostCellGameName].cell.SetString(name);
  cells[kHostCellConnectedPlayers].cell.SetNumber(players);
  cells[kHostCellPlayerLimit].cell.SetNumber(limit);
  cells[kHostCellPasswordProtected].cell.SetNumber(password);
  cells[kHostCellIPAddress].cell.SetBinary(addressBytes.data(), addressBytes.size());
  cells[kHostCellPort].cell.SetNumber(port);
  cells[kHostCellComment].cell.SetString(text);
  return true;
}

void MasterServerInterface::SendHostUpdate()
{
  // The connection is tested first on purpose of order: refreshing the cells without sending them
  // would make the next comparison find no change, and the update would be lost.
  if (!EnsureHostConnection() || !RefreshHostCells())
    return;
  // Set only when a row goes out. If nothing changed, NetworkUpdate calls again on the next frame,
  // so the first change after the interval is sent at once.
  m_LastUpdateTime = Now();
  const std::string table(m_GameType.c_str(), m_GameType.size());
  // -1 means that no identifier has arrived, so the row is sent without one; otherwise the
  // identifier names the row to update.
  if (m_RowID == -1)
  {
    m_UpdateClient->UpdateRow(m_ProtocolVersion, table, false, 0, m_HostCells, m_MasterServerAddress);
    NetworkLogInfo("Sent new host update to master server");
  }
  else
  {
    m_UpdateClient->UpdateRow(m_ProtocolVersion, table, true, std::uint32_t(m_RowID), m_HostCells, m_MasterServerAddress);
    NetworkLogInfo(FormatToString("Sent host update to master server with identifier %d", m_RowID));
  }
  m_Registered = true;
}

// For a host not yet connected this runs twice: the first call stores the names and starts
// connecting, the second comes from the accept case and sends the row. Events 0, 1 and 2 report an
// empty type, an empty name and a missing local port.
void MasterServerInterface::RegisterHost(const EngineString& gameType, const EngineString& gameName, const EngineString& comment)
{
  // With the last row sent at second 100, calls at 100 and 101 are dropped without an event and
  // one at 102 passes.
  if (m_PendingRegistration || Now() - 2 < m_LastUpdateTime)
    return;
  if (gameType.empty())
  {
    ErrorString("Empty game type given during host registration, aborting");
    SendToAllGameObjects(kMasterServerEvent, 0);
    return;
  }
  if (gameName.empty())
  {
    ErrorString("Empty game name given during host registration, aborting");
    SendToAllGameObjects(kMasterServerEvent, 1);
    return;
  }
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager == nullptr || manager->GetLocalPort() == 0)
  {
    ErrorString("It's not possible to register a host until it is running.");
    SendToAllGameObjects(kMasterServerEvent, 2);
    return;
  }
  // Stored before the connection check because the accept case registers from these members.
  m_GameType = gameType;
  m_GameName = gameName;
  m_Comment = comment;
  m_UpdateClient->Attach(&manager->GetPeer());
  if (!EnsureHostConnection())
    return;
  // The result is ignored, unlike in SendHostUpdate: a registration sends its row even when no
  // cell changed.
  RefreshHostCells();
  m_LastUpdateTime = Now();
  m_UpdateClient->UpdateRow(m_ProtocolVersion, std::string(gameType.c_str(), gameType.size()), false, 0, m_HostCells, m_MasterServerAddress);
  NetworkLogFull(FormatToString("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
                                manager->GetUseNat() ? "" : "non-", gameName.c_str(), int(m_HostCells[kHostCellConnectedPlayers].cell.number),
                                int(m_HostCells[kHostCellPlayerLimit].cell.number),
                                manager->HasIncomingPassword() ? "password protected" : "not password protected", comment.c_str()));
  m_Registered = true;
}

// RemoveRow needs the game type and the identifier, so they are reset only afterwards. Clearing
// m_Registered also ends the timed updates.
void MasterServerInterface::UnregisterHost()
{
  if (NetworkManager* manager = GetNetworkManagerPtr())
  {
    if (manager->GetPeer().IsConnected(m_MasterServerAddress))
      m_UpdateClient->RemoveRow(std::string(m_GameType.c_str(), m_GameType.size()), std::uint32_t(m_RowID), m_MasterServerAddress);
    if (manager->IsServer())
      m_UpdateClient->Detach();
  }
  m_RowID = -1;
  m_GameType.clear();
  m_GameName.clear();
  m_Comment.clear();
  m_Registered = false;
}

void MasterServerInterface::QueryHostList(const EngineString& gameType)
{
  // Set before the early returns, so calls made while a query is pending also put off the idle
  // shutdown in NetworkUpdate.
  m_LastQueryTime = Now();
  if (m_PendingQuery)
    return;
  if (gameType.empty())
  {
    ErrorString("Empty game type given in QueryHostList(), aborting query.");
    return;
  }
  m_GameType = gameType;
  ResolveMasterServer();
  if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
    m_QueryClient.QueryTable(m_ProtocolVersion, std::string(gameType.c_str(), gameType.size()), m_MasterServerAddress);
  else
  {
    ConnectQueryPeer();
    // The accept case clears this and calls QueryHostList again with m_GameType; by then the peer
    // is connected and the query goes out.
    m_PendingQuery = true;
  }
}

void MasterServerInterface::ShutdownQueryPeer()
{
  m_Peer->Shutdown(200);
  m_QueryClient.Detach();
}

// The row update comes before the test of m_Peer's activity because it uses the network manager's
// peer and must also run on a host that never made a query.
void MasterServerInterface::NetworkUpdate()
{
  if (m_Peer == nullptr)
    return;
  const std::time_t now = Now();
  // With a rate of 10 and the last row at second 100, the first try is at 111. A rate of 0 or less
  // turns updates off.
  if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 && !m_PendingRegistration)
    SendHostUpdate();
  if (!m_Peer->IsActive())
    return;
  // After a last query at second 100 the idle peer closes at 121, unless a host is registered or
  // its registration pending.
  if (!m_Registered && !m_PendingRegistration && now > m_LastQueryTime + 20)
  {
    m_Peer->Shutdown(50);
    return;
  }
  // Activity is tested on each round because a packet can shut the peer down, as Redirect does.
  while (m_Peer->IsActive())
  {
    std::unique_ptr<TransportPacket> packet = m_Peer->Receive();
    if (packet == nullptr)
      break;
    ProcessPacket(*packet);
  }
}

// Acts only when the application is really quitting. It returns names, flags, row and settings to
// their initial values, while the peer object itself is kept for reuse.
void MasterServerInterface::DisconnectOnQuit()
{
  if (!GetShouldQuit())
    return;
  m_Peer->Shutdown(100);
  m_HostList.clear();
  m_MasterServerAddress = TransportAddress{0, kDefaultMasterServerPort, 0xFFFF};
  m_GameType.clear();
  m_GameName.clear();
  m_Comment.clear();
  m_PendingRegistration = false;
  m_PendingQuery = false;
  m_Registered = false;
  m_RowID = -1;
  m_UpdateRate = 10;
  m_DedicatedServer = false;
}

void MasterServerInterface::ProcessPacket(const TransportPacket& packet)
{
  // The switch below reads the first byte, so an empty packet must leave here.
  if (packet.data.empty())
    return;
  const std::string sender = packet.sender.ToString();
  NetworkManager* manager = GetNetworkManagerPtr();
  const bool server = manager != nullptr && manager->IsServer();
  BitStream stream(packet.data.data(), packet.data.size());
  stream.IgnoreBytes(1);
  switch (packet.data[0])
  {
    case kMsgConnectionRequestAccepted:
      NetworkLogInfo(FormatToString("Connected to master server at %s", sender.c_str()));
      if (m_PendingRegistration)
      {
        // Cleared first, since RegisterHost returns at once while it is set. The strings are
        // passed as copies because RegisterHost assigns its parameters to these same members. The
        // query below follows the same pattern.
        m_PendingRegistration = false;
        RegisterHost(EngineString(m_GameType), EngineString(m_GameName), EngineString(m_Comment));
      }
      if (m_PendingQuery)
      {
        m_PendingQuery = false;
        QueryHostList(EngineString(m_GameType));
      }
      return;
    case kMsgConnectionAttemptFailed:
      ErrorString(FormatToString("Failed to connect to master server at %s", sender.c_str()));
      SendToAllGameObjects(kFailedToConnectToMasterServer, 15);
      m_PendingRegistration = false;
      m_Registered = false;
      return;
    case kMsgAlreadyConnected:
      NetworkLogError("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
      SendToAllGameObjects(kFailedToConnectToMasterServer, 16);
      m_PendingQuery = false;
      return;
    case kMsgDisconnectionNotification:
      NetworkLogInfo("Disconnected from master server");
      SendToAllGameObjects(kDisconnectedFromMasterServer, 19);
      m_PendingQuery = false;
      return;
    case kMsgConnectionLost:
      // With the connection gone, SendHostUpdate starts a new attempt and sets
      // m_PendingRegistration again; the row itself goes out from RegisterHost once that attempt
      // is accepted.
      if (server)
      {
        NetworkLogInfo("Lost connection to master server, reconnecting and resending host info");
        m_PendingRegistration = false;
        m_Registered = false;
        SendHostUpdate();
      }
      else
      {
        ErrorString("Connection with master server lost");
        SendToAllGameObjects(kDisconnectedFromMasterServer, 20);
        m_PendingQuery = false;
      }
      return;
    case kMsgConnectionBanned:
      ErrorString("Temporarily banned from the master server");
      SendToAllGameObjects(kFailedToConnectToMasterServer, 22);
      return;
    case kMsgDatabaseQueryReply:
      ReceiveHostList(packet);
      return;
    case kMsgDatabaseUnknownTable:
      ErrorString("Unkown game type");
      return;
    case kMsgDatabaseIncorrectPassword:
      ErrorString("Incorrect master server password");
      return;
    case kMsgMasterServerRowID:
    {
      std::uint32_t id = 0;
      if (!stream.Read(id))
      {
        NetworkLogError(FormatToString("Truncated identifier from master server %s dropped.", sender.c_str()));
        return;
      }
      NetworkLogInfo(FormatToString("Received identifier %u from master server", id));
      SendToAllGameObjects(kMasterServerEvent, 3);
      // An identifier above 2147483647 is held as a negative int, and SendHostUpdate's cast
      // restores it: 4294967290 is kept as -6.
      m_RowID = int(id);
      return;
    }
    case kMsgMasterServerRedirect:
      Redirect(packet);
      return;
    case kMsgMasterServerText:
    {
      std::int32_t length = 0;
      if (!stream.Read(length) || length <= 0)
        return;
      // Only as many bytes as the packet holds.
      const std::size_t available = stream.GetNumberOfUnreadBits() / 8;
      // A length of 100 with 12 bytes left reads 12, so the declared length cannot force a large
      // allocation.
      std::string text(std::min<std::size_t>(std::size_t(length), available), '\0');
      stream.ReadBytes(text.data(), text.size());
      text.resize(std::strlen(text.c_str()));
      LogString(FormatToString("Message from master server: %s", text.c_str()));
      return;
    }
    default:
      NetworkLogError(FormatToString("Unknown message from master server (%s) %d", sender.c_str(), int(packet.data[0])));
      return;
  }
}

// The old list goes first, so a reply replaces it and an undecodable one leaves it empty. A
// malformed row is logged and skipped without losing the others.
void MasterServerInterface::ReceiveHostList(const TransportPacket& packet)
{
  NetworkLogInfo("Incoming host list query response from master server.");
  BitStream stream(packet.data.data(), packet.data.size());
  stream.IgnoreBytes(1);
  TransportTable table;
  m_HostList.clear();
  if (!table.Deserialize(stream))
  {
    SendToAllGameObjects(kMasterServerEvent, 4);
    return;
  }
  for (const TransportTableRow& row : table.GetRows())
  {
    HostData record;
    bool malformedSize = false;
    double size = 0.0;
    if (ConvertHostRow(row, m_GameType, record, malformedSize, size) == HostRowResult::kMalformed)
    {
      ErrorString("Received malformed data in the host list from the master server\n");
      continue;
    }
    if (malformedSize)
      ErrorString(FormatToString("Malformed data inside IP information packet. Size was %f", size));
    // Added before the event, so a script that reads the list in response finds this record. Three
    // good rows give three events.
    m_HostList.push_back(std::move(record));
    SendToAllGameObjects(kMasterServerEvent, 4);
  }
}

// Both addresses are read before any state changes, so a truncated packet leaves the current
// master server in use.
void MasterServerInterface::Redirect(const TransportPacket& packet)
{
  BitStream stream(packet.data.data(), packet.data.size());
  stream.IgnoreBytes(1);
  TransportAddress master, facilitator;
  if (!ReadTransportAddress(master, stream) || !ReadTransportAddress(facilitator, stream))
  {
    NetworkLogError(FormatToString("Truncated redirect from master server %s dropped.", packet.sender.ToString().c_str()));
    return;
  }
  NetworkManager* manager = GetNetworkManagerPtr();
  if (manager != nullptr)
  {
    manager->ChangeFacilitator(facilitator);
    manager->SetOldMasterServerAddress(m_MasterServerAddress);
  }
  // CloseConnection below needs the previous address after the member has been replaced.
  const TransportAddress old = m_MasterServerAddress;
  m_MasterServerAddress = master;
  m_PendingRegistration = false;
  m_Registered = false;
  if (manager != nullptr && manager->IsServer())
  {
    manager->GetPeer().CloseConnection(old, true);
    NetworkLogInfo(FormatToString("Redirecting master server host updates to %s", master.ToString().c_str()));
    NetworkLogInfo(FormatToString("Changing facilitator location to %s", facilitator.ToString().c_str()));
    SendHostUpdate();
  }
  else
  {
    NetworkLogInfo(FormatToString("Redirecting master server host list queries to %s", master.ToString().c_str()));
    NetworkLogInfo(FormatToString("Changing facilitator location to %s", facilitator.ToString().c_str()));
    // The peer must be down before the new query: ConnectQueryPeer calls Startup only on an
    // inactive peer and reports -2 otherwise.
    ShutdownQueryPeer();
    RequeryHostList();
  }
}
