/*
 * Keeps the tables of registered hosts in memory and serves them to peers. HandlePacket decodes a
 * database request once and passes it to UpdateRow, RemoveRow or Query; the loss of a connection
 * goes to RemoveHost. Both ways of removing a row end in RemoveRowOf, which keeps m_Tables and the
 * per-address counts in m_RowsByAddress in step, while RoomForRow reads those counts before a row
 * is added. Rows have to be added and removed through these paths, or the caps no longer match
 * what is stored.
 */
#include "Tools/NetworkServices/MasterServerService.h"

#include <algorithm>
#include <iterator>

namespace
{
  // The order is fixed: OwnedBy and UpdateRow address these cells by index, 0 to 3.
  const char* const kServiceColumnNames[MasterServerService::kServiceColumns] = {"Host address", "Host port", "Registered", "Updated"};
  const char* const kGuidColumn = "GUID";

  bool OwnedBy(const TransportTableRow& row, const TransportAddress& host)
  {
    // Ownership is address and port together, so two hosts behind one address don't own each
    // other's rows. The cells are doubles, which hold 32-bit integers exactly, so comparing with
    // == is sound.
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
  // The pointer leads into m_Tables and dies when the table's last row goes, so don't keep it
  // across Update.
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
  // Reading the first byte needs a non-empty packet; NetworkService::Update drops empty ones
  // before they get here.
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
        // The length goes out in bytes ahead of the text, which is sent without a terminating
        // zero.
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
  auto found = m_Tables.find(request.table);
  // A new table is checked before m_Tables[...] below creates it, so a refused update leaves no
  // empty table behind.
  if (found == m_Tables.end())
  {
    std::size_t hostColumns = 0;
    // Counts distinct column names, as a repeated name makes one column: cells named a, b, a count
    // as 2.
    for (std::size_t i = 0; i < request.cells.size(); ++i)
      if (std::none_of(request.cells.begin(), request.cells.begin() + std::ptrdiff_t(i), [&](const DatabaseCellUpdate& u) { return u.column == request.cells[i].column; }))
        ++hostColumns;
    if (hostColumns > kMaxHostColumns || !RoomForRow(packet.sender, request.table))
    {
      Note("Update from " + packet.sender.ToString() + " refused: past the tables, rows or columns one address may have");
      return;
    }
  }
  TransportTable& table = m_Tables[request.table];
  // No columns means the table was made just now. Its layout is settled here by the first update;
  // later updates add no columns.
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
  // An id that belongs to another host is ignored rather than refused; the search below then looks
  // for the sender's own row.
  if (row != nullptr && !OwnedBy(*row, packet.sender))
    row = nullptr;
  if (row == nullptr)
    for (const TransportTableRow& existing : table.GetRows())
      if (OwnedBy(existing, packet.sender))
        row = table.FindRow(existing.id);
  // The peer's clock is divided by 1000 before it is stored: 12500 becomes 12.5.
  const double now = double(m_Peer->GetTime()) / 1000.0;
  const bool created = row == nullptr;
  // This check also covers tables that already existed, which skipped the one above. Refreshing a
  // row the host already has is not limited.
  if (created && !RoomForRow(packet.sender, request.table))
  {
    Note("Update from " + packet.sender.ToString() + " refused: past the tables, rows or columns one address may have");
    return;
  }
  if (created)
  {
    // This count and the row are added together; RemoveRowOf takes both away.
    ++m_RowsByAddress[packet.sender.address][request.table];
    // Row ids come from one counter for all tables, so an id is not reused from one game type to
    // another.
    row = &table.AddRow(m_NextRowID++);
    row->cells[0].SetNumber(double(packet.sender.address));
    row->cells[1].SetNumber(double(packet.sender.port));
    row->cells[2].SetNumber(now);
    // Looked up by name because its index depends on how many host columns the first update
    // brought.
    row->cells[std::size_t(table.ColumnIndex(kGuidColumn))].SetString(packet.guid.ToString());
  }
  row->cells[3].SetNumber(now);
  for (const DatabaseCellUpdate& update : request.cells)
  {
    const int column = table.ColumnIndex(update.column);
    // ColumnIndex is negative for an unknown name, so such cells are skipped. The service's own
    // columns and GUID are skipped too: a host that could write cells 0 and 1 would change who
    // owns the row.
    if (column >= kServiceColumns && update.column != kGuidColumn)
      row->cells[std::size_t(column)] = update.cell;
  }
  Note((created ? "Registered " : "Updated ") + packet.sender.ToString() + " in \"" + request.table + "\"");
  // A host that sent an id and had its row refreshed gets no answer. One whose id led to a new row
  // does, as it has to learn the new id.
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
    // With a specific id that is missing or another host's, the loop finds nothing and the request
    // has no effect.
    row = nullptr;
    for (const TransportTableRow& existing : at->second.GetRows())
      if (request.rowId == 0xFFFFFFFFu && OwnedBy(existing, packet.sender))
        row = at->second.FindRow(existing.id);
  }
  if (row != nullptr)
    RemoveRowOf(at, row->id, packet.sender);
}

bool MasterServerService::RoomForRow(const TransportAddress& host, const std::string& table) const
{
  auto held = m_RowsByAddress.find(host.address);
  if (held == m_RowsByAddress.end())
    return true;
  // The caps are per address, over all its ports. An address with 40 rows spread over 32 tables
  // may still add to one of those tables, but not start a 33rd; at 256 rows it can add nowhere.
  std::size_t rows = 0;
  for (const auto& [name, count] : held->second)
    rows += count;
  const bool newTable = held->second.find(table) == held->second.end();
  return rows < kMaxRowsPerAddress && (!newTable || held->second.size() < kMaxTablesPerAddress);
}

void MasterServerService::RemoveRowOf(std::map<std::string, TransportTable>::iterator table, std::uint32_t rowId, const TransportAddress& owner)
{
  // Leaving early when no row was removed keeps the counts from dropping for a row that wasn't
  // there.
  if (!table->second.RemoveRow(rowId))
    return;
  auto held = m_RowsByAddress.find(owner.address);
  if (held != m_RowsByAddress.end())
  {
    auto count = held->second.find(table->first);
    // Entries that reach zero are erased, since RoomForRow takes the size of this map as the
    // number of tables the address uses.
    if (count != held->second.end() && --count->second == 0)
      held->second.erase(count);
    if (held->second.empty())
      m_RowsByAddress.erase(held);
  }
  // This comes last because table->first is still needed above; the caller's iterator is invalid
  // once the table is erased.
  if (table->second.GetRows().empty())
    m_Tables.erase(table);
}

void MasterServerService::Query(const TransportPacket& packet, const DatabaseRequest& request)
{
  // Reading needs no registration: whoever is connected may query, and nothing stored changes.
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
  for (auto table = m_Tables.begin(); table != m_Tables.end();)
  {
    // Taken before any removal, as RemoveRowOf may erase this table; erasing from a std::map
    // leaves iterators to other entries valid.
    auto next = std::next(table);
    // The ids are gathered first so that no row is removed while GetRows is being walked.
    std::vector<std::uint32_t> owned;
    for (const TransportTableRow& row : table->second.GetRows())
      if (OwnedBy(row, host))
        owned.push_back(row.id);
    // The last removal may drop the table: nothing of it is used after.
    for (std::size_t i = 0; i < owned.size(); ++i)
      RemoveRowOf(table, owned[i], host);
    table = next;
  }
}
