#pragma once
// The master server's records: the eight cells that describe this host, and the
// host record a query reply's row becomes. A reply row is read by position (cells
// 4 to 12), whatever its column names.

#include <string>
#include <vector>
#include "Platform/Transport/DatabaseMessages.h"
#include "Runtime/Utilities/EngineString.h"

struct HostData
{
  int useNat = 0;
  EngineString gameType;
  EngineString gameName;
  int connectedPlayers = 0;
  int playerLimit = 0;
  std::vector<EngineString> IP;
  int port = 0;
  bool passwordProtected = false;
  EngineString comment;
  EngineString guid;
};

enum HostCellIndex
{
  kHostCellNat,
  kHostCellGameName,
  kHostCellConnectedPlayers,
  kHostCellPlayerLimit,
  kHostCellPasswordProtected,
  kHostCellIPAddress,
  kHostCellPort,
  kHostCellComment,
  kHostCellCount
};

// The cells named and typed, every value unset.
std::vector<DatabaseCellUpdate> MakeHostCells();

// At most ten 16-byte address entries in the address cell.
inline constexpr int kMaxHostAddresses = 10;

enum class HostRowResult { kRecord, kMalformed };
// One reply row into a record. kMalformed: no record (the caller logs it). The
// address entries are read only as far as the cell's bytes go and never past ten;
// a size that is not a multiple of 16 leaves the list empty and sets malformedSize.
HostRowResult ConvertHostRow(const TransportTableRow& row, const EngineString& gameType, HostData& record, bool& malformedSize, double& size);
