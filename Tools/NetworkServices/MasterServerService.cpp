#include "Tools/NetworkServices/MasterServerService.h"

namespace
{
  const char* const kServiceColumnNames[MasterServerService::kServiceColumns] = {"Host address", "Host port", "Registered", "Updated"};
  const char* const kGuidColumn = "GUID";

  bool OwnedBy(const TransportTableRow& row, const TransportAddress& host)
  {
    return row.cells.size() > 1 && row.cells[0].number == double(host.address) && row.cells[1].number == double(host.port);
  }
}

void MasterServerService::SetRedirect(const TransportAddress& master, const TransportAddress& facilitator)
{
  m_Redirect = true;
  m_RedirectMaster = master;
  m_RedirectFacilitator = facilitator;
}

const TransportTable* MasterServerService::FindTable(const std::string& gameType) const
{
  auto at = m_Tables.find(gameType);
  return at != m_Tables.end() ? &at->second : nullptr;
}

std::size_t MasterServerService::GetRowCount() const
{
  std::size_t count = 0;
  for (const auto& [name, table] : m_Tables)
    count += table.GetRows().size();
  return count;
}

void MasterServerService::HandlePacket(const TransportPacket& packet)
{
  switch (packet.data[0])
  {
    case kMsgNewIncomingConnection:
    {
      if (m_Redirect)
      {
        BitStream redirect;
        redirect.Write<std::uint8_t>(kMsgMasterServerRedirect);
        WriteTransportAddress(m_RedirectMaster, redirect);
        WriteTransportAddress(m_RedirectFacilitator, redirect);
        SendTo(redirect, packet.sender);
      }
      if (!m_WelcomeText.empty())
      {
        BitStream text;
        text.Write<std::uint8_t>(kMsgMasterServerText);
        text.Write<std::int32_t>(std::int32_t(m_WelcomeText.size()));
        text.WriteBytes(m_WelcomeText.data(), m_WelcomeText.size());
        SendTo(text, packet.sender);
      }
      return;
    }
    case kMsgDisconnectionNotification:
    case kMsgConnectionLost:
      RemoveHost(packet.sender);
      return;
    case kMsgDatabaseQuery:
    case kMsgDatabaseUpdateRow:
    case kMsgDatabaseRemoveRow:
    {
      BitStream stream(packet.data.data(), packet.data.size());
      DatabaseRequest request;
      if (!ReadDatabaseRequest(stream, request))
      {
        Note("Malformed request from " + packet.sender.ToString() + " dropped");
        return;
      }
      if (request.id == kMsgDatabaseQuery)
        Query(packet, request);
      else if (request.id == kMsgDatabaseUpdateRow)
        UpdateRow(packet, request);
      else
        RemoveRow(packet, request);
      return;
    }
    default:
      return;
  }
}

void MasterServerService::UpdateRow(const TransportPacket& packet, const DatabaseRequest& request)
{
  if (request.table.empty() || request.cells.empty())
    return;
  TransportTable& table = m_Tables[request.table];
  if (table.GetColumns().empty())
  {
    table.AddColumn(kServiceColumnNames[0], kColumnNumeric);
    table.AddColumn(kServiceColumnNames[1], kColumnNumeric);
    table.AddColumn(kServiceColumnNames[2], kColumnNumeric);
    table.AddColumn(kServiceColumnNames[3], kColumnNumeric);
    for (const DatabaseCellUpdate& update : request.cells)
      if (table.ColumnIndex(update.column) < 0)
        table.AddColumn(update.column, update.type);
    table.AddColumn(kGuidColumn, kColumnString);
  }
  // A host keeps one row per game type: its own id, else the row it already has.
  TransportTableRow* row = request.hasRowId ? table.FindRow(request.rowId) : nullptr;
  if (row != nullptr && !OwnedBy(*row, packet.sender))
    row = nullptr;
  if (row == nullptr)
    for (const TransportTableRow& existing : table.GetRows())
      if (OwnedBy(existing, packet.sender))
        row = table.FindRow(existing.id);
  const double now = double(m_Peer->GetTime()) / 1000.0;
  const bool created = row == nullptr;
  if (created)
  {
    row = &table.AddRow(m_NextRowID++);
    row->cells[0].SetNumber(double(packet.sender.address));
    row->cells[1].SetNumber(double(packet.sender.port));
    row->cells[2].SetNumber(now);
    row->cells[std::size_t(table.ColumnIndex(kGuidColumn))].SetString(packet.guid.ToString());
  }
  row->cells[3].SetNumber(now);
  for (const DatabaseCellUpdate& update : request.cells)
  {
    const int column = table.ColumnIndex(update.column);
    if (column >= kServiceColumns && update.column != kGuidColumn)
      row->cells[std::size_t(column)] = update.cell;
  }
  Note((created ? "Registered " : "Updated ") + packet.sender.ToString() + " in \"" + request.table + "\"");
  if (created || !request.hasRowId)
  {
    BitStream answer;
    answer.Write<std::uint8_t>(kMsgMasterServerRowID);
    answer.Write<std::uint32_t>(row->id);
    SendTo(answer, packet.sender);
  }
}

void MasterServerService::RemoveRow(const TransportPacket& packet, const DatabaseRequest& request)
{
  auto at = m_Tables.find(request.table);
  if (at == m_Tables.end())
    return;
  TransportTableRow* row = at->second.FindRow(request.rowId);
  // Only the host that made a row takes it away; a removal without an id (all
  // bits set) takes the host's own row.
  if (row == nullptr || !OwnedBy(*row, packet.sender))
  {
    row = nullptr;
    for (const TransportTableRow& existing : at->second.GetRows())
      if (request.rowId == 0xFFFFFFFFu && OwnedBy(existing, packet.sender))
        row = at->second.FindRow(existing.id);
  }
  if (row != nullptr)
    at->second.RemoveRow(row->id);
}

void MasterServerService::Query(const TransportPacket& packet, const DatabaseRequest& request)
{
  BitStream answer;
  auto at = m_Tables.find(request.table);
  if (at == m_Tables.end())
    answer.Write<std::uint8_t>(kMsgDatabaseUnknownTable);
  else
  {
    answer.Write<std::uint8_t>(kMsgDatabaseQueryReply);
    at->second.Serialize(answer);
  }
  SendTo(answer, packet.sender);
}

void MasterServerService::RemoveHost(const TransportAddress& host)
{
  for (auto& [name, table] : m_Tables)
  {
    std::vector<std::uint32_t> owned;
    for (const TransportTableRow& row : table.GetRows())
      if (OwnedBy(row, host))
        owned.push_back(row.id);
    for (std::uint32_t id : owned)
      table.RemoveRow(id);
  }
}
