#pragma once
// The table requests a master server answers: the host-list query (75), the row
// update (76) and the row removal (77), their replies (78 a table, 79 no such
// table, 80 wrong password), and the client that writes the requests over an
// attached peer. Texts go through the transport's string codec (table names at
// most 32 bytes, column names at most 64); a query and a row update carry a
// three-byte protocol version after the id.

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/Transport/TransportPeer.h"
#include "Platform/Transport/TransportTable.h"

enum DatabaseMessageID : std::uint8_t
{
  kMsgDatabaseQuery = 75,
  kMsgDatabaseUpdateRow = 76,
  kMsgDatabaseRemoveRow = 77,
  kMsgDatabaseQueryReply = 78,
  kMsgDatabaseUnknownTable = 79,
  kMsgDatabaseIncorrectPassword = 80
};

typedef std::array<std::uint8_t, 3> DatabaseProtocolVersion;

struct DatabaseCellUpdate
{
  std::string column;
  TransportColumnType type = kColumnNumeric;
  TransportTableCell cell;
};

// A request as the master server reads it.
struct DatabaseRequest
{
  std::uint8_t id = 0;
  DatabaseProtocolVersion version{};
  std::string table;
  bool hasPassword = false;
  std::string password;
  std::uint8_t updateMode = 0;
  bool hasRowId = false;
  std::uint32_t rowId = 0;
  std::vector<DatabaseCellUpdate> cells;
};

inline constexpr std::size_t kMaxDatabaseTableName = 32;

void WriteDatabaseQuery(BitStream& stream, const DatabaseProtocolVersion& version, const std::string& table);
void WriteDatabaseRowUpdate(BitStream& stream, const DatabaseProtocolVersion& version, const std::string& table, bool hasRowId,
                            std::uint32_t rowId, const std::vector<DatabaseCellUpdate>& cells);
void WriteDatabaseRowRemoval(BitStream& stream, const std::string& table, std::uint32_t rowId);
// False for anything but a whole 75, 76 or 77.
bool ReadDatabaseRequest(BitStream& stream, DatabaseRequest& request);

// Sends the requests over the peer it is attached to (not owned).
class DatabaseClient
{
public:
  void Attach(TransportPeer* peer) { m_Peer = peer; }
  void Detach() { m_Peer = nullptr; }
  bool IsAttached() const { return m_Peer != nullptr; }
  TransportPeer* GetPeer() const { return m_Peer; }

  // Nothing is sent (false) with an empty table name, no peer, or (an update) no cells.
  bool QueryTable(const DatabaseProtocolVersion& version, const std::string& table, const TransportAddress& server);
  bool UpdateRow(const DatabaseProtocolVersion& version, const std::string& table, bool hasRowId, std::uint32_t rowId,
                 const std::vector<DatabaseCellUpdate>& cells, const TransportAddress& server);
  bool RemoveRow(const std::string& table, std::uint32_t rowId, const TransportAddress& server);

private:
  bool SendTo(const BitStream& stream, const TransportAddress& server);
  TransportPeer* m_Peer = nullptr;
};
