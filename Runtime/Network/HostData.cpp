/*
 * Prepares the named, typed cells MasterServerInterface fills for its own host, and converts one
 * row of a query reply into a HostData. A row passes two checks: a missing essential cell rejects
 * it before the record is touched, while a bad address size only costs it its address list. Small
 * helpers first turn short rows, odd doubles and zero-terminated text into plain values.
 */
#include "Runtime/Network/HostData.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
  // Casting NaN or an out-of-range double to int is undefined, so NaN gives 0 and the rest is
  // clamped: 3.9 gives 3, 1e10 gives 2147483647.
  int Truncated(double value)
  {
    if (!(value == value) || value >= 2147483647.0)
      return value >= 2147483647.0 ? 2147483647 : 0;
    if (value <= -2147483648.0)
      return -2147483647 - 1;
    return int(value);
  }

  // kEmpty is static so that the pointer returned for an index past the row's end stays valid.
  const TransportTableCell* Cell(const TransportTableRow& row, std::size_t index)
  {
    static const TransportTableCell kEmpty;
    return index < row.cells.size() ? &row.cells[index] : &kEmpty;
  }

  EngineString TextOf(const TransportTableCell& cell)
  {
    if (!cell.HasData())
      return EngineString();
    const std::size_t end = cell.data.find('\0');
    const std::string text = cell.data.substr(0, end);
    return EngineString(text.data(), text.size());
  }
}

std::vector<DatabaseCellUpdate> MakeHostCells()
{
  // The order must match HostCellIndex, whose values index the returned vector.
  static const struct { const char* name; TransportColumnType type; } kCells[kHostCellCount] = {
    {"NAT", kColumnNumeric}, {"Game name", kColumnString}, {"Connected players", kColumnNumeric}, {"Player limit", kColumnNumeric},
    {"Password protected", kColumnNumeric}, {"IP address", kColumnBinary}, {"Port", kColumnNumeric}, {"Comment", kColumnString}};
  std::vector<DatabaseCellUpdate> cells(kHostCellCount);
  for (int i = 0; i < kHostCellCount; ++i)
  {
    cells[std::size_t(i)].column = kCells[i].name;
    cells[std::size_t(i)].type = kCells[i].type;
  }
  return cells;
}

HostRowResult ConvertHostRow(const TransportTableRow& row, const EngineString& gameType, HostData& record, bool& malformedSize, double& size)
{
  malformedSize = false;
  size = 0.0;
  const TransportTableCell& name = *Cell(row, 5);
  const TransportTableCell& addresses = *Cell(row, 9);
  const TransportTableCell& port = *Cell(row, 10);
  const TransportTableCell& guid = *Cell(row, 12);
  if (!name.HasData() || Truncated(addresses.number) == 0 || !addresses.HasData() || Truncated(port.number) == 0 || !guid.HasData())
    return HostRowResult::kMalformed;
  record = HostData();
  record.useNat = Truncated(Cell(row, 4)->number);
  record.gameType = gameType;
  record.gameName = TextOf(name);
  record.connectedPlayers = Truncated(Cell(row, 6)->number);
  record.playerLimit = Truncated(Cell(row, 7)->number);
  record.passwordProtected = Cell(row, 8)->number != 0.0;
  record.guid = TextOf(guid);
  // The count comes from the wire as a double: the entries are bounded by the
  // bytes the cell really holds and by the ten a host can send.
  const int declared = Truncated(addresses.number);
  if (declared % 16 != 0 || declared < 0)
  {
    malformedSize = true;
    size = double(declared);
  }
  else
  {
    // 48 bytes declared with 32 held gives min(3, 2, 10), so two entries.
    const std::size_t entries = std::min<std::size_t>({std::size_t(declared) / 16, addresses.data.size() / 16, std::size_t(kMaxHostAddresses)});
    for (std::size_t k = 0; k < entries; ++k)
    {
      const char* entry = addresses.data.data() + 16 * k;
      if (entry[0] == 0)
        break;
      // strnlen stops at 16 because an entry that fills its slot has no terminator.
      record.IP.push_back(EngineString(entry, strnlen(entry, 16)));
    }
  }
  record.port = Truncated(port.number);
  record.comment = TextOf(*Cell(row, 11));
  return HostRowResult::kRecord;
}
