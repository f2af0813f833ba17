// The master server's table and requests: what is written reads back whole, and
// counts from the wire never size anything past the bytes that are there.
#include <gtest/gtest.h>
#include "Platform/Transport/DatabaseMessages.h"
#include "Platform/Transport/TransportTable.h"

TEST(TransportTable, ATableReadsBackWithItsRowsInIdOrder)
{
  TransportTable table;
  table.AddColumn("NAT", kColumnNumeric);
  table.AddColumn("Game name", kColumnString);
  table.AddColumn("IP address", kColumnBinary);
  // Row 9 goes in before row 3, yet row 3 is expected at index 0 after the round trip, so the
  // order comes from the ids and not from insertion.
  table.AddRow(9).cells[1].SetString("later");
  TransportTableRow& first = table.AddRow(3);
  first.cells[0].SetNumber(1);
  first.cells[1].SetString("Courtyard");
  // The length is passed explicitly because the middle byte is zero and would end a C string after
  // one byte.
  first.cells[2].SetBinary("\x01\x00\x02", 3);
  BitStream stream;
  table.Serialize(stream);
  TransportTable back;
  ASSERT_TRUE(back.Deserialize(stream));
  ASSERT_EQ(back.GetRows().size(), 2u);
  EXPECT_EQ(back.GetRows()[0].id, 3u);
  EXPECT_EQ(back.GetColumns()[1].name, "Game name");
  EXPECT_EQ(back.GetColumns()[2].type, kColumnBinary);
  EXPECT_TRUE(back.GetRows()[0].cells[1] == first.cells[1]);
  // A string cell carries a number as well: for the nine letters of "Courtyard" it is 10, one more
  // than the length.
  EXPECT_EQ(back.GetRows()[0].cells[1].number, 10.0);
  EXPECT_EQ(back.GetRows()[0].cells[2].data, std::string("\x01\x00\x02", 3));
  // Row 9 had only its middle cell set, so its first cell must come back marked empty and not as a
  // zero.
  EXPECT_TRUE(back.GetRows()[1].cells[0].isEmpty);
}

TEST(TransportTable, HostileCountsAndTruncationsAreRefusedWhole)
{
  // Row and column counts past what the bytes could hold, a cell longer than the
  // packet, rows out of order, and every cut of a good table.
  TransportTable table;
  table.AddColumn("A", kColumnString);
  table.AddRow(1).cells[0].SetString("x");
  table.AddRow(2).cells[0].SetString("y");
  BitStream good;
  table.Serialize(good);
  // Counts are written high byte first. The first entry claims 65535 columns with nothing behind
  // them, the second no columns but 0xFFFFFFFF rows, the third one row whose cell claims 65535
  // bytes, and the last puts row 5 ahead of row 4.
  const std::vector<std::vector<std::uint8_t>> hostile = {
    {0xFF, 0xFF},
    {0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
    {0, 1, 0, 1, 'A', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
    {0, 1, 0, 1, 'A', 1, 0, 0, 0, 2, 0, 0, 0, 5, 0x80, 0, 0, 0, 4, 0x80},
  };
  for (const auto& bytes : hostile)
  {
    BitStream stream(bytes.data(), bytes.size());
    TransportTable back;
    EXPECT_FALSE(back.Deserialize(stream));
    // A refusal leaves no rows behind, even for the last entry, where the fault only shows at the
    // second row.
    EXPECT_TRUE(back.GetRows().empty());
  }
  // The longest prefix tried is two bytes short of the whole: for a table of 20 bytes the cuts run
  // from 0 to 18.
  for (std::size_t cut = 0; cut + 1 < good.GetNumberOfBytesUsed(); ++cut)
  {
    BitStream stream(good.GetData(), cut);
    TransportTable back;
    EXPECT_FALSE(back.Deserialize(stream)) << cut;
  }
}

TEST(DatabaseMessages, RequestsReadBackAsTheMasterServerSeesThem)
{
  const DatabaseProtocolVersion version{{2, 0, 0}};
  std::vector<DatabaseCellUpdate> cells(2);
  cells[0].column = "NAT";
  cells[0].cell.SetNumber(1);
  cells[1].column = "Comment";
  cells[1].type = kColumnString;
  cells[1].cell.SetString("hi");
  struct Case { bool hasRowId; std::uint32_t rowId; };
  // Without a row id the field still has to read back as 0; with one, 77 has to survive beside the
  // flag.
  for (const Case c : {Case{false, 0}, Case{true, 77}})
  {
    BitStream stream;
    WriteDatabaseRowUpdate(stream, version, "game", c.hasRowId, c.rowId, cells);
    DatabaseRequest request;
    ASSERT_TRUE(ReadDatabaseRequest(stream, request));
    EXPECT_EQ(request.id, kMsgDatabaseUpdateRow);
    EXPECT_EQ(request.version, version);
    EXPECT_EQ(request.table, "game");
    EXPECT_EQ(request.hasRowId, c.hasRowId);
    EXPECT_EQ(request.rowId, c.rowId);
    ASSERT_EQ(request.cells.size(), 2u);
    EXPECT_EQ(request.cells[1].type, kColumnString);
    EXPECT_EQ(request.cells[1].cell.data, "hi");
  }
  BitStream removal;
  // The largest 32-bit id has to pass as an ordinary row id.
  WriteDatabaseRowRemoval(removal, "game", 0xFFFFFFFFu);
  DatabaseRequest request;
  ASSERT_TRUE(ReadDatabaseRequest(removal, request));
  EXPECT_EQ(request.id, kMsgDatabaseRemoveRow);
  EXPECT_EQ(request.rowId, 0xFFFFFFFFu);
  BitStream query;
  WriteDatabaseQuery(query, version, "game");
  ASSERT_TRUE(ReadDatabaseRequest(query, request));
  EXPECT_EQ(request.id, kMsgDatabaseQuery);
  // The request still holds the fields of the earlier reads, so only the return value tells that a
  // cut message was refused.
  for (std::size_t cut = 0; cut + 1 < query.GetNumberOfBytesUsed(); ++cut)
  {
    BitStream part(query.GetData(), cut);
    EXPECT_FALSE(ReadDatabaseRequest(part, request)) << cut;
  }
  DatabaseClient client;
  EXPECT_FALSE(client.QueryTable(version, "game", TransportAddress())) << "not attached";
}
