#pragma once
// The master server: one table per game type, one row per registered host. A row
// update (76) from a host makes or refreshes its row and answers the row's id
// (200); a query (75) answers the whole table (78) or "no such table" (79); a
// removal (77) or the host's disconnection takes its rows away. Rows start with
// the service's own four columns (the host's address, port, first and last
// update time), then the host's cells in the order its first update named them,
// then "GUID" (the host's peer GUID as decimal text); updates naming other columns
// are kept to the known ones. A table goes with its last row. One peer address (all
// its ports) holds rows in at most kMaxTablesPerAddress tables and kMaxRowsPerAddress
// rows in all; a new table has at most kMaxHostColumns host columns: updates past
// those caps are refused.

#include <map>
#include <string>
#include "Platform/Transport/DatabaseMessages.h"
#include "Platform/Transport/ServiceMessages.h"
#include "Tools/NetworkServices/NetworkService.h"

class MasterServerService : public NetworkService
{
public:
  static constexpr int kServiceColumns = 4;
  static constexpr std::size_t kMaxTablesPerAddress = 32;
  static constexpr std::size_t kMaxRowsPerAddress = 256;
  static constexpr std::size_t kMaxHostColumns = 64;
  explicit MasterServerService(TransportClock clock = nullptr) : NetworkService(clock) {}

  // Sent (202) to every peer whose connection is accepted; empty: nothing.
  void SetWelcomeText(const std::string& text) { m_WelcomeText = text; }
  // Sent (201) to every peer whose connection is accepted while set.
  void SetRedirect(const TransportAddress& master, const TransportAddress& facilitator);
  const TransportTable* FindTable(const std::string& gameType) const;
  std::size_t GetRowCount() const;
  std::size_t GetTableCount() const { return m_Tables.size(); }

protected:
  void HandlePacket(const TransportPacket& packet) override;

private:
  void UpdateRow(const TransportPacket& packet, const DatabaseRequest& request);
  void RemoveRow(const TransportPacket& packet, const DatabaseRequest& request);
  void Query(const TransportPacket& packet, const DatabaseRequest& request);
  void RemoveHost(const TransportAddress& host);
  // The row's table and the address's counts follow; an empty table is dropped.
  void RemoveRowOf(std::map<std::string, TransportTable>::iterator table, std::uint32_t rowId, const TransportAddress& owner);
  bool RoomForRow(const TransportAddress& host, const std::string& table) const;
  std::map<std::string, TransportTable> m_Tables;
  // Per peer address (without the port): rows held in each table.
  std::map<std::uint32_t, std::map<std::string, std::size_t>> m_RowsByAddress;
  std::uint32_t m_NextRowID = 1;
  std::string m_WelcomeText;
  bool m_Redirect = false;
  TransportAddress m_RedirectMaster, m_RedirectFacilitator;
};
