#pragma once
// A table of typed columns and numbered rows, as the master server keeps its hosts
// and sends them in a query reply; and the address encoding the services share.
// Our own serialisation: a 16-bit column count, each column's name (string codec,
// at most 64 bytes) and type byte, a 32-bit row count, each row's 32-bit id and its
// cells in column order. A cell is one bit "empty"; a present cell carries its
// number (a double) and a 16-bit counted run of bytes (a string's text, a byte
// block's bytes; empty for a numeric cell). Every count is checked against the
// bits left before anything is sized by it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/TransportTypes.h"

enum TransportColumnType : std::uint8_t { kColumnNumeric = 0, kColumnString = 1, kColumnBinary = 2 };

struct TransportTableCell
{
  bool isEmpty = true;
  double number = 0.0;
  std::string data;

  void Clear() { isEmpty = true; number = 0.0; data.clear(); }
  void SetNumber(double value) { isEmpty = false; number = value; data.clear(); }
  // The number of a string cell is its length plus 1, of a byte block its length.
  void SetString(const std::string& text) { isEmpty = false; data = text; number = double(text.size() + 1); }
  void SetBinary(const void* bytes, std::size_t count);
  bool HasData() const { return !isEmpty && !data.empty(); }
  bool operator==(const TransportTableCell& o) const { return isEmpty == o.isEmpty && number == o.number && data == o.data; }
};

struct TransportTableColumn
{
  std::string name;
  TransportColumnType type = kColumnNumeric;
};

struct TransportTableRow
{
  std::uint32_t id = 0;
  std::vector<TransportTableCell> cells;
};

class TransportTable
{
public:
  static constexpr std::size_t kMaxColumnName = 64;
  static constexpr std::size_t kMaxCellBytes = 65535;

  int AddColumn(const std::string& name, TransportColumnType type);
  int ColumnIndex(const std::string& name) const;
  const std::vector<TransportTableColumn>& GetColumns() const { return m_Columns; }
  // Rows stay in ascending id order.
  TransportTableRow& AddRow(std::uint32_t id);
  TransportTableRow* FindRow(std::uint32_t id);
  bool RemoveRow(std::uint32_t id);
  const std::vector<TransportTableRow>& GetRows() const { return m_Rows; }
  void Clear() { m_Columns.clear(); m_Rows.clear(); }

  void Serialize(BitStream& stream) const;
  // False (the table left empty) for anything that does not read as a whole table.
  bool Deserialize(BitStream& stream);

private:
  std::vector<TransportTableColumn> m_Columns;
  std::vector<TransportTableRow> m_Rows;
};

void SerializeTableCell(const TransportTableCell& cell, BitStream& stream);
bool DeserializeTableCell(TransportTableCell& cell, BitStream& stream);

// An address as the services send it: the IPv4 word with every bit inverted, then the port.
void WriteTransportAddress(const TransportAddress& address, BitStream& stream);
bool ReadTransportAddress(TransportAddress& address, BitStream& stream);
