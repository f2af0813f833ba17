#include "Platform/Transport/DatabaseMessages.h"
#include "Platform/Transport/StringCodec.h"

namespace
{
  void WriteVersion(BitStream& stream, const DatabaseProtocolVersion& version)
  {
    for (std::uint8_t byte : version)
      stream.Write<std::uint8_t>(byte);
  }

  bool ReadPassword(BitStream& stream, DatabaseRequest& request)
  {
    if (!stream.ReadBit(request.hasPassword))
      return false;
    return !request.hasPassword || DecodeTransportString(request.password, kMaxDatabaseTableName, stream);
  }
}

void WriteDatabaseQuery(BitStream& stream, const DatabaseProtocolVersion& version, const std::string& table)
{
  stream.Write<std::uint8_t>(kMsgDatabaseQuery);
  WriteVersion(stream, version);
  EncodeTransportString(table, kMaxDatabaseTableName, stream);
  stream.Write0();                      // no password
  stream.Write<std::uint8_t>(0);        // every column
  stream.Write<std::uint8_t>(0);        // no filters
  stream.Write<std::uint8_t>(0);        // every row
}

void WriteDatabaseRowUpdate(BitStream& stream, const DatabaseProtocolVersion& version, const std::string& table, bool hasRowId,
                            std::uint32_t rowId, const std::vector<DatabaseCellUpdate>& cells)
{
  stream.Write<std::uint8_t>(kMsgDatabaseUpdateRow);
  WriteVersion(stream, version);
  EncodeTransportString(table, kMaxDatabaseTableName, stream);
  stream.Write0();
  stream.Write<std::uint8_t>(1);
  stream.WriteBit(hasRowId);
  if (hasRowId)
    stream.Write<std::uint32_t>(rowId);
  stream.Write<std::uint8_t>(std::uint8_t(cells.size()));
  for (const DatabaseCellUpdate& update : cells)
  {
    EncodeTransportString(update.column, TransportTable::kMaxColumnName, stream);
    stream.Write<std::uint8_t>(update.type);
    SerializeTableCell(update.cell, stream);
  }
}

void WriteDatabaseRowRemoval(BitStream& stream, const std::string& table, std::uint32_t rowId)
{
  stream.Write<std::uint8_t>(kMsgDatabaseRemoveRow);
  EncodeTransportString(table, kMaxDatabaseTableName, stream);
  stream.Write0();
  stream.Write<std::uint32_t>(rowId);
}

bool ReadDatabaseRequest(BitStream& stream, DatabaseRequest& request)
{
  request = DatabaseRequest();
  if (!stream.Read(request.id))
    return false;
  if (request.id == kMsgDatabaseRemoveRow)
    return DecodeTransportString(request.table, kMaxDatabaseTableName, stream) && ReadPassword(stream, request) && stream.Read(request.rowId);
  if (request.id != kMsgDatabaseQuery && request.id != kMsgDatabaseUpdateRow)
    return false;
  for (std::uint8_t& byte : request.version)
    if (!stream.Read(byte))
      return false;
  if (!DecodeTransportString(request.table, kMaxDatabaseTableName, stream) || !ReadPassword(stream, request))
    return false;
  if (request.id == kMsgDatabaseQuery)
  {
    // Column subsets, filters and row lists are not used by the player; only the
    // empty ones are taken.
    std::uint8_t columns = 0, filters = 0, rows = 0;
    return stream.Read(columns) && stream.Read(filters) && stream.Read(rows) && columns == 0 && filters == 0 && rows == 0;
  }
  std::uint8_t count = 0;
  if (!stream.Read(request.updateMode) || !stream.ReadBit(request.hasRowId) || (request.hasRowId && !stream.Read(request.rowId)) || !stream.Read(count))
    return false;
  for (std::uint8_t i = 0; i < count; ++i)
  {
    DatabaseCellUpdate update;
    std::uint8_t type = 0;
    if (!DecodeTransportString(update.column, TransportTable::kMaxColumnName, stream) || !stream.Read(type) || type > kColumnBinary ||
        !DeserializeTableCell(update.cell, stream))
      return false;
    update.type = TransportColumnType(type);
    request.cells.push_back(std::move(update));
  }
  return true;
}

bool DatabaseClient::SendTo(const BitStream& stream, const TransportAddress& server)
{
  return m_Peer->Send(stream, kPriorityHigh, kReliableOrdered, 0, server, false);
}

bool DatabaseClient::QueryTable(const DatabaseProtocolVersion& version, const std::string& table, const TransportAddress& server)
{
  if (m_Peer == nullptr || table.empty())
    return false;
  BitStream stream;
  WriteDatabaseQuery(stream, version, table);
  return SendTo(stream, server);
}

bool DatabaseClient::UpdateRow(const DatabaseProtocolVersion& version, const std::string& table, bool hasRowId, std::uint32_t rowId,
                               const std::vector<DatabaseCellUpdate>& cells, const TransportAddress& server)
{
  if (m_Peer == nullptr || table.empty() || cells.empty())
    return false;
  BitStream stream;
  WriteDatabaseRowUpdate(stream, version, table, hasRowId, rowId, cells);
  return SendTo(stream, server);
}

bool DatabaseClient::RemoveRow(const std::string& table, std::uint32_t rowId, const TransportAddress& server)
{
  if (m_Peer == nullptr || table.empty())
    return false;
  BitStream stream;
  WriteDatabaseRowRemoval(stream, table, rowId);
  return SendTo(stream, server);
}
