/*
 * Keeps a table in memory and moves it to and from a bit stream, cell by cell. Rows are sorted by
 * id, which the binary searches of AddRow and FindRow depend on and which Deserialize enforces on
 * what it reads. Columns are matched to cells by position, so adding a column also widens the rows
 * already there. The writing and reading functions mirror each other field by field, and a change
 * to one needs the same change in the other.
 */
#include "Platform/Transport/TransportTable.h"
#include <algorithm>
#include "Platform/Transport/StringCodec.h"

void TransportTableCell::SetBinary(const void* bytes, std::size_t count)
{
  isEmpty = false;
  data.assign(static_cast<const char*>(bytes), count);
  number = double(count);
}

int TransportTable::AddColumn(const std::string& name, TransportColumnType type)
{
  // Existing rows get an empty cell for the new column, keeping cell positions equal to column
  // positions.
  m_Columns.push_back(TransportTableColumn{name, type});
  for (TransportTableRow& row : m_Rows)
    row.cells.resize(m_Columns.size());
  return int(m_Columns.size()) - 1;
}

int TransportTable::ColumnIndex(const std::string& name) const
{
  // With duplicate names the first column wins.
  for (std::size_t i = 0; i < m_Columns.size(); ++i)
    if (m_Columns[i].name == name)
      return int(i);
  return -1;
}

// Returns the existing row when the id is taken, with its cells untouched. An insertion moves rows
// within the vector, so references and pointers to rows obtained earlier must not be used after
// it.
TransportTableRow& TransportTable::AddRow(std::uint32_t id)
{
  auto at = std::lower_bound(m_Rows.begin(), m_Rows.end(), id, [](const TransportTableRow& row, std::uint32_t key) { return row.id < key; });
  if (at != m_Rows.end() && at->id == id)
    return *at;
  TransportTableRow row;
  row.id = id;
  row.cells.resize(m_Columns.size());
  return *m_Rows.insert(at, std::move(row));
}

TransportTableRow* TransportTable::FindRow(std::uint32_t id)
{
  auto at = std::lower_bound(m_Rows.begin(), m_Rows.end(), id, [](const TransportTableRow& row, std::uint32_t key) { return row.id < key; });
  return at != m_Rows.end() && at->id == id ? &*at : nullptr;
}

bool TransportTable::RemoveRow(std::uint32_t id)
{
  TransportTableRow* row = FindRow(id);
  if (row == nullptr)
    return false;
  // The pointer's distance from the start of the storage gives the position to erase.
  m_Rows.erase(m_Rows.begin() + (row - m_Rows.data()));
  return true;
}

void SerializeTableCell(const TransportTableCell& cell, BitStream& stream)
{
  stream.WriteBit(cell.isEmpty);
  if (cell.isEmpty)
    return;
  stream.Write<double>(cell.number);
  // The cap lets the length fit its 16-bit count: 70000 bytes would wrap to 4464. Only the bytes
  // are cut; the number is sent unchanged.
  const std::size_t count = std::min(cell.data.size(), TransportTable::kMaxCellBytes);
  stream.Write<std::uint16_t>(std::uint16_t(count));
  stream.WriteBytes(cell.data.data(), count);
}

bool DeserializeTableCell(TransportTableCell& cell, BitStream& stream)
{
  cell.Clear();
  bool empty = true;
  if (!stream.ReadBit(empty))
    return false;
  if (empty)
    return true;
  double number = 0.0;
  std::uint16_t count = 0;
  // The count is compared with the whole bytes left before the string is resized by it.
  if (!stream.Read(number) || !stream.Read(count) || stream.GetNumberOfUnreadBits() / 8 < count)
    return false;
  cell.data.resize(count);
  if (count > 0 && !stream.ReadBytes(cell.data.data(), count))
    return false;
  // Marked present only after every read succeeded, so a cell that fails halfway still counts as
  // empty.
  cell.isEmpty = false;
  cell.number = number;
  return true;
}

void TransportTable::Serialize(BitStream& stream) const
{
  stream.Write<std::uint16_t>(std::uint16_t(m_Columns.size()));
  for (const TransportTableColumn& column : m_Columns)
  {
    EncodeTransportString(column.name, kMaxColumnName, stream);
    stream.Write<std::uint8_t>(column.type);
  }
  stream.Write<std::uint32_t>(std::uint32_t(m_Rows.size()));
  for (const TransportTableRow& row : m_Rows)
  {
    stream.Write<std::uint32_t>(row.id);
    // A row with fewer cells than columns is filled up with empty ones, because the reader expects
    // exactly one cell per column.
    for (std::size_t i = 0; i < m_Columns.size(); ++i)
      SerializeTableCell(i < row.cells.size() ? row.cells[i] : TransportTableCell(), stream);
  }
}

bool TransportTable::Deserialize(BitStream& stream)
{
  Clear();
  std::uint16_t columns = 0;
  // A column takes at least 24 bits (an empty name and its type), a row 32 bits
  // and a bit per cell.
  if (!stream.Read(columns) || stream.GetNumberOfUnreadBits() / 24 < columns)
    return false;
  for (std::uint16_t i = 0; i < columns; ++i)
  {
    TransportTableColumn column;
    std::uint8_t type = 0;
    // The type byte is checked before the cast, so no value outside the enum gets into a column.
    if (!DecodeTransportString(column.name, kMaxColumnName, stream) || !stream.Read(type) || type > kColumnBinary)
    {
      Clear();
      return false;
    }
    column.type = TransportColumnType(type);
    m_Columns.push_back(column);
  }
  std::uint32_t rows = 0;
  // With 3 columns a row takes at least 35 bits, so 100 unread bits allow at most 2 rows. This
  // bounds the reserve below by the data that really arrived.
  if (!stream.Read(rows) || stream.GetNumberOfUnreadBits() / (32 + std::size_t(columns)) < rows)
  {
    Clear();
    return false;
  }
  m_Rows.reserve(rows);
  std::uint32_t previous = 0;
  for (std::uint32_t r = 0; r < rows; ++r)
  {
    TransportTableRow row;
    // Ids must rise strictly, which rules out duplicates and keeps the rows searchable. The first
    // row has no predecessor and may have id 0.
    if (!stream.Read(row.id) || (r > 0 && row.id <= previous))
    {
      Clear();
      return false;
    }
    previous = row.id;
    row.cells.resize(columns);
    for (TransportTableCell& cell : row.cells)
      if (!DeserializeTableCell(cell, stream))
      {
        Clear();
        return false;
      }
    m_Rows.push_back(std::move(row));
  }
  return true;
}

void WriteTransportAddress(const TransportAddress& address, BitStream& stream)
{
  stream.Write<std::uint32_t>(~address.address);
  stream.Write<std::uint16_t>(address.port);
}

bool ReadTransportAddress(TransportAddress& address, BitStream& stream)
{
  std::uint32_t word = 0;
  std::uint16_t port = 0;
  // Needs the 32-bit word and the 16-bit port together; on failure the caller's address is left
  // alone.
  if (stream.GetNumberOfUnreadBits() < 48 || !stream.Read(word) || !stream.Read(port))
    return false;
  // Resets systemIndex too, since the slot is not part of what was sent.
  address = TransportAddress();
  address.address = ~word;
  address.port = port;
  return true;
}
