// Any bytes as packets from the master server to the player's master server
// interface: host list replies (tables and their host rows), identifiers, redirects
// and text messages. Input: packets of [length (2 bytes)][bytes].
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Platform/Transport/TransportTable.h"
#include "Runtime/Network/MasterServerInterface.h"

namespace
{
void AddPacket(FuzzBytes& out, const BitStream& stream)
{
  // The length goes high byte first, as the target reads it: 300 becomes 1, 44. Two bytes hold at
  // most 65535, so a larger stream would get a wrong length.
  const std::size_t size = stream.GetNumberOfBytesUsed();
  out.push_back(std::uint8_t(size >> 8));
  out.push_back(std::uint8_t(size));
  out.insert(out.end(), stream.GetData(), stream.GetData() + size);
}

void WriteSeeds(FuzzSeeds& seeds)
{
  TransportTable table;
  for (int i = 0; i < 13; ++i)
    table.AddColumn("c" + std::to_string(i), i == 9 ? kColumnBinary : kColumnNumeric);
  TransportTableRow& row = table.AddRow(1);
  row.cells[5].SetString("Game");
  // The rest of the array is zero-filled, and sizeof passes all 32 bytes to the binary cell, not
  // just the text.
  const char addresses[32] = "192.0.2.1";
  row.cells[9].SetBinary(addresses, sizeof(addresses));
  row.cells[10].SetNumber(4000);
  row.cells[11].SetString("comment");
  row.cells[12].SetString("12345");
  BitStream reply;
  reply.Write<std::uint8_t>(78);
  table.Serialize(reply);
  BitStream id;
  id.Write<std::uint8_t>(200);
  id.Write<std::uint32_t>(7);
  BitStream text;
  text.Write<std::uint8_t>(202);
  // This count has to match the five bytes written next.
  text.Write<std::int32_t>(5);
  text.WriteBytes("hello", 5);
  FuzzBytes seed;
  AddPacket(seed, reply);
  AddPacket(seed, id);
  AddPacket(seed, text);
  seeds.Add(seed);
}
}

ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MasterServerInterface* master = static_cast<MasterServerInterface*>(MakeFuzzObject(155));
  if (master != nullptr)
  {
    FuzzInput input(data, size);
    while (input.Remaining() > 0)
    {
      // Read in its own statement because the order of two Byte calls within one expression is
      // unspecified. Each pass uses at least one byte, so the loop ends.
      const std::size_t high = input.Byte();
      const std::size_t length = high << 8 | input.Byte();
      TransportPacket packet;
      // A length beyond the input is cut to what remains: 500 with 3 bytes left gives a 3-byte
      // packet. Length 0 still delivers an empty packet.
      packet.data = input.Take(length);
      packet.sender = master->GetMasterServerAddress();
      master->ProcessPacket(packet);
    }
    // Reads the list once after the last packet, with whatever state the packets left.
    master->GetHostList();
  }
  DeleteFuzzObject(master);
  return 0;
}
